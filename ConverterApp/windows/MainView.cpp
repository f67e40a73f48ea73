/*
 * Builds the main window from a sidebar and a stacked detail pane side by side under a splitter,
 * plus a toolbar whose controls write to Settings or call the session. Session and settings
 * signals drive two refreshes. refreshControls brings the toolbar up to date, and refreshDetail
 * swaps the preview widget only when the selected document changes. An application-wide event
 * filter takes the drag and drop events of every widget in this window and hands the local files
 * to the session. Export requests and notices are held back until the first show, when queued
 * calls pick them up.
 */
#include "MainView.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "DropHighlight.h"
#include "DropZoneView.h"
#include "PageRenderer.h"
#include "PreviewView.h"
#include "ExportFlow.h"
#include "SessionChanges.h"
#include "SidebarView.h"
#include "SymbolIcons.h"
#include "ViewStyle.h"
#include "platform/ProcessMemory.h"
#include "session/Paths.h"
#include "session/Settings.h"

namespace windows {

namespace {

using Language = ce::ConversionOptions::Language;
using SymbolIcons::Symbol;

// A value outside the switch gives an empty label; languageLabel below works the same way.
QString formatLabel(ce::OutputFormat format) {
    switch (format) {
    case ce::OutputFormat::markdown: return MainView::tr("Markdown");
    case ce::OutputFormat::docx: return MainView::tr("Word (DOCX)");
    case ce::OutputFormat::csv: return MainView::tr("CSV (tables)");
    }
    return {};
}

QString languageLabel(Language language) {
    switch (language) {
    case Language::automatic: return MainView::tr("Automatic");
    case Language::english: return MainView::tr("English");
    case Language::spanish: return MainView::tr("Spanish");
    }
    return {};
}

QIcon toolIcon(Symbol symbol) { return SymbolIcons::icon(symbol, QColor(60, 60, 67)); }

QToolButton* toolButton(const QString& text, Symbol symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(toolIcon(symbol));
    button->setToolTip(help);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// A button whose menu was open never hears that the pointer left it for the menu, so it
// would keep its hover frame after the menu closes. Once the menu is gone it is told the
// pointer has left, unless the pointer is back over it.
void forgetHoverWhenMenuCloses(QToolButton* button) {
    // aboutToHide comes while the menu is still up, so the check is queued to run after the menu
    // has closed and the pointer position is final.
    QObject::connect(button->menu(), &QMenu::aboutToHide, button, [button] {
        QMetaObject::invokeMethod(
            button,
            [button] {
                // Nothing is done when the button already thinks it is not hovered, or when the
                // pointer really is back inside its rectangle.
                if (!button->underMouse() || button->rect().contains(button->mapFromGlobal(QCursor::pos()))) return;
                // Clearing the attribute and then sending a synthetic Leave makes the style drop
                // its hover look; update() repaints it.
                button->setAttribute(Qt::WA_UnderMouse, false);
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(button, &leave);
                button->update();
            },
            Qt::QueuedConnection);
    });
}

// The local files and folders a drag carries; empty when it carries none.
QList<QUrl> droppedFiles(const QMimeData* data) {
    QList<QUrl> files;
    // A null mime data or one without URLs yields an empty list; non-local URLs such as http ones
    // are skipped, so a drag carrying only those counts as carrying nothing.
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files << url;
    }
    return files;
}

bool isDragEvent(QEvent::Type type) {
    // Only these four event types are intercepted by eventFilter; every other type passes through.
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave || type == QEvent::Drop;
}

// A button whose text changes keeps the width of its widest text, so the controls beside
// it (the centred format picker) never move when it does.
void keepWidestWidth(QToolButton* button, const QStringList& texts) {
    // Each candidate text is set in turn and its size hint read, then the shown text is put back.
    // If "Convert" needs 90 px and "Stop" 70 px, the minimum width becomes 90.
    const QString shown = button->text();
    int widest = 0;
    for (const QString& text : texts) {
        button->setText(text);
        widest = std::max(widest, button->sizeHint().width());
    }
    button->setText(shown);
    button->setMinimumWidth(widest);
}

}  // namespace

MainView::MainView(session::ConversionSession& session, session::Settings& settings, WindowDialogs dialogs,
                       PreviewFactory preview, shell::ResourceBundle bundle, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      settings_(settings),
      dialogs_(std::move(dialogs)),
      makePreview_(std::move(preview)) {
    // The default factory reads the output format when each preview is made, so a new preview
    // starts with the current setting.
    if (!makePreview_) {
        makePreview_ = [this](const session::DocumentItemPtr& item, QWidget* parent) -> QWidget* {
            return new PreviewView(item, settings_.outputFormat(), &session_, &settings_, parent);
        };
    }
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, content);
    // Neither pane can be dragged down to zero width; the sidebar also stays between 240 and 420
    // px.
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    split->setStyleSheet(QStringLiteral("QSplitter::handle { background: #d6d6d8; }"));
    sidebar_ = new SidebarView(session_, dialogs_, split);
    sidebar_->setMinimumWidth(240);
    sidebar_->setMaximumWidth(420);
    detail_ = new QStackedWidget(split);
    dropZone_ = new DropZoneView(session_, dialogs_, std::move(bundle), detail_);
    detail_->addWidget(dropZone_);
    split->addWidget(sidebar_);
    split->addWidget(detail_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // At the default 1320 px width the sidebar starts at 290 px and the detail pane gets the other
    // 1030.
    split->setSizes({290, defaultSize.width() - 290});
    layout->addWidget(split);
    setCentralWidget(content);
    content->setMinimumSize(minimumContentSize);
    // The highlight lives over the content and is shown and raised only through setDropTargeted.
    highlight_ = new DropHighlight(content);

    exportFlow_ = new ExportFlow(session_, settings_, dialogs_, this);
    // The toolbar must exist before refreshControls below, which reads every button it makes.
    buildToolbar();
    resize(defaultSize);

    setAcceptDrops(true);
    // Installed on the application so drags over any child widget reach eventFilter; the
    // destructor removes it, since the application outlives the window.
    qApp->installEventFilter(this);

    connect(new SessionChanges(session_, this), &SessionChanges::changed, this, &MainView::refreshControls);
    using S = session::ConversionSession;
    connect(&session_, &S::itemsChanged, this, &MainView::refreshDetail);
    // The item list change drives both the detail refresh and the cache trimming, in this
    // connection order.
    connect(&session_, &S::itemsChanged, this, &MainView::releaseRemovedDocuments);
    connect(&session_, &S::selectionChanged, this, &MainView::refreshDetail);
    connect(&session_, &S::exportRequestedChanged, this, &MainView::takeExportRequest);
    // Shown from a queued call, so an alert never opens inside the session's own update.
    connect(&session_, &S::noticeChanged, this, &MainView::showNotice, Qt::QueuedConnection);
    connect(&settings_, &session::Settings::scanLanguageChanged, this, &MainView::refreshControls);
    // A format change updates the shown preview in place rather than building a new one.
    connect(&settings_, &session::Settings::outputFormatChanged, this, [this] {
        refreshControls();
        if (auto* shown = qobject_cast<PreviewView*>(preview_)) shown->setFormat(settings_.outputFormat());
    });
    // Both refreshes run once here because the signals only report later changes.
    refreshControls();
    refreshDetail();
}

MainView::~MainView() { qApp->removeEventFilter(this); }

QToolButton* MainView::formatButton(ce::OutputFormat format) const {
    const auto found = formatButtons_.find(format);
    // nullptr for a format with no segment.
    return found == formatButtons_.end() ? nullptr : found->second;
}

void MainView::buildToolbar() {
    auto* bar = addToolBar(tr("Toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    // Hiding the toggle action keeps the toolbar from being hidden through its context menu.
    bar->toggleViewAction()->setVisible(false);
    bar->setStyleSheet(QStringLiteral("QToolBar { spacing: 6px; padding: 4px 8px; }"));

    addButton_ = toolButton(tr("Add"), Symbol::plus, tr("Add PDFs, images or a folder"), bar);
    auto* addMenu = new QMenu(addButton_);
    connect(addMenu->addAction(tr("Add Files…")), &QAction::triggered, this, &MainView::addFilesFromPanel);
    connect(addMenu->addAction(tr("Add Folder…")), &QAction::triggered, this, &MainView::addFolderFromPanel);
    addButton_->setMenu(addMenu);
    // InstantPopup makes a click open the menu directly; the button has no action of its own.
    addButton_->setPopupMode(QToolButton::InstantPopup);
    forgetHoverWhenMenuCloses(addButton_);
    bar->addWidget(addButton_);

    auto* leading = new QWidget(bar);
    // The leading and trailing spacers both expand and share the spare width, which keeps the
    // format picker centred.
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(leading);

    auto* formats = new QWidget(bar);
    formats->setToolTip(tr("The format Export writes"));
    formats->setAccessibleName(tr("Output format"));
    auto* segments = new QHBoxLayout(formats);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(formats);
    // Exclusive, so one segment at most is checked; refreshControls sets which one from the stored
    // setting.
    group->setExclusive(true);
    const auto& allFormats = ce::OutputFormats::allCases();
    for (std::size_t i = 0; i < allFormats.size(); ++i) {
        const ce::OutputFormat format = allFormats[i];
        auto* segment = new QToolButton(formats);
        segment->setText(formatLabel(format));
        segment->setCheckable(true);
        segment->setToolTip(formats->toolTip());
        // Only the outer corners are rounded: with three formats, segment 0 gets the left radius,
        // segment 2 the right radius, and segment 1 none.
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 5px; border-bottom-left-radius: 5px;")
                               : i + 1 == allFormats.size()
                                   ? QStringLiteral("border-top-right-radius: 5px; border-bottom-right-radius: 5px;")
                                   : QString();
        // Every segment after the first is pulled 1 px left, so neighbouring borders overlap into
        // a single line.
        segment->setStyleSheet(
            // The selected format is filled with the accent colour, as segmented controls show their
            // choice; the focused segment takes an accent frame.
            QStringLiteral("QToolButton { border: 1px solid #c4c4c8; %1 padding: 3px 12px; background: #fbfbfb; "
                           "margin-left: %2px; }"
                           "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); "
                           "border-color: palette(highlight); }"
                           "QToolButton:focus { border: 2px solid palette(highlight); padding: 2px 11px; }"
                           "QToolButton:checked:focus { border: 2px solid palette(dark); }")
                .arg(radius)
                .arg(i == 0 ? 0 : -1));
        group->addButton(segment);
        segments->addWidget(segment);
        formatButtons_[format] = segment;
        // A click only writes the setting; the checked state is then reapplied by refreshControls
        // through outputFormatChanged.
        connect(segment, &QToolButton::clicked, this, [this, format] { settings_.setOutputFormat(format); });
    }
    bar->addWidget(formats);

    auto* trailing = new QWidget(bar);
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(trailing);

    languageButton_ = toolButton({}, Symbol::scanText, tr("Language of scanned pages (for text recognition)"), bar);
    languageButton_->setAccessibleName(tr("Scan Language"));
    auto* languageMenu = new QMenu(languageButton_);
    languageMenu->addSection(tr("Scan Language"));
    languages_ = new QActionGroup(languageMenu);
    for (const Language language : {Language::automatic, Language::english, Language::spanish}) {
        QAction* entry = languageMenu->addAction(languageLabel(language));
        entry->setCheckable(true);
        // The language is kept as an int in the action data, and refreshControls compares those
        // ints to check the matching entry.
        entry->setData(static_cast<int>(language));
        languages_->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, language] { settings_.setScanLanguage(language); });
    }
    languageButton_->setMenu(languageMenu);
    languageButton_->setPopupMode(QToolButton::InstantPopup);
    forgetHoverWhenMenuCloses(languageButton_);
    bar->addWidget(languageButton_);

    convertButton_ = toolButton(tr("Convert"), Symbol::play, tr("Convert the files in the list"), bar);
    connect(convertButton_, &QToolButton::clicked, this, &MainView::convertOrStop);
    bar->addWidget(convertButton_);

    exportButton_ = toolButton(tr("Export…"), Symbol::share, tr("Save the converted files in a folder"), bar);
    connect(exportButton_, &QToolButton::clicked, this, &MainView::startExport);
    bar->addWidget(exportButton_);
}

session::DocumentItemPtr MainView::selectedItem() const {
    const QSet<QUuid>& selection = session_.selection();
    for (const auto& item : session_.items()) {
        // Returns the first match in list order, not in selection order; an empty selection gives
        // nullptr.
        if (selection.contains(item->id())) return item;
    }
    return nullptr;
}

std::optional<PreviewRules::PageNavigation> MainView::pageNavigation() const {
    // The cast yields null both when no preview is shown and when the factory made another widget
    // type, so these calls then do nothing.
    if (const auto* shown = qobject_cast<const PreviewView*>(preview_)) return shown->navigation();
    return std::nullopt;
}

void MainView::previousPage() {
    if (auto* shown = qobject_cast<PreviewView*>(preview_)) shown->previousPage();
}

void MainView::nextPage() {
    if (auto* shown = qobject_cast<PreviewView*>(preview_)) shown->nextPage();
}

void MainView::switchOutputView() {
    if (auto* shown = qobject_cast<PreviewView*>(preview_)) shown->switchOutputView();
}

void MainView::addFilesFromPanel() { session_.addFiles(dialogs_.chooseFilesToAdd()); }

void MainView::addFolderFromPanel() { session_.addFiles(dialogs_.chooseFolderToAdd()); }

void MainView::convertOrStop() {
    // One button toggles by the session state at the moment of the click.
    if (session_.isConverting()) {
        session_.cancelRun();
    } else {
        session_.startConversion(settings_.scanLanguage());
    }
}

void MainView::startExport() { exportFlow_->start(); }

void MainView::refreshControls() {
    const ce::OutputFormat format = settings_.outputFormat();
    for (const auto& [value, button] : formatButtons_) button->setChecked(value == format);

    const Language language = settings_.scanLanguage();
    languageButton_->setText(languageLabel(language));
    for (QAction* entry : languages_->actions()) entry->setChecked(entry->data().toInt() == static_cast<int>(language));

    if (session_.isConverting()) {
        convertButton_->setText(tr("Stop"));
        convertButton_->setIcon(toolIcon(Symbol::stop));
        convertButton_->setToolTip(tr("Stop converting"));
        convertButton_->setEnabled(true);
    } else {
        convertButton_->setText(tr("Convert"));
        convertButton_->setIcon(toolIcon(Symbol::play));
        convertButton_->setToolTip(tr("Convert the files in the list"));
        // While idle, Convert is enabled only when the session accepts converting with the chosen
        // language.
        convertButton_->setEnabled(session_.canConvert(language));
    }
    exportButton_->setEnabled(session_.canExport());
}

void MainView::refreshDetail() {
    const session::DocumentItemPtr item = selectedItem();
    const QUuid shown = item ? item->id() : QUuid();
    // The pane is left as it is when the same document stays selected and a preview exists exactly
    // when an item does. At start nothing is selected and no preview exists, so the stack keeps
    // the drop zone, its first page.
    if (shown == previewItem_ && (item == nullptr) == (preview_ == nullptr)) return;
    // A hidden or deleted focus widget would hand the focus on to the next control in the
    // Tab order (the divider of the new pane); the document list is where the change began.
    const QWidget* focused = QApplication::focusWidget();
    // Focus is checked before the old preview is removed, while the focused widget still sits in
    // the pane.
    const bool focusInDetail = focused && detail_->isAncestorOf(focused);
    if (preview_) {
        detail_->removeWidget(preview_);
        // Taken out of the stack first, so it is never shown again; the widget itself lives until
        // the event loop's next pass.
        preview_->deleteLater();
        preview_ = nullptr;
    }
    previewItem_ = shown;
    if (item) {
        preview_ = makePreview_(item, detail_);
        if (auto* shown = qobject_cast<PreviewView*>(preview_)) {
            // Page changes inside the preview are passed on as detailChanged.
            connect(shown, &PreviewView::navigationChanged, this, &MainView::detailChanged);
        }
        detail_->addWidget(preview_);
        detail_->setCurrentWidget(preview_);
    } else {
        detail_->setCurrentWidget(dropZone_);
    }
    if (focusInDetail) sidebar_->list()->setFocus(Qt::OtherFocusReason);
    emit detailChanged();
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (!isDragEvent(event->type())) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for non-widgets, or for widgets in other windows such as dialogs, are passed through.
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const bool carriesFiles = !droppedFiles(drag->mimeData()).isEmpty();
        // Returning true keeps the widget under the pointer from handling the drag itself; an
        // ignored drag shows the drop as refused.
        if (carriesFiles) drag->acceptProposedAction(); else drag->ignore();
        setDropTargeted(carriesFiles);
        return true;
    }
    case QEvent::DragLeave:
        setDropTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setDropTargeted(false);
        const QList<QUrl> files = droppedFiles(drop->mimeData());
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // All the local files of one drop go to the session in a single call.
        session_.addFiles(files);
        return true;
    }
    default: return QMainWindow::eventFilter(watched, event);
    }
}

