#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Thumbnails of image files for the files table, made on a worker thread of its own
// (TWThumbnailSource: the freedesktop cache, else the file decoded at a reduced size) and
// kept in memory; the main thread never reads a file for one.
//
// thumbnail() answers at once: the pixmap when it is ready, else a null pixmap, and then the
// request is queued and thumbnailReady() follows once it is. The most recent requests are
// served first and the oldest waiting ones are dropped when many wait (rows scrolled past).
// A file that gives no thumbnail is not tried again for the same time and size. Main thread
// only, except the worker it owns; destroying the loader waits for the file being read.
class TWThumbnailLoader final : public QObject {
    Q_OBJECT
public:
    explicit TWThumbnailLoader(QObject* parent = nullptr);
    ~TWThumbnailLoader() override;

    // Whether files of this MIME type are shown as thumbnails.
    static bool handlesMimeType(const QString& mimeTypeName);

    QPixmap thumbnail(const std::string& rawPath, qint64 modifiedSeconds, int edge);

signals:
    void thumbnailReady(const QByteArray& rawPath);

private:
    struct Request {
        QByteArray key;
        std::string path;
        qint64 modifiedSeconds = 0;
        int edge = 0;
    };
    void work();
    void deliver(const QByteArray& key, const QByteArray& path, const QImage& image);

    QCache<QByteArray, QPixmap> pixmaps_; // cost: kilobytes
    QSet<QByteArray> waiting_;            // asked for and not yet answered
    QSet<QByteArray> failed_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool stopping_ = false;
    std::thread worker_;
};
