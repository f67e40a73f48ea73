/*
 * Creates each auxiliary window on demand through present(), which keeps it in a QPointer slot.
 * Because the window deletes itself on close, the slot becomes null and the next request builds a
 * fresh window. Requests for a window that is already open only bring it forward.
 */
#include "app/AuxiliaryWindows.h"

#include <QShortcut>

#include "app/AcknowledgementsView.h"
#include "app/SettingsView.h"

namespace app {

AuxiliaryWindows::AuxiliaryWindows(session::Settings& settings, shell::ResourceBundle bundle, QWidget* over)
    : settings_(settings), bundle_(std::move(bundle)), over_(over) {}

AuxiliaryWindows::~AuxiliaryWindows() {
    // Deletes windows still open. A closed window has already nulled its pointer, and deleting
    // null does nothing.
    delete acknowledgements_;
    delete settingsWindow_;
}

QWidget* AuxiliaryWindows::present(QPointer<QWidget>& slot, QWidget* (*make)(AuxiliaryWindows&)) {
    if (!slot) {
        QWidget* window = make(*this);
        slot = window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            // The shortcuts are children of the window, so they go away with it.
            QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, &QWidget::close);
        }
        if (over_) {
            // A window with a parent widget is a transient of the parent's window, which the
            // window manager keeps it over.
            window->setParent(over_, Qt::Dialog);
            // The size must be known before centring. For example, a frame centred at (500, 400)
            // and a 680×440 window give a position of (160, 180).
            if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
            const QRect frame = over_->frameGeometry();
            window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
        }
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

QWidget* AuxiliaryWindows::showAcknowledgements() {
    return present(acknowledgements_, [](AuxiliaryWindows& self) -> QWidget* {
        return new AcknowledgementsView(shell::Acknowledgement::loadAll(self.bundle_), self.bundle_);
    });
}

QWidget* AuxiliaryWindows::showSettings() {
    return present(settingsWindow_, [](AuxiliaryWindows& self) -> QWidget* { return new SettingsView(self.settings_); });
}

void AuxiliaryWindows::closeAll() {
    if (acknowledgements_) acknowledgements_->close();
    if (settingsWindow_) settingsWindow_->close();
}

}  // namespace app
