// The sidebar: selection in step with the session, the row menu, Delete, the removal
// confirmation and the empty state.
#include <gtest/gtest.h>

#include "StatusFooter.h"
#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "FileRow.h"
#include "ViewStyle.h"
#include "windows/SidebarView.h"
#include "WindowFixture.h"

namespace windowtests {
namespace {

using State = session::DocumentItem::State;

// The fixture builds a SidebarView over the base fixture's session and dialogs and shows it at 290
// by 600, so each test starts with a laid-out, visible list.
class SidebarTest : public WindowFixture {
protected:
    SidebarTest() {
        sidebar = std::make_unique<windows::SidebarView>(*session, dialogs);
        sidebar->resize(290, 600);
        sidebar->show();
    }
    // Resetting here destroys the sidebar before `menu`, which the members' reverse destruction
    // order would otherwise destroy first.
    ~SidebarTest() override { sidebar.reset(); }

    // QTest::mouseClick on the list's viewport takes viewport coordinates, so the row widget's own
    // centre is mapped into them.
    QPoint centreOf(const QUuid& id) {
        const auto* row = sidebar->row(id);
        return row->mapTo(sidebar->list()->viewport(), row->rect().center());
    }
    // The menu is kept in `menu` so the returned actions stay valid after this returns; each call
    // replaces and deletes the previous menu.
    QList<QAction*> menuFor(const QUuid& id) {
        menu.reset(sidebar->rowMenu(id, nullptr));
        return menu->actions();
    }

    std::unique_ptr<windows::SidebarView> sidebar;
    std::unique_ptr<QMenu> menu;
};

// The selection is followed both ways: changes to the session's selection select the list's rows,
// and clicks on rows change the session's selection.
TEST_F(SidebarTest, SelectionIsKeptInStepBothWays) {
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    EXPECT_EQ(session->selection(), QSet<QUuid>{items[0]->id()});  // the first addition selects its first file
    EXPECT_TRUE(sidebar->list()->item(0)->isSelected());

    session->setSelection({items[1]->id(), items[2]->id()});
    EXPECT_FALSE(sidebar->list()->item(0)->isSelected());
    EXPECT_TRUE(sidebar->list()->item(1)->isSelected());
    EXPECT_TRUE(sidebar->list()->item(2)->isSelected());
    EXPECT_EQ(sidebar->list()->currentRow(), 1);  // the keyboard goes on from the selection

    // A plain click replaces the two-row selection with the clicked row; the Ctrl-click that
    // follows adds a row instead of replacing.
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, centreOf(items[0]->id()));
    EXPECT_EQ(session->selection(), QSet<QUuid>{items[0]->id()});
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(items[2]->id()));
    EXPECT_EQ(session->selection(), (QSet<QUuid>{items[0]->id(), items[2]->id()}));
}

// A right click leaves the selection as it is, and the menu works on the right-clicked row or on
// the selection that contains it.
TEST_F(SidebarTest, RightClickDoesNotSelectAndTheMenuActsOnTheRightRows) {
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    session->setSelection({items[0]->id(), items[1]->id()});
    QTest::mouseClick(sidebar->list()->viewport(), Qt::RightButton, {}, centreOf(items[2]->id()));
    EXPECT_EQ(session->selection(), (QSet<QUuid>{items[0]->id(), items[1]->id()}));

    // targetIDs gives just the clicked row when that row is outside the selection, and the whole
    // selection when it is inside, as with b.pdf here.
    EXPECT_EQ(sidebar->targetIDs(items[2]->id()), QSet<QUuid>{items[2]->id()});
    EXPECT_EQ(sidebar->targetIDs(items[1]->id()), (QSet<QUuid>{items[0]->id(), items[1]->id()}));

    auto actions = menuFor(items[1]->id());
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Show in File Manager"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("&Remove from List"));
    actions[0]->trigger();  // reveals the clicked row's file only
    ASSERT_EQ(log->reveals.size(), 1u);
    EXPECT_EQ(log->reveals[0], QList<QUrl>{items[1]->url()});
    actions[1]->trigger();  // nothing converted: removed at once, the whole selection
    EXPECT_EQ(session->items().size(), 1u);
    EXPECT_EQ(session->items()[0], items[2]);
    // Both selected rows were removed, so no selected id is left in the session.
    EXPECT_TRUE(session->selection().isEmpty());
}

// One key combination that should open the row menu; `name` is printed by PrintTo and becomes the
// instantiated test's suffix.
struct MenuKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Without this, gtest would print the case as raw bytes in failure messages.
void PrintTo(const MenuKeyCase& c, std::ostream* os) { *os << c.name; }

class RowMenuKeyTest : public SidebarTest, public ::testing::WithParamInterface<MenuKeyCase> {};

