#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <string>

class QTableView;
class TWKindIconProvider;
class TWPathViewModel;
class TWTrash;

// The path view below a results window's tables: one row of the folders that lead to the file
// selected last, each a column with its icon (or one message instead), scrolled to show the
// file. It selects one column at a time and never its row; a wheel turned either way moves
// along the path, since the view has no scroll bars. Main thread only.
class TWPathView final : public QObject {
    Q_OBJECT
public:
    TWPathView(QTableView& table, TWKindIconProvider& kinds, const TWTrash& trash, QObject* parent);

    TWPathViewModel& model() const { return *model_; }

    // What the view shows; an empty message shows nothing.
    void showMessage(const QString& message);
    void showPath(const std::string& rawAbsolutePath);
    void showTrashItem(const std::string& rawName, bool isDirectory);

    // A wheel turned over the view (its angle delta): moves a component a notch, toward "/"
    // when turned up or tilted left.
    void scroll(QPoint angleDelta);
    // A click at `position` in the viewport selects the column there (none when the click
    // missed every column). False when the view shows a message, not a path.
    bool selectColumnAt(const QPoint& position);
    bool hasSelection() const;
    // The path up to the selected column, scrolled into view; empty when none is selected.
    std::string selectedComponentPath();

private:
    void resizeColumns();

    QTableView& table_;
    TWPathViewModel* model_;
    int wheelDelta_ = 0; // wheel turns not yet a whole notch
};
