/*
 * Mirrors the session's documents into a list of FileRow widgets and keeps the selection in step
 * both ways. On itemsChanged, rebuildRows replaces every list item and the id-to-item map
 * entries_. It then calls showSelection, which copies the session's selection into the list;
 * takeSelection sends the user's selection back. While the list is changed from the session,
 * syncing_ stops itemSelectionChanged from echoing that change back. DocumentList turns right
 * clicks, the menu key and Shift+F10 into rowMenuRequested, which the sidebar answers with a fresh
 * menu from rowMenu. A pending removal is confirmed through dialogs_.confirm, with askingRemoval_
 * keeping it to one dialog at a time.
 */
#include "SidebarView.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "EmptyStateView.h"
#include "FileRow.h"
#include "AccessKeys.h"
#include "FocusFrame.h"
#include "StatusFooter.h"
#include "SymbolIcons.h"
#include "ViewStyle.h"

namespace windows {

namespace {
// The item data role that holds each row's document id; rebuildRows sets it, and every mapping
// from a list item back to its document reads it.
constexpr int uuidRole = Qt::UserRole + 1;
using Kind = session::DocumentItem::State::Kind;
}  // namespace

void DocumentList::mousePressEvent(QMouseEvent* event) {
    // A right press only takes the focus and is swallowed, so the base class never moves the
    // current item or the selection; the menu comes from contextMenuEvent.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void DocumentList::mouseReleaseEvent(QMouseEvent* event) {
    // The matching release is swallowed too, so the base class never acts on a press it did not
    // see.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void DocumentList::contextMenuEvent(QContextMenuEvent* event) {
    // Keyboard-caused events open the current row's menu, as the menu key does; mouse events use
    // the row under the pointer, and a click on empty space opens nothing but is still accepted.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openCurrentRowMenu();
    } else if (QListWidgetItem* entry = itemAt(event->pos())) {
        emit rowMenuRequested(entry->data(uuidRole).toUuid(), event->globalPos());
    }
    event->accept();
}

void DocumentList::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    // Every other key, and the menu keys with other modifiers, keep the list's normal navigation.
    if (!menuKey && !shiftF10) return QListWidget::keyPressEvent(event);
    openCurrentRowMenu();
    event->accept();
}

void DocumentList::openCurrentRowMenu() {
    // The menu key may also come as a context-menu event: one menu is enough.
    if (QApplication::activePopupWidget()) return;
    QListWidgetItem* entry = currentItem();
    // Without a current item there is nothing to anchor the menu to.
    if (!entry) return;
    const QRect row = visualItemRect(entry);
    // The menu opens 12 px in from the row's left edge at its bottom, mapped from viewport to
    // screen coordinates: a row spanning (0,40)–(200,79) in the viewport anchors at viewport point
    // (12,79).
    emit rowMenuRequested(entry->data(uuidRole).toUuid(), viewport()->mapToGlobal(QPoint(row.left() + 12, row.bottom())));
}

void DocumentList::initViewItemOption(QStyleOptionViewItem* option) const {
    QListWidget::initViewItemOption(option);
    // Items are drawn as active whenever the window is active, whatever widget has the focus, so
    // the selection keeps the accent colour; in an inactive window it turns grey.
    option->state.setFlag(QStyle::State_Active, isActiveWindow());
}

