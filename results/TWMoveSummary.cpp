/*
 * Gives the words for Move to Trash and Move to Folder. of and toFolder each write three headlines
 * for their destination and pass them to summarize. summarize picks one headline by how the run
 * ended and builds the sheet's texts from reason's sentences. Cancelled files are counted and
 * never named one by one.
 */
#include "results/TWMoveSummary.h"

#include "platform/TWDisplayText.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

QString display(const std::string& bytes) {
    return QString::fromStdString(displayTextForBytes(bytes));
}

// Only counted; a cancelled file has no sentence of its own in the sheet.
int cancelledCount(const std::vector<TWCleanupOperation::NotDone>& notDone) {
    return static_cast<int>(std::count_if(notDone.begin(), notDone.end(), [](const auto& file) {
        return file.why == TWCleanupSkip::cancelled;
    }));
}

} // namespace

QString TWMoveSummary::reason(const TWCleanupOperation::NotDone& file) {
    using Skip = TWCleanupSkip;
    // An error of 0 means none was recorded, and then no suffix is added.
    const QString error =
        file.error != 0 ? QString::fromLocal8Bit(std::strerror(file.error)) : QString();
    QString text;
    switch (file.why) {
    // A failure puts the error in its own sentence and returns early, instead of taking the
    // bracketed suffix.
    case Skip::failed:
        return error.isEmpty() ? tr("It could not be moved.")
                               : tr("It could not be moved: %1.").arg(error);
    case Skip::isStayingCopy:
        text = tr("It is the same file as a copy that stays.");
        break;
    case Skip::listedTwice:
        text = tr("It is listed twice: the same file as another one that was to go.");
        break;
    case Skip::insideTrash:
        text = tr("It is in the Trash already.");
        break;
    case Skip::noCopyStays:
        text = tr("No copy of it would stay outside the Trash.");
        break;
    case Skip::fileChanged:
        text = tr("It is gone or has changed since the search.");
        break;
    case Skip::folderChanged:
        text = tr("Its folder is gone or is no longer the folder the search saw.");
        break;
    case Skip::keptChanged:
        text = tr("No copy that stays is still as the search saw it.");
        break;
    case Skip::different:
        // Met where the search did not compare contents (names alone, say).
        text = tr("It is not identical to the copy that stays: their bytes differ.");
        break;
    case Skip::unreadable:
        text = tr("It or the copy that stays could not be read to the end.");
        break;
    case Skip::stranded:
        text = tr("Something else was at its name when it was moved and could not be put "
                  "back: that item is in the Trash at %1.")
                   .arg(display(file.strandedPath));
        break;
    case Skip::cancelled:
        text = tr("Cancelled before it was moved.");
        break;
    // Only a move to a folder meets these.
    case Skip::crossDevice:
        text = tr("It is on another file system than the folder: moving it there would mean "
                  "copying it and deleting the original.");
        break;
    case Skip::inDestination:
        text = tr("It is in that folder already.");
        break;
    // What only links meet: no trash run reports these.
    case Skip::none:
    case Skip::notRegular:
    case Skip::keptIsReference:
    case Skip::notCopies:
    case Skip::noBlockSharing:
    case Skip::noExchange:
        text = tr("It was not moved.");
        break;
    }
    // Every other reason with an error ends in brackets, e.g. "It is in the Trash already.
    // (Permission denied)".
    return error.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, error);
}

TWMoveSummary TWMoveSummary::of(int moved,
                                const std::vector<TWCleanupOperation::NotDone>& notDone) {
    // notMoved counts every file not moved, cancelled ones included.
    const int notMoved = static_cast<int>(notDone.size());
    // For example, 4 moved and 2 cancelled give "Cancelled: moved 4 file(s) to the Trash, 2 not
    // moved." tr fills %n, then arg fills %1.
    const QString headlines[3] = {
        tr("Moved %n file(s) to the Trash.", nullptr, moved),
        tr("Cancelled: moved %n file(s) to the Trash, %1 not moved.", nullptr, moved)
            .arg(cancelledCount(notDone)),
        tr("Moved %n file(s) to the Trash; %1 not moved.", nullptr, moved).arg(notMoved)};
    return summarize(headlines, notDone);
}

TWMoveSummary TWMoveSummary::toFolder(int moved, const QString& folder,
                                      const std::vector<TWCleanupOperation::NotDone>& notDone) {
    const int notMoved = static_cast<int>(notDone.size());
    // The folder and the count go in one arg call. That replaces %1 and %2 in one pass, so a
    // folder name holding "%2" is shown as it is.
    const QString headlines[3] = {
        tr("Moved %n file(s) to “%1”.", nullptr, moved).arg(folder),
        tr("Cancelled: moved %n file(s) to “%1”, %2 not moved.", nullptr, moved)
            .arg(folder, QString::number(cancelledCount(notDone))),
        tr("Moved %n file(s) to “%1”; %2 not moved.", nullptr, moved)
            .arg(folder, QString::number(notMoved))};
    return summarize(headlines, notDone);
}

TWMoveSummary TWMoveSummary::summarize(const QString (&headlines)[3],
                                       const std::vector<TWCleanupOperation::NotDone>& notDone) {
    TWMoveSummary summary;
    QStringList lines;
    int cancelled = 0;
    // Cancelled files are counted here and kept out of the named lines.
    for (const TWCleanupOperation::NotDone& file : notDone) {
        if (file.why == TWCleanupSkip::cancelled)
            ++cancelled;
        else
            lines << QStringLiteral("%1: %2").arg(display(file.path), reason(file));
    }
    // With no named line the run needs no sheet. All went when nothing was cancelled; otherwise
    // the cancelled headline tells the count.
    if (lines.isEmpty()) {
        summary.text = cancelled == 0 ? headlines[0] : headlines[1];
        return summary;
    }
    summary.needsSheet = true;
    // Any file kept for a reason other than Cancel calls for the sheet and the third headline.
    summary.text = headlines[2];
    // With 14 lines, the text shows 10 and "4 more…", and the details hold all 14.
    QStringList shown = lines.mid(0, kFilesListed);
    if (lines.size() > kFilesListed) {
        shown << tr("%n more file(s) not moved are listed in the details.", nullptr,
                    static_cast<int>(lines.size()) - kFilesListed);
        summary.detailedText = lines.join(QLatin1Char('\n'));
    }
    // Cancelled files appear only as this count, after the named ones.
    if (cancelled > 0)
        shown << tr("%n file(s) were not moved because the command was cancelled.", nullptr,
                    cancelled);
    summary.informativeText = shown.join(QLatin1Char('\n'));
    return summary;
}
