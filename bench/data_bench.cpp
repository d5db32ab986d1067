// The data commands against Python doing the same work: CSVFileToArray of 10 MB and 50 MB files (the
// time must grow linearly) against the csv module, DBQuery of 100,000 SQLite rows against sqlite3's
// fetchall, and a 100,000 x 10 .xlsx sheet read and written against openpyxl's read-only and
// write-only modes.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "data/data_handlers.h"
#include "interp/handlers.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"
#include "vars/params.h"

#ifdef _WIN32
// Maps the POSIX pipe calls to their Windows names, so pythonSeconds compiles on both systems.
#define popen _popen
#define pclose _pclose
#endif

namespace cx::bench {

namespace {

namespace fs = std::filesystem;

// Runs a Python program that prints one number of seconds; negative when Python cannot run it.
double pythonSeconds(const std::string& program, const fs::path& file) {
  // The script is written beside the data file, and the data file's path is passed to it as its
  // first argument.
  const fs::path script = file.parent_path() / "bench.py";
  std::ofstream(script) << program;
  const std::string command = "/usr/bin/python3 \"" + script.string() + "\" \"" + file.string() + "\" 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double s = -1;
  // Only the first number printed is read. If the output does not start with a number, the result
  // stays -1.
  if (std::fscanf(p, "%lf", &s) != 1) s = -1;
  pclose(p);
  return s;
}

// The members are declared in dependency order: rt is built from fp.platform and the interpreter
// from rt, so reordering them would use objects that are not yet built.
struct Runner {
  platform::fake::FakePlatform fp;
  interp::Runtime rt{fp.platform};
  interp::HandlerRegistry registry;
  interp::Interpreter interpreter{rt};
  interp::RunContext* ctx = nullptr;

  Runner() {
    platform::Platform& real = platform::systemPlatform();
    // Only the file services come from the real platform, so the handlers read and write the real
    // disk while every other service stays fake.
    fp.platform.files = real.files;
    fp.platform.fileOps = real.fileOps;
    registry.add(data::csvHandlers());
    registry.add(data::databaseHandlers());
    registry.add(data::workbookHandlers());
    rt.handlers = &registry;
    rt.runner = &interpreter;
    fresh();
  }
  // A context with its system variables, as a script's run leaves it.
  void fresh() {
    interp::RunRequest req;
    req.text = u"Let>L=";
    req.topLevel = true;
    interpreter.run(req);
    ctx = interpreter.lastContext();
  }
  // The handler is looked up before the clock starts, and processor time is used, so lookup and
  // other processes' load are not counted.
  double time(const char* handler, const ustr& params) {
    const interp::Handler h = registry.find(handler);
    const double start = cpuSeconds();
    h(*ctx, params);
    return cpuSeconds() - start;
  }
  ustr var(uview name) { return vars::resolveParam(*ctx, name); }
};

// Writes whole lines until the byte count is reached, so the file can end up to one line over
// `bytes`. For example, i = 0 writes `0,"Name 0, quoted",some text here,12345.678,2024-01-01` with
// CRLF; the quoted field holds a comma.
void writeCsv(const fs::path& file, size_t bytes) {
  std::ofstream out(file, std::ios::binary);
  size_t written = 0;
  for (int i = 0; written < bytes; ++i) {
    const std::string line = std::to_string(i) + ",\"Name " + std::to_string(i) +
                             ", quoted\",some text here,12345.678,2024-01-0" + std::to_string(i % 9 + 1) + "\r\n";
    out << line;
    written += line.size();
  }
}

std::string figure(double ours, double python, const char* target) {
  char buf[160];
  // Python counts as unavailable for any time that is not positive, including the -1 from
  // pythonSeconds.
  if (python > 0)
    std::snprintf(buf, sizeof buf, "%.2f s, python %.2f s, ratio %.2f (target <= %s)", ours, python, ours / python, target);
  else
    std::snprintf(buf, sizeof buf, "%.2f s (python unavailable)", ours);
  return buf;
}

void dataBench() {
  // A steady-clock count in the folder name keeps separate runs from sharing files.
  const fs::path dir =
      fs::temp_directory_path() /
      ("cxbench-data-" + std::to_string(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())));
  fs::create_directories(dir);
  Runner r;
  char buf[96];

