// Files handed over by a second start while the main window shows an alert: the files are
// added and the window comes forward, but the keyboard stays with the alert, so Escape still
// closes it.
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "HandedOverFile.h"

namespace app {
namespace {

TEST(HandOver, KeepsTheKeyboardOnAnOpenAlert) {
    const test::HandedOverFile file;
    ApplicationRoot root(file.rootOptions());
    root.openFiles({});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root.window()));
    root.session().raiseNotice(session::ConversionSession::Notice::Kind::info, QStringLiteral("Exported 3 files"), {});
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        alert = root.window().findChild<QMessageBox*>();
        return alert && alert->isVisible() && QApplication::activeWindow() == alert;
    }, 5'000));

    root.openFiles({QUrl::fromLocalFile(file.path)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.session().items().size() == 1; }, 5'000));
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), alert);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !root.session().notice().has_value(); }, 5'000));
}

}  // namespace
}  // namespace app
