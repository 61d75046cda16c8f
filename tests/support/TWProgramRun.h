#pragma once

#include <string>
#include <vector>

// A program run to its end, as a user runs it: its exit status and what it wrote.
struct TWProgramRun {
    int status = -1; // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in a clean environment (HOME and the XDG folders below
// `scratch`, C locale; the sanitizers' options kept), its output caught in files in `scratch`.
// Waits at most `seconds` (then kills it).
TWProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& scratch, int seconds = 60);
