#pragma once

#include "model/TWDuplicateGroup.h"
#include "model/TWFolderList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One rule for choosing the file to keep in a group of duplicates.
struct TWKeepRule {
    enum class Kind {
        newest, // the latest modification time the search saw
        oldest, // the earliest one
        largest,
        smallest,
        shortestPath, // the fewest bytes in the whole path
        longestPath,
        firstStart,  // under the earliest start folder given
        mostPixels,  // in a group of similar pictures, the one with the most pixels (width
                     // times height as shown); in other groups every member ties
        pathMatches, // a path that matches `pattern`
    };
    Kind kind = Kind::firstStart;
    // For pathMatches: an fnmatch(3) pattern without FNM_PATHNAME, so "*" also matches "/".
    std::string pattern;

    bool operator==(const TWKeepRule&) const = default;

    // The rule's name as the command line writes it: "newest", ..., "path=" + pattern.
    std::string text() const;
};

// What the rules decide in one group.
struct TWKeepChoice {
    TWFileSystemPath* kept = nullptr; // the copy every other file is checked against
    // The members that are neither kept nor in a reference folder, in the group's order:
    // the files an action moves or links, and the ones Select by Rule selects.
    std::vector<TWFileSystemPath*> toActOn;
};

// An ordered list of keep rules. In a group, a reference file is always kept before any rule
// is asked (among several reference files the rules choose); each rule then prefers some
// members over others, the next rule breaks a tie, and in the end the byte order of the whole
// paths does (the path that sorts first is kept), so the choice never depends on the order in
// which the walk met the files. A member whose modification time was not seen loses to any
// that has one under newest and oldest alike.
struct TWKeepRulesParsing;

class TWKeepRules {
public:
    TWKeepRules() = default;
    explicit TWKeepRules(std::vector<TWKeepRule> rules) : rules_(std::move(rules)) {}

    // What an action keeps by when no rules are given: first-start, shortest-path.
    static TWKeepRules defaults();
    // "RULE[,RULE...]" with the rules newest, oldest, largest, smallest, shortest-path,
    // longest-path, first-start, most-pixels and path=GLOB. A comma that belongs to a pattern is
    // written
    // "\," (fnmatch reads "\," as a comma). Refuses an empty list, an empty entry, an unknown
    // name and an empty pattern.
    static TWKeepRulesParsing parse(std::string_view text);
    // The form parse() reads back.
    std::string text() const;

    const std::vector<TWKeepRule>& rules() const { return rules_; }
    bool operator==(const TWKeepRules&) const = default;

    // `startFolders` are the start folders in the order given (for first-start); a file
    // under none of them ranks after every one that is. The group must not be empty.
    // `mayKeep`, when given, says which members may be kept at all: one that may not (a copy
    // inside a Trash) ranks after every one that may, references included.
    TWKeepChoice choose(const TWDuplicateGroup& group, const TWFolderList& startFolders,
                        const std::function<bool(const TWFileSystemPath&)>& mayKeep = {}) const;

private:
    std::vector<TWKeepRule> rules_;
};

struct TWKeepRulesParsing {
    std::optional<TWKeepRules> rules;
    std::string error; // names the rule that is wrong, when rules is empty
};
