/*
 * Tests the menu layer at two levels. MenuModel holds the pure rules: from a MenuState it decides
 * which commands are enabled, and it lists the menus with their titles, entries and shortcuts.
 * MenuBar builds real QActions from those rules on a QMainWindow's menu bar and ties its checkable
 * pickers and toggles to a session::Settings. The parameterized cases feed states straight into
 * MenuModel::isEnabled. The MenuWindow fixture shows and activates a window first, so key clicks
 * reach its shortcuts, and QSignalSpy records the commands and samples MenuBar reports.
 */
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "SettingsFile.h"
#include "app/MenuBar.h"

namespace app {
namespace {

// One row of the enabling table: a state and the commands that must be on or off in it. Commands
// in neither list are not checked for that state.
struct EnablingCase {
    const char* name;
    MenuState state;
    std::vector<Command> enabled;
    std::vector<Command> disabled;
};

// Shown by the test runner in place of the case's bytes.
void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.name; }

class MenuEnabling : public testing::TestWithParam<EnablingCase> {};

// Only the listed commands are asserted, so "MiddlePage", with an empty disabled list, says
// nothing about any other command.
TEST_P(MenuEnabling, FollowsTheState) {
    for (const Command command : GetParam().enabled) EXPECT_TRUE(MenuModel::isEnabled(command, GetParam().state));
    for (const Command command : GetParam().disabled) EXPECT_FALSE(MenuModel::isEnabled(command, GetParam().state));
}

using C = Command;
// Read from the page cases, PageNavigationState holds the zero-based current page and then the
// page count: {2, 3} is the last of three pages, so nextPage is off and previousPage on. The last
// argument names each test after the case, as in FollowsTheState/LastPage.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuEnabling,
    testing::Values(
        EnablingCase{"EmptyList", {}, {C::addFiles, C::addFolder, C::openSample, C::acknowledgements, C::preferences},
                     {C::convert, C::exportResults, C::stopConverting, C::previousPage, C::nextPage, C::checkForUpdates}},
        EnablingCase{"Ready", {.canConvert = true}, {C::convert}, {C::exportResults, C::stopConverting}},
        EnablingCase{"RunningWithEarlierResults", {.isConverting = true, .hasConvertedItems = true},
                     {C::stopConverting, C::addFiles}, {C::convert, C::exportResults}},
        EnablingCase{"Converted", {.hasConvertedItems = true}, {C::exportResults}, {C::stopConverting}},
        EnablingCase{"Exporting", {.hasConvertedItems = true, .isExporting = true}, {C::addFiles}, {C::exportResults}},
        EnablingCase{"FirstPage", {.pages = PageNavigationState{0, 3}}, {C::nextPage}, {C::previousPage}},
        EnablingCase{"MiddlePage", {.pages = PageNavigationState{1, 3}}, {C::previousPage, C::nextPage}, {}},
        EnablingCase{"LastPage", {.pages = PageNavigationState{2, 3}}, {C::previousPage}, {C::nextPage}},
        EnablingCase{"OnePage", {.pages = PageNavigationState{0, 1}}, {}, {C::previousPage, C::nextPage}},
        EnablingCase{"UpdaterReady", {.canCheckForUpdates = true}, {C::checkForUpdates}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The walk stores every non-separator entry at any depth under its title. An entry without a
// shortcut is stored with an empty string, so count() below proves only that the entry exists.
TEST(MenuModel, MenusCommandsAndShortcuts) {
    const std::vector<Menu> menus = MenuModel::menus();
    QStringList titles;
    std::map<QString, QString> shortcuts;
    // std::function lets the lambda call itself through walk, which an auto lambda cannot do by
    // name.
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItem::Kind::separator) continue;
            shortcuts[item.title] = item.shortcut.toString(QKeySequence::PortableText);
            walk(item.children);
        }
    };
    for (const Menu& menu : menus) {
        // Titles carry & access-key markers; the copy has them removed so "&File" compares as
        // "File".
        titles << QString(menu.title).remove(u'&');
        walk(menu.items);
    }
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Help"}));
    // PortableText spells the keys the same way on every platform, so these strings can be fixed.
    EXPECT_EQ(shortcuts["Add Files…"], "Ctrl+O");
    EXPECT_EQ(shortcuts["Add Folder…"], "Ctrl+Shift+O");
    EXPECT_EQ(shortcuts["Convert"], "Ctrl+R");
    EXPECT_EQ(shortcuts["Stop Converting"], "Ctrl+.");
    EXPECT_EQ(shortcuts["Export…"], "Ctrl+E");
    EXPECT_EQ(shortcuts["Show Regions"], "Ctrl+Alt+R");
    EXPECT_EQ(shortcuts["Switch Output View"], "Ctrl+Alt+O");
    EXPECT_EQ(shortcuts["Quit"], "Ctrl+Q");
    // Preferences must have some shortcut, but the exact keys are not pinned.
    EXPECT_FALSE(shortcuts["Preferences…"].isEmpty());
    // These entries only have to exist; their shortcuts may be empty.
    for (const char* item : {"Invoice (Spanish, scanned)", "Word (DOCX)", "Spanish", "Previous Page", "Next Page",
                             "Support", "Privacy Policy", "Acknowledgements", "Check for Updates…"}) {
        EXPECT_TRUE(shortcuts.count(QString::fromUtf8(item))) << item;
    }
    // By the title order asserted above, index 3 is Help and index 1 is Edit.
    ASSERT_EQ(menus[3].items.back().command, Command::checkForUpdates);
    EXPECT_EQ(menus[1].items.front().command, Command::preferences);
}

