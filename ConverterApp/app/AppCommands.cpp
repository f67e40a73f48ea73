/*
 * Carries out menu commands and keeps the menu's enabling up to date. The constructor connects the
 * menu bar's signals, the session's list and run-state changes, the stored scan language and the
 * updater. Every state change ends in refresh(), which builds a MenuState through
 * MenuModel::stateOf and passes it to the menu bar. watchItems re-subscribes to each item of the
 * session whenever the list changes, keeping the connections so they can be dropped next time.
 * run() sends each Command either to the session, settings, updater or auxiliary windows directly,
 * or to the main window's callbacks.
 */
#include "app/AppCommands.h"

#include "app/HelpPages.h"
#include "app/UpdateResult.h"
#include "shell/ProductInfo.h"

namespace app {
namespace {

// An empty std::function would throw when called, so a command whose window action was not
// supplied does nothing instead.
void call(const std::function<void()>& action) {
    if (action) action();
}

}  // namespace

AppCommands::AppCommands(Parts parts, WindowActions actions, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), actions_(std::move(actions)) {
    connect(&parts_.menus, &MenuBar::commandTriggered, this, &AppCommands::run);
    connect(&parts_.menus, &MenuBar::sampleChosen, this, &AppCommands::openSample);
    // The sidebar toggle carries its checked state, so it goes straight to the window rather than
    // through run().
    connect(&parts_.menus, &MenuBar::sidebarToggled, this, [this](bool visible) {
        if (actions_.showSidebar) actions_.showSidebar(visible);
    });
    session::ConversionSession& session = parts_.session;
    connect(&session, &session::ConversionSession::itemsChanged, this, &AppCommands::watchItems);
    for (const auto signal : {&session::ConversionSession::isConvertingChanged,
                              &session::ConversionSession::isExportingChanged}) {
        connect(&session, signal, this, &AppCommands::refresh);
    }
    connect(&parts_.settings, &session::Settings::scanLanguageChanged, this, &AppCommands::refresh);
    connect(&parts_.updater, &shell::Updater::canCheckForUpdatesChanged, this, &AppCommands::refresh);
    // Each finished update check shows its result over the main window, together with the version
    // read from the bundle.
    connect(&parts_.updater, &shell::Updater::checkFinished, this, [this](const shell::UpdateCheckResult& result) {
        UpdateResult::show(parts_.window, result, shell::ProductInfo::version(parts_.bundle));
    });
    // Covers the items already in the session and sets the menu's first enabling.
    watchItems();
}

void AppCommands::watchItems() {
    // Old connections are dropped first, so an item still in the list is not connected twice and
    // removed items stop triggering refresh.
    for (const QMetaObject::Connection& connection : itemConnections_) disconnect(connection);
    itemConnections_.clear();
    for (const session::DocumentItemPtr& item : parts_.session.items()) {
        // Everything canConvert and convertedItems read of an item.
        for (const auto signal : {&session::DocumentItem::stateChanged, &session::DocumentItem::resultChanged,
                                  &session::DocumentItem::pageCountChanged,
                                  &session::DocumentItem::convertedLanguageChanged,
                                  &session::DocumentItem::runPagesChanged,
                                  &session::DocumentItem::failedPagesRetriedChanged}) {
            itemConnections_.push_back(connect(item.get(), signal, this, &AppCommands::refresh));
        }
    }
    // The list itself changed, so the enabling is recomputed even when there are no items.
    refresh();
}

void AppCommands::refresh() {
    // Without a pages callback, the page state is passed on as absent.
    const std::optional<PageNavigationState> pages = actions_.pages ? actions_.pages() : std::nullopt;
    parts_.menus.update(MenuModel::stateOf(parts_.session, parts_.settings.scanLanguage(), pages,
                                           parts_.updater.canCheckForUpdates()));
}

void AppCommands::openSample(shell::Sample sample) {
    // A sample the bundle has no path for is silently ignored.
    if (const std::optional<QString> path = shell::Samples::url(parts_.bundle, sample)) {
        parts_.session.addFiles({QUrl::fromLocalFile(*path)}, true);
    }
}

void AppCommands::run(Command command) {
    switch (command) {
        case Command::addFiles: return call(actions_.addFiles);
        case Command::addFolder: return call(actions_.addFolder);
        // Converts with the scan language stored at the moment the command runs.
        case Command::convert: parts_.session.startConversion(parts_.settings.scanLanguage()); return;
        case Command::stopConverting: parts_.session.cancelRun(); return;
        case Command::quit: return call(actions_.quit);
        case Command::previousPage: return call(actions_.previousPage);
        case Command::nextPage: return call(actions_.nextPage);
        case Command::switchOutputView: return call(actions_.switchOutputView);
        case Command::exportResults: parts_.session.setExportRequested(true); return;
        case Command::preferences: parts_.windows.showSettings(); return;
        case Command::acknowledgements: parts_.windows.showAcknowledgements(); return;
        case Command::support: HelpPages::open(shell::ProductInfo::PageKind::support, parts_.window); return;
        case Command::privacyPolicy: HelpPages::open(shell::ProductInfo::PageKind::privacy, parts_.window); return;
        case Command::checkForUpdates: parts_.updater.checkForUpdates(); return;
        case Command::openSample:
        case Command::toggleSidebar:
        case Command::showRegions:
        case Command::outputFormat:
        case Command::scanLanguage: return;  // reported or bound by the menu bar itself
    }
}

}  // namespace app
