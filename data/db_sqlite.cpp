// The embedded SQLite back end.
#include <sqlite3.h>

#include "data/db_connection.h"
#include "data/lib_path.h"

namespace cx::data {

namespace {

ustr message(sqlite3* db) { return fromUtf8(sqlite3_errmsg(db)); }

struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

class SqliteConnection : public DbConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  // sqlite3_close_v2 waits for statements still open; every statement here is finalized first.
  ~SqliteConnection() override { sqlite3_close_v2(db_); }

  bool query(const ustr& sql, RowSink& sink, ustr& error) override {
    Statement s;
    if (sqlite3_prepare16_v2(db_, sql.data(), int(sql.size() * 2), &s.st, nullptr) != SQLITE_OK) {
      error = message(db_);
      return false;
    }
    if (!s.st) {  // only blanks or comments
      sink.fields({});
      return true;
    }
    const int n = sqlite3_column_count(s.st);
    std::vector<ustr> names(static_cast<size_t>(n)), values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const void* name = sqlite3_column_name16(s.st, i);
      names[size_t(i)] = name ? ustr(static_cast<const char16_t*>(name)) : ustr();
    }
    sink.fields(names);
    for (;;) {
      const int rc = sqlite3_step(s.st);
      if (rc == SQLITE_DONE) return true;
      if (rc != SQLITE_ROW) {
        error = message(db_);
        return false;
      }
      for (int i = 0; i < n; ++i) {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(s.st, i));
        values[size_t(i)].assign(text ? text : u"", text ? size_t(sqlite3_column_bytes16(s.st, i)) / 2 : 0);
      }
      if (!sink.record(values)) return true;
    }
  }

  bool exec(const ustr& sql, int64_t& affected, ustr& error) override {
    const int64_t before = sqlite3_total_changes64(db_);
    // Every statement of the text runs in turn, as a batch does.
    const char16_t* next = sql.c_str();
    const char16_t* end = next + sql.size();
    while (next < end) {
      Statement s;
      const void* tail = nullptr;
      if (sqlite3_prepare16_v2(db_, next, int((end - next) * 2), &s.st, &tail) != SQLITE_OK) {
        error = message(db_);
        return false;
      }
      next = tail ? static_cast<const char16_t*>(tail) : end;
      if (!s.st) continue;
      int rc;
      while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) {
        error = message(db_);
        return false;
      }
    }
    affected = sqlite3_total_changes64(db_) - before;
    return true;
  }

 private:
  sqlite3* db_;
};

}  // namespace

std::unique_ptr<DbConnection> openSqlite(const ustr& file, const DbTimeouts& timeouts, ustr& error) {
  sqlite3* db = nullptr;
  const std::string path = file == u":memory:" ? std::string(":memory:") : libraryPath(file);
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? message(db) : fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  // Waiting for another writer's lock is what a command time-out bounds here.
  sqlite3_busy_timeout(db, timeouts.commandSeconds >= 0 ? timeouts.commandSeconds * 1000 : 30000);
  // Opening is lazy: read the schema now so that a file that is not a database fails DBConnect.
  char* msg = nullptr;
  if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, &msg) != SQLITE_OK) {
    error = fromUtf8(msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    sqlite3_close_v2(db);
    return nullptr;
  }
  return std::make_unique<SqliteConnection>(db);
}

}  // namespace cx::data
