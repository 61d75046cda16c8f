/*
 * Turns the end of a Replace with Hard Links run into words. reason maps each skip to a sentence
 * and adds the system error's text when one was recorded. of builds the status line and, when a
 * file was left for a reason other than Cancel, the sheet's texts from those sentences. Cancelled
 * files are only counted, never listed, so a run stopped by Cancel alone ends with the status line
 * only.
 */
#include "results/TWLinkSummary.h"

#include "model/TWSizeText.h"
#include "platform/TWDisplayText.h"

#include <QStringList>

#include <cstring>

namespace {

// Paths are raw bytes, so they go through displayTextForBytes before they become a QString.
QString display(const std::string& bytes) {
    return QString::fromStdString(displayTextForBytes(bytes));
}

} // namespace

QString TWLinkSummary::reason(const TWCleanupOperation::NotDone& file) {
    using Skip = TWCleanupSkip;
    // An error of 0 means none was recorded; the empty text then leaves the sentence without a
    // suffix.
    const QString error =
        file.error != 0 ? QString::fromLocal8Bit(std::strerror(file.error)) : QString();
    QString text;
    switch (file.why) {
    // A failure puts the error inside its own sentence and returns early, e.g. "It could not be
    // replaced: Permission denied.", instead of taking the parenthesised suffix.
    case Skip::failed:
        return error.isEmpty() ? tr("It could not be replaced.")
                               : tr("It could not be replaced: %1.").arg(error);
    case Skip::isStayingCopy:
        text = tr("It is the same file as the copy that stays already.");
        break;
    case Skip::listedTwice:
        text = tr("It is listed twice: the same file as another one to be replaced.");
        break;
    case Skip::insideTrash:
        text = tr("It is in the Trash.");
        break;
    case Skip::notRegular:
        text = tr("Only regular files are replaced with links.");
        break;
    case Skip::keptIsReference:
        text = tr("The only copy that stays is in a reference folder, and a link would let an "
                  "edit of this file change it.");
        break;
    case Skip::noCopyStays:
        text = tr("No copy of it stays to link to.");
        break;
    case Skip::notCopies:
        text = tr("Similar pictures are not copies: they are never linked.");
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
        text = tr("It is not identical to the copy that stays: their bytes differ.");
        break;
    case Skip::unreadable:
        text = tr("It or the copy that stays could not be read to the end.");
        break;
    case Skip::crossDevice:
        text = tr("The copy that stays is on another file system, which a hard link cannot "
                  "reach.");
        break;
    case Skip::noExchange:
        text = tr("Its file system cannot swap two names in one step, which a safe "
                  "replacement needs.");
        break;
    case Skip::stranded:
        text = tr("A name was left behind that should be looked at: %1.")
                   .arg(display(file.strandedPath));
        break;
    case Skip::cancelled:
        text = tr("Cancelled before it was replaced.");
        break;
    // These reasons get a generic sentence, since a link run is not expected to report them.
    case Skip::none:
    case Skip::noBlockSharing: // reflinks only
    case Skip::inDestination:  // moves only
        text = tr("It was not replaced.");
        break;
    }
    // Any other reason with an error ends in brackets, e.g. "It is in the Trash. (Permission
    // denied)".
    return error.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, error);
}

TWLinkSummary TWLinkSummary::of(int linked, std::uint64_t freedBytes,
                                const std::vector<TWCleanupOperation::NotDone>& notLinked) {
    TWLinkSummary summary;
    summary.text = tr("Replaced %n file(s) with hard links.", nullptr, linked);
    // When nothing was freed, for instance when no file was linked, the status line gets no second
    // sentence.
    if (freedBytes > 0)
        summary.text +=
            QLatin1Char(' ') +
            tr("That frees %1.").arg(QString::fromStdString(stringForFileSize(freedBytes)));
    QStringList lines;
    int cancelled = 0;
    // Cancelled files are counted here and left out of the lines that name files.
    for (const TWCleanupOperation::NotDone& file : notLinked) {
        if (file.why == TWCleanupSkip::cancelled)
            ++cancelled;
        else
            lines << QStringLiteral("%1: %2").arg(display(file.path), reason(file));
    }
    // When only Cancel kept files, there is no sheet: the cancelled count goes onto the status
    // line.
    if (lines.isEmpty()) {
        if (cancelled > 0)
            summary.text += QLatin1Char(' ') +
                            tr("Cancelled: %n file(s) left as they were.", nullptr, cancelled);
        return summary;
    }
    summary.needsSheet = true;
    // The count uses every file not linked, cancelled ones included. For example, 3 failed and 2
    // cancelled give "5 file(s) left as they were."
    summary.text += QLatin1Char(' ') + tr("%n file(s) left as they were.", nullptr,
                                          static_cast<int>(notLinked.size()));
    // mid clamps when there are fewer lines. With 13 lines, 10 are shown plus "3 more…", and the
    // details hold all 13.
    QStringList shown = lines.mid(0, kFilesListed);
    if (lines.size() > kFilesListed) {
        shown << tr("%n more file(s) left as they were are listed in the details.", nullptr,
                    static_cast<int>(lines.size()) - kFilesListed);
        summary.detailedText = lines.join(QLatin1Char('\n'));
    }
    // Cancelled files appear only as this count, after the named files.
    if (cancelled > 0)
        shown << tr("%n file(s) were left because the command was cancelled.", nullptr, cancelled);
    summary.informativeText = shown.join(QLatin1Char('\n'));
    return summary;
}
