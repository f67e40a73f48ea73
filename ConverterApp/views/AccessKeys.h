// Access keys (the underlined letter that Alt, or the letter alone inside an open menu,
// chooses) for a group of menu entries or of a dialog's buttons. A title that marks its own
// key with "&" keeps it; every other title gets the first of its letters that no other title
// of the group has taken, preferring the first letters of its words. A title left without a
// free letter stays as it is. "&&" is a literal ampersand.
#pragma once

#include <QList>
#include <QStringList>

class QAbstractButton;

namespace AccessKeys {

// The titles with their access keys marked by "&", in the same order.
QStringList assign(const QStringList& titles);

// Gives the buttons access keys as one group.
void giveTo(const QList<QAbstractButton*>& buttons);

}  // namespace AccessKeys
