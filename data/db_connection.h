// Database connections behind DBConnect/DBQuery/DBExec: embedded SQLite for database files and
// SQLite-style connection strings, ODBC for strings that name a driver or a DSN.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::data {

// Receives a query's records one at a time.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The field names of the result, before the first record.
  virtual void fields(const std::vector<ustr>& names) = 0;
  // One record, values as text (NULL: empty). false ends the walk (a stop was requested).
  virtual bool record(const std::vector<ustr>& values) = 0;
};

class DbConnection {
 public:
  virtual ~DbConnection() = default;
  // Each returns false with the driver's message when the statement fails.
  virtual bool query(const ustr& sql, RowSink& sink, ustr& error) = 0;
  virtual bool exec(const ustr& sql, int64_t& affected, ustr& error) = 0;
};

struct DbTimeouts {
  int connectSeconds = -1;  // -1: the driver's default
  int commandSeconds = -1;
};

// Opens the database a connection string names; nothing, with the reason, when it cannot.
std::unique_ptr<DbConnection> openDatabase(const ustr& connection, const DbTimeouts& timeouts, ustr& error);

// Split out for the two back ends.
std::unique_ptr<DbConnection> openSqlite(const ustr& file, const DbTimeouts& timeouts, ustr& error);
std::unique_ptr<DbConnection> openOdbc(const ustr& connection, const DbTimeouts& timeouts, ustr& error);

// The value of one key of a "key=value;key=value" connection string (keys without regard to case);
// empty when absent.
ustr connectionValue(uview connection, uview key);

}  // namespace cx::data
