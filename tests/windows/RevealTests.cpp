// Showing files in the file manager when none can be opened: the window tells the user where
// the files are instead of failing in silence.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include "session/Paths.h"
#include "windows/WindowDialogs.h"

namespace windowtests {
namespace {

TEST(Reveal, WithoutAFileManagerAnAlertNamesTheFolder) {
    // Qt's offscreen platform opens no URL, as a desktop without a file manager.
    QMainWindow window;
    window.show();
    const windows::WindowDialogs dialogs = windows::WindowDialogs::real(&window);
    dialogs.reveal({session::Paths::toUrl("/exports/caf\xc3\xa9/report.md")});
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        alert = window.findChild<QMessageBox*>();
        return alert && alert->isVisible();
    }, 10'000));
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn’t open the file manager"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The files are in /exports/café"));
}

}  // namespace
}  // namespace windowtests
