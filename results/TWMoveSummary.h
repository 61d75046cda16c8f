#pragma once

#include "results/TWCleanupOperation.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

// What the results window says when Move to Trash or Move to Folder has ended. When every file
// went, or Cancel stopped the run and nothing else kept a file, a status line counts them.
// Otherwise a sheet counts the files moved and not moved, and names each file not moved with its
// reason in words (the error's text where a call failed, the name of anything left stranded in the
// Trash); a long list goes to the sheet's details, the first files to its text.
struct TWMoveSummary {
    Q_DECLARE_TR_FUNCTIONS(TWMoveSummary)

public:
    // Files named in the sheet's own text; a longer list is in its details.
    static constexpr int kFilesListed = 10;

    // To the Trash.
    static TWMoveSummary of(int moved, const std::vector<TWCleanupOperation::NotDone>& notDone);
    // To the folder named `folder`.
    static TWMoveSummary toFolder(int moved, const QString& folder,
                                  const std::vector<TWCleanupOperation::NotDone>& notDone);
    // Why the file was not moved, in a sentence.
    static QString reason(const TWCleanupOperation::NotDone& file);

    bool needsSheet = false;
    QString text; // the status line, or the sheet's text
    QString informativeText;
    QString detailedText;

private:
    // `headlines`: for every file moved, for a cancelled run, for files not moved.
    static TWMoveSummary summarize(const QString (&headlines)[3],
                                   const std::vector<TWCleanupOperation::NotDone>& notDone);
};
