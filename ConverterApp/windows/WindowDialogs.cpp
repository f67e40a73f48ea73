/*
 * Builds the real WindowDialogs: each function captures the main window and opens Qt panels or
 * window-modal message boxes over it. messageBox makes the boxes delete themselves when closed,
 * shows plain text, and widens the informative label. Confirmations and notices open with open()
 * and report the answer from the finished signal. All notices share one QPointer, so a new notice
 * closes the one before it. reveal hands the files to FileManager, and a warning naming the folder
 * appears only through its failure callback, while the window still exists.
 */
#include "WindowDialogs.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <memory>

#include "AccessKeys.h"
#include "FileManager.h"
#include "OpenPanels.h"
#include "session/Paths.h"

namespace windows {

namespace {

// A message box shown with open(): plain texts, deleted when answered.
QMessageBox* messageBox(QWidget* window, const QString& title, const QString& message) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    // Qt's informative label is found by its object name; if it is absent, the box keeps Qt's own
    // wrapping.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        // Qt wraps the message at the width of the title; a line up to a readable width
        // stays whole, and longer ones wrap at that width.
        const QFontMetricsF metrics(informative->font());
        double widest = 0;
        for (const QString& line : message.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
        // The minimum width is the widest line rounded up plus 1 px, capped at readableWidth:
        // lines of 312.4 and 620 px give min(621, 500) = 500, and a single 180.2 px line gives
        // 182.
        informative->setMinimumWidth(std::min(static_cast<int>(std::ceil(widest)) + 1, WindowDialogs::readableWidth));
    }
    return box;
}

}  // namespace

WindowDialogs WindowDialogs::real(QWidget* window) {
    WindowDialogs dialogs;
    dialogs.chooseFilesToAdd = [window] { return OpenPanels::chooseFilesToAdd(window); };
    dialogs.chooseFolderToAdd = [window] { return OpenPanels::chooseFolderToAdd(window); };
    dialogs.chooseExportFolder = [window] { return OpenPanels::chooseExportFolder(window); };
    dialogs.confirm = [window](const Confirmation& question, std::function<void(bool)> answer) {
        QMessageBox* box = messageBox(window, question.title, question.message);
        box->setIcon(QMessageBox::Warning);
        QPushButton* action = box->addButton(question.action, QMessageBox::DestructiveRole);
        QPushButton* cancel = box->addButton(QMessageBox::tr("Cancel"), QMessageBox::RejectRole);
        // Cancel is both the default and the escape button, so neither Return nor Escape triggers
        // the destructive action; any outcome other than a click on the action answers false.
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        AccessKeys::giveTo(box->buttons());
        // With box as the context, the connection ends with the box.
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, action, answer] { answer(box->clickedButton() == action); });
        box->open();
    };
    // One alert at a time: a new notice closes the alert of the one it replaces.
    auto shown = std::make_shared<QPointer<QMessageBox>>();
    dialogs.showNotice = [window, shown](const session::ConversionSession::Notice& notice,
                                         std::function<void(bool)> answer) {
        // The QPointer becomes null once an earlier box has deleted itself, so only a box that is
        // still open is closed; its callback then runs without a click on reveal and gets false.
        if (*shown) (*shown)->close();
        QMessageBox* box = messageBox(window, notice.title, notice.message);
        box->setIcon(notice.kind == session::ConversionSession::Notice::Kind::error ? QMessageBox::Warning
                                                                                    : QMessageBox::Information);
        QPushButton* reveal = nullptr;
        // With files to show, the reveal button is the default and OK becomes the reject button;
        // otherwise OK alone is the accept, default and escape button.
        if (!notice.reveal.isEmpty()) {
            reveal = box->addButton(QMessageBox::tr("Show in File Manager"), QMessageBox::AcceptRole);
            box->setDefaultButton(reveal);
        }
        QPushButton* ok = box->addButton(QMessageBox::tr("OK"), reveal ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        if (!reveal) box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        AccessKeys::giveTo(box->buttons());
        QObject::connect(box, &QMessageBox::finished, box, [box, reveal, answer] {
            answer(reveal != nullptr && box->clickedButton() == reveal);
        });
        *shown = box;
        box->open();
    };
    dialogs.reveal = [window](const QList<QUrl>& files) {
        // The folder named in the failure alert is worked out before the file manager is asked.
        const QString folder = session::Paths::fromPath(session::Paths::toPath(FileManager::fallbackFolder(files)));
        // The window is held as a QPointer because the callback may run later; if the window is
        // gone by then, no alert is shown.
        FileManager::showItems(files, [window = QPointer<QWidget>(window), folder] {
            if (!window) return;
            QMessageBox* box = messageBox(window, QMessageBox::tr("Couldn’t open the file manager"),
                                          QMessageBox::tr("The files are in %1").arg(folder));
            box->setIcon(QMessageBox::Warning);
            box->addButton(QMessageBox::tr("OK"), QMessageBox::AcceptRole);
            AccessKeys::giveTo(box->buttons());
            box->open();
        });
    };
    return dialogs;
}

}  // namespace windows
