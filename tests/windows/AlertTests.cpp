// The window's alerts read as sentences: a line of the message that fits a readable width
// stays on one line, and a longer one wraps at that width, not at the width of the title.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include "windows/WindowDialogs.h"

namespace windowtests {
namespace {

struct AlertCase {
    // The name becomes the suffix of the instantiated test's name.
    const char* name;
    QString message;
};

class AlertTest : public ::testing::TestWithParam<AlertCase> {};

TEST_P(AlertTest, MessageLinesWrapOnlyPastAReadableWidth) {
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    // The real dialogs are used, so an actual message box opens over the shown window.
    const windows::WindowDialogs dialogs = windows::WindowDialogs::real(&window);
    dialogs.showNotice({QUuid::createUuid(), session::ConversionSession::Notice::Kind::error,
                        QStringLiteral("Some files were skipped"), GetParam().message, {}},
                       [](bool) {});
    QMessageBox* alert = nullptr;
    // The alert appears asynchronously, so the test polls for a visible message box, waiting up to
    // 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        alert = window.findChild<QMessageBox*>();
        return alert && alert->isVisible();
    }, 10'000));
    // The message is looked up through the informative label by Qt's internal object name for it.
    const auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    for (const QString& line : GetParam().message.split(u'\n')) {
        const int oneLine = metrics.horizontalAdvance(line);
        // A line that fits the readable width must fit the label whole, or it has been wrapped.
        if (oneLine <= windows::WindowDialogs::readableWidth) {
            EXPECT_GE(label->width(), oneLine) << line.toStdString() << " is broken across lines";
        } else {
            // A longer line needs a label at least nine tenths of the readable width, rather than
            // one sized to the title.
            EXPECT_GE(label->width(), windows::WindowDialogs::readableWidth * 9 / 10) << line.toStdString();
        }
    }
    alert->close();
}

INSTANTIATE_TEST_SUITE_P(
    Messages, AlertTest,
    ::testing::Values(
        AlertCase{"TwoShortLines", QStringLiteral("2 files aren’t PDFs or images.\n1 files can’t be found.")},
        AlertCase{"FileError", QStringLiteral("rintro-toc.pdf: Permission denied (/sys/kernel/rintro-toc.md)")},
        AlertCase{"LongList", QStringLiteral("No supported files in annual-reports-2019, annual-reports-2020, "
                                             "annual-reports-2021, annual-reports-2022, annual-reports-2023, "
                                             "minutes, invoices, scans, and 4 more")}),
    [](const ::testing::TestParamInfo<AlertCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowtests
