/*
 * Builds the mime data for copied paths and hands it to the application clipboard, which takes
 * ownership of the released object.
 */
#include "results/TWClipboardWriter.h"

#include "platform/TWDisplayText.h"
#include "results/TWFileUri.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

std::unique_ptr<QMimeData> TWClipboardWriter::mimeDataForPath(const std::string& rawPath) {
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(displayTextForBytes(rawPath)));
    // A valid UTF-8 path goes as text only; the URI is added only when the text cannot carry the
    // bytes.
    if (!isValidUtf8(rawPath))
        data->setData(QStringLiteral("text/uri-list"), fileUriForRawPath(rawPath) + "\r\n");
    return data;
}

std::unique_ptr<QMimeData>
TWClipboardWriter::mimeDataForPaths(const std::vector<std::string>& rawPaths) {
    // One path takes the single-path form, so it gets a uri-list only when its bytes are not
    // UTF-8; an empty list gives empty text and an empty uri-list.
    if (rawPaths.size() == 1)
        return mimeDataForPath(rawPaths.front());
    auto data = std::make_unique<QMimeData>();
    QStringList lines;
    QByteArray uris;
    for (const std::string& path : rawPaths) {
        lines << QString::fromStdString(displayTextForBytes(path));
        uris += fileUriForRawPath(path) + "\r\n"; // RFC 2483: each URI ends with CR LF
    }
    data->setText(lines.join(QLatin1Char('\n')));
    data->setData(QStringLiteral("text/uri-list"), uris);
    return data;
}

void TWClipboardWriter::copyPath(const std::string& rawPath) {
    QGuiApplication::clipboard()->setMimeData(mimeDataForPath(rawPath).release());
}

void TWClipboardWriter::copyPaths(const std::vector<std::string>& rawPaths) {
    QGuiApplication::clipboard()->setMimeData(mimeDataForPaths(rawPaths).release());
}
