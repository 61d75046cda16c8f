#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string>

// Where the thumbnail of an image file comes from: the shared freedesktop.org thumbnail cache
// ($XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails) that file managers fill, and
// otherwise the file itself, decoded at a reduced size. Reads only; never writes the cache.
// Safe on any thread (the functions hold no state).
class TWThumbnailSource {
public:
    // The cache's thumbnail of the file, when one is there for the file's URI and its
    // modification time, scaled to fit `edge` by `edge`; a null image otherwise.
    static QImage fromCache(const std::string& rawPath, qint64 modifiedSeconds, int edge);
    // The file decoded to fit `edge` by `edge` (turned as its EXIF orientation says); a null
    // image when it is not a readable regular file or no image Qt can read. Only a regular
    // file is ever opened, so no FIFO or device can hold the caller.
    static QImage decode(const std::string& rawPath, int edge);
    // Cache first, then decoding.
    static QImage thumbnail(const std::string& rawPath, qint64 modifiedSeconds, int edge);

    // The cache's folder.
    static QString cacheFolder();
    // The URIs a thumbnailer may have written for the path: the form GLib makes (which keeps
    // "!$&'()*+,:=@" as they are) and the form QUrl makes, when they differ.
    static QStringList cacheUris(const std::string& rawPath);
    // The cache's file name for a URI: the MD5 of the URI in hex, and ".png".
    static QString cacheFileName(const QString& uri);
};
