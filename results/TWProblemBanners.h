#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class TWDigestCache;
struct TWSkippedItem;
struct TWStartPathProblem;

namespace Ui {
class TWResultsWindow;
}

// The two bars above a results window's tables. The first names the start folders that could
// not be searched, and a digest cache that was damaged or cannot be used; the second counts
// the items the search could not read ("12 items could not be read."), with Show List opening
// one "PATH: REASON" line for each. Either bar can be hidden by its close button. Main thread
// only.
class TWProblemBanners final : public QObject {
    Q_OBJECT
public:
    TWProblemBanners(Ui::TWResultsWindow& ui, QWidget* window);

    void showStartPathProblems(const std::vector<TWStartPathProblem>& problems);
    // Adds a line about the cache's problem, unless another window has told it.
    void showDigestCacheProblem(const std::shared_ptr<TWDigestCache>& cache);
    void itemSkipped(const TWSkippedItem& item);
    // A new run: no item is skipped yet.
    void clearSkippedItems();

    // The first bar's lines; empty while it is hidden.
    QString startPathProblemsText() const;
    // The second bar's line and its list; empty when no item was skipped.
    QString skippedItemsText() const;
    QStringList skippedItemsList() const;

private:
    Ui::TWResultsWindow& ui_;
    QWidget* window_;
    int skippedItems_ = 0; // told by the current or last run
};