SidebarView::SidebarView(session::ConversionSession& session, const WindowDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      session_(session),
      dialogs_(dialogs),
      list_(new DocumentList(this)),
      empty_(new EmptyStateView(this)),
      stack_(new QStackedWidget(this)),
      footer_(new StatusFooter(session, this)),
      delete_(new QAction(tr("Remove from List"), this)) {
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(false);
    // The selection stays the accent while the focus is elsewhere, so the list's own focus is a frame.
    FocusFrame::install(list_);
    // The viewport's Resize events reach eventFilter, which refits the rows.
    list_->viewport()->installEventFilter(this);
    empty_->showMessage(QIcon(SymbolIcons::pixmap(SymbolIcons::Symbol::tray, 40, ViewStyle::secondaryText(), 2.0)),
                        tr("No Files"), tr("Drop PDFs or images here, or use the + button."));
    empty_->setAutoFillBackground(true);
    empty_->setBackgroundRole(QPalette::Base);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    QPalette line = divider->palette();
    line.setColor(QPalette::WindowText, ViewStyle::separator());
    divider->setPalette(line);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stack_, 1);
    layout->addWidget(divider);
    layout->addWidget(footer_);

    // Delete and Backspace both trigger the action, but only while the list or a child of it has
    // the focus, because the action is added to list_ with WidgetWithChildrenShortcut.
    delete_->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    delete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list_->addAction(delete_);
    // Removes the session's selection, which takeSelection keeps equal to the list's.
    connect(delete_, &QAction::triggered, this, [this] { session_.requestRemoval(session_.selection()); });

    connect(list_, &QListWidget::itemSelectionChanged, this, &SidebarView::takeSelection);
    connect(list_, &DocumentList::rowMenuRequested, this, [this](const QUuid& id, const QPoint& at) {
        QMenu* menu = rowMenu(id, this);
        // Each request builds a new menu; it deletes itself once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    connect(&session_, &session::ConversionSession::itemsChanged, this, &SidebarView::rebuildRows);
    connect(&session_, &session::ConversionSession::selectionChanged, this, &SidebarView::showSelection);
    connect(&session_, &session::ConversionSession::pendingRemovalChanged, this, &SidebarView::askAboutRemoval);
    // The signals report only later changes, so the rows and any removal already pending are taken
    // up here.
    rebuildRows();
    askAboutRemoval();
}

QSet<QUuid> SidebarView::targetIDs(const QUuid& row) const {
    // A menu on a selected row acts on the whole selection, and one on any other row acts on that
    // row alone: with {A,B} selected, row B gives {A,B} and row C gives {C}.
    return session_.selection().contains(row) ? session_.selection() : QSet<QUuid>{row};
}

QMenu* SidebarView::rowMenu(const QUuid& row, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const auto& items = session_.items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& each) { return each->id() == row; });
    // An id no longer in the session still yields a menu, with both actions disabled, so the
    // caller can show and delete it as usual.
    const session::DocumentItemPtr item = found == items.end() ? nullptr : *found;
    const QStringList titles = AccessKeys::assign({tr("Show in File Manager"), tr("Remove from List")});
    QAction* show = menu->addAction(titles[0]);
    QAction* remove = menu->addAction(titles[1]);
    if (!item) {
        show->setEnabled(false);
        remove->setEnabled(false);
        return menu;
    }
    show->setEnabled(!item->isSample());
    const auto& state = item->state();
    // Removal is disabled while the item is converting or queued.
    remove->setEnabled(!state.is(Kind::converting) && !state.is(Kind::queued));
    const QUrl url = item->url();
    connect(show, &QAction::triggered, this, [this, url] { dialogs_.reveal({url}); });
    // targetIDs runs when the action fires, so it uses the selection at that moment.
    connect(remove, &QAction::triggered, this, [this, row] { session_.requestRemoval(targetIDs(row)); });
    return menu;
}

FileRow* SidebarView::row(const QUuid& id) const {
    const auto found = entries_.find(id);
    // nullptr for an unknown id.
    return found == entries_.end() ? nullptr : static_cast<FileRow*>(list_->itemWidget(found->second));
}

bool SidebarView::showsEmptyState() const { return stack_->currentWidget() == empty_; }

void SidebarView::rebuildRows() {
    // clear() and the new items fire itemSelectionChanged; without the flag, takeSelection would
    // push an empty selection into the session.
    syncing_ = true;
    list_->clear();
    entries_.clear();
    for (const auto& item : session_.items()) {
        auto* entry = new QListWidgetItem(list_);
        entry->setData(uuidRole, item->id());
        auto* row = new FileRow(item);
        list_->setItemWidget(entry, row);
        entries_[item->id()] = entry;
        connect(row, &FileRow::contentChanged, this, [this, entry, row] { fitRow(entry, row); });
        fitRow(entry, row);
    }
    // An empty session shows the "No Files" view instead of the list.
    stack_->setCurrentWidget(session_.items().empty() ? static_cast<QWidget*>(empty_) : list_);
    syncing_ = false;
    // Called after the flag is cleared, because showSelection sets and clears it itself.
    showSelection();
}

