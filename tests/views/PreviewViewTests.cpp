// The preview pane: page navigation and its limits, the output pane shown for each
// item state and format, the output choice, the region switch and legend, and hover
// and selection cleared by a page turn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "EmptyStateView.h"
#include "PreviewView.h"
#include "RegionLegend.h"
#include "RegionLink.h"
#include "SourcePageView.h"
#include "SplitPane.h"
#include "ViewsFixtures.h"
#include "input/TestFiles.h"
#include "session/Paths.h"
#include "session/Settings.h"

using namespace viewsfixtures;
using Pane = PreviewRules::Pane;
using State = session::DocumentItem::State;

namespace {

TEST(PreviewRulesTable, PaneForEachStateAndFormat) {
    // The pane is a pure function of the page, the raw-text choice, the format and the item state.
    // A page that is present decides by its failure and the format. Only a missing page falls
    // through to the item state.
    ce::ConvertedPage page = samplePage();
    ce::ConvertedPage failed = page;
    // A non-empty failure marks the page as failed, even though it still holds the sample content.
    failed.failure = "broken";
    const auto md = ce::OutputFormat::markdown;
    EXPECT_EQ(PreviewRules::pane(&page, false, md, State::converted()), Pane::rendered);
    EXPECT_EQ(PreviewRules::pane(&page, true, md, State::converted()), Pane::raw);
    // Docx ignores the raw choice: with raw asked for, the pane is still rendered.
    EXPECT_EQ(PreviewRules::pane(&page, true, ce::OutputFormat::docx, State::converted()), Pane::rendered);
    // A failed page takes precedence over the raw choice.
    EXPECT_EQ(PreviewRules::pane(&failed, true, md, State::converted()), Pane::failedPage);
    // A page missing from the result shows the status, also while an earlier result is kept.
    EXPECT_EQ(PreviewRules::pane(nullptr, false, md, State::converting(1, 4)), Pane::converting);
    EXPECT_EQ(PreviewRules::pane(nullptr, false, md, State::failed("x")), Pane::failedDocument);
    EXPECT_EQ(PreviewRules::pane(nullptr, false, md, State::queued()), Pane::queued);
    // With no page, ready, converted (a kept result that lacks this page) and cancelled all give
    // the same notConverted pane.
    for (const State& s : {State::ready(), State::converted(), State::cancelled()})
        EXPECT_EQ(PreviewRules::pane(nullptr, false, md, s), Pane::notConverted);
}

TEST(PreviewRulesTable, CountsLabelsAndCaptions) {
    // Both an unknown count and zero give one page, so the view always has a page to stand on.
    EXPECT_EQ(PreviewRules::pageCount(std::nullopt), 1);
    EXPECT_EQ(PreviewRules::pageCount(0), 1);
    EXPECT_EQ(PreviewRules::pageCount(5), 5);
    // The fields are {index, count}: index 4 of 5 is the last page, so next() stays at 4 and
    // previous() gives 3.
    const PreviewRules::PageNavigation last{4, 5};
    EXPECT_FALSE(last.canGoNext());
    EXPECT_EQ(last.next(), 4);
    EXPECT_EQ(last.previous(), 3);
    EXPECT_FALSE((PreviewRules::PageNavigation{0, 5}).canGoPrevious());
    // The label shows the zero-based index plus one: {2, 7} reads "Page 3 of 7".
    EXPECT_EQ(PreviewRules::pageLabel({2, 7}), "Page 3 of 7");
    EXPECT_EQ(PreviewRules::convertingCaption(2, 5), "Converting page 3 of 5\u2026");
    // The caption adds one to the page, but converting(5, 5) still reads "page 5 of 5", not 6.
    EXPECT_EQ(PreviewRules::convertingCaption(5, 5), "Converting page 5 of 5\u2026");
    EXPECT_EQ(PreviewRules::progressTotal(1), 1);
    // The total never drops below 1, so a zero count still gives a bar maximum of 1.
    EXPECT_EQ(PreviewRules::progressTotal(0), 1);
    EXPECT_EQ(PreviewRules::rawOptionTitle(ce::OutputFormat::csv), "CSV");
    EXPECT_EQ(PreviewRules::rawOptionTitle(ce::OutputFormat::markdown), "Markdown");
}

// Each test gets a fresh temporary folder with its own settings file, so a split or region setting
// written by one test never reaches another.
class PreviewViewTest : public ::testing::Test {
protected:
    // Members are built in declaration order, and dir is declared before settings, so the folder
    // exists when its path is taken here. Swapping the two fields would break this.
    PreviewViewTest() : settings(dir.filePath("settings.ini")) {}

