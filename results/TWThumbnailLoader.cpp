/*
 * Serves thumbnails from a pixmap cache on the main thread and fetches missing ones on one worker
 * thread. thumbnail() records the key in waiting_ and queues a Request under mutex_; work() takes
 * the newest request, reads it through TWThumbnailSource outside the lock and posts deliver() back
 * to the loader's thread, which fills pixmaps_ or failed_ and emits thumbnailReady(). The worker
 * touches only queue_, stopping_ and their lock and condition, while the cache and both key sets
 * stay on the main thread.
 */
#include "results/TWThumbnailLoader.h"

#include "results/TWThumbnailSource.h"

#include <QImageReader>
#include <QMetaObject>

namespace {

// The cache cost is counted in kilobytes, so this caps cached images at 64 MiB.
constexpr int kCacheKilobytes = 64 * 1024;
// Requests beyond this many waiting ones push out the oldest.
constexpr std::size_t kMostWaiting = 256;

// The key joins the raw path, a NUL, the modification time and the edge, so a changed file or
// another size makes another key.
QByteArray keyOf(const std::string& rawPath, qint64 modifiedSeconds, int edge) {
    QByteArray key = QByteArray::fromStdString(rawPath);
    key += '\0';
    key += QByteArray::number(modifiedSeconds);
    key += '@';
    key += QByteArray::number(edge);
    return key;
}

} // namespace

TWThumbnailLoader::TWThumbnailLoader(QObject* parent) : QObject(parent) {
    pixmaps_.setMaxCost(kCacheKilobytes);
    worker_ = std::thread([this] { work(); });
}

TWThumbnailLoader::~TWThumbnailLoader() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Queued requests are dropped so that the worker stops after at most the file it is
        // reading.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

bool TWThumbnailLoader::handlesMimeType(const QString& mimeTypeName) {
    static const QSet<QString> readable = [] {
        QSet<QString> types;
        for (const QByteArray& type : QImageReader::supportedMimeTypes())
            types.insert(QString::fromLatin1(type));
        return types;
    }();
    return readable.contains(mimeTypeName);
}

QPixmap TWThumbnailLoader::thumbnail(const std::string& rawPath, qint64 modifiedSeconds, int edge) {
    QByteArray key = keyOf(rawPath, modifiedSeconds, edge);
    if (QPixmap* ready = pixmaps_.object(key))
        return *ready;
    // A key already queued or known to fail is not queued again; the caller draws without it for
    // now.
    if (failed_.contains(key) || waiting_.contains(key))
        return QPixmap();
    waiting_.insert(key);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        queue_.push_back({key, rawPath, modifiedSeconds, edge});
        while (queue_.size() > kMostWaiting) {
            waiting_.remove(queue_.front().key); // asked again when drawn again
            queue_.pop_front();
        }
    }
    wake_.notify_one();
    return QPixmap();
}

void TWThumbnailLoader::work() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> guard(mutex_);
            wake_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
            // A stop wins over waiting requests.
            if (stopping_)
                return;
            // Taken from the back: the newest request, most likely a row shown now, goes first.
            request = std::move(queue_.back());
            queue_.pop_back();
        }
        QImage image =
            TWThumbnailSource::thumbnail(request.path, request.modifiedSeconds, request.edge);
        // Queued to this object's thread, so deliver() and the sets it changes stay on the main
        // thread.
        QMetaObject::invokeMethod(
            this,
            [this, key = request.key, path = QByteArray::fromStdString(request.path), image] {
                deliver(key, path, image);
            },
            Qt::QueuedConnection);
    }
}

void TWThumbnailLoader::deliver(const QByteArray& key, const QByteArray& path,
                                const QImage& image) {
    waiting_.remove(key);
    if (image.isNull()) {
        // Recorded so that the same path, time and edge are never read again.
        failed_.insert(key);
        return;
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    // At least 1, so every pixmap has a cost; QCache owns the pixmap from here.
    int kilobytes = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    pixmaps_.insert(key, pixmap, kilobytes);
    emit thumbnailReady(path);
}
