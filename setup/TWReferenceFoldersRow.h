#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

// The advanced view's row of reference folders: folders whose files are searched and shown
// like any other but never selected by a command nor moved. It lists them, adds more through
// a folder chooser of its own, and clears them. Paths are raw bytes, standardized like start
// paths; a folder is listed once.
class TWReferenceFoldersRow final : public QWidget {
    Q_OBJECT
public:
    // Runs a folder chooser; the chosen folders, or nothing when cancelled.
    using FolderPanel = std::function<std::optional<QStringList>(QWidget* parent)>;

    explicit TWReferenceFoldersRow(QWidget* parent = nullptr);

    const std::vector<std::string>& folders() const { return folders_; }
    void setFolders(const std::vector<std::string>& folders);
    void addFolders(const std::vector<std::string>& folders);

    // Asks the chooser for folders and adds them.
    void addAction();
    void clearAction();
    void setFolderPanel(FolderPanel panel) { folderPanel_ = std::move(panel); }

    QPushButton* addButton() const { return addButton_; }
    QPushButton* clearButton() const { return clearButton_; }
    QLabel* foldersLabel() const { return foldersLabel_; }

    // The chooser this row uses unless told otherwise.
    static std::optional<QStringList> chooseReferenceFolders(QWidget* parent);

signals:
    void foldersChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFolders();

    std::vector<std::string> folders_;
    FolderPanel folderPanel_;
    QLabel* foldersLabel_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
};
