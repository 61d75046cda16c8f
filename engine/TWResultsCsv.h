#pragma once

#include <cstdio>
#include <string>

struct TWSavedResults;

// The results as a table for spreadsheets (RFC 4180: comma-separated, CRLF line ends, a
// header line), one row per file in group order:
//
//   group,path,size,modified,created,kept,reference,trashed
//   1,"/home/ada/a.jpg",1234,2026-12-13T16:14:42+01:00,,yes,no,no
//
// `group` counts from 1; `path` is always quoted, its bytes as they are (a name that is no
// UTF-8 stays the name it is), a quote doubled; times are local with their offset, to the
// second, and empty when unknown; `kept` marks the file Select by Rule keeps, `reference` a
// file in a reference folder, `trashed` one moved to the Trash (its path is then where it is
// in the Trash). No cell can start with a formula sign: paths are absolute.
bool writeResultsCsv(std::FILE* out, const TWSavedResults& results);

// Writes the table to the file at `path` as writeFileWhole does; 0, or the errno of the
// failure.
int exportResultsCsv(const std::string& path, const TWSavedResults& results);
