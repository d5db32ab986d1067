// DBConnect, DBQuery, DBExec and DBClose. Handles are list positions plus 1 and never reused in a
// run. A query holds its own reference to the connection, so an event handler that closes the
// connection while the query pumps messages cannot free what the query still uses: the connection
// is released when the query is done with it.
#include "data/data_handlers.h"
#include "data/data_params.h"
#include "data/db_connection.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::data {

namespace {

using vars::resolveParam;

struct DbList {
  std::vector<std::shared_ptr<DbConnection>> slots;  // empty pointer: failed or closed
};

DbList& dbList(RunContext& ctx) { return ctx.resource<DbList>("database connections"); }

std::shared_ptr<DbConnection> connectionOf(RunContext& ctx, int32_t handle) {
  DbList& list = dbList(ctx);
  if (handle < 1 || size_t(handle) > list.slots.size()) return nullptr;
  return list.slots[size_t(handle) - 1];
}

int timeoutSetting(RunContext& ctx, uview percentName) {
  if (!vars::switchDefined(ctx, percentName)) return -1;
  return vars::MyStrToInt(vars::switchValue(ctx, percentName));
}

void cxDBConnect(RunContext& ctx, const ustr& params) {
  const ustr connection = resolveParam(ctx, vars::beforeFirstComma(params));
  const ustr var(vars::afterFirstComma(params));
  DbTimeouts timeouts;
  timeouts.connectSeconds = timeoutSetting(ctx, u"%DB_CONNECTTIMEOUT%");
  timeouts.commandSeconds = timeoutSetting(ctx, u"%DB_COMMANDTIMEOUT%");
  ustr error;
  std::shared_ptr<DbConnection> db = openDatabase(connection, timeouts, error);
  DbList& list = dbList(ctx);
  list.slots.push_back(db);  // a failed connection keeps its slot too
  storeValue(ctx, var, db ? toDecimalUnsigned(list.slots.size()) : u"ERR " + error);
}

// Stores each record as it arrives; lets the user interface breathe now and then and ends the walk
// on a stop request.
class ArraySink : public RowSink {
 public:
  ArraySink(RunContext& ctx, ustr array, bool byName) : ctx_(ctx), array_(std::move(array)), byName_(byName) {}

  void fields(const std::vector<ustr>& names) override {
    suffixes_.clear();
    for (size_t i = 0; i < names.size(); ++i) suffixes_.push_back(byName_ ? names[i] : toDecimalUnsigned(i + 1));
  }

  bool record(const std::vector<ustr>& values) override {
    ++records_;
    fieldCount_ = values.size();
    for (size_t f = 0; f < values.size(); ++f)
      storeElement(ctx_, array_, elementName(array_, records_, suffixes_[f]), values[f]);
    pumpNowAndThen();
    return !(ctx_.rt.stopFlag || ctx_.stopRequest);
  }

  size_t records_ = 0, fieldCount_ = 0;

 private:
  void pumpNowAndThen() {
    platform::Platform& os = ctx_.os();
    if (!os.pump || !os.clock) return;
    const uint64_t now = os.clock->monotonicMs();
    if (now - lastPump_ < 20) return;
    lastPump_ = now;
    os.pump->pumpAll();
  }

  RunContext& ctx_;
  ustr array_;
  bool byName_;
  std::vector<ustr> suffixes_;
  uint64_t lastPump_ = 0;
};

void cxDBQuery(RunContext& ctx, const ustr& params) {
  uview p = params;
  const int32_t handle = vars::MyStrToInt(resolveParam(ctx, vars::takeParam(p)));
  const ustr sql = resolveParam(ctx, vars::takeParam(p));
  const ustr array = vars::takeParam(p);
  const ustr recordsVar = vars::takeParam(p);
  const size_t comma = p.find(u',');
  const ustr fieldsVar(p.substr(0, comma));
  const bool byName = comma != uview::npos && resolveParam(ctx, p.substr(comma + 1)) == u"1";
  const std::shared_ptr<DbConnection> db = connectionOf(ctx, handle);
  if (!db) {
    interp::performError(ctx, u"No valid connection");
    return;
  }
  ArraySink sink(ctx, array, byName);
  ustr error;
  if (!db->query(sql, sink, error)) interp::performError(ctx, error);
  storeValue(ctx, fieldsVar, toDecimalUnsigned(sink.fieldCount_));
  storeValue(ctx, recordsVar, toDecimalUnsigned(sink.records_));
  storeElement(ctx, array, array, kArrayHeader);
}

void cxDBExec(RunContext& ctx, const ustr& params) {
  uview p = params;
  const int32_t handle = vars::MyStrToInt(resolveParam(ctx, vars::takeParam(p)));
  const ustr sql = resolveParam(ctx, vars::takeParam(p));
  const ustr var(p);
  const std::shared_ptr<DbConnection> db = connectionOf(ctx, handle);
  if (!db) {
    interp::performError(ctx, u"No valid connection");
    return;
  }
  int64_t affected = 0;
  ustr error;
  if (!db->exec(sql, affected, error)) {
    interp::performError(ctx, error);
    affected = 0;
  }
  storeValue(ctx, var, toDecimal(affected));
}

void cxDBClose(RunContext& ctx, const ustr& params) {
  const int32_t handle = vars::MyStrToInt(resolveParam(ctx, params));
  DbList& list = dbList(ctx);
  if (handle >= 1 && size_t(handle) <= list.slots.size()) list.slots[size_t(handle) - 1].reset();
}

}  // namespace

std::span<const interp::HandlerEntry> databaseHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxDBConnect", cxDBConnect},
      {"cxDBQuery", cxDBQuery},
      {"cxDBExec", cxDBExec},
      {"cxDBClose", cxDBClose},
  };
  return rows;
}

}  // namespace cx::data
