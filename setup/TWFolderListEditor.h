#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;

// A list of folders the user edits: Add… runs a folder chooser, folders dropped from a file
// manager and a path typed into the field (Return, which then starts no search) are added,
// Remove and the Delete key take the selected rows out. Adding never replaces: a folder already
// listed, compared after standardizing (as start paths are), is not added again. Paths are raw
// bytes.
class TWFolderListEditor final : public QWidget {
    Q_OBJECT
public:
    // Runs a folder chooser; the chosen folders, or nothing when cancelled.
    using FolderPanel = std::function<std::optional<QStringList>(QWidget* parent)>;

    // `title` labels the list (with its mnemonic); the object names of the parts begin with
    // `name`: NAMEList, NAMEPathField, NAMEAddButton, NAMERemoveButton.
    TWFolderListEditor(const QString& title, const QString& name, QWidget* parent = nullptr);

    const std::vector<std::string>& folders() const { return folders_; }
    // Shows these folders, as given; tells nobody.
    void setFolders(const std::vector<std::string>& folders);
    // Adds the folders not listed yet, standardized, and tells foldersEdited() when one was.
    void addFolders(const std::vector<std::string>& folders);
    // Takes the selected rows out and tells foldersEdited().
    void removeSelected();
    // Asks the chooser for folders and adds them.
    void addAction();
    // Adds the folder typed into the field; a path that names no folder stays in the field.
    void addTypedPath();

    void setFolderPanel(FolderPanel panel) { folderPanel_ = std::move(panel); }
    // Runs before folders are added by the user (not by setFolders).
    void setBeforeAdding(std::function<void()> hook) { beforeAdding_ = std::move(hook); }

    QListWidget* list() const { return list_; }
    QLineEdit* pathField() const { return pathField_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* removeButton() const { return removeButton_; }
    QLabel* titleLabel() const { return title_; }

    // The local folders among dragged items, as raw byte paths.
    static std::vector<std::string> draggedFolders(const QMimeData* mime);

signals:
    // The user added or removed folders.
    void foldersEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFolders();
    void updateRemoveButton();

    std::vector<std::string> folders_;
    FolderPanel folderPanel_;
    std::function<void()> beforeAdding_;
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* pathField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
};
