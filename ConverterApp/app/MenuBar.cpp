/*
 * Builds one action per MenuModel item and routes each trigger. Settings-bound items write to
 * Settings, samples emit sampleChosen, the sidebar item emits sidebarToggled and every other item
 * emits commandTriggered. showSettings copies the three stored settings into the check marks
 * whenever one of them changes. update() enables each recorded action by MenuModel::isEnabled for
 * a given state, starting from a default MenuState.
 */
#include "app/MenuBar.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "AccessKeys.h"

namespace app {

MenuBar::MenuBar(QMenuBar* bar, session::Settings& settings) : QObject(bar), settings_(settings) {
    for (const Menu& menu : MenuModel::menus()) addItems(bar->addMenu(menu.title), menu.items);
    // F10 opens the first menu with its title highlighted; the arrow keys go on from there.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    connect(f10, &QShortcut::activated, bar, [bar] {
        // Guards an empty menu bar, whose front() would be undefined.
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().front());
    });
    connect(&settings_, &session::Settings::showRegionsChanged, this, &MenuBar::showSettings);
    connect(&settings_, &session::Settings::outputFormatChanged, this, &MenuBar::showSettings);
    connect(&settings_, &session::Settings::scanLanguageChanged, this, &MenuBar::showSettings);
    showSettings();
    update(MenuState{});
}

void MenuBar::addItems(QMenu* menu, const std::vector<MenuItem>& items) {
    QStringList titles;
    for (const MenuItem& item : items) {
        if (item.kind != MenuItem::Kind::separator) titles.append(item.title);
    }
    // Access keys are assigned per menu over the non-separator titles only, so two entries of one
    // menu never share a key.
    const QStringList shown = AccessKeys::assign(titles);
    qsizetype next = 0;
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::separator) {
            menu->addSeparator();
        } else {
            // next advances only for non-separators, keeping each item paired with its own title
            // in shown.
            add(menu, item, shown[next++]);
        }
    }
}

void MenuBar::add(QMenu* menu, const MenuItem& item, const QString& title) {
    if (item.kind == MenuItem::Kind::submenu) {
        QMenu* submenu = menu->addMenu(title);
        addItems(submenu, item.children);
        // A QActionGroup is exclusive by default, so checking one format or language unchecks the
        // others in its submenu.
        auto* group = new QActionGroup(submenu);
        for (QAction* action : submenu->actions()) {
            if (action->isCheckable()) group->addAction(action);
        }
        return;
    }
    QAction* action = menu->addAction(title);
    action->setShortcut(item.shortcut);
    action->setCheckable(item.checkable);
    // Every action is kept here, including sample, format and language actions, so update()
    // enables all of them.
    actions_.emplace(item.command, action);
    if (item.sample) {
        const shell::Sample sample = *item.sample;
        samples_[sample] = action;
        connect(action, &QAction::triggered, this, [this, sample] { emit sampleChosen(sample); });
    } else if (item.format) {
        const ce::OutputFormat format = *item.format;
        formats_[format] = action;
        connect(action, &QAction::triggered, this, [this, format] { settings_.setOutputFormat(format); });
    } else if (item.language) {
        const ce::ConversionOptions::Language language = *item.language;
        languages_[language] = action;
        connect(action, &QAction::triggered, this, [this, language] { settings_.setScanLanguage(language); });
    } else if (item.command == Command::showRegions) {
        // The new checked state arrives with the trigger and is written to the settings.
        connect(action, &QAction::triggered, this, [this](bool on) { settings_.setShowRegions(on); });
    } else if (item.command == Command::toggleSidebar) {
        // The sidebar starts shown, so its item starts checked.
        action->setChecked(true);
        connect(action, &QAction::triggered, this, &MenuBar::sidebarToggled);
    } else {
        const Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
    }
}

void MenuBar::showSettings() {
    action(Command::showRegions)->setChecked(settings_.showRegions());
    // at() throws when a stored format or language has no menu item, so every value the settings
    // can hold needs an entry in MenuModel.
    formats_.at(settings_.outputFormat())->setChecked(true);
    languages_.at(settings_.scanLanguage())->setChecked(true);
}

void MenuBar::update(const MenuState& state) {
    // A command with several actions has each of them enabled the same way.
    for (const auto& [command, action] : actions_) action->setEnabled(MenuModel::isEnabled(command, state));
}

void MenuBar::setSidebarVisible(bool visible) { action(Command::toggleSidebar)->setChecked(visible); }

QAction* MenuBar::action(Command command) const {
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

QAction* MenuBar::sampleAction(shell::Sample sample) const { return samples_.at(sample); }
QAction* MenuBar::formatAction(ce::OutputFormat format) const { return formats_.at(format); }
QAction* MenuBar::languageAction(ce::ConversionOptions::Language language) const {
    return languages_.at(language);
}

}  // namespace app
