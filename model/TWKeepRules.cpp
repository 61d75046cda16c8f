/*
 * Turns a keep-rule list to and from its command-line text and applies it to one group of
 * duplicates. parse splits the text at unescaped commas and matches each entry to a rule name or a
 * path= pattern that patternProblem has checked; text() writes the list back with commas escaped.
 * choose gathers each member's facts into a Candidate once, picks one member by a fixed order of
 * tests, and lists the others, references left out, to act on.
 */
#include "model/TWKeepRules.h"

#include <fnmatch.h>

#include <climits>

namespace {

struct RuleName {
    const char* name;
    TWKeepRule::Kind kind;
};
constexpr RuleName kRuleNames[] = {
    {"newest", TWKeepRule::Kind::newest},
    {"oldest", TWKeepRule::Kind::oldest},
    {"largest", TWKeepRule::Kind::largest},
    {"smallest", TWKeepRule::Kind::smallest},
    {"shortest-path", TWKeepRule::Kind::shortestPath},
    {"longest-path", TWKeepRule::Kind::longestPath},
    {"first-start", TWKeepRule::Kind::firstStart},
    {"most-pixels", TWKeepRule::Kind::mostPixels},
};
constexpr std::string_view kPathPrefix = "path=";

// The entries of the list: split at each comma that no backslash escapes.
std::vector<std::string> splitEntries(std::string_view text) {
    // Starts with one empty entry, so an empty text yields one empty entry, which parse refuses. A
    // backslash stays paired with its next character: "path=a\,b,newest" splits into "path=a\,b"
    // and "newest".
    std::vector<std::string> entries(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            entries.back() += text.substr(i, 2);
            ++i;
        } else if (text[i] == ',') {
            entries.emplace_back();
        } else {
            entries.back() += text[i];
        }
    }
    return entries;
}

// What a rule compares of each member, made once per member.
struct Candidate {
    TWFileSystemPath* node = nullptr;
    std::string path;
    std::optional<TWTimestamp> modified;
    std::uint64_t size = 0;
    std::uint64_t pixels = 0; // 0 when the group is no group of pictures
    // INT_MAX for a file under no start folder, so it ranks after every file that is.
    int startRank = INT_MAX;
    bool reference = false;
    bool mayKeep = true;
};

// Below 0 when `a` is to be kept rather than `b`, above 0 for the opposite, 0 for a tie.
int compareBy(const TWKeepRule& rule, const Candidate& a, const Candidate& b) {
    // Each rule passes its arguments so that the member to prefer comes out below 0: newest with a
    // at 10 and b at 20 compares (20, 10), returns 1 and keeps b.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (rule.kind) {
    case TWKeepRule::Kind::newest:
    case TWKeepRule::Kind::oldest:
        // A member with a seen time wins over one without under both newest and oldest; two
        // without tie.
        if (a.modified.has_value() != b.modified.has_value())
            return a.modified ? -1 : 1;
        if (!a.modified)
            return 0;
        return rule.kind == TWKeepRule::Kind::newest ? order(*b.modified, *a.modified)
                                                     : order(*a.modified, *b.modified);
    case TWKeepRule::Kind::largest:
        return order(b.size, a.size);
    case TWKeepRule::Kind::smallest:
        return order(a.size, b.size);
    case TWKeepRule::Kind::shortestPath:
        return order(a.path.size(), b.path.size());
    case TWKeepRule::Kind::longestPath:
        return order(b.path.size(), a.path.size());
    case TWKeepRule::Kind::firstStart:
        return order(a.startRank, b.startRank);
    case TWKeepRule::Kind::mostPixels:
        return order(b.pixels, a.pixels);
    case TWKeepRule::Kind::pathMatches: {
        // Flags 0, so "*" also matches "/" and a backslash escapes the next character. Both
        // matching or neither is a tie.
        const bool aMatches = ::fnmatch(rule.pattern.c_str(), a.path.c_str(), 0) == 0;
        const bool bMatches = ::fnmatch(rule.pattern.c_str(), b.path.c_str(), 0) == 0;
        return aMatches == bMatches ? 0 : (aMatches ? -1 : 1);
    }
    }
    return 0;
}

} // namespace

std::string TWKeepRule::text() const {
    if (kind == Kind::pathMatches)
        return std::string(kPathPrefix) + pattern;
    for (const RuleName& entry : kRuleNames)
        if (entry.kind == kind)
            return entry.name;
    return {};
}

namespace {

// What is wrong with an fnmatch pattern, or an empty text: fnmatch takes an unclosed "[" or a
// lone trailing backslash without complaint, and then a rule would quietly never match.
std::string patternProblem(std::string_view pattern) {
    // Walks the pattern as fnmatch reads it: a backslash takes the next character along and a "["
    // must be closed, so "a[bc" and "x\" are both reported.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            if (++i == pattern.size())
                return "ends in a lone backslash";
            continue;
        }
        if (pattern[i] != '[')
            continue;
        std::size_t at = i + 1;
        if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^'))
            ++at;
        if (at < pattern.size() && pattern[at] == ']')
            ++at; // a "]" first in the brackets is one of the characters
        for (;; ++at) {
            if (at >= pattern.size())
                return "has a \"[\" without its \"]\"";
            if (pattern[at] == ']')
                break;
            // A class such as [:alpha:] inside the brackets ends with its own ":]".
            if (pattern[at] == '[' && at + 1 < pattern.size() &&
                (pattern[at + 1] == ':' || pattern[at + 1] == '.' || pattern[at + 1] == '=')) {
                // For "[[:alpha:]x]" the ":]" is found at index 8, and the scan goes on at "x".
                const char close[] = {pattern[at + 1], ']', '\0'};
                const std::size_t end = pattern.find(close, at + 2);
                if (end == std::string_view::npos)
                    return std::string("has a \"[") + pattern[at + 1] + "\" without its \"" +
                           close + "\"";
                at = end + 1;
            }
        }
        // Resumes at the closing "]", which the loop's ++i steps over.
        i = at;
    }
    return {};
}

} // namespace

