/*
 * Turns a skipped item's reason into the English phrase the command line prints.
 */
#include "engine/TWSkippedItem.h"

#include <cstring>

std::string TWSkippedItem::reasonText() const {
    switch (reason) {
    case Reason::unreadable:
        // This reads the errno kept in `error`, so that field means something only for this
        // reason.
        return std::strerror(error);
    case Reason::changed:
        return "it changed during the search";
    case Reason::removed:
        return "it was removed during the search";
    case Reason::unreadableInside:
        return "something inside it could not be read";
    case Reason::unreadableFork:
        return "its resource fork could not be read";
    case Reason::undecodable:
        // The decoder's words are added in parentheses only when there are any.
        return detail.empty() ? "it cannot be decoded as a picture"
                              : "it cannot be decoded as a picture (" + detail + ")";
    }
    return {};
}
