// The main window: the detail pane, toolbar enabling, drops over any pane, notices and the
// export flow with its replace question and reveal rules.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "PageRenderer.h"
#include "session/Paths.h"
#include "windows/DropZoneView.h"
#include "windows/ExportFlow.h"
#include "windows/MainView.h"
#include "windows/SidebarView.h"
#include "WindowFixture.h"

namespace windowtests {
namespace {

using Language = session::DocumentItem::Language;
using Notice = session::ConversionSession::Notice;

class MainWindowTest : public WindowFixture {
protected:
    MainWindowTest() {
        // The preview stands in for the real one: a text view, which takes drops of its own.
        window = std::make_unique<windows::MainView>(
            *session, *settings, dialogs,
            [](const session::DocumentItemPtr& item, QWidget* parent) {
                auto* text = new QPlainTextEdit(item->url().fileName(), parent);
                text->setReadOnly(true);
                return text;
            },
            shell::ResourceBundle{});
        window->show();
        settle();
    }
    // The window goes first, while the session and settings it was built on still exist.
    ~MainWindowTest() override { window.reset(); }

    // Drops the files on `target` as a file manager would.
    void drop(QWidget* target, const QList<QUrl>& files) {
        QMimeData data;
        data.setUrls(files);
        const QPoint at = target->rect().center();
        // The enter event goes first, and the highlight is read before the drop. Once the drop is
        // handled, the view is no longer targeted.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        dragWasTargeted = window->dropTargeted();
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &dropped);
    }

