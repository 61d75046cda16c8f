/*
 * Drives the two problem bars of a results window, whose widgets come from the generated
 * Ui::TWResultsWindow. The constructor hides both bars, gives them the style's warning and close
 * icons, and wires the close and Show List buttons. showStartPathProblems replaces the first bar's
 * text while showDigestCacheProblem appends a line to it, so the start-path call must come first
 * for both to appear. itemSkipped adds to the second bar's list and count, and clearSkippedItems
 * empties them for a new run; the three text getters read the shown state back.
 */
#include "results/TWProblemBanners.h"

#include "engine/TWSkippedItem.h"
#include "engine/TWStartPaths.h"
#include "model/TWDigestCache.h"
#include "platform/TWDisplayText.h"
#include "ui_search.h"

#include <QStyle>

#include <cstring>

namespace {

QString display(const std::string& bytes) {
    return QString::fromStdString(displayTextForBytes(bytes));
}

// Sized by the style's small-icon metric, so the mark matches the platform's other small icons.
QPixmap warningPixmap(QWidget* window) {
    const int edge = window->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, window);
    return window->style()
        ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, window)
        .pixmap(edge, edge);
}

// The theme's close icon where it has one, else the style's title-bar close button.
QIcon closeIcon(QWidget* window) {
    return QIcon::fromTheme(QStringLiteral("window-close"),
                            window->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
}

} // namespace

// Parented to the window, so the banners are deleted with it.
TWProblemBanners::TWProblemBanners(Ui::TWResultsWindow& ui, QWidget* window)
    : QObject(window), ui_(ui), window_(window) {
    ui_.startPathProblemsBar->hide();
    ui_.startPathProblemsIcon->setPixmap(warningPixmap(window_));
    ui_.startPathProblemsCloseButton->setIcon(closeIcon(window_));
    ui_.startPathProblemsCloseButton->setToolTip(tr("Hide"));
    connect(ui_.startPathProblemsCloseButton, &QToolButton::clicked, ui_.startPathProblemsBar,
            &QWidget::hide);

    ui_.skippedItemsBar->hide();
    ui_.skippedItemsList->hide();
    ui_.skippedItemsIcon->setPixmap(warningPixmap(window_));
    ui_.skippedItemsListButton->setText(tr("Show List"));
    // Keeps the list's visibility and the button's label in step; the list starts hidden, with the
    // label "Show List".
    connect(ui_.skippedItemsListButton, &QToolButton::toggled, this, [this](bool shown) {
        ui_.skippedItemsList->setVisible(shown);
        ui_.skippedItemsListButton->setText(shown ? tr("Hide List") : tr("Show List"));
    });
    ui_.skippedItemsCloseButton->setIcon(closeIcon(window_));
    ui_.skippedItemsCloseButton->setToolTip(tr("Hide"));
    connect(ui_.skippedItemsCloseButton, &QToolButton::clicked, ui_.skippedItemsBar,
            &QWidget::hide);
}

// Replaces the whole first bar: an empty list clears its text and hides it.
void TWProblemBanners::showStartPathProblems(const std::vector<TWStartPathProblem>& problems) {
    QStringList lines;
    for (const TWStartPathProblem& problem : problems) {
        // The standardized path is named when there is one, else the path as given.
        QString path = display(problem.standardized.empty() ? problem.path : problem.standardized);
        switch (problem.kind) {
        case TWStartPathProblem::Kind::empty:
            lines << tr("An empty start path names no folder; it was not searched.");
            break;
        case TWStartPathProblem::Kind::missing:
            lines << tr("%1 does not exist; it was not searched.").arg(path);
            break;
        case TWStartPathProblem::Kind::unreadable:
            // strerror gives the C library's message for the error number in the locale's
            // encoding, hence fromLocal8Bit.
            lines << tr("%1 cannot be read (%2); it was not searched.")
                         .arg(path, QString::fromLocal8Bit(std::strerror(problem.error)));
            break;
        }
    }
    ui_.startPathProblemsLabel->setText(lines.join(QLatin1Char('\n')));
    ui_.startPathProblemsBar->setVisible(!lines.isEmpty());
}

// Appends rather than replaces, so it must follow showStartPathProblems; it shows the bar again
// even if the user had closed it.
void TWProblemBanners::showDigestCacheProblem(const std::shared_ptr<TWDigestCache>& cache) {
    if (!cache || !cache->claimProblemReport())
        return; // none, or another window has told it
    const QString path = display(cache->problemPath());
    // A cache that was set aside names where it was moved; any other problem says the search goes
    // on without a cache.
    const QString line =
        cache->problem() == TWDigestCache::Problem::setAside
            ? tr("The digest cache was damaged; it was moved to %1 and a new one started.")
                  .arg(path)
            : tr("The digest cache %1 cannot be used; searches go on without it.").arg(path);
    // No newline goes before the first line, so a cache problem alone is a single line.
    const QString shown = ui_.startPathProblemsLabel->text();
    ui_.startPathProblemsLabel->setText(shown.isEmpty() ? line : shown + QLatin1Char('\n') + line);
    ui_.startPathProblemsBar->show();
}

// The bar is shown only when the count goes from 0 to 1: once the user closes it, later items of
// the same run add to the list and the count without bringing the bar back.
void TWProblemBanners::itemSkipped(const TWSkippedItem& item) {
    QString reason;
    switch (item.reason) {
    case TWSkippedItem::Reason::unreadable:
        reason = QString::fromLocal8Bit(std::strerror(item.error));
        break;
    case TWSkippedItem::Reason::changed:
        reason = tr("it changed during the search");
        break;
    case TWSkippedItem::Reason::removed:
        reason = tr("it was removed during the search");
        break;
    case TWSkippedItem::Reason::unreadableInside:
        reason = tr("something inside it could not be read");
        break;
    case TWSkippedItem::Reason::unreadableFork:
        reason = tr("its resource fork could not be read");
        break;
    case TWSkippedItem::Reason::undecodable:
        reason = item.detail.empty() ? tr("it cannot be decoded as a picture")
                                     : tr("it cannot be decoded as a picture (%1)")
                                           .arg(QString::fromStdString(item.detail));
        break;
    }
    ++skippedItems_;
    ui_.skippedItemsList->appendPlainText(tr("%1: %2").arg(display(item.path), reason));
    // %n picks the plural form for the count and writes its number.
    ui_.skippedItemsLabel->setText(tr("%n item(s) could not be read.", nullptr, skippedItems_));
    if (skippedItems_ == 1)
        ui_.skippedItemsBar->show();
}

// The label keeps its old text, but skippedItemsText reads the count, so it reports nothing until
// the next item.
void TWProblemBanners::clearSkippedItems() {
    skippedItems_ = 0;
    ui_.skippedItemsList->clear();
    ui_.skippedItemsBar->hide();
}

// A bar the user closed reports nothing, even though its label still holds text.
QString TWProblemBanners::startPathProblemsText() const {
    return ui_.startPathProblemsBar->isHidden() ? QString() : ui_.startPathProblemsLabel->text();
}

QString TWProblemBanners::skippedItemsText() const {
    return skippedItems_ == 0 ? QString() : ui_.skippedItemsLabel->text();
}

QStringList TWProblemBanners::skippedItemsList() const {
    const QString list = ui_.skippedItemsList->toPlainText();
    // An empty list gives no entries instead of one empty string; otherwise each appended line is
    // one entry.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char('\n'));
}
