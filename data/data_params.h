// Parameter helpers shared by the data commands.
#pragma once
#include <vector>

#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::data {

using interp::RunContext;

// Item i of a list-split parameter text, or empty when the list is shorter.
inline ustr listItem(const std::vector<ustr>& items, size_t i) { return i < items.size() ? items[i] : ustr(); }

// Stores a result; a command written without its result variable stores nothing.
void storeValue(RunContext& ctx, uview name, uview value);

// The array header value and the two-level element name A_i_j.
inline constexpr uview kArrayHeader = u"<array>";
ustr elementName(uview array, size_t i, uview j);
// Stores A_i_j (or any name under A) as an element of the array A.
void storeElement(RunContext& ctx, uview array, uview name, uview value);

}  // namespace cx::data