    std::unique_ptr<windows::MainView> window;
    bool dragWasTargeted = false;
};

TEST_F(MainWindowTest, DetailShowsTheFirstSelectedItemOrTheDropZone) {
    EXPECT_EQ(window->preview(), nullptr);
    EXPECT_TRUE(window->dropZone()->isVisible());
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    // The drop zone gives way to a preview as soon as items exist.
    ASSERT_NE(window->preview(), nullptr);
    // The selection lists items[1] first, yet the shown item is items[0]: list order decides, not
    // selection order.
    session->setSelection({items[1]->id(), items[0]->id()});
    EXPECT_EQ(window->selectedItem(), items[0]);
    session->setSelection({items[1]->id()});
    EXPECT_EQ(static_cast<QPlainTextEdit*>(window->preview())->toPlainText(), QStringLiteral("b.pdf"));
    session->removeItems({items[1]->id()});
    // The remaining item is not selected, so the drop zone returns.
    EXPECT_EQ(window->preview(), nullptr);
    EXPECT_TRUE(window->dropZone()->isVisible());
}

// Page images of documents that leave the list are dropped from the shared cache at once;
// those of listed documents stay for when they are shown again.
TEST_F(MainWindowTest, RemovedDocumentsLeaveNoPageImagesBehind) {
    const auto items = add({QStringLiteral("kept.pdf"), QStringLiteral("removed #1.pdf"), QStringLiteral("gone.png")});
    PageImageCache& cache = PageRenderer::shared().cache();
    QImage page(40, 60, QImage::Format_RGB888);
    page.fill(Qt::white);
    std::vector<QString> keys;
    for (const auto& item : items) {
        for (int index : {0, 1}) {
            // There are two keys per document, for pages 0 and 1, giving six keys. Keys 0 and 1
            // belong to the kept document.
            keys.push_back(PageRenderer::cacheKey(session::Paths::toPath(item->url()), index));
            cache.insert(keys.back(), page);
        }
    }
    session->removeItems({items[1]->id(), items[2]->id()});
    settle();
    EXPECT_TRUE(cache.find(keys[0]) && cache.find(keys[1])) << "a listed document's pages went";
    // Keys 2 to 5 belong to the two removed documents.
    for (std::size_t k = 2; k < keys.size(); ++k) EXPECT_FALSE(cache.find(keys[k])) << keys[k].toStdString();
    session->removeItems({items[0]->id()});
    // Removing the last document also clears its pages.
    EXPECT_FALSE(cache.find(keys[0]));
}

TEST_F(MainWindowTest, ToolbarFollowsTheSessionAndTheStoredChoices) {
    // With no items, only Add is enabled.
    EXPECT_FALSE(window->convertButton()->isEnabled());
    EXPECT_FALSE(window->exportButton()->isEnabled());
    EXPECT_TRUE(window->addButton()->isEnabled());
    EXPECT_EQ(window->languageButton()->text(), QStringLiteral("Automatic"));
    // The format picker stays in its place whatever the buttons beside it say.
    const auto pickerPlace = [&] {
        settle();
        return window->formatButton(ce::OutputFormat::markdown)->mapTo(window.get(), QPoint(0, 0));
    };
    const QPoint picker = pickerPlace();

    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    EXPECT_TRUE(window->convertButton()->isEnabled());
    EXPECT_EQ(window->convertButton()->text(), QStringLiteral("Convert"));

    // The first click starts converting and turns the button into Stop, which stays enabled.
    window->convertButton()->click();
    ASSERT_TRUE(session->isConverting());
    EXPECT_EQ(window->convertButton()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(pickerPlace(), picker);
    EXPECT_TRUE(window->convertButton()->isEnabled());
    EXPECT_FALSE(window->exportButton()->isEnabled());

    window->convertButton()->click();  // Stop
    // Running the queued work lets the stopped conversion finish before the state is checked.
    executor->runAll();
    settle();
    EXPECT_FALSE(session->isConverting());
    EXPECT_EQ(window->convertButton()->text(), QStringLiteral("Convert"));

    convert(items[0]);
    convert(items[1]);
    // With every item converted, Export opens.
    EXPECT_TRUE(window->exportButton()->isEnabled());
    EXPECT_FALSE(window->convertButton()->isEnabled());  // text layer only: nothing to do for Spanish either
    settings->setScanLanguage(Language::spanish);
    EXPECT_EQ(window->languageButton()->text(), QStringLiteral("Spanish"));
    EXPECT_EQ(pickerPlace(), picker);

    // A click on a segment writes the format setting.
    window->formatButton(ce::OutputFormat::csv)->click();
    EXPECT_EQ(settings->outputFormat(), ce::OutputFormat::csv);
    // A change made through the settings checks the matching segment and unchecks the others.
    settings->setOutputFormat(ce::OutputFormat::docx);
    EXPECT_TRUE(window->formatButton(ce::OutputFormat::docx)->isChecked());
    EXPECT_FALSE(window->formatButton(ce::OutputFormat::csv)->isChecked());
}

// The selected output format stands out by its fill, not only by its type.
TEST_F(MainWindowTest, SelectedFormatSegmentIsClearlyFilled) {
    settings->setOutputFormat(ce::OutputFormat::docx);
    settle();
    const auto meanColour = [](QWidget* segment) {
        const QImage image = segment->grab().toImage();
        double sum = 0;
        int n = 0;
        // Only the middle half of the rows is sampled, 3 pixels in from each side, so the border
        // does not count.
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            for (int x = 3; x < image.width() - 3; ++x) {
                sum += qGray(image.pixel(x, y));
                ++n;
            }
        }
        return sum / n;
    };
    const double selected = meanColour(window->formatButton(ce::OutputFormat::docx));
    const double other = meanColour(window->formatButton(ce::OutputFormat::csv));
    // The selected segment must be darker than the others by more than 40 grey levels.
    EXPECT_GT(other - selected, 40) << "selected " << selected << ", unselected " << other;
}

TEST_F(MainWindowTest, ADropOverAnyPaneIsOneAddition) {
    // A folder is included with the files, yet the whole drop still queues a single gathering job.
    const QList<QUrl> files = {file(QStringLiteral("a.pdf")), file(QStringLiteral("b.png")),
                               QUrl::fromLocalFile(dir.path())};
    drop(window->dropZone(), files);
    EXPECT_TRUE(dragWasTargeted);
    // The drop highlight clears once the drop is handled.
    EXPECT_FALSE(window->dropTargeted());
    EXPECT_EQ(executor->pendingBackground(session::Work::gathering), 1u);
    executor->runAll();
    settle();
    ASSERT_NE(window->preview(), nullptr);

    // After runAll the queue is empty. A drop on the text preview queues one job and leaves the
    // text unchanged, so the window, not the text view, takes the drop.
    drop(window->preview(), {file(QStringLiteral("c.pdf"))});
    EXPECT_EQ(executor->pendingBackground(session::Work::gathering), 1u);
    EXPECT_EQ(static_cast<QPlainTextEdit*>(window->preview())->toPlainText(), QStringLiteral("a.pdf"));
    // A drop on the list's viewport adds a second job.
    drop(window->sidebar()->list()->viewport(), {file(QStringLiteral("d.pdf"))});
    EXPECT_EQ(executor->pendingBackground(session::Work::gathering), 2u);

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window->dropZone(), &enter);
    // A drag that carries only text is refused, and nothing is highlighted.
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(window->dropTargeted());
}

