#pragma once

#include "engine/TWItemView.h"
#include "engine/TWSearchSettings.h"
#include "model/TWContentsDigest.h"

#include <cstdint>
#include <string>

// The match key of a file: the criteria of the search, one component each, in a fixed order.
// Two files are candidates for one group exactly when their keys are equal byte for byte. A
// key lives only in its search's key map; it is never shown.
//
// | order | component            | when                                         | text            |
// |-------|----------------------|----------------------------------------------|-----------------|
// | 1     | name                 | exact or similar names                       | name "/"        |
// | 2     | size                 | sizes or contents (a link, with contents:    | "s=" size       |
// |       |                      | "s=link")                                    |                 |
// | 3     | resource fork size   | 2, and resource forks                        | "rs=" size      |
// | 4     | creation second      | creation dates                               | "b=" seconds    |
// | 5     | modification second  | modification dates                           | "m=" seconds    |
// | 6     | type code            | type codes, and the file has one             | "t=" code text  |
// | 7     | creator code         | creator codes, and the file has one          | "k=" code text  |
// | 8     | extension            | extensions                                   | "." lower-cased |
// | 9     | contents             | the contents pass                            | "c=" class      |
// | 10    | resource fork digest | 9, and resource forks                        | "rc=" SHA-256   |
// | 8b    | picture              | similar pictures (files not named like a     | "p"             |
// |       |                      | picture have no key at all)                  |                 |
// A name never holds a "/", so it cannot run into what follows it; the tags keep a type code
// alone apart from a creator code alone. With similar names, a name whose similar form is
// empty adds nothing, and a key still empty at the end becomes the plain name, so such a file
// is keyed by its name alone. The contents class numbers a set of files proven to hold the
// same bytes.
//
// A file whose key is empty is not recorded: for instance with type codes as the only
// criterion, a file without one. A file without a birth time is left out of a search that
// compares creation dates for the same reason: it has no date to agree on.
class TWMatchKey {
public:
    explicit TWMatchKey(const TWSearchSettings& settings) : settings_(settings) {}

    // The item's key (components 1 to 8) in `key`, which is cleared first and reused, so that
    // keying a file allocates nothing; empty when the item has none.
    void allocedKeyForPath(const TWItemView& item, std::string& key) const;
    std::string allocedKeyForPath(const TWItemView& item) const {
        std::string key;
        allocedKeyForPath(item, key);
        return key;
    }

    // Appends components 9 and 10 to a walk key: the class of byte-identical files the item
    // belongs to and, when resource forks count, the digest of its resource fork.
    static void appendContentsComponents(std::string& key, std::uint32_t contentsClass,
                                         const TWStrongDigest* resourceForkDigest);

private:
    const TWSearchSettings& settings_;
};
