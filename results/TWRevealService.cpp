/*
 * Reveals an item asynchronously. revealPath sends ShowItems over the session bus with the item's
 * file URI, and hands over to fallBack when there is no bus or the reply is an error. fallBack
 * opens the containing folder through the replaceable opener, or else beeps. Each request ends in
 * revealFinished, and a complete failure also in revealFailed.
 */
#include "results/TWRevealService.h"

#include "results/TWFileUri.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

TWRevealService::TWRevealService(QObject* parent)
    : QObject(parent), openFolder_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      beep_([] { QApplication::beep(); }) {}

void TWRevealService::setFallbacks(OpenFolder openFolder, Beep beep) {
    openFolder_ = std::move(openFolder);
    beep_ = std::move(beep);
}

void TWRevealService::revealPath(const std::string& rawAbsolutePath) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallBack(rawAbsolutePath);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the list of URIs and a startup id, sent here as an empty string.
    call << QStringList{QString::fromLatin1(fileUriForRawPath(rawAbsolutePath))} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeout_), this);
    // The path is captured by value because the caller's string may be gone by the time the reply
    // arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, rawAbsolutePath] {
        // deleteLater is used because the watcher is still emitting finished.
        watcher->deleteLater();
        if (watcher->isError()) {
            fallBack(rawAbsolutePath);
            return;
        }
        emit revealFinished(true, false);
    });
}

void TWRevealService::fallBack(const std::string& rawAbsolutePath) {
    QUrl folder = QUrl::fromEncoded(fileUriForRawPath(containingFolderOfRawPath(rawAbsolutePath)));
    // An unset or failing opener falls through to the beep.
    if (openFolder_ && openFolder_(folder)) {
        emit revealFinished(false, true);
        return;
    }
    if (beep_)
        beep_();
    emit revealFinished(false, false);
    emit revealFailed(QByteArray::fromStdString(rawAbsolutePath));
}