// The keyboard opens the menu of the row it is on, below that row, and the menu acts on it.
TEST_P(RowMenuKeyTest, OpensTheCurrentRowsMenu) {
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    session->setSelection({items[1]->id()});
    // The list needs keyboard focus for the key click to reach it.
    sidebar->list()->setFocus();
    QTest::keyClick(sidebar->list(), GetParam().key, GetParam().modifiers);
    QMenu* opened = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        opened = sidebar->findChild<QMenu*>();
        return opened && opened->isVisible();
    }, 2'000));
    const QRect row = sidebar->row(items[1]->id())->rect();
    const QPoint rowBottom = sidebar->row(items[1]->id())->mapToGlobal(row.bottomLeft());
    // The menu's top must be within 4 pixels of the row's bottom edge, both in global coordinates.
    EXPECT_LE(std::abs(opened->pos().y() - rowBottom.y()), 4);
    opened->actions()[0]->trigger();
    ASSERT_EQ(log->reveals.size(), 1u);
    EXPECT_EQ(log->reveals[0], QList<QUrl>{items[1]->url()});
    // The opened menu is closed so it does not stay open after the test.
    opened->close();
}

// This gives two tests, OpensTheCurrentRowsMenu/menuKey and OpensTheCurrentRowsMenu/shiftF10.
INSTANTIATE_TEST_SUITE_P(Keys, RowMenuKeyTest,
                         ::testing::Values(MenuKeyCase{"menuKey", Qt::Key_Menu, Qt::NoModifier},
                                           MenuKeyCase{"shiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// The menu's second action (Remove) is disabled for a converting or queued row even when that row
// is part of the selection. For a sample, the first action (Show) is disabled while Remove stays
// enabled.
TEST_F(SidebarTest, RunningRowsCannotBeRemovedFromTheirMenuAndSamplesCannotBeShown) {
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    items[0]->setState(State::converting(1, 3));
    session->setSelection({items[0]->id(), items[1]->id()});
    EXPECT_FALSE(menuFor(items[0]->id())[1]->isEnabled());
    EXPECT_TRUE(menuFor(items[1]->id())[1]->isEnabled());
    items[0]->setState(State::queued());
    EXPECT_FALSE(menuFor(items[0]->id())[1]->isEnabled());

    session->addFiles({file(QStringLiteral("sample.pdf"))}, true);
    // Running the executor's queued work and settling lets the added file finish being added
    // before the last item is checked.
    executor->runAll();
    settle();
    const auto sample = session->items().back();
    ASSERT_TRUE(sample->isSample());
    auto actions = menuFor(sample->id());
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
}

// A converting row is taller than a stopped one. After cancelling, its size hint must match
// another cancelled row's at once, with no wait for a later layout pass.
TEST_F(SidebarTest, StoppedRowLosesTheProgressBarsHeightAtOnce) {
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    items[0]->setState(State::converting(1, 3));
    settle();
    const int converting = sidebar->list()->item(0)->sizeHint().height();
    items[0]->setState(State::cancelled());
    items[1]->setState(State::cancelled());
    EXPECT_EQ(sidebar->list()->item(0)->sizeHint().height(), sidebar->list()->item(1)->sizeHint().height());
    EXPECT_LT(sidebar->list()->item(0)->sizeHint().height(), converting);
}

// Rows take the width the list's viewport has once the list is laid out: adding files to
// a list that already scrolls rebuilds its rows, and no row may keep the width of the moment
// the list stood empty, with its status icon under the scroll bar.
TEST_F(SidebarTest, RowsKeepClearOfTheScrollBar) {
    // At 200 pixels high, thirteen rows overflow the list, so the vertical scroll bar appears.
    sidebar->resize(290, 200);
    QStringList names;
    for (int i = 0; i < 12; ++i) names << QStringLiteral("report-%1.pdf").arg(i);
    add(names);
    settle();
    add({QStringLiteral("one more.pdf")});
    settle();
    ASSERT_TRUE(sidebar->list()->verticalScrollBar()->isVisible());
    const int viewport = sidebar->list()->viewport()->width();
    for (const auto& item : session->items()) {
        // geometry().right() is inclusive, so with a 270-pixel viewport a row may end at column
        // 269 at most.
        EXPECT_LE(sidebar->row(item->id())->geometry().right(), viewport - 1) << item->url().fileName().toStdString();
    }
}

// Because one item is converted, Delete does not remove anything at once; it records both selected
// ids as the pending removal.
TEST_F(SidebarTest, DeletePassesTheWholeSelection) {
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    convert(items[1]);
    session->setSelection({items[0]->id(), items[1]->id()});
    sidebar->deleteAction()->trigger();
    ASSERT_TRUE(session->pendingRemoval().has_value());
    EXPECT_EQ(*session->pendingRemoval(), (QSet<QUuid>{items[0]->id(), items[1]->id()}));
}

struct AnswerCase {
    const char* name;
    bool remove;
    std::size_t itemsLeft;
};

class RemovalAnswerTest : public SidebarTest, public ::testing::WithParamInterface<AnswerCase> {};

// Converting one item makes the removal ask for confirmation. Whatever the answer, the pending
// removal is cleared and no second confirmation box appears after settling.
TEST_P(RemovalAnswerTest, EveryAnswerClearsThePendingRemoval) {
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    convert(items[0]);
    session->requestRemoval({items[0]->id(), items[1]->id()});
    settle();
    ASSERT_EQ(log->confirmations.size(), 1u);
    EXPECT_EQ(log->confirmations[0].title, QStringLiteral("Discard converted files?"));
    EXPECT_EQ(log->confirmations[0].message, QStringLiteral("Their converted results haven’t been exported."));
    EXPECT_EQ(log->confirmations[0].action, QStringLiteral("Remove"));
    EXPECT_EQ(session->items().size(), 2u);

    log->answerConfirmation(GetParam().remove);
    EXPECT_FALSE(session->pendingRemoval().has_value());
    EXPECT_EQ(session->items().size(), GetParam().itemsLeft);
    settle();
    EXPECT_EQ(log->confirmations.size(), 1u);
}

// Escape and closing the box answer like Cancel.
INSTANTIATE_TEST_SUITE_P(Answers, RemovalAnswerTest,
                         ::testing::Values(AnswerCase{"Remove", true, 0}, AnswerCase{"CancelOrEscape", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows' texts turn to the selection's text colour exactly when the selection is drawn
// as the accent: in the active window, whether or not the list has the keyboard focus.
TEST_F(SidebarTest, SelectionIsTheAccentOnlyInTheActiveWindow) {
    // Inside a window, as in the main window.
    QWidget window;
    // The window is the parent and deletes this sidebar with itself.
    auto* inside = new windows::SidebarView(*session, dialogs, &window);
    inside->resize(290, 600);
    window.resize(290, 600);
    window.show();
    const auto items = add({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    const auto selectionColour = [&] {
        const QRect row = inside->list()->visualItemRect(inside->list()->item(0));
        // Samples the viewport just inside the first row's top-right corner, where the selection
        // background is drawn.
        return inside->list()->viewport()->grab().toImage().pixelColor(row.right() - 1, row.top() + 1);
    };
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus is cleared to show that the accent does not depend on the list having keyboard focus.
    inside->list()->clearFocus();
    EXPECT_EQ(selectionColour(), ViewStyle::color(ViewStyle::SystemColor::blue));
    EXPECT_TRUE(inside->row(items[0]->id())->onAccent());

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // With another window active, the selection turns to the inactive colour and the row's status
    // line uses the secondary text colour.
    EXPECT_EQ(selectionColour(), ViewStyle::inactiveSelection());
    EXPECT_FALSE(inside->row(items[0]->id())->onAccent());
    EXPECT_EQ(inside->row(items[0]->id())->statusLineColor(), ViewStyle::secondaryText());

    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(inside->row(items[0]->id())->onAccent());
}

// The empty state toggles with the item count, while the footer stays visible even with no files.
TEST_F(SidebarTest, EmptyListShowsNoFilesAndTheFooterStays) {
    EXPECT_TRUE(sidebar->showsEmptyState());
    EXPECT_TRUE(sidebar->footer()->isVisible());
    const auto items = add({QStringLiteral("a.pdf")});
    EXPECT_FALSE(sidebar->showsEmptyState());
    session->removeItems({items[0]->id()});
    EXPECT_TRUE(sidebar->showsEmptyState());
}

// The empty list's description wraps into even lines at the sidebar's narrowest, usual and
// widest width: its last line is never a word left alone.
TEST_F(SidebarTest, EmptyListTextWrapsIntoEvenLines) {
    const QString text = QStringLiteral("Drop PDFs or images here, or use the + button.");
    QWidget* description = nullptr;
    // The description is found by its "text" property; if several children match, the last one
    // wins.
    for (auto* child : sidebar->findChildren<QWidget*>()) {
        if (child->property("text").toString() == text) description = child;
    }
    ASSERT_NE(description, nullptr);
    for (const int width : {240, 290, 420}) {
        SCOPED_TRACE(width);
        sidebar->resize(width, 600);
        settle();
        // The ink of each line, a line's spacing apart from the top.
        const QImage image = description->grab().toImage();
        const int spacing = QFontMetrics(description->font()).lineSpacing();
        // The top-left pixel is taken as the background that ink is measured against.
        const QRgb background = image.pixel(0, 0);
        std::vector<int> inkWidths;
        // The loop reads bands one line spacing high and stops once less than half a spacing
        // remains. With a 50-pixel image and 20-pixel spacing, bands start at 0 and 20, and the
        // last 10 pixels are not read.
        for (int top = 0; top + spacing / 2 < image.height(); top += spacing) {
            int left = image.width(), right = -1;
            for (int y = top; y < std::min(top + spacing, image.height()); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // A pixel counts as ink only when its grey level differs from the background's
                    // by 40 or more.
                    if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) < 40) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            // A band with no ink adds no width.
            if (right >= left) inkWidths.push_back(right - left + 1);
        }
        ASSERT_FALSE(inkWidths.empty());
        const int widest = *std::max_element(inkWidths.begin(), inkWidths.end());
        // The last line must be at least half as wide as the widest: with a widest line of 180
        // pixels, the last needs at least 90.
        EXPECT_GE(inkWidths.back() * 2, widest) << inkWidths.size() << " lines, the last " << inkWidths.back()
                                                << " of " << widest << " pixels wide";
    }
}

}  // namespace
}  // namespace windowtests
