#pragma once

#include "engine/TWItemView.h"
#include "engine/TWSearchSettings.h"

// The filter of a search: whether an item is entered as a folder, recorded as a file, or
// passed over. The tests run in a fixed order and the first that fails decides:
//  1. an unreadable item fails, and so does a folder whose path is exactly "/Network" or
//     "/Volumes";
//  2. with invisibles left out, an invisible item fails;
//  3. with links and aliases left out, a symbolic link or an alias file fails;
//  4. a folder is entered, unless packages are taken as files and it is a package;
//  5. folders to be entered pass here: the tests below never apply to them;
//  6. to 10. the size bounds (a size equal to a bound passes), then the extension, type code
//     and creator code lists, each in include or exclude mode.
class TWSearchFilter {
public:
    explicit TWSearchFilter(const TWSearchSettings& settings) : settings_(settings) {}

    // True when the item is to be entered or recorded; `isDirectory` then says which (true:
    // enter as a folder). On false it holds whether the item is a folder.
    bool shouldProcessNode(const TWItemView& item, bool& isDirectory) const;
    // Whether an item the filter refuses as unreadable would pass every other test: one the
    // search leaves out only because it cannot read it.
    bool passesAllButReadability(const TWItemView& item) const;

private:
    bool passesFromStep(const TWItemView& item, bool& isDirectory, bool checkReadability) const;

    const TWSearchSettings& settings_;
};
