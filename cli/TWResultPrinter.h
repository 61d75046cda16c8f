#pragma once

#include "model/TWDuplicateGroup.h"
#include "model/TWJsonText.h" // jsonStringForBytes, which the JSON output writes paths with
#include "options/TWCommandLine.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The kept files of a run with keep rules or reference folders: what --json marks.
using TWKeptFiles = std::unordered_set<const TWFileSystemPath*>;

// Writes the groups of a finished search: one path per line and a blank line after each group
// (the format duplicate-finding scripts already read), optionally with the group's row text
// before it; or one JSON array of groups; or NUL-separated paths. With `marks`, each file in
// JSON is an object {"path": ..., "reference": ..., "kept": ...} instead of its path alone.
// The path of a whole folder (a member of a whole-folder group) ends with a slash, in every
// form.
void printGroups(std::FILE* out, const std::vector<TWDuplicateGroupRef>& groups,
                 const TWCommandLineOptions& options, const TWKeptFiles* marks = nullptr);

// The row text of a group: "%d like '%@' (%@)" with its file count, its first file's name and
// its size text.
std::string groupRowText(TWDuplicateGroup& group);
