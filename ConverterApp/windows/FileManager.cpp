/*
 * Shows files in the desktop's file manager. showItems sends the freedesktop ShowItems call on the
 * session bus asynchronously, passing the URIs from itemURIs. If there is no bus connection or the
 * reply is an error, it opens fallbackFolder with QDesktopServices instead. If that open fails as
 * well, it calls `failed`. The watcher that waits for the reply deletes itself once the reply
 * arrives.
 */
#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

#include "session/Paths.h"

namespace windows::FileManager {

QStringList itemURIs(const QList<QUrl>& files) {
    QStringList uris;
    for (const QUrl& file : files) {
        // Each URL is rebuilt from its file path and then percent-encoded in full, so bytes that
        // are not UTF-8 in a name go into the URI as escapes.
        uris << session::Paths::toUrl(session::Paths::toPath(file)).toString(QUrl::FullyEncoded);
    }
    return uris;
}

QUrl fallbackFolder(const QList<QUrl>& files) {
    if (files.isEmpty()) return {};
    // Only the first file counts; for /a/b/c.pdf the folder opened is /a/b.
    return session::Paths::toUrl(session::Paths::toPath(files.front()).parent_path());
}

void showItems(const QList<QUrl>& files, std::function<void()> failed) {
    if (files.isEmpty()) return;
    const QUrl folder = fallbackFolder(files);
    const auto openFolder = [folder, failed] {
        if (!QDesktopServices::openUrl(folder) && failed) failed();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes the URI list and a startup id, which is left empty here.
    call << itemURIs(files) << QString();
    // The 5000 ms timeout gives an error reply when no file manager answers, so the folder
    // fallback also covers a silent bus.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [openFolder](QDBusPendingCallWatcher* finished) {
        if (QDBusPendingReply<> reply = *finished; reply.isError()) openFolder();
        finished->deleteLater();
    });
}

}  // namespace windows::FileManager