TEST_F(MainWindowTest, PanelsFeedTheSessionEvenWhenCancelled) {
    // Only the file panel has an answer. The folder panel returns nothing, as if cancelled.
    log->filesToAdd = {file(QStringLiteral("a.pdf"))};
    window->dropZone()->addFilesButton()->click();
    EXPECT_EQ(log->filePanels, 1);
    window->addFolderFromPanel();
    EXPECT_EQ(log->folderPanels, 1);
    // Each panel queues its own gathering job, even the cancelled one.
    EXPECT_EQ(executor->pendingBackground(session::Work::gathering), 2u);
    executor->runAll();
    settle();
    // Only the one chosen file becomes an item.
    EXPECT_EQ(session->items().size(), 1u);
}

TEST_F(MainWindowTest, NoticesAreShownOnceAndDismissalClearsOnlyTheShownOne) {
    session->raiseNotice(Notice::Kind::info, QStringLiteral("First"), QString());
    EXPECT_TRUE(log->notices.empty());  // shown from a queued call
    settle();
    ASSERT_EQ(log->notices.size(), 1u);
    session->raiseNotice(Notice::Kind::error, QStringLiteral("Second"), QStringLiteral("line"),
                         {file(QStringLiteral("a.md"))});
    settle();
    // The second notice is shown as its own alert.
    ASSERT_EQ(log->notices.size(), 2u);
    log->answerNotice(false);  // the first alert goes: the second notice stays
    ASSERT_TRUE(session->notice().has_value());
    EXPECT_EQ(session->notice()->title, QStringLiteral("Second"));
    // Answering yes reveals the notice's file and clears the notice.
    log->answerNotice(true);
    EXPECT_FALSE(session->notice().has_value());
    ASSERT_EQ(log->reveals.size(), 1u);
    EXPECT_EQ(log->reveals[0], QList<QUrl>{file(QStringLiteral("a.md"))});
    settle();
    // A dismissed notice is not shown again.
    EXPECT_EQ(log->notices.size(), 2u);
}

class ExportFlowTest : public MainWindowTest {
protected:
    ExportFlowTest() {
        // The three items are converted before any export, so each test starts with Export ready.
        items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
        for (const auto& item : items) convert(item);
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // The export panel answers with the out folder.
        log->exportFolder = QUrl::fromLocalFile(out);
    }
    // Runs the writing job and whatever it queues.
    void finishWriting() {
        executor->runAll();
        settle();
    }
    std::vector<session::DocumentItemPtr> items;
    QString out;
};

TEST_F(ExportFlowTest, CancelledPanelDoesNothing) {
    // The panel now answers with nothing, as if cancelled.
    log->exportFolder.reset();
    window->exportButton()->click();
    EXPECT_EQ(log->exportPanels, 1);
    EXPECT_FALSE(window->exportFlow()->pendingExport().has_value());
    // No writing job is queued and no notice is raised.
    EXPECT_EQ(executor->pendingBackground(), 0u);
    EXPECT_FALSE(session->notice().has_value());
}

TEST_F(ExportFlowTest, WithoutClashesExportsAtOnce) {
    window->startExport();
    // No existing names clash, so no question is asked.
    EXPECT_TRUE(log->confirmations.empty());
    finishWriting();
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a.md")));
    EXPECT_TRUE(items[0]->exported());
}

