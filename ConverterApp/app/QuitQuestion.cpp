/*
 * Builds and runs the application-modal warning shown before quitting or closing a session. make
 * assembles the box from a Question. ask runs it and reports whether Quit was chosen. confirm asks
 * only when AppDelegate::question yields a question for the state. closeSession shuts the session
 * down only after confirm agrees.
 */
#include "app/QuitQuestion.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

#include "AccessKeys.h"
#include "session/ConversionSession.h"

namespace app::QuitQuestion {

std::unique_ptr<QMessageBox> make(QWidget* parent, const AppDelegate::Question& question) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QCoreApplication::translate("QuitQuestion", "Quit"));
    box->setText(question.message);
    box->setInformativeText(question.informative);
    box->setWindowModality(Qt::ApplicationModal);
    box->addButton(QCoreApplication::translate("QuitQuestion", "&Quit"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QCoreApplication::translate("QuitQuestion", "Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Return or Esc keeps the app running,
    // and Quit needs a deliberate click or its access key.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    AccessKeys::giveTo(box->buttons());
    // A message box is only as wide as its longest line; give the two sentences room to stand
    // on one line each.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // The spacer spans a new bottom row across every column; its fixed 380-pixel width sets
        // the grid's minimum width, and its zero height adds no visible space.
        grid->addItem(new QSpacerItem(380, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}

bool ask(QWidget* parent, const AppDelegate::Question& question) {
    const std::unique_ptr<QMessageBox> box = make(parent, question);
    box->exec();
    // Only the Quit button has the destructive role, so any other outcome counts as a refusal.
    return box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole;
}

bool confirm(QWidget* parent, const AppDelegate::State& state) {
    const std::optional<AppDelegate::Question> asked = AppDelegate::question(state);
    // No question for the state means nothing would be lost, so quitting goes ahead without a
    // dialog.
    return !asked || ask(parent, *asked);
}

bool closeSession(QWidget* parent, session::ConversionSession& session) {
    if (!confirm(parent, AppDelegate::stateOf(session))) return false;
    // The result of shutDown is not used here, so closeSession reports the user's consent rather
    // than whether background work ended within shutDownLimit.
    session.shutDown(shutDownLimit);
    return true;
}

}  // namespace app::QuitQuestion
