#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <string>

// Opens files with the desktop's default application for their type (QDesktopServices, which
// asks the desktop portal or xdg-open). Main thread only.
class TWFileOpener : public QObject {
    Q_OBJECT
public:
    using OpenUrl = std::function<bool(const QUrl&)>;

    explicit TWFileOpener(QObject* parent = nullptr);

    // Tests replace the desktop.
    void setOpenUrl(OpenUrl openUrl) { openUrl_ = std::move(openUrl); }

    // Asks for the file at the absolute path (raw bytes) to be opened; false when the desktop
    // refused.
    bool openPath(const std::string& rawAbsolutePath);

private:
    OpenUrl openUrl_;
};