  // CSV
  writeCsv(dir / "10.csv", 10u << 20);
  // 50u << 20 is 52,428,800 bytes, five times the first file, so linear growth gives a ratio of
  // about 5.
  writeCsv(dir / "50.csv", 50u << 20);
  const double csv10 = r.time("cxCSVFileToArray", fromUtf8((dir / "10.csv").string()) + u",C");
  // Clears the 10 MB array, so the 50 MB read does not run alongside it in memory.
  r.fresh();
  const double csv50 = r.time("cxCSVFileToArray", fromUtf8((dir / "50.csv").string()) + u",C");
  // Read before the next fresh() call, which would drop it.
  const ustr lines = r.var(u"C_count");
  r.fresh();
  const double pyCsv = pythonSeconds(
      "import csv, sys, time\nt=time.process_time()\nwith open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
      "    rows = list(csv.reader(f))\nprint(time.process_time()-t)\n",
      dir / "50.csv");
  std::snprintf(buf, sizeof buf, "%.2f s (%s lines)", csv50, toUtf8(lines).c_str());
  report("data csv 50 MB", buf);
  std::snprintf(buf, sizeof buf, "%.2f (target about 5)", csv50 / csv10);
  report("data csv 50 MB / 10 MB", buf);
  report("data csv 50 MB vs python csv", figure(csv50, pyCsv, "2"));

  // SQLite
  const ustr db = fromUtf8((dir / "b.sqlite").string());
  {
    sqlite3* raw = nullptr;
    sqlite3_open((dir / "b.sqlite").string().c_str(), &raw);
    // A recursive common table expression generates i = 1 to 100000 and inserts one row for each,
    // in a single statement.
    sqlite3_exec(raw,
                 "CREATE TABLE t(a INTEGER, b TEXT, c REAL, d TEXT, e INTEGER);"
                 "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<100000) "
                 "INSERT INTO t SELECT i, 'name ' || i, i * 1.5, 'text of row ' || i, i / 7 FROM s",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  // Connection time is not reported. The call only opens the database for the query.
  r.time("cxDBConnect", db + u",h");
  const double ours = r.time("cxDBQuery", u"1,SELECT * FROM t,Q,n,f");
  // The record count in `n` must be 100000. Otherwise the mismatch is reported, and the timing is
  // still printed.
  if (r.var(u"n") != u"100000")
    report("data dbquery", "wrong record count " + toUtf8(r.var(u"n")));
  r.fresh();
  const double pyDb = pythonSeconds(
      "import sqlite3, sys, time\nt=time.process_time()\nc=sqlite3.connect(sys.argv[1])\n"
      "rows=[list(r) for r in c.execute('SELECT * FROM t')]\nprint(time.process_time()-t)\n",
      dir / "b.sqlite");
  report("data dbquery 100000 rows x 5 vs python sqlite3", figure(ours, pyDb, "2"));

  // xlsx
  const fs::path book = dir / "b.xlsx";
  // The Python writer also makes the book that both readers use, so it runs before either read.
  const double pyWrite = pythonSeconds(
      "import openpyxl, sys, time\nt=time.process_time()\nwb=openpyxl.Workbook(write_only=True)\nws=wb.create_sheet('S')\n"
      "for i in range(100000):\n    ws.append([i, 'text %d' % i, i*0.5, 'abc', i%3, 'x', 1.25, 'row', i, 'end'])\n"
      "wb.save(sys.argv[1])\nprint(time.process_time()-t)\n",
      book);
  const double pyRead = pythonSeconds(
      "import openpyxl, sys, time\nt=time.process_time()\nwb=openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "rows=[[c.value for c in r] for r in wb['S'].iter_rows()]\nprint(time.process_time()-t)\n",
      book);
  // Without a book from Python there is nothing to read, so the read figures are skipped.
  if (pyWrite > 0) {
    const double read = r.time("cxXLSFileToArray", fromUtf8(book.string()) + u",S,X");
    if (r.var(u"X_count") != u"100000") report("data xlsx", "wrong row count " + toUtf8(r.var(u"X_count")));
    report("data xlsx read 100000 x 10 vs openpyxl read-only", figure(read, pyRead, "1.5"));
  }
  r.fresh();
  const interp::Handler set = r.registry.find("cxXLSetCell");
  // The clock starts before cxXlCreate, so workbook creation, all 1,000,000 cell sets and the save
  // are counted together.
  const double start = cpuSeconds();
  r.registry.find("cxXlCreate")(*r.ctx, u",0,h");
  // Empty entries and "text " get the row number appended below. For row 5, columns 1, 2 and 9
  // become "5", "text 5" and "5", matching the columns Python writes from its counter.
  const ustr values[10] = {u"", u"text ", u"0.5", u"abc", u"2", u"x", u"1.25", u"row", u"", u"end"};
  for (int i = 1; i <= 100000; ++i) {
    const ustr row = toDecimal(i);
    for (int c = 1; c <= 10; ++c) {
      const ustr& v = values[c - 1];
      set(*r.ctx, u"1,Sheet1," + row + u"," + toDecimal(c) + u"," + (v.empty() || v == u"text " ? v + row : v) + u",r");
    }
  }
  r.registry.find("cxXLSave")(*r.ctx, u"1," + fromUtf8((dir / "ours.xlsx").string()));
  report("data xlsx write 100000 x 10 vs openpyxl write-only", figure(cpuSeconds() - start, pyWrite, "1.5"));

  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Runs the benchmark under the name "data".
static cx::bench::Registrar r("data", &dataBench);

}  // namespace

}  // namespace cx::bench