void MainView::releaseRemovedDocuments() {
    QSet<QString> listed;
    // Keys for the files listed now. Going from {a, b} to {a} leaves {b} in the difference, so the
    // cache is trimmed; additions alone, such as {a} to {a, b}, leave nothing and return early.
    for (const auto& item : session_.items()) listed.insert(PageRenderer::keyText(session::Paths::toPath(item->url())));
    const bool someLeft = !(listedFiles_ - listed).isEmpty();
    listedFiles_ = listed;
    if (!someLeft) return;
    PageRenderer::shared().keepOnlyFiles(listed);
    // The preview of a removed document goes on the event loop's next pass, with the rendered
    // output and the result it held; then the freed memory goes back to the system.
    QTimer::singleShot(0, this, [] { ce::ProcessMemory::releaseFreed(); });
}

void MainView::setDropTargeted(bool targeted) {
    // Repeated calls with the same value do nothing; raising puts the highlight above the
    // splitter.
    if (targeted == dropTargeted_) return;
    dropTargeted_ = targeted;
    highlight_->setVisible(targeted);
    if (targeted) highlight_->raise();
}

void MainView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later shows, such as after a hide, skip this one-time setup.
    if (shownOnce_) return;
    shownOnce_ = true;
    // Measured once the style sheets apply.
    keepWidestWidth(convertButton_, {tr("Convert"), tr("Stop")});
    keepWidestWidth(languageButton_, {languageLabel(Language::automatic), languageLabel(Language::english),
                                      languageLabel(Language::spanish)});
    // A request made before the window was there, and a notice raised meanwhile, are taken
    // up once the window is on screen.
    QMetaObject::invokeMethod(this, &MainView::takeExportRequest, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &MainView::showNotice, Qt::QueuedConnection);
}

void MainView::takeExportRequest() {
    // A request that arrives before the first show stays set until showEvent queues this call
    // again.
    if (!session_.exportRequested() || !shownOnce_) return;
    session_.setExportRequested(false);
    startExport();
}

void MainView::showNotice() {
    const auto& notice = session_.notice();
    // Nothing is done when there is no notice, when this notice is already on screen, or before
    // the first show.
    if (!notice || notice->id == noticeOnScreen_ || !shownOnce_) return;
    noticeOnScreen_ = notice->id;
    // The id and the files are copied out, because the notice behind the reference can change
    // before the user answers.
    const QUuid id = notice->id;
    const QList<QUrl> reveal = notice->reveal;
    dialogs_.showNotice(*notice, [this, id, reveal](bool showFiles) {
        if (showFiles) dialogs_.reveal(reveal);
        // The marker is cleared only if no other notice has taken its place. The session is then
        // told to dismiss this id, and any later notice arrives through noticeChanged.
        if (noticeOnScreen_ == id) noticeOnScreen_ = QUuid();
        session_.dismissNotice(id);
    });
}

}  // namespace windows
