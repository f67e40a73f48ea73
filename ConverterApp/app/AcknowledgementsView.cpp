/*
 * Shows a two-pane window that lists the acknowledged components on the left. On the right it
 * shows either a placeholder page or the selected component's title, translated role,
 * modified-version note and licence text. The selection is held as an optional file name in
 * selection_, and list clicks, the first show and outside callers all go through setSelection.
 * setSelection moves the list's current row to match without re-triggering its signal, then calls
 * showDetail to fill the right pane. The read-back accessors return empty values while the
 * placeholder page is up.
 */
#include "app/AcknowledgementsView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "ViewStyle.h"
#include "shell/ProductInfo.h"

namespace app {
namespace {

// Page indices in detail_. The constructor inserts the placeholder first, so each constant equals
// the index of its page.
constexpr int placeholderPage = 0;
constexpr int entryPage = 1;

// Builds one list row: the title over a smaller, dimmed licence name. Both are plain text, so any
// markup in an entry shows literally.
QWidget* listRow(const shell::Acknowledgement& entry) {
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    auto* title = new QLabel(entry.title);
    title->setTextFormat(Qt::PlainText);
    auto* license = new QLabel(entry.license);
    license->setTextFormat(Qt::PlainText);
    license->setForegroundRole(QPalette::PlaceholderText);
    license->setFont(ViewStyle::font(ViewStyle::TextStyle::caption));
    layout->addWidget(title);
    layout->addWidget(license);
    return row;
}

// The right pane before anything is selected: a bold headline with the app's name and a dimmed
// hint, centred vertically between two stretches.
QWidget* placeholder() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(10);
    layout->addStretch();
    auto* headline = new QLabel(QObject::tr("%1 is built with these open-source components.").arg(shell::ProductInfo::appName()));
    headline->setTextFormat(Qt::PlainText);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    auto* hint = new QLabel(QObject::tr("Select one to read its license."));
    hint->setForegroundRole(QPalette::PlaceholderText);
    // Both labels wrap, so a long translation breaks onto new lines instead of widening the pane.
    for (QLabel* label : {headline, hint}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addStretch();
    return page;
}

}  // namespace

AcknowledgementsView::AcknowledgementsView(std::vector<shell::Acknowledgement> entries, shell::ResourceBundle bundle,
                                           QWidget* parent)
    : QWidget(parent),
      entries_(std::move(entries)),
      bundle_(std::move(bundle)),
      list_(new QListWidget),
      detail_(new QStackedWidget),
      title_(new QLabel),
      role_(new QLabel),
      modified_(new QWidget),
      license_(new QPlainTextEdit) {
    setWindowTitle(tr("Acknowledgements"));
    setMinimumSize(680, 440);
    resize(defaultWidth, defaultHeight);

    for (const shell::Acknowledgement& entry : entries_) {
        auto* item = new QListWidgetItem(list_);
        // The entry's file name is the key linking a row to its entry; the selection handler and
        // setSelection read it back from UserRole.
        item->setData(Qt::UserRole, entry.file);
        QWidget* row = listRow(entry);
        // The item has no text of its own to size by, so it takes the row widget's size hint.
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    list_->setMinimumWidth(200);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The entry's detail: title, role, the modified note, a rule and the licence text.
    auto* entryDetail = new QWidget;
    auto* column = new QVBoxLayout(entryDetail);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    title_->setFont(ViewStyle::font(ViewStyle::TextStyle::title2, QFont::Bold));
    title_->setTextFormat(Qt::PlainText);
    role_->setForegroundRole(QPalette::PlaceholderText);
    role_->setWordWrap(true);
    auto* note = new QHBoxLayout(modified_);
    note->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    icon->setAlignment(Qt::AlignTop);
    auto* noteText = new QLabel(tr("This app includes a modified version of this component (converted or translated "
                                   "to run on this computer). The original authors are not responsible for the "
                                   "changes."));
    noteText->setWordWrap(true);
    note->addWidget(icon);
    note->addWidget(noteText, 1);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    license_->setReadOnly(true);
    // Read-only, but selectable by mouse and keyboard, so the licence can be copied and not
    // edited.
    license_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    license_->setFont(ViewStyle::monospaced(ViewStyle::TextStyle::footnote));
    license_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    column->addWidget(title_);
    column->addWidget(role_);
    column->addWidget(modified_);
    column->addWidget(rule);
    column->addWidget(license_, 1);

    // Inserted in index order, which keeps placeholderPage and entryPage matching their pages.
    detail_->insertWidget(placeholderPage, placeholder());
    detail_->insertWidget(entryPage, entryDetail);

    auto* split = new QSplitter;
    split->addWidget(list_);
    split->addWidget(detail_);
    // Only the detail pane takes extra width when the window grows, and neither pane can be
    // collapsed to nothing.
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    // Starts with 230 pixels for the list and the rest of the default width for the detail.
    split->setSizes({230, defaultWidth - 230});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // A null current item is ignored, so losing the current row never clears the selection.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) setSelection(item->data(Qt::UserRole).toString());
    });
    // selection_ is still empty here, so showDetail finds no entry and the placeholder is shown.
    showDetail();
}

void AcknowledgementsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show picks the first entry; later shows keep whatever the user chose.
    if (!selection_ && !entries_.empty()) setSelection(entries_.front().file);
}

void AcknowledgementsView::setSelection(std::optional<QString> file) {
    // Choosing the already selected file does nothing, including when the list reports the row the
    // user just clicked.
    if (selection_ == file) return;
    selection_ = std::move(file);
    // The list shows the first row of the selected file.
    QListWidgetItem* current = nullptr;
    // Stops at the first matching row. With no selection, current stays null, which clears the
    // list's current row.
    for (int row = 0; selection_ && row < list_->count() && !current; ++row) {
        if (list_->item(row)->data(Qt::UserRole).toString() == *selection_) current = list_->item(row);
    }
    if (current != list_->currentItem()) {
        // Blocking the list's signals stops setCurrentItem from calling back into setSelection
        // through currentItemChanged.
        const QSignalBlocker blocker(list_);
        list_->setCurrentItem(current);
    }
    showDetail();
}

void AcknowledgementsView::showDetail() {
    // Finds the first entry whose file matches. It yields end when nothing is selected or the file
    // is unknown.
    const auto shown = std::find_if(entries_.begin(), entries_.end(), [this](const shell::Acknowledgement& entry) {
        return selection_ && entry.file == *selection_;
    });
    // The labels keep the previous entry's texts while hidden, which is why the accessors check
    // the page before reading them.
    if (shown == entries_.end()) {
        detail_->setCurrentIndex(placeholderPage);
        return;
    }
    title_->setText(shown->title);
    // The stored role is the source text, translated at display time in the "Acknowledgements"
    // context. A role with no translation appears unchanged.
    role_->setText(QCoreApplication::translate("Acknowledgements", shown->role.toUtf8().constData()));
    // An entry with no modified flag counts as unmodified and hides the note.
    modified_->setVisible(shown->modified.value_or(false));
    // The licence is read from the bundle each time an entry is shown. If it cannot be read, the
    // text area is left empty.
    license_->setPlainText(shell::Acknowledgement::licenseText(bundle_, *shown).value_or(QString()));
    detail_->setCurrentIndex(entryPage);
}

bool AcknowledgementsView::showsPlaceholder() const { return detail_->currentIndex() == placeholderPage; }
QString AcknowledgementsView::detailTitle() const { return showsPlaceholder() ? QString() : title_->text(); }
// isHidden reflects only the explicit setVisible call. isVisible would also be false whenever the
// window itself is not shown.
bool AcknowledgementsView::showsModifiedNote() const { return !showsPlaceholder() && !modified_->isHidden(); }
QString AcknowledgementsView::licenseText() const { return showsPlaceholder() ? QString() : license_->toPlainText(); }

}  // namespace app
