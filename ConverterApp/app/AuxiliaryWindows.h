// The acknowledgements and settings windows, at most one of each: asking for an open one
// brings it forward. Each opens over the main window (its transient parent, centred on it the
// first time) and closes with Escape and Ctrl+W, as a desktop's small windows do. The
// acknowledgements are read from the resources each time the window is made. Owned by the
// composition root; closes and deletes its windows when it goes.
// Main thread only; its state is the two window pointers, cleared when a window is closed.
#pragma once

#include <QPointer>
#include <QWidget>

#include "session/Settings.h"
#include "shell/ResourceBundle.h"

namespace app {

class AuxiliaryWindows {
public:
    // `over` is the main window the two open over; none leaves them on their own.
    AuxiliaryWindows(session::Settings& settings, shell::ResourceBundle bundle, QWidget* over = nullptr);
    ~AuxiliaryWindows();
    AuxiliaryWindows(const AuxiliaryWindows&) = delete;
    AuxiliaryWindows& operator=(const AuxiliaryWindows&) = delete;

    QWidget* showAcknowledgements();
    QWidget* showSettings();
    // Closes the two windows if they are open (quitting closes every window).
    void closeAll();

private:
    QWidget* present(QPointer<QWidget>& slot, QWidget* (*make)(AuxiliaryWindows&));

    session::Settings& settings_;
    shell::ResourceBundle bundle_;
    QPointer<QWidget> over_;
    QPointer<QWidget> acknowledgements_;
    QPointer<QWidget> settingsWindow_;
};

}  // namespace app