    // An item of `pages` pages whose first `converted` pages hold a result.
    session::DocumentItemPtr makeItem(std::optional<int> pages, int converted) {
        // The path points into the temporary folder, but makeItem never writes a file there.
        auto item = std::make_shared<session::DocumentItem>(QUrl::fromLocalFile(dir.filePath("doc.pdf")), "", false);
        item->setPageCount(pages);
        // With converted at 0 the item keeps its initial state and gets no result.
        if (converted > 0) {
            auto result = std::make_shared<ce::ConversionResult>();
            result->source = dir.filePath("doc.pdf").toStdString();
            // Only pages 0 to converted − 1 get a result. Later pages stay empty and show the
            // notConverted pane.
            for (int i = 0; i < converted; ++i) result->pages.push_back(samplePage(i));
            item->setResult(result);
            item->setState(State::converted());
        }
        return item;
    }

    std::unique_ptr<PreviewView> makeView(session::DocumentItemPtr item, ce::OutputFormat format = ce::OutputFormat::markdown) {
        // The session argument is null, so the status view's Convert button stays disabled (see
        // StatusViewsFollowTheItemState).
        auto view = std::make_unique<PreviewView>(std::move(item), format, nullptr, &settings);
        // A fixed, shown size gives the toolbar real geometry and lets the view take focus and key
        // events.
        view->resize(1000, 600);
        view->show();
        return view;
    }

    QTemporaryDir dir;
    session::Settings settings;
};

TEST_F(PreviewViewTest, UnknownPageCountShowsOnePageWithBothArrowsOff) {
    auto view = makeView(makeItem(std::nullopt, 0));
    EXPECT_EQ(view->pageLabel()->text(), "Page 1 of 1");
    EXPECT_FALSE(view->previousButton()->isEnabled());
    EXPECT_FALSE(view->nextButton()->isEnabled());
    // navigation() keeps the count of 1 that pageCount gives for an unknown count.
    EXPECT_EQ(view->navigation().count, 1);
}

TEST_F(PreviewViewTest, ArrowsStopAtTheFirstAndLastPage) {
    auto view = makeView(makeItem(5, 5));
    EXPECT_FALSE(view->previousButton()->isEnabled());
    EXPECT_TRUE(view->nextButton()->isEnabled());
    // The view starts on page 0. That is why Previous was off and Next on just above.
    view->setPageIndex(4);
    EXPECT_EQ(view->pageLabel()->text(), "Page 5 of 5");
    EXPECT_FALSE(view->nextButton()->isEnabled());
    // Turning past the last page leaves the index at 4.
    view->nextPage();
    EXPECT_EQ(view->pageIndex(), 4);
    // An index out of range also leaves the page at 4.
    view->setPageIndex(9);
    EXPECT_EQ(view->pageIndex(), 4);
    // A click on the arrow goes the same way as previous page: 4 becomes 3.
    view->previousButton()->click();
    EXPECT_EQ(view->pageIndex(), 3);
}

TEST_F(PreviewViewTest, ArrowKeysTurnPagesWhileTheWindowHasFocus) {
    auto view = makeView(makeItem(3, 3));
    // Key presses reach the view only while its window is active, so the test waits for activation
    // before sending any.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->pageIndex(), 1);
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Right);
    // Two more presses from page 1 end at 2: the second one stops at the last of the 3 pages.
    EXPECT_EQ(view->pageIndex(), 2);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->pageIndex(), 1);
}

