/*
 * Gives each title in a group an access key by putting "&" before one of its letters. A first pass
 * collects, case-folded, the keys that titles already mark, so that no automatic choice collides
 * with them. A second pass walks the titles in order and gives each unmarked title its first free
 * candidate, which it records as taken, so earlier titles win contested letters. giveTo feeds a
 * button group's texts through assign and writes the results back by index.
 */
#include "AccessKeys.h"

#include <QAbstractButton>
#include <QSet>

namespace AccessKeys {

namespace {

// The position of the letter a title marks with "&", or -1.
qsizetype markedKey(const QString& title) {
    // Stops one short of the end, so a trailing "&" marks nothing. For example, "Save && Close"
    // skips the pair and gives -1, while "&Open" gives 1.
    for (qsizetype i = 0; i + 1 < title.size(); ++i) {
        if (title[i] != u'&') continue;
        if (title[i + 1] == u'&') {
            ++i;  // a literal ampersand
            continue;
        }
        return i + 1;
    }
    return -1;
}

// The title's letters in the order they are tried: the first letter of each word, then the rest.
std::vector<qsizetype> candidates(const QString& title) {
    std::vector<qsizetype> starts, others;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (!title[i].isLetterOrNumber()) continue;
        const bool wordStart = i == 0 || !title[i - 1].isLetterOrNumber();
        (wordStart ? starts : others).push_back(i);
    }
    starts.insert(starts.end(), others.begin(), others.end());
    return starts;
}

}  // namespace

QStringList assign(const QStringList& titles) {
    QSet<QString> taken;
    for (const QString& title : titles) {
        if (const qsizetype key = markedKey(title); key >= 0) taken.insert(title[key].toCaseFolded());
    }
    QStringList marked;
    for (const QString& title : titles) {
        QString shown = title;
        if (markedKey(title) < 0) {
            for (const qsizetype at : candidates(title)) {
                const QString letter = QString(title[at]).toCaseFolded();
                if (taken.contains(letter)) continue;
                taken.insert(letter);
                shown = title.left(at) + u'&' + title.mid(at);
                break;
            }
        }
        marked.append(shown);
    }
    return marked;
}

void giveTo(const QList<QAbstractButton*>& buttons) {
    QStringList titles;
    for (const QAbstractButton* button : buttons) titles.append(button->text());
    const QStringList marked = assign(titles);
    for (qsizetype i = 0; i < buttons.size(); ++i) buttons[i]->setText(marked[i]);
}

}  // namespace AccessKeys
