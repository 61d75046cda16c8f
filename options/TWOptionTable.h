#pragma once

#include "options/TWCommandLine.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// What parsing the command line has gathered so far: the options, and the lists that become
// parameters once every argument has been read.
struct TWOptionParsing {
    TWCommandLineOptions options;
    TWParamValue::List sizeFilter;
    TWParamValue::List excludedFolders;
    bool anyCriterion = false;
};

// One option as given: the whole argument (for messages), its name, and the value after "=".
struct TWOptionArgument {
    const std::string& argument;
    const std::string& name;
    const std::string& value;
    bool hasValue;
};

// One entry of the option table, one line of --help:
// - `heading`: the group --help lists it under;
// - `spelling`: as --help shows it. "--sizes" takes no value; "--min-size=SIZE" takes one
//   (a placeholder in capitals); "--names=exact" is one of the words --names takes, each
//   with its own entry; "-0, --null" is one option with two names;
// - `help`: its text, lines after the first listed under it;
// - `apply`: sets what the option asks for; returns a one-line message naming what is
//   wrong, or an empty text.
struct TWOptionRow {
    const char* heading;
    const char* spelling;
    const char* help;
    std::string (*apply)(TWOptionParsing& parsing, const TWOptionArgument& given);

    // The names it answers to: "-0, --null" gives -0 and --null.
    std::vector<std::string> names() const;
    bool takesValue() const;
    // The word it stands for ("exact" of "--names=exact"); nothing for a placeholder.
    std::optional<std::string> fixedValue() const;
};

// Every option of both programs, in the order --help lists them.
std::span<const TWOptionRow> optionTable();

// The option list grouped under headings, as --help shows it.
std::string optionTableHelp();
