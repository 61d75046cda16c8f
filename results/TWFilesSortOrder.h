#pragma once

#include "model/TWGroupOfGroups.h"

#include <Qt>

#include <cstdint>
#include <vector>

class TWKindIconProvider;

// The files table sorted by one of its columns within each group: the groups keep their
// places and their members are ordered by the column's value (names and texts ignoring case,
// dates and sizes by their values; members without a date last), equal ones in the group's
// own order. The result is the member order of TWGroupOfGroups::setMemberOrder.
//
// Dates are the ones the search saw (no file is asked again), so sorting many files asks
// the disk nothing for them; sizes are the ones the nodes keep. Main thread only.
class TWFilesSortOrder {
public:
    static std::vector<std::uint32_t> of(const TWGroupOfGroups& groups, int column,
                                         Qt::SortOrder order, TWKindIconProvider& kinds);
};