// Each test gets a fresh settings file and a window that is active before it starts; ASSERT in
// SetUp stops the test if activation never comes.
class MenuWindow : public testing::Test {
protected:
    void SetUp() override {
        menus = new MenuBar(window.menuBar(), *file.settings);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // file is declared before window, so the settings are destroyed after the window and
    // everything it owns.
    test::SettingsFile file;
    QMainWindow window;
    MenuBar* menus = nullptr;
};

TEST_F(MenuWindow, AShortcutFiresWithTheMenuClosedOnlyWhenEnabled) {
    QSignalSpy triggered(menus, &MenuBar::commandTriggered);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    // triggered[i][0] is the first argument of the i-th emission.
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(triggered[0][0].value<Command>(), Command::addFiles);

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);  // Convert, disabled with an empty list
    EXPECT_EQ(triggered.size(), 1);
    // update() takes a whole new state, and the enabling rules are applied again, so the same
    // Ctrl+R now emits convert as the second signal.
    menus->update(MenuState{.canConvert = true});
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(triggered.size(), 2);
    EXPECT_EQ(triggered[1][0].value<Command>(), Command::convert);
}

// The menu's pickers write into the shared Settings, and a second Settings on the same file moves
// the menu's check marks without any call on menus.
TEST_F(MenuWindow, PickersAndTogglesAreTheSharedSettings) {
    menus->formatAction(ce::OutputFormat::docx)->trigger();
    EXPECT_EQ(file.settings->outputFormat(), ce::OutputFormat::docx);
    // Ctrl+Alt+R is Show Regions; reading false after one press means the fresh file's value was
    // on.
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(file.settings->showRegions());

    session::Settings elsewhere(file.path);  // the window's toolbar, say
    elsewhere.setScanLanguage(ce::ConversionOptions::Language::spanish);
    EXPECT_TRUE(menus->languageAction(ce::ConversionOptions::Language::spanish)->isChecked());
    // The language actions are exclusive: checking Spanish clears Automatic.
    EXPECT_FALSE(menus->languageAction(ce::ConversionOptions::Language::automatic)->isChecked());
    elsewhere.setShowRegions(true);
    EXPECT_TRUE(menus->action(Command::showRegions)->isChecked());
}

TEST_F(MenuWindow, SamplesAreReportedByCase) {
    QSignalSpy chosen(menus, &MenuBar::sampleChosen);
    menus->sampleAction(shell::Sample::invoice)->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].value<shell::Sample>(), shell::Sample::invoice);
    // The & in the expected text is the access-key marker, not shown as a character.
    EXPECT_EQ(menus->sampleAction(shell::Sample::invoice)->text(), "&Invoice (Spanish, scanned)");
}

// Every title and every entry of every menu has an access key of its own within its menu.
TEST_F(MenuWindow, EveryTitleAndEntryHasItsOwnAccessKey) {
    // check recurses into submenus with a fresh keys set per call, so letters only have to differ
    // among the entries of one menu. Letters are lowercased, so "&a" and "&A" count as the same
    // key.
    const std::function<void(const QList<QAction*>&, const QString&)> check = [&](const QList<QAction*>& actions,
                                                                               const QString& where) {
        QSet<QChar> keys;
        for (const QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(key.isEmpty()) << (where + " > " + action->text()).toStdString() << " has no access key";
            // With no & in the text, indexOf gives -1 and the first character is taken, so the
            // duplicate check still runs after a missing key is reported.
            const QChar letter = action->text().at(action->text().indexOf(u'&') + 1).toLower();
            EXPECT_FALSE(keys.contains(letter)) << (where + " > " + action->text()).toStdString() << " shares its key";
            keys.insert(letter);
            if (action->menu()) check(action->menu()->actions(), where + " > " + action->text());
        }
    };
    check(window.menuBar()->actions(), QStringLiteral("menu bar"));
}

// F10 opens the first menu; Alt alone highlights the first title, which shows as filled.
TEST_F(MenuWindow, F10OpensTheFirstMenuAndAltHighlightsATitle) {
    // The plain grab of the first title is the baseline for the highlight comparison below.
    QMenuBar* bar = window.menuBar();
    const QRect first = bar->actionGeometry(bar->actions().front());
    const QImage plain = bar->grab(first).toImage();

    // F10 opens the first menu and makes its title the active action. Closing the menu and
    // activating the window again clears the active action, so the Alt check starts from no
    // highlight.
    QTest::keyClick(&window, Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->actions().front()->menu()->isVisible(); }, 2'000));
    EXPECT_EQ(bar->activeAction(), bar->actions().front());
    bar->actions().front()->menu()->close();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(bar->activeAction(), nullptr);

    // A press and release of Alt with no other key in between highlights the first title without
    // opening its menu.
    QTest::keyPress(&window, Qt::Key_Alt);
    QTest::keyRelease(&window, Qt::Key_Alt);
    EXPECT_EQ(bar->activeAction(), bar->actions().front());
    EXPECT_FALSE(bar->actions().front()->menu()->isVisible());
    const QImage highlighted = bar->grab(first).toImage();
    // Counts pixels that exactly match the active palette's highlight colour. For a 40 × 20 title,
    // more than 40 * 20 / 3 = 266 pixels (integer division) must match.
    int filled = 0;
    const QColor accent = window.palette().color(QPalette::Active, QPalette::Highlight);
    for (int y = 0; y < highlighted.height(); ++y) {
        for (int x = 0; x < highlighted.width(); ++x) filled += highlighted.pixelColor(x, y) == accent ? 1 : 0;
    }
    EXPECT_GT(filled, first.width() * first.height() / 3) << "the highlighted title is not filled";
    // The highlighted grab must also differ from the baseline, so an accent-coloured title that
    // was already there cannot pass.
    EXPECT_NE(highlighted, plain);
    QTest::keyClick(bar, Qt::Key_Escape);
}

}  // namespace
}  // namespace app
