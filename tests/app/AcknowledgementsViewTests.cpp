/*
 * Tests the acknowledgements view: which entry is selected and shown, its placeholder, its
 * modified note, licence text and font sizes. Also tests the AuxiliaryWindows holder, which keeps
 * one acknowledgements and one preferences window at a time, opens them over a main window and
 * lets them close from the keyboard. Licence files are written to a temporary folder that each
 * test's resource bundle is loaded from.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "QtWarnings.h"
#include "SettingsFile.h"
#include "app/AcknowledgementsView.h"
#include "app/AuxiliaryWindows.h"

namespace app {
namespace {

// Creates missing parent folders first. The ASSERT only ends this helper, not the calling test.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every entry has the licence name "MIT", which the font test counts as licence-name labels.
shell::Acknowledgement entry(const char* title, const char* file, std::optional<bool> modified = std::nullopt) {
    return shell::Acknowledgement{title, "Role", "MIT", file, modified, std::nullopt};
}

class Acknowledgements : public testing::Test {
protected:
    void SetUp() override {
        write(dir.filePath("Licenses/a.txt"), "Licence A");
        // The 0xff byte makes b.txt invalid UTF-8, so the view shows no text for it.
        write(dir.filePath("Licenses/b.txt"), "Licence \xff B");
        bundle = shell::ResourceBundle::load(dir.path(), {});
    }
    QTemporaryDir dir;
    shell::ResourceBundle bundle;
};

TEST_F(Acknowledgements, ShowingSelectsTheFirstEntry) {
    AcknowledgementsView view({entry("A", "a.txt"), entry("B", "b.txt", true)}, bundle);
    // Before the first show nothing is selected, so the placeholder is up.
    EXPECT_TRUE(view.showsPlaceholder());
    view.show();
    EXPECT_EQ(view.selection(), QStringLiteral("a.txt"));
    EXPECT_EQ(view.detailTitle(), "A");
    EXPECT_EQ(view.licenseText(), "Licence A");
    EXPECT_FALSE(view.showsModifiedNote());

    view.list()->setCurrentRow(1);
    EXPECT_EQ(view.selection(), QStringLiteral("b.txt"));
    EXPECT_TRUE(view.showsModifiedNote());
    EXPECT_EQ(view.licenseText(), "");  // not valid UTF-8
}

TEST_F(Acknowledgements, AnEmptyListShowsThePlaceholder) {
    AcknowledgementsView view({}, bundle);
    view.show();
    EXPECT_EQ(view.selection(), std::nullopt);
    EXPECT_TRUE(view.showsPlaceholder());
}

TEST_F(Acknowledgements, EntriesSharingAFileShowTheFirst) {
    // Both entries name a.txt, and selection is by file, so row 1 resolves to the first entry with
    // that file.
    AcknowledgementsView view({entry("First", "a.txt", false), entry("Second", "a.txt", true)}, bundle);
    view.show();
    view.list()->setCurrentRow(1);
    EXPECT_EQ(view.detailTitle(), "First");
    EXPECT_FALSE(view.showsModifiedNote());
    // A file that no entry names deselects and shows the placeholder.
    view.setSelection(QStringLiteral("missing.txt"));
    EXPECT_TRUE(view.showsPlaceholder());
}

// The application's font has a pixel size (its point size reads -1): the licence names and
// the licence text are smaller than the body and the title larger, without warnings.
TEST_F(Acknowledgements, SmallerAndLargerTextsWithoutWarnings) {
    test::QtWarnings warnings;
    AcknowledgementsView view({entry("A", "a.txt"), entry("B", "b.txt")}, bundle);
    view.show();
    const int body = QApplication::font().pixelSize();
    ASSERT_GT(body, 0);
    int licenseNames = 0;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == "MIT") {
            ++licenseNames;
            EXPECT_LT(label->font().pixelSize(), body);
        }
        if (label->text() == "A" && label->font().bold()) {
            EXPECT_GT(label->font().pixelSize(), body);
        }
    }
    EXPECT_EQ(licenseNames, 2);
    const auto* text = view.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_LT(text->font().pixelSize(), body);
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join('\n').toStdString();
}

TEST_F(Acknowledgements, OneWindowAtATime) {
    test::SettingsFile file;
    AuxiliaryWindows windows(*file.settings, bundle);
    QPointer<QWidget> first = windows.showAcknowledgements();
    // While its window is open, each show call returns that same window.
    EXPECT_EQ(windows.showAcknowledgements(), first.data());
    EXPECT_EQ(windows.showSettings(), windows.showSettings());
    first->close();
    // close() only schedules the deletion; processing the deferred deletes destroys the window, so
    // the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Once the old window is gone, a new one is made.
    EXPECT_NE(windows.showAcknowledgements(), nullptr);
}

struct SmallWindowCase {
    const char* name;
    // Pointer to the AuxiliaryWindows member that opens the window under test.
    QWidget* (AuxiliaryWindows::*show)();
    QKeySequence keys;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SmallWindowCase& c, std::ostream* os) { *os << c.name; }

class SmallWindows : public Acknowledgements, public testing::WithParamInterface<SmallWindowCase> {};

// Both open centred over the main window, as its transients, and close from the keyboard
// wherever the focus is inside them.
TEST_P(SmallWindows, OpenOverTheMainWindowAndCloseFromTheKeyboard) {
    test::SettingsFile file;
    QMainWindow main;
    main.setGeometry(300, 200, 1000, 700);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    AuxiliaryWindows windows(*file.settings, bundle, &main);
    QPointer<QWidget> shown = (windows.*GetParam().show)();
    // Waits up to five seconds for the window manager to activate the new window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == shown; }, 5'000));
    EXPECT_TRUE(shown->isWindow());
    EXPECT_EQ(shown->windowHandle()->transientParent(), main.windowHandle());
    const QPoint offset = shown->frameGeometry().center() - main.frameGeometry().center();
    // Centres may differ by rounding, so up to 2 pixels of Manhattan distance are allowed.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << ", " << offset.y();

    // Moves focus to a child so the shortcut is tested from inside the window, not only on the
    // window itself.
    QWidget* inside = shown->nextInFocusChain();
    inside->setFocus();
    QTest::keySequence(shown->focusWidget() ? shown->focusWidget() : shown.data(), GetParam().keys);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "still open";
}

// Test names come from each case's name field, e.g.
// Keys/SmallWindows.OpenOverTheMainWindowAndCloseFromTheKeyboard/preferencesCtrlW.
INSTANTIATE_TEST_SUITE_P(
    Keys, SmallWindows,
    testing::Values(SmallWindowCase{"preferencesEscape", &AuxiliaryWindows::showSettings, QKeySequence(Qt::Key_Escape)},
                    SmallWindowCase{"preferencesCtrlW", &AuxiliaryWindows::showSettings, QKeySequence(Qt::CTRL | Qt::Key_W)},
                    SmallWindowCase{"acknowledgementsEscape", &AuxiliaryWindows::showAcknowledgements,
                                    QKeySequence(Qt::Key_Escape)},
                    SmallWindowCase{"acknowledgementsCtrlW", &AuxiliaryWindows::showAcknowledgements,
                                    QKeySequence(Qt::CTRL | Qt::Key_W)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
