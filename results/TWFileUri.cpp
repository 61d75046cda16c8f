#include "results/TWFileUri.h"

#include "platform/TWPathText.h"

QByteArray fileUriForRawPath(const std::string& rawPath) {
    QByteArray bytes(rawPath.data(), static_cast<qsizetype>(rawPath.size()));
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding("/");
}

std::string containingFolderOfRawPath(const std::string& rawPath) {
    // A bare name names no folder: it is left as it is.
    if (rawPath.find('/') == std::string::npos)
        return rawPath;
    return TWPathText::parentOf(rawPath);
}
