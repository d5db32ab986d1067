/*
 * Chooses the back end for a connection string and reads single keys out of it. openDatabase trims
 * the text and sends a bare name without any '=' to SQLite as a file. It sends a string with a
 * Driver, DSN or FileDSN value to ODBC, and a Data Source with no provider, or with a SQLite
 * provider, to SQLite. Anything else fails with an error text.
 */
#include "data/db_connection.h"

namespace cx::data {

ustr connectionValue(uview connection, uview key) {
  for (const ustr& part : splitAll(connection, u';')) {
    const size_t eq = part.find(u'=');
    if (eq == ustr::npos) continue;
    // Keys are trimmed and compared without regard to case, and the first match wins: "a=1; A = 2"
    // gives "1" for "a". Parts without '=' are skipped.
    if (equalsNoCaseAscii(trimView(uview(part).substr(0, eq)), key)) return trim(uview(part).substr(eq + 1));
  }
  return {};
}

std::unique_ptr<DbConnection> openDatabase(const ustr& connection, const DbTimeouts& timeouts, ustr& error) {
  const ustr text = trim(connection);
  if (text.empty()) {
    error = u"The connection string is empty";
    return nullptr;
  }
  // A plain file name (no key=value pairs) is a database file.
  if (text.find(u'=') == ustr::npos) return openSqlite(text, timeouts, error);
  // A key that is present but has an empty value counts as absent here.
  if (!connectionValue(text, u"Driver").empty() || !connectionValue(text, u"DSN").empty() ||
      !connectionValue(text, u"FileDSN").empty())
    return openOdbc(text, timeouts, error);
  // SQLite-style strings: "Data Source=file.db;Version=3;" with no provider, or a provider that is
  // SQLite's.
  const ustr provider = connectionValue(text, u"Provider");
  const ustr source = connectionValue(text, u"Data Source");
  if (!source.empty() && (provider.empty() || findNoCaseAscii(provider, u"sqlite") != ustr::npos))
    return openSqlite(source, timeouts, error);
  error = u"The connection string names no database file, ODBC driver or DSN: OLE DB providers are not "
          u"supported on this platform";
  return nullptr;
}

}  // namespace cx::data
