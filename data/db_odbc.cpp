// The ODBC back end: unixODBC natively, the system's odbc32 on Windows. Text travels as UTF-16
// through the wide entry points on both.
#ifdef _WIN32
#include <windows.h>  // sql.h needs the Windows types
#endif
#include <sql.h>
#include <sqlext.h>

#include "data/db_connection.h"

namespace cx::data {

namespace {

// The pointer cast in w() and the appends from SQLWCHAR buffers below depend on ODBC's wide
// character having the same size as char16_t.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

// Hands the driver the string's own buffer; const is cast away because the ODBC wide prototypes
// take non-const SQLWCHAR pointers.
SQLWCHAR* w(const ustr& s) { return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(s.c_str())); }

// The driver's diagnostic records, joined.
ustr diagnostics(SQLSMALLINT type, SQLHANDLE h) {
  ustr out;
  // Diagnostic records are numbered from 1; at most nine are read, and the loop stops at the first
  // call that does not succeed, such as when no records remain.
  for (SQLSMALLINT i = 1; i < 10; ++i) {
    SQLWCHAR state[6], text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, h, i, state, &native, text, SQLSMALLINT(std::size(text)), &len)))
      break;
    if (!out.empty()) out += u' ';
    // len counts the whole message, even when it did not fit; the cap of 1023 keeps the append
    // inside the 1024-element buffer.
    out.append(reinterpret_cast<const char16_t*>(text), size_t(std::min<SQLSMALLINT>(len, 1023)));
  }
  // A fallback text, so a failure is never reported with an empty message.
  return out.empty() ? ustr(u"ODBC call failed") : out;
}

// Owns one ODBC handle of the given type. h stays null until SQLAllocHandle fills it, so the
// destructor frees only handles that were really allocated. Copying is deleted so that no handle
// is freed twice.
struct Handle {
  SQLSMALLINT type;
  SQLHANDLE h = SQL_NULL_HANDLE;
  explicit Handle(SQLSMALLINT t) : type(t) {}
  Handle(const Handle&) = delete;
  ~Handle() {
    if (h) SQLFreeHandle(type, h);
  }
};

class OdbcConnection : public DbConnection {
 public:
  OdbcConnection(std::unique_ptr<Handle> env, std::unique_ptr<Handle> dbc, int commandSeconds)
      : env_(std::move(env)), dbc_(std::move(dbc)), commandSeconds_(commandSeconds) {}
  // Disconnects first. dbc_ is declared after env_, so it is destroyed first: the connection
  // handle is freed before its environment.
  ~OdbcConnection() override { SQLDisconnect(dbc_->h); }

  bool query(const ustr& sql, RowSink& sink, ustr& error) override {
    Handle st(SQL_HANDLE_STMT);
    if (!run(st, sql, error)) return false;
    SQLSMALLINT n = 0;
    // A statement without a result set reports zero columns here.
    SQLNumResultCols(st.h, &n);
    std::vector<ustr> names(static_cast<size_t>(n)), values(static_cast<size_t>(n));
    for (SQLSMALLINT i = 0; i < n; ++i) {
      SQLWCHAR name[256];
      SQLSMALLINT len = 0, dataType = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      // ODBC numbers columns from 1. A truncated name is capped at 255 characters so it stays
      // within the buffer.
      SQLDescribeColW(st.h, SQLUSMALLINT(i + 1), name, 256, &len, &dataType, &size, &digits, &nullable);
      names[size_t(i)].assign(reinterpret_cast<const char16_t*>(name), size_t(std::min<SQLSMALLINT>(len, 255)));
    }
    sink.fields(names);
    // With no columns nothing is fetched, but the sink has still received an empty field list.
    if (n == 0) return true;
    for (;;) {
      const SQLRETURN rc = SQLFetch(st.h);
      if (rc == SQL_NO_DATA) return true;
      if (!SQL_SUCCEEDED(rc)) {
        error = diagnostics(SQL_HANDLE_STMT, st.h);
        return false;
      }
      for (SQLSMALLINT i = 0; i < n; ++i) {
        // values is reused from row to row; readText clears each entry before filling it.
        if (!readText(st.h, SQLUSMALLINT(i + 1), values[size_t(i)], error)) return false;
      }
      // A false from the sink means a stop was requested, not a failure, so the query still
      // reports success.
      if (!sink.record(values)) return true;
    }
  }

