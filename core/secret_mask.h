// Hides secrets in texts written to the log: password values of connection strings, the password of
// URL logins (scheme://user:password@host), and the secret parameter of the commands that take one
// (AESEncrypt's password, Crypt's key, the FTP commands' and RetrievePOP3's password).
#pragma once
#include "core/text.h"

namespace cx {

inline constexpr uview kMasked = u"***";

// Every "Password=…", "PWD=…" (any case) value up to the next ";" or "," or the end becomes "***".
ustr maskConnectionSecrets(uview text);
// Every "scheme://user:password@" login in the text has its password replaced by "***".
ustr maskUrlCredentials(uview text);
// A script line as logged: connection-string and URL secrets, and the secret parameter of the commands
// that take one.
ustr maskLineSecrets(uview line);
// A variable's value in the variable dump: connection-string and URL secrets.
ustr maskValueSecrets(uview value);
// A variable whose name says it holds a password is not shown at all in the dump.
bool isSecretName(uview name);

}  // namespace cx
