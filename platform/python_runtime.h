// Where an installed Python runtime library is: the specified 2.7 DLL first, then Python 3.
#pragma once
#include <vector>

#include "core/text.h"

namespace cx::platform {

// Library names or paths to try in order.
std::vector<ustr> pythonLibraryCandidates();

}  // namespace cx::platform
