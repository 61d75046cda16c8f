/*
 * Opens a raw path by handing its percent-encoded file URI to the opener: the desktop's, unless a
 * test replaced it.
 */
#include "results/TWFileOpener.h"

#include "results/TWFileUri.h"

#include <QDesktopServices>

TWFileOpener::TWFileOpener(QObject* parent)
    : QObject(parent), openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

bool TWFileOpener::openPath(const std::string& rawAbsolutePath) {
    return openUrl_ && openUrl_(QUrl::fromEncoded(fileUriForRawPath(rawAbsolutePath)));
}
