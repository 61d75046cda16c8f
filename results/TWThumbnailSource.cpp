/*
 * Finds a thumbnail for a raw path. fromCache() turns the path into the URIs a thumbnailer may
 * have used, hashes each into a cache file name and tries the size folders from the smallest large
 * enough, taking an image only when its stored modification time matches. Otherwise decode() reads
 * the regular file itself, asking the reader for a reduced size. Both pass the result through
 * fitted(), so no returned image is larger than edge on either side.
 */
#include "results/TWThumbnailSource.h"

#include "platform/TWRegularFileOpen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QUrl>

#include <cstdlib>

namespace {

// Larger files are not decoded for a thumbnail.
constexpr qint64 kLargestDecodedFile = qint64(256) << 20;

// Only shrinks, keeping the aspect ratio; a null image, or one already within edge by edge, is
// returned as it is.
QImage fitted(QImage image, int edge) {
    if (image.isNull() || (image.width() <= edge && image.height() <= edge))
        return image;
    return image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Bytes kept in the GLib form: ASCII letters, digits and the listed punctuation; every other byte
// is percent-encoded.
bool keptAsIsByGlib(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    static const char kept[] = "!$&'()*+,-./:=@_~";
    for (const char* k = kept; *k; ++k)
        if (c == static_cast<unsigned char>(*k))
            return true;
    return false;
}

} // namespace

QString TWThumbnailSource::cacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // XDG_CACHE_HOME counts only when set to an absolute path; an unset, empty or relative value
    // falls back to ~/.cache.
    QString base = cache && cache[0] == '/' ? QFile::decodeName(cache)
                                            : QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QStringList TWThumbnailSource::cacheUris(const std::string& rawPath) {
    QByteArray glib("file://");
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : rawPath) {
        auto c = static_cast<unsigned char>(ch);
        if (keptAsIsByGlib(c)) {
            glib += static_cast<char>(c);
        } else {
            glib += '%';
            glib += hex[c >> 4];
            glib += hex[c & 0xF];
        }
    }
    QStringList uris{QString::fromLatin1(glib)};
    QString qurl = QString::fromLatin1(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(rawPath))).toEncoded());
    if (qurl != uris.front())
        uris << qurl;
    return uris;
}

QString TWThumbnailSource::cacheFileName(const QString& uri) {
    return QString::fromLatin1(
               QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QImage TWThumbnailSource::fromCache(const std::string& rawPath, qint64 modifiedSeconds, int edge) {
    // The smallest size that is not smaller than asked for, then the larger ones.
    static const std::pair<const char*, int> kFlavours[] = {
        {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
    QString folder = cacheFolder();
    QStringList uris = cacheUris(rawPath);
    QString mtime = QString::number(modifiedSeconds);
    for (auto [flavour, size] : kFlavours) {
        // Example: edge 200 skips normal (128) and tries large, x-large and xx-large in turn, each
        // with every URI.
        if (size < edge)
            continue;
        for (const QString& uri : uris) {
            QImageReader reader(folder + QLatin1Char('/') + QLatin1String(flavour) +
                                QLatin1Char('/') + cacheFileName(uri));
            if (!reader.canRead())
                continue;
            // The keys hold "::", which the reader's own text() splits wrongly: the image's
            // texts are read with it instead.
            QImage image = reader.read();
            QString writtenUri = image.text(QStringLiteral("Thumb::URI"));
            // A missing Thumb::URI is accepted; a written one must match the URI the file name was
            // made from.
            if (image.isNull() || image.text(QStringLiteral("Thumb::MTime")) != mtime ||
                (!writtenUri.isEmpty() && writtenUri != uri))
                continue; // made for another file, or for an older version of this one
            return fitted(std::move(image), edge);
        }
    }
    return QImage();
}

QImage TWThumbnailSource::decode(const std::string& rawPath, int edge) {
    struct stat info {};
    TWFileDescriptor fd = openRegularFileForReading(TWItemLocation::forPath(rawPath), 0, &info);
    // The regular-file check and the size limit both come before any image bytes are read.
    if (!fd || info.st_size > kLargestDecodedFile)
        return QImage();
    QFile file;
    // The QFile reads through the descriptor without closing it when it goes.
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QImage();
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // Asking for the scaled size lets readers that support it decode at the smaller size, with the
    // aspect ratio kept; with an unknown size the full image is read and fitted() shrinks it.
    if (size.isValid() && (size.width() > edge || size.height() > edge))
        reader.setScaledSize(size.scaled(edge, edge, Qt::KeepAspectRatio));
    return fitted(reader.read(), edge);
}

QImage TWThumbnailSource::thumbnail(const std::string& rawPath, qint64 modifiedSeconds, int edge) {
    QImage cached = fromCache(rawPath, modifiedSeconds, edge);
    return cached.isNull() ? decode(rawPath, edge) : cached;
}
