// libgcrypt must be initialised once before its first use.
#pragma once

namespace cx {

void ensureGcrypt();

}  // namespace cx
