/*
 * Each URL the opener is asked to open is appended to opened, and the open reports failure while
 * refuse is set.
 */
#pragma once

#include "results/TWFileOpener.h"

#include <QList>
#include <QUrl>

// Records what would have been opened.
class TWRecordingFileOpener final : public TWFileOpener {
public:
    explicit TWRecordingFileOpener(QObject* parent) : TWFileOpener(parent) {
        setOpenUrl([this](const QUrl& url) {
            opened << url;
            return !refuse;
        });
    }
    QList<QUrl> opened;
    bool refuse = false;
};
