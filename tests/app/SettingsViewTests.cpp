/*
 * Tests SettingsView, the preferences panel over a session::Settings. Its general page has a
 * separator picker and a reveal toggle that show the stored values, write each change into the
 * settings file at once, and follow changes made through another Settings on the same file. Each
 * test starts from a fresh test::SettingsFile, so the first-launch defaults apply.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "QtWarnings.h"
#include "SettingsFile.h"
#include "ViewStyle.h"
#include "app/SettingsView.h"

namespace app {
namespace {

TEST(SettingsView, FirstLaunchShowsCommaAndOff) {
    test::SettingsFile file;
    SettingsView view(*file.settings);
    EXPECT_EQ(view.general()->separatorPicker()->currentText(), "Comma (,)");
    EXPECT_FALSE(view.general()->revealToggle()->isChecked());
    // The width is fixed at 460; the height only has to reach 220 at least.
    EXPECT_EQ(view.width(), 460);
    EXPECT_GE(view.minimumHeight(), 220);
}

TEST(SettingsView, ChangesAreStoredAtOnceAndSeenBothWays) {
    test::SettingsFile file;
    SettingsView view(*file.settings);
    view.show();
    QComboBox* picker = view.general()->separatorPicker();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);  // "Semicolon (;)", no Apply step
    view.general()->revealToggle()->click();
    // The value is read back with a plain QSettings in INI format, which shows the stored form is
    // the word "semicolon", not the picker's label.
    EXPECT_EQ(QSettings(file.path, QSettings::IniFormat).value("csvSeparator").toString(), "semicolon");
    EXPECT_TRUE(session::Settings(file.path).revealAfterExport());

    session::Settings elsewhere(file.path);
    elsewhere.setCSVSeparator(session::CSVSeparator::comma);
    elsewhere.setRevealAfterExport(false);
    EXPECT_EQ(picker->currentText(), "Comma (,)");
    EXPECT_FALSE(view.general()->revealToggle()->isChecked());
}

// "Semicolon" differs from the stored form only in case, yet the picker falls back to Comma, so an
// unknown value never leaves the picker blank.
TEST(SettingsView, AStoredValueThatIsNotASeparatorShowsComma) {
    test::SettingsFile file;
    QSettings(file.path, QSettings::IniFormat).setValue("csvSeparator", "Semicolon");
    session::Settings settings(file.path);
    SettingsView view(settings);
    EXPECT_EQ(view.general()->separatorPicker()->currentText(), "Comma (,)");
}

// The application's font has a pixel size (its point size reads -1), so the hint's smaller
// size is the caption style's, never a point size made from -1.
TEST(SettingsView, TheHintIsSmallerThanTheBodyWithoutWarnings) {
    test::SettingsFile file;
    // QtWarnings collects only while it lives, so it must exist before the view is built.
    test::QtWarnings warnings;
    SettingsView view(*file.settings);
    const auto labels = view.general()->findChildren<QLabel*>();
    const auto hint = std::find_if(labels.begin(), labels.end(),
                                   [](const QLabel* label) { return label->text().startsWith("Use semicolons"); });
    ASSERT_NE(hint, labels.end());
    EXPECT_EQ((*hint)->font().pixelSize(), ViewStyle::font(ViewStyle::TextStyle::caption).pixelSize());
    EXPECT_LT((*hint)->font().pixelSize(), QApplication::font().pixelSize());
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join('\n').toStdString();
}

}  // namespace
}  // namespace app
