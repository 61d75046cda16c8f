#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_set>

class QWidget;
class TWFileSystemPath;
class TWSearchController;

// The File menu's commands on files of results: Save Results… writes them with the files
// Select by Rule keeps (a results file, read again by Open Results…), Export as CSV… writes
// one row per file for a spreadsheet, and Open Results… asks for a results file and hands it
// on. The dialogs suggest a name after the searched folder, with the extension added when the
// user types none. A write replaces the file whole or not at all, and a failure says why.
// Main thread only.
class TWResultsFileCommands final : public QObject {
    Q_OBJECT
public:
    enum class Kind { openResults, saveResults, exportCsv };
    // Asks for a file of `kind` (`suggested`: a path to start from); empty when cancelled.
    using FileChooser =
        std::function<QString(QWidget* parent, Kind kind, const QString& suggested)>;

    // `search` is the window's search (null once the window has let it go); `kept` the files
    // Select by Rule keeps, each at most one of its group.
    TWResultsFileCommands(QWidget* window,
                          std::function<std::shared_ptr<TWSearchController>()> search,
                          const std::unordered_set<const TWFileSystemPath*>& kept);

    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // True when the results were written.
    bool saveResults();
    bool exportCsv();
    void openResults();

signals:
    void openResultsRequested(const QString& file);

private:
    // The finished search's results with their kept marks, or null (and an alert) when there
    // is nothing a file can keep.
    std::shared_ptr<TWSearchController> finishedSearch(bool forResultsFile);
    QString suggestedPath(const char* extension) const;
    static QString chooseWithDialog(QWidget* parent, Kind kind, const QString& suggested);

    QWidget* window_;
    std::function<std::shared_ptr<TWSearchController>()> search_;
    const std::unordered_set<const TWFileSystemPath*>& kept_;
    FileChooser chooser_ = &TWResultsFileCommands::chooseWithDialog;
};