TEST_F(ExportFlowTest, ReplaceQuestionKeepsItsFolder) {
    // Three empty files take the three output names.
    for (const char* name : {"a.md", "b.md", "c.md"}) QFile(out + QLatin1Char('/') + QLatin1String(name)).open(QIODevice::WriteOnly);
    window->startExport();
    ASSERT_EQ(log->confirmations.size(), 1u);
    EXPECT_EQ(log->confirmations[0].title, QStringLiteral("Replace 3 existing files?"));
    EXPECT_EQ(log->confirmations[0].message,
              QStringLiteral("Files with the same names are already in that folder. Replacing them overwrites their "
                             "contents."));
    EXPECT_EQ(log->confirmations[0].action, QStringLiteral("Replace"));
    ASSERT_TRUE(window->exportFlow()->pendingExport().has_value());
    EXPECT_EQ(window->exportFlow()->pendingExport()->replacing, 3);

    log->exportFolder = QUrl::fromLocalFile(dir.path());  // what the panel says now does not matter
    log->answerConfirmation(true);
    EXPECT_FALSE(window->exportFlow()->pendingExport().has_value());
    finishWriting();
    // The files are written into the folder chosen first, not into the panel's new answer.
    EXPECT_GT(QFileInfo(out + QStringLiteral("/a.md")).size(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.md"))));
}

TEST_F(ExportFlowTest, CancelledReplaceWritesNothing) {
    QFile(out + QStringLiteral("/a.md")).open(QIODevice::WriteOnly);
    window->startExport();
    log->answerConfirmation(false);
    EXPECT_FALSE(window->exportFlow()->pendingExport().has_value());
    finishWriting();
    // The empty file keeps its size of 0.
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/a.md")).size(), 0);
    EXPECT_FALSE(items[0]->exported());
}

struct RevealCase {
    const char* name;
    bool revealAfterExport;
    ce::OutputFormat format;  // csv: one document has no tables, so the notice has a message
    bool revealed;
    bool alertShown;
};

class RevealTest : public ExportFlowTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(RevealTest, RevealsOnlyWhatASuccessfulExportWrote) {
    const RevealCase& c = GetParam();
    // Only the first item is converted again for CSV, giving the document with no tables.
    if (c.format == ce::OutputFormat::csv) convert(items[0], 1, 0, 1);
    settings->setRevealAfterExport(c.revealAfterExport);
    settings->setOutputFormat(c.format);
    window->startExport();
    finishWriting();
    // A reveal happens only when the setting is on, and an alert only when the notice has a
    // message or revealing is off.
    EXPECT_EQ(log->reveals.size(), c.revealed ? 1u : 0u);
    EXPECT_EQ(log->notices.size(), c.alertShown ? 1u : 0u);
    EXPECT_EQ(session->notice().has_value(), c.alertShown);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RevealTest,
    ::testing::Values(RevealCase{"OnWithoutMessageRevealsSilently", true, ce::OutputFormat::markdown, true, false},
                      RevealCase{"OnWithMessageRevealsAndAlerts", true, ce::OutputFormat::csv, true, true},
                      RevealCase{"OffOnlyAlerts", false, ce::OutputFormat::markdown, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportFlowTest, ErrorsAreNeverRevealedAutomatically) {
    settings->setRevealAfterExport(true);
    // QFile::remove cannot delete a folder, but rmdir removes the empty out folder.
    QFile::remove(out);
    QDir().rmdir(out);
    QFile blocker(out);  // a file where the folder should be: nothing can be written
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    window->startExport();
    finishWriting();
    // A failed write reveals nothing, even with the setting on, and raises one error notice.
    EXPECT_TRUE(log->reveals.empty());
    ASSERT_EQ(log->notices.size(), 1u);
    EXPECT_EQ(log->notices[0].kind, Notice::Kind::error);
}

TEST_F(ExportFlowTest, EachMenuRequestOpensOnePanel) {
    // A cancelled panel keeps each request from starting an export.
    log->exportFolder.reset();
    session->setExportRequested(true);
    settle();
    EXPECT_EQ(log->exportPanels, 1);
    // The request flag is cleared once the panel opens, so the next request opens a second panel.
    EXPECT_FALSE(session->exportRequested());
    session->setExportRequested(true);
    settle();
    EXPECT_EQ(log->exportPanels, 2);
}

TEST_F(ExportFlowTest, RequestMadeBeforeTheWindowIsTakenUpWhenItAppears) {
    window.reset();
    log->exportFolder.reset();
    session->setExportRequested(true);
    window = std::make_unique<windows::MainView>(*session, *settings, dialogs, nullptr, shell::ResourceBundle{});
    // The pending request is not taken up while the window is being built, only once it is shown
    // and the events have settled.
    EXPECT_EQ(log->exportPanels, 0);
    window->show();
    settle();
    EXPECT_EQ(log->exportPanels, 1);
    EXPECT_FALSE(session->exportRequested());
}

}  // namespace
}  // namespace windowtests