TEST_F(PreviewViewTest, ToolbarControlsTakeTabFocusAndTheFocusedDividerMovesWithTheArrows) {
    auto view = makeView(makeItem(3, 3));
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    for (QWidget* control : std::initializer_list<QWidget*>{view->previousButton(), view->nextButton(),
                                                            view->regionsToggle(), view->renderedOption(),
                                                            view->rawOption()}) {
        // The class name in the message tells which control lacks Tab focus.
        EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->metaObject()->className();
    }
    // With a toolbar control focused, the arrow keys still turn pages.
    view->nextButton()->setFocus();
    // The Right key is sent to the focused Next button itself, and the page still turns instead of
    // the button keeping the key.
    QTest::keyClick(view->nextButton(), Qt::Key_Right);
    EXPECT_EQ(view->pageIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(view->pageIndex(), 0);

    // The focused divider moves the way the arrow keys point, a step at a time, and turns no page.
    QWidget* handle = view->splitPane()->handle();
    handle->setFocus();
    ASSERT_TRUE(handle->hasFocus());
    // One step is 0.05. It is written straight to the settings: from the fresh 0.5, Right gives
    // 0.55.
    QTest::keyClick(handle, Qt::Key_Right);
    EXPECT_EQ(view->pageIndex(), 0);
    EXPECT_NEAR(settings.previewSplit(), 0.55, 1e-9);
    // Two steps back: 0.55 becomes 0.45.
    QTest::keyClick(handle, Qt::Key_Left);
    QTest::keyClick(handle, Qt::Key_Left);
    EXPECT_EQ(view->pageIndex(), 0);
    EXPECT_NEAR(settings.previewSplit(), 0.45, 1e-9);
    // Up raises the share as Right does: 0.45 becomes 0.5.
    QTest::keyClick(handle, Qt::Key_Up);
    EXPECT_NEAR(settings.previewSplit(), 0.5, 1e-9);
}

// A file keeps its name's bytes from the list to the preview: one that is not UTF-8 is drawn.
TEST_F(PreviewViewTest, SourcePageOfANameThatIsNotUTF8IsDrawn) {
    ce::testing::TestPage page;
    // 200 by 300 points. At the 600 by 900 image checked below, that is three pixels per point.
    page.mediaBox = "0 0 200 300";
    // The name holds a byte that is not valid UTF-8, so the path is built as raw bytes through
    // std::filesystem rather than a QString.
    const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "caf\xe9.pdf";
    std::ofstream(path, std::ios::binary) << ce::testing::makePDF({page, page});
    // The URL comes from the raw path, so the page view opens the same bytes that were written.
    auto item = std::make_shared<session::DocumentItem>(session::Paths::toUrl(path), "", false);
    item->setPageCount(2);
    auto view = makeView(item);
    // The page renders in the background. The wait polls for up to 20 seconds before asserting the
    // result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->sourcePage()->isLoading(); }, 20000));
    EXPECT_FALSE(view->sourcePage()->loadFailed());
    EXPECT_EQ(view->sourcePage()->image().size(), QSize(600, 900));
    view->nextPage();
    // The second page loads through the same name, so the check covers a page turn as well as the
    // first load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->sourcePage()->isLoading(); }, 20000));
    EXPECT_FALSE(view->sourcePage()->loadFailed());
    std::filesystem::remove(path);  // QTemporaryDir cannot name it to remove it
}

TEST_F(PreviewViewTest, PageArrowsHaveIconsWithoutAnIconTheme) {
    const QString theme = QIcon::themeName();
    // With the theme name cleared, whatever the arrows draw cannot come from an icon theme.
    QIcon::setThemeName(QString());
    auto view = makeView(makeItem(3, 3));
    for (QToolButton* button : {view->previousButton(), view->nextButton()}) {
        const QImage icon = button->icon().pixmap(16, 16).toImage();
        bool drawn = false;
        for (int y = 0; y < icon.height() && !drawn; ++y)
            for (int x = 0; x < icon.width() && !drawn; ++x) drawn = qAlpha(icon.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn);
    }
    // Restoring the theme keeps later tests in this process from seeing an empty theme name.
    QIcon::setThemeName(theme);
}

TEST_F(PreviewViewTest, PageTurnClearsHoverAndSelection) {
    auto view = makeView(makeItem(2, 2));
    // Region 3 is hovered and region 2 selected, so both values are set before the page turns.
    view->regionLink()->enter(3);
    view->regionLink()->select(2);
    view->nextPage();
    EXPECT_EQ(view->regionLink()->hovered(), std::nullopt);
    EXPECT_EQ(view->regionLink()->selected(), std::nullopt);
}

TEST_F(PreviewViewTest, OutputChoicePerFormat) {
    auto view = makeView(makeItem(1, 1), ce::OutputFormat::csv);
    // For CSV the raw option is offered and titled after the format.
    EXPECT_FALSE(view->rawOption()->isHidden());
    EXPECT_EQ(view->rawOption()->text(), "CSV");
    view->rawOption()->click();
    EXPECT_EQ(view->pane(), Pane::raw);
    // Changing format keeps the raw choice and only retitles the option.
    view->setFormat(ce::OutputFormat::markdown);
    EXPECT_EQ(view->rawOption()->text(), "Markdown");
    EXPECT_EQ(view->pane(), Pane::raw);
    // Docx hides both options.
    view->setFormat(ce::OutputFormat::docx);
    EXPECT_TRUE(view->rawOption()->isHidden());
    EXPECT_TRUE(view->renderedOption()->isHidden());
    EXPECT_EQ(view->pane(), Pane::rendered);  // even with the raw text chosen before
}

TEST_F(PreviewViewTest, OutputViewCommandSwitchesOnlyWhereTheChoiceIsOffered) {
    auto view = makeView(makeItem(1, 1));
    // Each call flips between raw and rendered, and checks the matching option so the toolbar
    // agrees.
    view->switchOutputView();
    EXPECT_EQ(view->pane(), Pane::raw);
    EXPECT_TRUE(view->rawOption()->isChecked());
    view->switchOutputView();
    EXPECT_EQ(view->pane(), Pane::rendered);
    EXPECT_TRUE(view->renderedOption()->isChecked());
    view->setFormat(ce::OutputFormat::docx);
    // With docx no choice is offered, so the command leaves the text unshown.
    view->switchOutputView();
    EXPECT_FALSE(view->showsText());
}

TEST_F(PreviewViewTest, PageBeyondTheConvertedOnesShowsTheStatusAndDisablesTheSwitch) {
    auto view = makeView(makeItem(3, 1));
    EXPECT_TRUE(view->regionsToggle()->isEnabled());
    // Page index 2 lies past the one converted page, so it has no result.
    view->setPageIndex(2);
    EXPECT_EQ(view->pane(), Pane::notConverted);
    EXPECT_EQ(view->statusView()->title(), "Not converted yet");
    // With no page result, the region switch is disabled, the raw option is hidden and no legend
    // is built.
    EXPECT_FALSE(view->regionsToggle()->isEnabled());
    EXPECT_TRUE(view->rawOption()->isHidden());
    EXPECT_EQ(view->legend(), nullptr);
}

TEST_F(PreviewViewTest, StatusViewsFollowTheItemState) {
    auto item = makeItem(4, 0);
    auto view = makeView(item);
    // The view follows state changes on the item it holds, with no call on the view in between.
    item->setState(State::queued());
    EXPECT_EQ(view->statusView()->caption(), "Waiting\u2026");
    item->setState(State::converting(1, 4));
    // The converting page is zero-based: converting(1, 4) reads "page 2 of 4", and the bar's
    // maximum is the total of 4.
    EXPECT_EQ(view->statusView()->caption(), "Converting page 2 of 4\u2026");
    EXPECT_EQ(view->statusView()->progressBar()->maximum(), 4);
    item->setState(State::failed("The file can\u2019t be read."));
    EXPECT_EQ(view->statusView()->title(), "Couldn\u2019t convert this file");
    EXPECT_EQ(view->statusView()->description(), "The file can\u2019t be read.");
    // A failed document offers no action button.
    EXPECT_TRUE(view->statusView()->actionButton()->isHidden());
    item->setState(State::cancelled());
    EXPECT_EQ(view->statusView()->title(), "Not converted yet");
    EXPECT_FALSE(view->statusView()->actionButton()->isHidden());
    EXPECT_FALSE(view->statusView()->actionButton()->isEnabled());  // no session to convert with
}

TEST_F(PreviewViewTest, FailedPageOffersOneRetry) {
    auto item = makeItem(1, 0);
    // The result holds the only page, and that page has failed. The item as a whole is still
    // marked converted.
    auto result = std::make_shared<ce::ConversionResult>();
    ce::ConvertedPage page = samplePage();
    page.failure = "decoder error";
    result->pages = {page};
    item->setResult(result);
    item->setState(State::converted());
    auto view = makeView(item);
    EXPECT_EQ(view->pane(), Pane::failedPage);
    EXPECT_EQ(view->statusView()->description(), "Something went wrong while reading it. Choose Convert to try again.");
    EXPECT_FALSE(view->statusView()->actionButton()->isHidden());
    // After one retry the hint and the button both go: a failed page is retried at most once.
    item->setFailedPagesRetried(true);
    EXPECT_EQ(view->statusView()->description(), "Something went wrong while reading it.");
    EXPECT_TRUE(view->statusView()->actionButton()->isHidden());
}

TEST_F(PreviewViewTest, RegionSwitchWritesTheSettingAndTheLegendFollows) {
    auto view = makeView(makeItem(1, 1));
    ASSERT_NE(view->legend(), nullptr);
    // The legend lists four entries for the sample page.
    EXPECT_EQ(view->legend()->shown().size(), 4u);
    view->regionsToggle()->click();
    // The switch writes the setting at once, and turning it off removes the legend.
    EXPECT_FALSE(settings.showRegions());
    EXPECT_EQ(view->legend(), nullptr);
    // A change made through the settings is reflected back to the switch and rebuilds the legend.
    settings.setShowRegions(true);
    EXPECT_TRUE(view->regionsToggle()->isChecked());
    EXPECT_NE(view->legend(), nullptr);
}

// The page arrows sit beside their label at the toolbar's left whether or not a legend and
// the output choice take the rest of the row.
TEST_F(PreviewViewTest, PageControlsStayTogetherWhateverElseTheToolbarHolds) {
    const struct {
        const char* name;
        int converted;
        bool showRegions;
    } cases[] = {{"not converted", 0, true}, {"regions off", 1, false}, {"with legend", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is written before the view is built, so each view starts in the case's
        // state.
        settings.setShowRegions(c.showRegions);
        auto view = makeView(makeItem(3, c.converted));
        // Activating the layout gives the widgets their geometry without running the event loop.
        view->layout()->activate();
        const QRect label = view->pageLabel()->geometry();
        // The label is at least 100 pixels wide, or its size hint if that is larger.
        EXPECT_EQ(label.width(), std::max(100, view->pageLabel()->sizeHint().width()));
        // The arrows sit within 5 pixels of the label on each side, and the group starts within 20
        // pixels of the left edge.
        EXPECT_LE(view->nextButton()->geometry().left() - label.right(), 5);
        EXPECT_LE(label.left() - view->previousButton()->geometry().right(), 5);
        EXPECT_LT(view->previousButton()->x(), 20);
    }
}

TEST_F(PreviewViewTest, SplitShareComesFromAndGoesToTheSettings) {
    settings.setPreviewSplit(0.7);
    auto view = makeView(makeItem(1, 1));
    // The pane's fraction is read from the settings when the view is built.
    EXPECT_EQ(view->splitPane()->fraction(), 0.7);
    // adjust(false) steps the share down by 0.05, from 0.7 to 0.65, and writes it back to the
    // settings.
    view->splitPane()->adjust(false);
    EXPECT_NEAR(settings.previewSplit(), 0.65, 1e-9);
}

}  // namespace
