// Windows wildcard matching of one name against a mask: "*" any run, "?" one character, ASCII
// letters without regard to case; "*.*" and "name.*" also match names without a dot.
#pragma once
#include "core/text.h"

namespace cx {

bool maskMatches(uview mask, uview name);

}  // namespace cx
