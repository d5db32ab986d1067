// Hides secrets in texts written to the log: password values of connection strings, and the key of
// the commands that take one (AESEncrypt's password, Crypt's key).
#pragma once
#include "core/text.h"

namespace cx {

inline constexpr uview kMasked = u"***";

// Every "Password=…", "PWD=…" (any case) value up to the next ";" or "," or the end becomes "***".
ustr maskConnectionSecrets(uview text);
// A script line as logged: connection-string secrets, and the key parameter of AES… and Crypt lines.
ustr maskLineSecrets(uview line);

}  // namespace cx
