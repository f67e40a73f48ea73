/*
 * Preferences window: a single General tab whose controls edit session::Settings in both
 * directions. User actions write into the settings. The settings' change signals call
 * showSettings, which reads both values back into the controls, so the view also follows changes
 * made elsewhere. SettingsView only wraps the general page in a tab widget with a fixed width and
 * a minimum height.
 */
#include "app/SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ViewStyle.h"

namespace app {

GeneralSettingsView::GeneralSettingsView(session::Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), separator_(new QComboBox(this)), reveal_(new QCheckBox(this)) {
    // Each item carries the separator's raw value as its data; the activated handler and
    // showSettings look items up by that data, not by position.
    for (const session::CSVSeparator separator : session::CSVSeparators::allCases()) {
        separator_->addItem(separator == session::CSVSeparator::comma ? tr("Comma (,)") : tr("Semicolon (;)"),
                            session::CSVSeparators::rawValue(separator));
    }
    reveal_->setText(tr("Show exported files in the file manager"));

    auto* hint = new QLabel(tr("Use semicolons if your spreadsheet app uses a comma as the decimal separator."), this);
    hint->setWordWrap(true);
    hint->setMinimumWidth(300);  // a wrapped label would otherwise take a narrow column
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setFont(ViewStyle::font(ViewStyle::TextStyle::caption));

    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->addRow(tr("CSV separator"), separator_);
    form->addRow(QString(), hint);
    form->addRow(QString(), reveal_);

    // activated is emitted only on a user's choice, not when showSettings calls setCurrentIndex,
    // so showing the settings never writes a separator back; data that fromRawValue rejects is
    // ignored.
    connect(separator_, &QComboBox::activated, this, [this](int index) {
        if (const auto chosen = session::CSVSeparators::fromRawValue(separator_->itemData(index).toString())) {
            settings_.setCSVSeparator(*chosen);
        }
    });
    // toggled also fires when showSettings changes the check state, which writes the value the
    // settings already hold back into them.
    connect(reveal_, &QCheckBox::toggled, this, [this](bool on) { settings_.setRevealAfterExport(on); });
    connect(&settings_, &session::Settings::csvSeparatorChanged, this, &GeneralSettingsView::showSettings);
    connect(&settings_, &session::Settings::revealAfterExportChanged, this, &GeneralSettingsView::showSettings);
    // The signals only report later changes, so the controls are filled once here.
    showSettings();
}

void GeneralSettingsView::showSettings() {
    // findData gives -1 when no item holds the raw value, which leaves the combo box with no
    // selection.
    separator_->setCurrentIndex(separator_->findData(session::CSVSeparators::rawValue(settings_.csvSeparator())));
    reveal_->setChecked(settings_.revealAfterExport());
}

SettingsView::SettingsView(session::Settings& settings, QWidget* parent)
    : QWidget(parent), general_(new GeneralSettingsView(settings)) {
    setWindowTitle(tr("Preferences"));
    auto* tabs = new QTabWidget(this);
    tabs->addTab(general_, QIcon::fromTheme(QStringLiteral("preferences-system")), tr("General"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    setFixedWidth(fixedWidth);
    setMinimumHeight(leastHeight);
}

}  // namespace app
