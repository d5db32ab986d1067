/*
 * Scans the imports folder beside the executable when a run starts. For each INI file it loads the
 * DLL of the same base name, calls that DLL's Initialization function and records every bracketed
 * section of the INI as a command name for the run. A script line of the form name>parameters that
 * matches one of those names rereads the INI, splits the parameters by the section's Parms count
 * and calls the section's FunctionName through the shared DLL call path. When the run ends, each
 * library's Finalization function is called and the library is freed. State is kept per RunContext
 * in a map, so runStarted must precede offerLine and runEnded.
 */
#include "ext/dll_imports.h"

#include <map>

#include "core/paths.h"
#include "ext/dll_calls.h"
#include "ext/ffi_call.h"
#include "interp/run_context.h"
#include "platform/file_ops.h"
#include "system/ini_file.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::ext {

namespace {

// One command: the INI it came from (reread on each call), the library its function lives in, and
// the section name that is both the command word and the group of keys describing it.
struct ImportCommand {
  ustr iniPath;
  platform::LibraryHandle lib = 0;
  ustr section;
};

// The Finalization function name read from the INI; when empty, nothing is called before the
// library is freed.
struct ImportLibrary {
  platform::LibraryHandle lib = 0;
  ustr finalization;
};

struct ImportRun {
  std::vector<ImportCommand> commands;
  std::vector<ImportLibrary> libraries;  // one per DLL: finalised and released once
};

// The section names of an INI text, in order.
std::vector<ustr> sectionNames(const std::string& bytes) {
  ustr text;
  // A UTF-16 little-endian byte-order mark: the bytes after it are paired low byte first into
  // characters, and the i + 1 bound drops a trailing odd byte.
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    // UTF-8 with a mark is decoded without the three mark bytes; any other text is taken as the
    // platform's ANSI code page.
    text = fromUtf8(std::string_view(bytes).substr(3));
  } else {
    text = platform::fromAnsi(bytes);
  }
  std::vector<ustr> names;
  size_t at = 0;
  // The <= lets a last line without a newline be read; for "[A]\n[B]" (size 7) the line ends are 3
  // and then 7, at becomes 8 and the loop stops.
  while (at <= text.size()) {
    size_t end = text.find(u'\n', at);
    if (end == ustr::npos) end = text.size();
    const ustr line = trim(uview(text).substr(at, end - at));
    // A header needs '[' plus at least one more character, and the name is whatever lies before
    // the first ']', so "[Cmd] x" gives "Cmd"; a line with no ']' is ignored.
    if (line.size() >= 2 && line.front() == u'[') {
      const size_t close = line.find(u']');
      if (close != ustr::npos) names.push_back(line.substr(1, close - 1));
    }
    at = end + 1;
  }
  return names;
}

// Nothing is called for an empty or unexported name, and anything thrown by the call is swallowed,
// so one failing hook does not stop the other libraries from loading or unloading.
void callNoArguments(platform::LibraryHandle lib, uview name) {
  if (name.empty()) return;
  if (void* fn = platform::librarySymbol(lib, name)) {
    try {
      callFunction(fn, {});
    } catch (...) {
    }
  }
}

class ImportedCommands : public interp::LineExtensions {
 public:
  void runStarted(interp::RunContext& ctx) override {
    auto* ops = ctx.os().fileOps;
    // Without file operations no folder can be searched, and the run gets no imported commands.
    if (!ops) return;
    const ustr folder = joinPath(extractFileDir(ctx.rt.exePath), u"imports");
    std::vector<platform::FileInfo> found;
    ops->find(joinPath(folder, u"*.ini"), found);
    ImportRun run;
    for (const auto& f : found) {
      if (f.isFolder()) continue;
      const ustr ini = joinPath(folder, f.name);
      auto bytes = ctx.os().files->readAll(ini);
      if (!bytes) continue;
      auto doc = system::IniFile::parse(*bytes);
      if (!doc) continue;
      // The DLL path is the INI path with its last four characters replaced, so Tools.ini loads
      // Tools.dll from the same folder.
      const ustr dll = ini.substr(0, ini.size() - 4) + u".dll";
      const platform::LibraryHandle lib = platform::loadLibrary(dll);
      // An INI without a loadable DLL adds no commands and no library entry.
      if (!lib) continue;
      const ustr fin = doc->read(u"Finalization", u"FunctionName").value_or(ustr());
      // Every section becomes a command name bound to this library, including Initialization,
      // Finalization and Terminate.
      for (ustr& section : sectionNames(*bytes)) run.commands.push_back({ini, lib, std::move(section)});
      run.libraries.push_back({lib, fin});
      // Initialization runs right after loading, before any line of the run can reach one of this
      // library's commands.
      callNoArguments(lib, doc->read(u"Initialization", u"FunctionName").value_or(ustr()));
      // Also listed process-wide so the stop key can call the Terminate function; runEnded removes
      // this entry again.
      loadedLibraries().push_back({lib, doc->read(u"Terminate", u"FunctionName").value_or(ustr())});
    }
    // Only runs that gained at least one command are kept in runs_.
    if (!run.commands.empty()) runs_[&ctx] = std::move(run);
  }

