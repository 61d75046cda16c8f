#pragma once

#include "results/TWTrashOperation.h"

#include <QCoreApplication>
#include <QString>
#include <vector>

// What the results window says when a trash command has ended. When every file went, or
// Cancel stopped the run and nothing else kept a file, a status line counts them. Otherwise a
// sheet counts the files moved and not moved, and names each file not moved with its reason
// in words (the error's text where a call failed, the name of anything left stranded in the
// Trash); a long list goes to the sheet's details, the first files to its text.
struct TWTrashSummary {
    Q_DECLARE_TR_FUNCTIONS(TWTrashSummary)

public:
    // Files named in the sheet's own text; a longer list is in its details.
    static constexpr int kFilesListed = 10;

    static TWTrashSummary of(int moved, const std::vector<TWTrashOperation::NotMoved>& notMoved);
    // Why the file was not moved, in a sentence.
    static QString reason(const TWTrashOperation::NotMoved& file);

    bool needsSheet = false;
    QString text; // the status line, or the sheet's text
    QString informativeText;
    QString detailedText;
};
