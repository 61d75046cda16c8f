#pragma once

#include "engine/TWContentsPassOptions.h"
#include "engine/TWParamValue.h"
#include "model/TWKeepRules.h"
#include "platform/TWExpected.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asks for: the same parameter dictionary the setup views build, the
// start folders, and how to print the result.
struct TWCommandLineOptions {
    enum class Output { plain, json, nulSeparated };

    std::vector<std::string> startPaths; // raw bytes as given
    TWSearchParams params;
    Output output = Output::plain;
    bool summary = false;
    bool showHelp = false;
    bool showVersion = false;
    bool searchOptionsGiven = false;              // any criterion or filter was named
    unsigned readers = 0;                         // 0: chosen by the contents pass
    std::optional<TWContentsReadOrder> readOrder; // nothing: the pass's default
    bool useCache = false;                        // --cache: the digest cache
    bool clearCache = false;                      // --cache-clear
    std::string indexPath;                        // --index=FILE; empty: no index
    std::string similarity; // --similarity's level (a kPicturesMatch value); empty: none given

    // Reference folders, keep rules, actions and saved results.
    enum class Action { none, trash, hardLink, reflink };
    std::vector<std::string> referencePaths; // raw bytes as given; also in params
    std::optional<TWKeepRules> keepRules;    // nothing: none given
    Action action = Action::none;
    bool dryRun = false;
    std::string saveFile; // empty: none
    std::string loadFile; // empty: search instead
};

// Whether the dictionary asks for identical contents and no other criterion: the only
// results an action may act on (names or sizes alike do not make files copies).
bool isContentsOnlySearch(const TWSearchParams& params);

// Whether the dictionary asks for similar pictures: an action on those needs the picture to
// keep named, and never links.
bool isPicturesSearch(const TWSearchParams& params);

// The options, or one line naming the bad option.
using TWCommandLineResult = TWExpected<TWCommandLineOptions, std::string>;

TWCommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

// "N", "Nk", "Nm" or "Ng" (steps of 1024, either case); nothing when malformed or too large
// for a signed 64-bit byte count.
std::optional<std::uint64_t> parseSizeOption(const std::string& text);

// twinfind's --help: usage, the options, where the status goes.
std::string commandLineHelp();
// The option list alone, grouped under headings, for every program that takes these options.
std::string commandLineOptionsHelp();
