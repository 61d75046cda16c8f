#pragma once

#include "cli/TWResultPrinter.h"
#include "engine/TWSavedResults.h"
#include "model/TWCleanupRun.h"
#include "model/TWFolderList.h"
#include "options/TWCommandLine.h"

#include <cstdio>
#include <functional>
#include <string>

class TWTrash;

// What the command line does with groups once it has them, from a search or from a results
// file: chooses the file to keep in each group when keep rules or an action call for it;
// writes --save; then carries out the action (TWActionRunner) or prints the groups (with
// marks in JSON when there are reference folders, keep rules or kept marks).
//
// `results` holds the groups, the start folders in the order given (for first-start), the
// reference folders, the parameters, and kept marks read from a results file. Without
// --keep, a group's kept mark from the file is taken over when it still names a member (and
// a reference file, if the group has one); otherwise the rules decide, --keep or
// first-start,shortest-path. Without rules or an action, kept marks from the file are left
// as they are. Returns the exit status: 0, or 1 when saving or writing failed or an action
// skipped files.
int finishResults(TWSavedResults& results, const TWCommandLineOptions& options, TWTrash& trash,
                  std::FILE* out, std::FILE* err, const TWCleanupRun::Hooks& hooks = {});

// Loads `file` for --load: 2 and a message on `err` when it cannot be read, is malformed or
// foreign, or (with an action) was not a search by contents alone; 0 and the results
// otherwise, with --reference folders marked as well and what was left out told on `err`.
int loadResultsForCommandLine(const std::string& file, const TWCommandLineOptions& options,
                              std::FILE* err, TWSavedResults& results);

// With an action, a reference folder is a protection the user asked for: each must exist and
// be a folder that can be read, or nothing is done. 2 and a message on `err` when one is not;
// else 0 (and always 0 without an action).
int checkReferenceFoldersForAction(const TWCommandLineOptions& options, std::FILE* err);