  bool exec(const ustr& sql, int64_t& affected, ustr& error) override {
    Handle st(SQL_HANDLE_STMT);
    if (!run(st, sql, error)) return false;
    SQLLEN rows = 0;
    SQLRowCount(st.h, &rows);
    // SQLRowCount gives -1 when the driver does not know the count; that is reported as 0.
    affected = rows < 0 ? 0 : int64_t(rows);
    return true;
  }

 private:
  bool run(Handle& st, const ustr& sql, ustr& error) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_->h, &st.h))) {
      error = diagnostics(SQL_HANDLE_DBC, dbc_->h);
      return false;
    }
    // A negative setting leaves the driver's own query time-out in place.
    if (commandSeconds_ >= 0)
      SQLSetStmtAttr(st.h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(commandSeconds_)), 0);
    const SQLRETURN rc = SQLExecDirectW(st.h, w(sql), SQLINTEGER(sql.size()));
    // Returned, for example, by an UPDATE or DELETE that matched no row; this is treated as
    // success.
    if (rc == SQL_NO_DATA) return true;  // a statement that touched no row
    if (!SQL_SUCCEEDED(rc)) {
      error = diagnostics(SQL_HANDLE_STMT, st.h);
      return false;
    }
    return true;
  }

  // One field as text, read in pieces for long values; NULL gives the empty text.
  static bool readText(SQLHSTMT st, SQLUSMALLINT col, ustr& out, ustr& error) {
    out.clear();
    char16_t buf[2048];
    for (;;) {
      SQLLEN ind = 0;
      // The buffer length is given in bytes. ind reports the bytes still left in the whole value,
      // or SQL_NO_TOTAL when the driver cannot tell.
      const SQLRETURN rc = SQLGetData(st, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) return true;
      if (!SQL_SUCCEEDED(rc)) {
        error = diagnostics(SQL_HANDLE_STMT, st);
        return false;
      }
      if (ind == SQL_NULL_DATA) return true;
      const size_t room = sizeof buf / sizeof buf[0] - 1;
      // Example: a 5000-character value gives ind 10000 bytes, which is 5000 characters, more than
      // the 2047 that fit beside the terminator, so 2047 are taken. The next call takes 2047 more,
      // and the third call has 906 left, which it takes.
      const size_t got = (ind == SQL_NO_TOTAL || size_t(ind) / 2 > room) ? room : size_t(ind) / 2;
      out.append(buf, got);
      // SQL_SUCCESS_WITH_INFO means the piece was truncated, so the loop asks for the next piece.
      if (rc == SQL_SUCCESS) return true;
    }
  }

  std::unique_ptr<Handle> env_, dbc_;
  int commandSeconds_;
};

}  // namespace

std::unique_ptr<DbConnection> openOdbc(const ustr& connection, const DbTimeouts& timeouts, ustr& error) {
  auto env = std::make_unique<Handle>(SQL_HANDLE_ENV);
  // There is no handle yet to read diagnostics from, so a fixed text is used.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env->h))) {
    error = u"ODBC is not available";
    return nullptr;
  }
  // The ODBC 3 behaviour is declared on the environment before any connection handle is allocated
  // from it.
  SQLSetEnvAttr(env->h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  auto dbc = std::make_unique<Handle>(SQL_HANDLE_DBC);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env->h, &dbc->h))) {
    error = diagnostics(SQL_HANDLE_ENV, env->h);
    return nullptr;
  }
  // The login time-out must be set before connecting; a negative value keeps the driver's default.
  if (timeouts.connectSeconds >= 0)
    SQLSetConnectAttr(dbc->h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeouts.connectSeconds)), 0);
  SQLWCHAR out[1024];
  SQLSMALLINT outLen = 0;
  // SQL_DRIVER_NOPROMPT never shows a dialog. The completed connection string returned in out is
  // not used.
  const SQLRETURN rc = SQLDriverConnectW(dbc->h, nullptr, w(connection), SQLSMALLINT(connection.size()), out, 1024,
                                         &outLen, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    error = diagnostics(SQL_HANDLE_DBC, dbc->h);
    return nullptr;
  }
  // Both handles move into the connection, which keeps them for its whole life.
  return std::make_unique<OdbcConnection>(std::move(env), std::move(dbc), timeouts.commandSeconds);
}

}  // namespace cx::data
