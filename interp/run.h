// The run routine: executes one line list from a starting point until the list is exhausted, the
// script exits, or a stop is requested.
#pragma once
#include <memory>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "interp/code.h"
#include "interp/handlers.h"
#include "interp/run_context.h"

namespace cx::vars {
class LetPlan;
class ConditionPlan;
}  // namespace cx::vars

namespace cx::interp {

struct RunRequest {
  enum class Source { StoredScript, Text, File, Lines };
  Source source = Source::Text;
  std::string storedBytes;  // the deciphered stored script (StoredScript)
  ustr text;                // Text
  ustr path;                // File
  std::vector<ustr> lineList;  // Lines: a line list taken as it is (event handlers run their run's lines)
  ustr params;              // parameter text, turned into variables at the start of a full run
  RunContext* context = nullptr;  // the caller's context for a nested run; a full run makes its own
  bool nested = false;
  bool topLevel = false;
  ustr startSub;
  ustr logFileName;
  ustr logLevel = u"0";
};

// Starts runs; the Macro command and event handlers reach it through the runtime.
class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  // Runs to completion on the calling thread and returns the text of %MACRO_RESULT%.
  virtual ustr run(RunRequest& request) = 0;
};

struct NestEntry {
  ustr name;
  size_t returnPos = 0;
  ustr returnLabel;
};

// What the run knows about one line without running it; computed once per line and kept until the
// line list changes (Include).
// What the dispatcher does with a line, decided once from its code and keyword.
enum class LineKind : uint8_t {
  Nothing,     // recognised, no action (commands of subsystems not present, Else-less ends, ...)
  NeedsFour,   // recognised; reports missing parameters below four
  NeedsThree,  // recognised; reports missing parameters below three
  ReturnLabel,
  EndWhile,
  While,
  Goto,
  Until,
  If,
  Else,
  Gosub,
  End,
  Srt,
  LabelToVar,
  ExportHex,
  VBScriptBlock,  // code up to VBEND, handed to the VBScript host
  VBScriptCall,   // VBRun and VBEval
  DefineDialog,   // Dialog>: the dialog subsystem reads the block and moves the run past it
  ResetDialog,    // ResetDialogAction>, run by the dialog subsystem
  Handler,        // a table command, run by its handler
};

struct CommandInfo;

struct LineInfo {
  bool ready = false;
  Code raw;            // from the line as written
  Code refined;        // after comments are stripped and the keyword table applied
  bool opensBlock = false;
  LineKind kind = LineKind::Nothing;
  ustr stripped;       // the line without inline comments
  uint32_t keywordAt = 0, keywordLen = 0;  // the parts of the stripped line
  uint32_t paramsAt = 0, paramsLen = 0;
  int commas = 0;                        // in the parameters
  const CommandInfo* command = nullptr;  // Handler lines: the table entry
  Handler handler = nullptr;             // Handler lines: resolved at first use
  bool handlerLooked = false;
  bool letLine = false;                  // a Let line, run through its plan

  // Worked out when the line first runs and kept with the facts above (an Include that replaces
  // lines drops them all): a handler's parameter text with its braced commas protected, a Let line's
  // plan, an If line's condition and the line its label jumps to.
  bool paramsProtected = false;
  ustr protectedParams;
  std::shared_ptr<vars::LetPlan> let;
  std::shared_ptr<vars::ConditionPlan> condition;
  bool ifCodeKnown = false;
  Code ifCode;        // the positive code of an If line
  bool ifNegated = false;
  static constexpr size_t kUnknown = static_cast<size_t>(-2);
  size_t labelAt = kUnknown, elseLabelAt = kUnknown;  // findLabel's answers for the condition's labels

  uview keyword() const { return uview(stripped).substr(keywordAt, keywordLen); }
  uview params() const { return uview(stripped).substr(paramsAt, paramsLen); }
};

// Decides the line's kind and, for table commands, its table entry.
void classifyLine(LineInfo& li);

class Run {
 public:
  Run(RunContext& ctx, RunRequest& req) : ctx(ctx), req(req) {}

  RunContext& ctx;
  RunRequest& req;
  std::vector<ustr> lines;
  size_t pos = 0;  // index of the next line to read
  std::vector<NestEntry> nest;

  void cycle();
  // Calls a subroutine as Gosub does: name[,argument,...]. Used by Gosub, If jumps, ONERROR and
  // the start subroutine.
  void gosub(uview params, bool resolveName = true);

  LineInfo& info(size_t index);
  // Replaces line at by the given lines (Include).
  void replaceLine(size_t at, std::vector<ustr> inserted);

 private:
  struct LineState {
    bool logging = false;        // the line is logged at its start and end
    const ustr* line = nullptr;  // the line without comments, valid until the next line starts
  };
  bool runLine(size_t index, LineState& st);
  void dispatch(LineInfo& li);
  void callHandler(LineInfo& li);
  void afterLine();

  // Control flow.
  void runIf(LineInfo& li);
  void ifEngine(uview params, bool negated, size_t ifIndex);
  void planIf(LineInfo& li);
  void jumpToLabelOrCall(const ustr& label, size_t ifIndex);
  // jumpToLabelOrCall with the label's line remembered in knownAt (LineInfo::kUnknown at first).
  void jumpRemembered(const ustr& label, size_t& knownAt);
  void skipToElseOrEndIf();
  void elseReached();
  void whileLine(uview params);
  void endWhileLine();
  void untilLine(uview params);
  void gotoLine(uview params);
  void srtReached(uview params);
  void endReached(uview params);
  void include(const ustr& line);
  void labelToVar(uview params);
  void vbscriptBlock();
  void vbscriptCall(Code code, uview params);
  void exportHex(uview params);

  // Searches, passing over block comments; cached until the line list changes.
  size_t findLabel(uview name, bool trimLineLabel);
  size_t findSubroutine(uview name, bool trimmed);
  size_t nextLine(size_t i);  // i, or the line after a block comment that opens at i
  void invalidate();

  std::vector<LineInfo> infos_;
  vars::LookupMemo stepDelayMemo_, cwdMemo_;  // the switches read before every line
  // Line facts dropped while a line ran (Include): kept until the next line starts, because the
  // running line still reads its own.
  std::vector<std::vector<LineInfo>> retired_;
  struct SearchCache;
  std::shared_ptr<SearchCache> cache_;
};

class Interpreter : public ScriptRunner {
 public:
  explicit Interpreter(Runtime& rt) : rt_(rt) {}
  ustr run(RunRequest& request) override;
  // The context of the last full run, kept until the next one starts (for inspection).
  RunContext* lastContext() const { return last_.get(); }

 private:
  Runtime& rt_;
  std::unique_ptr<RunContext> last_;
};

// Runs the handler of a table code by name, with the commas of braced groups protected. A failure
// that escapes the handler is reported as a script error.
void ExecProcByName(RunContext& ctx, std::string_view handlerName, uview params);
void ExecHandler(RunContext& ctx, Handler handler, uview params);

}  // namespace cx::interp
