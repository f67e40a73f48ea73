/*
 * Opens the help page chosen for the system's UI languages in the desktop's browser. If that
 * fails, it opens a non-blocking warning over the window that shows the page's address as plain
 * text and deletes itself when closed.
 */
#include "app/HelpPages.h"

#include <QDesktopServices>
#include <QLocale>
#include <QMessageBox>

#include "AccessKeys.h"

namespace app::HelpPages {

void open(shell::ProductInfo::PageKind kind, QWidget* window) {
    const QUrl page = shell::ProductInfo::pageURL(kind, QLocale::system().uiLanguages());
    if (QDesktopServices::openUrl(page)) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QObject::tr("Couldn’t open the web page"),
                                QObject::tr("Couldn’t open the web page"), QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QObject::tr("No web browser could be started. The page is at %1").arg(page.toString()));
    // Gives the alert's buttons access keys, as the menus have.
    AccessKeys::giveTo(box->buttons());
    box->open();
}

}  // namespace app::HelpPages