void SidebarView::showSelection() {
    syncing_ = true;
    const QSet<QUuid>& selection = session_.selection();
    // Ids in the selection that have no row are skipped.
    for (const auto& [id, entry] : entries_) entry->setSelected(selection.contains(id));
    // The keyboard goes on from the selection: the current row moves to its first row
    // when the session selected others.
    QListWidgetItem* current = list_->currentItem();
    // If the current item is missing or unselected, it moves to the first selected row in list
    // order, and NoUpdate leaves the selection untouched: with only C selected and A current, C
    // becomes current.
    if (!current || !current->isSelected()) {
        for (int row = 0; row < list_->count(); ++row) {
            if (list_->item(row)->isSelected()) {
                list_->setCurrentItem(list_->item(row), QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    syncing_ = false;
    refreshAccents();
}

void SidebarView::takeSelection() {
    // Ignores selection changes the sidebar makes itself from the session.
    if (syncing_) return;
    QSet<QUuid> ids;
    for (QListWidgetItem* entry : list_->selectedItems()) ids.insert(entry->data(uuidRole).toUuid());
    session_.setSelection(ids);
    refreshAccents();
}

void SidebarView::refreshAccents() {
    const bool active = isActiveWindow();
    for (const auto& [id, entry] : entries_) {
        // The cast relies on rebuildRows giving every item a FileRow widget.
        if (auto* shown = static_cast<FileRow*>(list_->itemWidget(entry))) shown->setOnAccent(active && entry->isSelected());
    }
}

void SidebarView::fitRow(QListWidgetItem* entry, FileRow* row) {
    // The row's layout learns of a shown or hidden progress bar only when it next runs; measure
    // after running it, or the row keeps its former height (a stopped row the bar's height).
    if (QLayout* layout = row->layout()) {
        layout->invalidate();
        layout->activate();
    }
    // The width has a floor of 120 px, so a viewport with no width yet still gives the rows a
    // usable height.
    const int width = std::max(list_->viewport()->width(), 120);
    // Rows with height-for-width, such as wrapping text, get the height for this width; other rows
    // get their size hint. The hint never goes below the row's minimum height.
    const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    entry->setSizeHint(QSize(width, std::max(height, row->minimumSizeHint().height())));
}

// The window's activation reaches the widgets inside it as WindowActivate and
// WindowDeactivate (ActivationChange goes to the window alone).
bool SidebarView::event(QEvent* event) {
    // The base class handles the event first, and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) refreshAccents();
    return handled;
}

// Rows are fitted to the viewport's width whenever it changes: with the sidebar, and when
// the list's scroll bar comes or goes (rows rebuilt while the list stood empty were fitted
// to the width without the scroll bar).
bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    // Only width changes refit the rows; a resize that changes only the height skips the loop.
    if (watched == list_->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width()) {
        for (const auto& [id, entry] : entries_) {
            if (auto* shown = static_cast<FileRow*>(list_->itemWidget(entry))) fitRow(entry, shown);
        }
    }
    // The event is not consumed, so the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

void SidebarView::askAboutRemoval() {
    const auto& pending = session_.pendingRemoval();
    // Returns when nothing is pending or a dialog is already open; a request that arrives
    // meanwhile is taken up after the answer.
    if (!pending || askingRemoval_) return;
    askingRemoval_ = true;
    // The ids are copied, so the answer acts on exactly the ids it asked about even if the pending
    // set changes while the dialog is open.
    const QSet<QUuid> ids = *pending;
    dialogs_.confirm({tr("Discard converted files?"), tr("Their converted results haven’t been exported."), tr("Remove")},
                     [this, ids](bool remove) {
                         // Cleared first so that the queued follow-up call can open the next
                         // dialog.
                         askingRemoval_ = false;
                         if (remove) {
                             session_.removeItems(ids);
                         } else {
                             session_.setPendingRemoval(std::nullopt);
                         }
                         // A request made while this one was open is asked about next.
                         if (session_.pendingRemoval()) QMetaObject::invokeMethod(this, &SidebarView::askAboutRemoval, Qt::QueuedConnection);
                     });
}

}  // namespace windows
