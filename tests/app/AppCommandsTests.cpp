/*
 * Tests AppCommands, which connects the menu bar's actions to the conversion session, the
 * auxiliary windows, the main window's actions and the help pages. The fixture builds a real main
 * window, menu bar, settings file, updater and resource bundle on top of the session test support.
 * Each test triggers menu actions and checks the session, the enabled state of actions, or the
 * windows and alerts that result.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "SettingsFile.h"
#include "app/AppCommands.h"
#include "app/QuitQuestion.h"

namespace app {
namespace {

class Commands : public sessiontest::SessionTest {
protected:
    // Runs after all members are initialised, so Parts can refer to the menus, settings, updater,
    // windows and bundle below.
    Commands() {
        parts = std::make_unique<AppCommands::Parts>(AppCommands::Parts{
            *menus, *session_, *file.settings, updater, windows, bundle, &window});
        AppCommands::WindowActions actions;
        // Only addFiles is given, so the test can count its calls; addFolder is deliberately left
        // empty.
        actions.addFiles = [this] { ++addFilesPanels; };
        commands = std::make_unique<AppCommands>(*parts, actions);
    }
    test::SettingsFile file;
    QMainWindow window;
    MenuBar* menus = new MenuBar(window.menuBar(), *file.settings);
    shell::Updater updater{shell::Updater::Options{}};
    shell::ResourceBundle bundle = shell::ResourceBundle::load(QStringLiteral(CE_SOURCE_DIR "/Resources"), {});
    AuxiliaryWindows windows{*file.settings, bundle};
    std::unique_ptr<AppCommands::Parts> parts;
    std::unique_ptr<AppCommands> commands;
    int addFilesPanels = 0;
};

TEST_F(Commands, ASampleIsAddedAsASample) {
    menus->sampleAction(shell::Sample::invoice)->trigger();
    executor_->runAll();
    ASSERT_EQ(fileNames(), QStringList{"Factura escaneada.pdf"});
    EXPECT_TRUE(session_->items().front()->isSample());
}

TEST_F(Commands, ConvertStopAndExportFollowTheSession) {
    QAction* exportAction = menus->action(Command::exportResults);
    QAction* convert = menus->action(Command::convert);
    QAction* stop = menus->action(Command::stopConverting);
    EXPECT_FALSE(exportAction->isEnabled());
    EXPECT_FALSE(convert->isEnabled());
    add({makeFile("a.pdf"), makeFile("b.pdf")});
    // One item gets a result so export has something to export.
    sessiontest::giveResult(*session_->items().front(), sessiontest::makeResult(path("a.pdf").toStdString(), 1));
    EXPECT_TRUE(convert->isEnabled());
    EXPECT_TRUE(exportAction->isEnabled());

    convert->trigger();  // b.pdf still needs converting
    EXPECT_TRUE(session_->isConverting());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(exportAction->isEnabled());  // not during a run, though a.pdf is converted
    stop->trigger();
    executor_->runAll();
    EXPECT_FALSE(session_->isConverting());
    EXPECT_FALSE(stop->isEnabled());

    exportAction->trigger();
    EXPECT_TRUE(session_->exportRequested());
}

TEST_F(Commands, CancelLeavesARunningConversionAloneAndQuitEndsIt) {
    add({makeFile("a.pdf")});
    ASSERT_TRUE(session_->startConversion(sessiontest::Language::automatic));
    // The zero-delay timer fires inside the question's modal loop, so the Escape reaches the box
    // and answers it as a cancel.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(QuitQuestion::closeSession(&window, *session_));
    EXPECT_TRUE(session_->isConverting());
    EXPECT_EQ(session_->items().size(), 1u);

    // Clicks the box's destructive button, the one that ends the running conversion.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::DestructiveRole) button->click();
        }
    });
    EXPECT_TRUE(QuitQuestion::closeSession(&window, *session_));
}

TEST_F(Commands, TheWindowsCommandsGoToTheWindow) {
    menus->action(Command::addFiles)->trigger();
    EXPECT_EQ(addFilesPanels, 1);
    menus->action(Command::addFolder)->trigger();  // no action given: nothing happens
}

TEST_F(Commands, AcknowledgementsAndPreferencesOpenTheirWindows) {
    menus->action(Command::acknowledgements)->trigger();
    menus->action(Command::preferences)->trigger();
    // Both show calls return the windows the commands already opened, since AuxiliaryWindows keeps
    // one of each.
    EXPECT_EQ(windows.showAcknowledgements()->windowTitle(), "Acknowledgements");
    EXPECT_EQ(windows.showSettings()->windowTitle(), "Preferences");
}

// Qt's offscreen platform opens no URL, as a desktop without a web browser: the alert says so
// and gives the page's address.
TEST_F(Commands, AHelpPageNoBrowserOpensIsToldInAnAlert) {
    // Each command runs in turn; the expected path must appear in the alert's informative text.
    for (const auto& [command, page] : {std::pair{Command::support, "/support/"}, std::pair{Command::privacyPolicy, "/privacy/"}}) {
        menus->action(command)->trigger();
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            alert = window.findChild<QMessageBox*>();
            return alert && alert->isVisible();
        }, 5'000)) << page;
        EXPECT_EQ(alert->text(), QStringLiteral("Couldn’t open the web page"));
        EXPECT_TRUE(alert->informativeText().contains(QLatin1String(page))) << alert->informativeText().toStdString();
        // Deleting the alert ensures the next iteration's findChild finds the new one, not this
        // one.
        delete alert;
    }
}

}  // namespace
}  // namespace app
