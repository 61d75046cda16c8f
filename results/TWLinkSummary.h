#pragma once

#include "results/TWCleanupOperation.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <vector>

// What the results window says when Replace with Hard Links has ended: a status line counting
// the files replaced and the space that frees, and, when any file was left as it was, a sheet
// naming each with its reason in words (a long list in the sheet's details).
struct TWLinkSummary {
    Q_DECLARE_TR_FUNCTIONS(TWLinkSummary)

public:
    // Files named in the sheet's own text; a longer list is in its details.
    static constexpr int kFilesListed = 10;

    static TWLinkSummary of(int linked, std::uint64_t freedBytes,
                            const std::vector<TWCleanupOperation::NotDone>& notLinked);
    // Why the file was left as it was, in a sentence.
    static QString reason(const TWCleanupOperation::NotDone& file);

    bool needsSheet = false;
    QString text; // the status line, and the sheet's text
    QString informativeText;
    QString detailedText;
};