  // Each DLL is finalised and released once, however many commands it added.
  void runEnded(interp::RunContext& ctx) override {
    auto it = runs_.find(&ctx);
    if (it == runs_.end()) return;
    // The entry is moved out and erased before any Finalization call, so the map no longer holds
    // this run while the hooks execute.
    ImportRun run = std::move(it->second);
    runs_.erase(it);
    for (const auto& lib : run.libraries) {
      callNoArguments(lib.lib, lib.finalization);
      auto& list = loadedLibraries();
      for (auto l = list.begin(); l != list.end(); ++l) {
        // Only the first entry with this handle and a terminate name is removed, the one
        // runStarted added; LibLoad entries with an empty name for the same handle are left alone.
        if (l->handle == lib.lib && !l->terminate.empty()) {
          list.erase(l);
          break;
        }
      }
      // One free per library, matching its one load in runStarted.
      platform::freeLibrary(lib.lib);
    }
  }

  void offerLine(interp::RunContext& ctx, uview line) override {
    // Quick exit when no run has imported commands.
    if (runs_.empty()) return;
    auto it = runs_.find(&ctx);
    if (it == runs_.end()) return;
    // Only lines containing '>' can be imported commands; the trimmed text before the first '>' is
    // compared case-sensitively with the section names.
    const size_t gt = line.find(u'>');
    if (gt == uview::npos) return;
    const ustr name = trim(line.substr(0, gt));
    for (const auto& c : it->second.commands) {
      if (c.section != name) continue;
      // The first section with that name handles the line, so a later duplicate is never reached.
      run(ctx, c, vars::protectBraceCommas(line.substr(gt + 1)));
      return;
    }
  }

 private:
  // Rereads the INI on every call; a missing file, unparsable text or empty FunctionName makes the
  // line do nothing.
  void run(interp::RunContext& ctx, const ImportCommand& c, uview params) {
    auto bytes = ctx.os().files->readAll(c.iniPath);
    if (!bytes) return;
    auto doc = system::IniFile::parse(*bytes);
    if (!doc) return;
    const ustr function = doc->read(c.section, u"FunctionName").value_or(ustr());
    if (function.empty()) return;
    const int count = vars::MyStrToInt(doc->read(c.section, u"Parms").value_or(u"0"));
    std::vector<ustr> args;
    uview rest = params;
    for (int k = 0; k < count; ++k) {
      // With Parms=2, "a,b,R" gives the arguments a and b and the result variable R, while "a,R"
      // stops here without a call.
      if (rest.find(u',') == uview::npos) return;  // fewer parameters than the section takes
      args.push_back(vars::takeParam(rest));
    }
    // Extra parameters also end the command without a call: "a,b,c,R" leaves a comma in rest.
    if (rest.find(u',') != uview::npos) return;
    const ustr resultVar(rest);
    callLibraryFunction(ctx, c.lib, function, resultVar, args, false);
    const ustr result = vars::resolveParam(ctx, resultVar);
    int32_t length = 0;
    // A result that parses as an integer is taken as a character count for cutting the buffers
    // below.
    const bool counted = vars::tryStrToInt(result, length);
    for (int k = 1; k <= count; ++k) {
      const ustr key = u"Parm" + toDecimal(int64_t(k));
      if (doc->read(c.section, key).value_or(ustr()) != u"BUFFER") continue;
      if (doc->read(c.section, key + u"_EOL").value_or(ustr()) != u"RESULT" || !counted) continue;
      const ustr buffer = vars::resolveParam(ctx, resultVar + u"_" + toDecimal(int64_t(k)));
      // A BUFFER parameter whose _EOL key is RESULT is copied back from the variable <result>_<k>,
      // cut to the count (a negative count gives empty text). For example, a result of 5 with R_2
      // holding "hello world" stores "hello" into the variable named by the second argument.
      vars::putVariable(ctx, args[size_t(k - 1)], buffer.substr(0, size_t(std::max(0, length))));
    }
  }

  // Import state per run, keyed by the context's address; an entry lives from runStarted to
  // runEnded.
  std::map<interp::RunContext*, ImportRun> runs_;
};

}  // namespace

// A function-local static gives one instance for the process, built on first use.
interp::LineExtensions& importedCommands() {
  static ImportedCommands commands;
  return commands;
}

}  // namespace cx::ext
