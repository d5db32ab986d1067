#include "core/gcrypt_init.h"

#include <gcrypt.h>

namespace cx {

void ensureGcrypt() {
  // Initialising twice is harmless: the stored-script cipher may have done it already.
  static const bool ready = [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)ready;
}

}  // namespace cx
