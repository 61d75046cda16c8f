/*
 * Lists devices noted as holding no user attributes, each once; mayKeep searches the list
 * linearly.
 */
#include "platform/TWUserAttributeSupport.h"

#include <algorithm>

bool TWUserAttributeSupport::mayKeep(std::uint64_t device) const {
    return std::find(keepNone_.begin(), keepNone_.end(), device) == keepNone_.end();
}

void TWUserAttributeSupport::noteKeepsNone(std::uint64_t device) {
    if (mayKeep(device))
        keepNone_.push_back(device);
}