TWKeepRules TWKeepRules::defaults() {
    return TWKeepRules({{TWKeepRule::Kind::firstStart, {}}, {TWKeepRule::Kind::shortestPath, {}}});
}

TWKeepRulesParsing TWKeepRules::parse(std::string_view text) {
    std::vector<TWKeepRule> rules;
    for (const std::string& entry : splitEntries(text)) {
        // Every comma must separate two rules, so "newest,,oldest" fails here.
        if (entry.empty())
            return {std::nullopt, "an empty keep rule (a doubled, leading or trailing comma)"};
        if (entry.starts_with(kPathPrefix)) {
            // The pattern keeps its backslash escapes, so "\," reaches fnmatch as written.
            std::string pattern = entry.substr(kPathPrefix.size());
            if (pattern.empty())
                return {std::nullopt, "the keep rule path= needs a pattern"};
            if (std::string problem = patternProblem(pattern); !problem.empty())
                return {std::nullopt, "the pattern of the keep rule path=" + pattern + " " +
                                          problem + " (write \\[ for a bracket itself)"};
            rules.push_back({TWKeepRule::Kind::pathMatches, std::move(pattern)});
            continue;
        }
        // Names match exactly: " newest" or "Newest" is unknown.
        bool known = false;
        for (const RuleName& name : kRuleNames) {
            if (entry == name.name) {
                rules.push_back({name.kind, {}});
                known = true;
                break;
            }
        }
        if (!known)
            return {std::nullopt, "unknown keep rule '" + entry +
                                      "' (newest, oldest, largest, smallest, shortest-path, "
                                      "longest-path, first-start, most-pixels or path=GLOB)"};
    }
    return {TWKeepRules(std::move(rules)), {}};
}

std::string TWKeepRules::text() const {
    std::string text;
    for (const TWKeepRule& rule : rules_) {
        if (!text.empty())
            text += ',';
        // A comma of a pattern that no backslash escapes yet gets one, so that the text
        // splits where it should; fnmatch reads "\," as the comma itself.
        const std::string ruleText = rule.text();
        // A backslash and its next character are copied as a pair, so an existing escape is not
        // doubled: "a\,b" stays, while "a,b" becomes "a\,b".
        for (std::size_t i = 0; i < ruleText.size(); ++i) {
            if (ruleText[i] == '\\' && i + 1 < ruleText.size()) {
                text += ruleText.substr(i, 2);
                ++i;
                continue;
            }
            // A lone backslash at the end would escape the comma after it.
            if (ruleText[i] == ',' || ruleText[i] == '\\')
                text += '\\';
            text += ruleText[i];
        }
    }
    return text;
}

TWKeepChoice
TWKeepRules::choose(const TWDuplicateGroup& group, const TWFolderList& startFolders,
                    const std::function<bool(const TWFileSystemPath&)>& mayKeep) const {
    // Each member's path, time, size and rank are worked out once here rather than in every
    // comparison.
    std::vector<Candidate> candidates;
    candidates.reserve(group.fsNodes().size());
    for (std::uint32_t index = 0; index < group.count(); ++index) {
        const TWFileSystemPathRef& node = group.fsNodes()[index];
        Candidate candidate;
        candidate.node = node.get();
        if (const TWPictureFacts* facts = group.pictureFactsAt(index))
            candidate.pixels = facts->pixels();
        candidate.path = node->absolutePath();
        if (auto seen = node->seenStat())
            candidate.modified = seen->modified;
        candidate.size = node->fileSize();
        if (int rank = startFolders.indexHolding(candidate.path); rank >= 0)
            candidate.startRank = rank;
        candidate.reference = node->isReference();
        // With no predicate every member may be kept.
        candidate.mayKeep = !mayKeep || mayKeep(*node);
        candidates.push_back(std::move(candidate));
    }
    // The final path comparison makes the order strict for distinct paths, so the result does not
    // depend on the order of the members.
    auto keptRather = [this](const Candidate& a, const Candidate& b) {
        if (a.mayKeep != b.mayKeep)
            return a.mayKeep;
        if (a.reference != b.reference)
            return a.reference;
        for (const TWKeepRule& rule : rules_)
            if (int order = compareBy(rule, a, b); order != 0)
                return order < 0;
        return a.path < b.path;
    };
    // Needs a non-empty group. A member replaces the best only when strictly preferred, so of two
    // with the same path the earlier stays. `best` points into `candidates`, which is not changed
    // after this.
    const Candidate* best = &candidates.front();
    for (const Candidate& candidate : candidates)
        if (keptRather(candidate, *best))
            best = &candidate;

    TWKeepChoice choice;
    choice.kept = best->node;
    // References are never acted on, even one that lost to another reference; the kept member is
    // left out by address.
    for (const Candidate& candidate : candidates)
        if (&candidate != best && !candidate.reference)
            choice.toActOn.push_back(candidate.node);
    return choice;
}
