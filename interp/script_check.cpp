/*
 * Checks a script without running it. load reads the file into one expanded line list, putting in
 * place of each Include with a literal name the file it names, and each line remembers its file
 * and line number. classify then fills a LineInfo for every line with the run loop's readers, and
 * checkLines walks the list as a run would and reports problems. Each finding carries the index of
 * its expanded line, and run sorts by that index so the findings come out in script order.
 */
#include "interp/script_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/paths.h"
#include "interp/availability.h"
#include "interp/command_table.h"
#include "interp/comments.h"
#include "interp/flow_lines.h"
#include "interp/handlers.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "interp/run_context.h"
#include "interp/script_text.h"

namespace cx::interp {

namespace {

// One line of the script with its Includes inserted where they stand, and where it came from.
struct SourceLine {
  ustr text;
  // Points into names_, which owns the shown file names.
  const ustr* file = nullptr;
  // 1-based, within that file.
  int line = 0;
};

// Includes inside includes end at this depth (a file that includes itself would never end).
constexpr int kMaxIncludeDepth = 16;

// The Include, Until, Goto and Gosub checks pass over names that hold % or {.
bool literal(uview name) { return name.find(u'%') == uview::npos && name.find(u'{') == uview::npos; }

class Checker {
 public:
  Checker(RunContext& ctx) : ctx_(ctx) {}

  std::vector<CheckFinding> run(uview path) {
    if (load(path, ustr(path), 0, nullptr, 0)) {
      classify();
      checkLines();
    }
    // The sort is stable, so findings on the same line keep the order they were reported in. A
    // main script that cannot be opened is filed at index 0.
    std::stable_sort(findings_.begin(), findings_.end(), [](const auto& a, const auto& b) {
      return a.order < b.order;
    });
    std::vector<CheckFinding> out;
    for (auto& f : findings_) out.push_back(std::move(f.finding));
    return out;
  }

 private:
  struct Ordered {
    size_t order;  // index of the expanded line
    CheckFinding finding;
  };

  // index is into lines_, so the finding gets the file and line number that the expanded line came
  // from.
  void report(size_t index, ustr message) {
    const SourceLine& l = lines_[index];
    findings_.push_back({index, {*l.file, l.line, std::move(message)}});
  }

  // Reads a file into the expanded line list; an Include whose name is literal is read in its place.
  bool load(uview path, ustr shownName, int depth, const ustr* fromFile, int fromLine) {
    auto bytes = ctx_.os().files->readAll(path);
    // Only a missing main script is reported. A nested load is reached only after fileExists found
    // the file, so a later read failure there returns quietly.
    if (!bytes && fromFile == nullptr) {
      findings_.push_back({0, {ustr(shownName), 0, u"Error Attempting to open : " + ustr(path)}});
      return false;
    }
    if (!bytes) return false;
    // Each name sits behind its own unique_ptr, so the pointers kept in SourceLine stay valid as
    // names_ grows.
    names_.push_back(std::make_unique<ustr>(std::move(shownName)));
    const ustr* file = names_.back().get();
    const std::vector<ustr> text = linesFromBytes(*bytes);
    const ustr folder = extractFileDir(ctx_.os().files->fullPath(path));
    for (size_t i = 0; i < text.size(); ++i) {
      const uview s = skipLeadingBlanks(text[i]);
      // IncludeFromVar> lines are kept as ordinary lines and are not followed.
      if (rawCode(s).is(u"INC") && !startsWithNoCaseAscii(s, u"INCLUDEFROMVAR>")) {
        const ustr name = trim(splitLine(stripInlineComments(s)).params);
        // Non-literal names, and Includes at depth 16 or more, fall through and are stored as
        // ordinary lines without being followed.
        if (literal(name) && depth < kMaxIncludeDepth) {
          ustr found = name;
          // The name is tried as given first, then relative to the folder of the file that holds
          // the Include.
          if (!ctx_.os().files->fileExists(found)) found = includePath(folder, name);
          lines_.push_back({text[i], file, int(i + 1)});  // the Include line itself reads as known
          if (ctx_.os().files->fileExists(found)) {
            load(found, name, depth + 1, file, int(i + 1));
          } else {
            report(lines_.size() - 1, u"Include file not found: " + name);
          }
          continue;
        }
      }
      lines_.push_back({text[i], file, int(i + 1)});
    }
    return true;
  }

  // For example, folder "C:\jobs" and name "lib.scp" give "C:\jobs\lib.scp"; an empty folder
  // leaves the name as it is.
  static ustr includePath(uview folder, uview name) {
    if (folder.empty()) return ustr(name);
    return ustr(folder) + u"\\" + ustr(name);
  }

  void classify() {
    // plain_ repeats the texts as a plain list for skipBlockForward.
    plain_.reserve(lines_.size());
    for (const auto& l : lines_) plain_.push_back(l.text);
    infos_.resize(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
      LineInfo& li = infos_[i];
      li.raw = rawCode(lines_[i].text);
      li.stripped = stripInlineComments(skipLeadingBlanks(lines_[i].text));
      li.refined = refineCode(li.raw, li.stripped);
      const LineParts parts = splitLine(li.stripped);
      // The keyword and the parameters are kept as offsets and lengths into stripped.
      li.keywordAt = uint32_t(parts.keyword.data() - li.stripped.data());
      li.keywordLen = uint32_t(parts.keyword.size());
      li.paramsAt = uint32_t(parts.params.data() - li.stripped.data());
      li.paramsLen = uint32_t(parts.params.size());
      // Every comma in the parameters counts, including any inside a parameter's own text; "a,b,c"
      // gives 2. The parameter checks compare against this count.
      li.commas = int(std::count(parts.params.begin(), parts.params.end(), u','));
      li.opensBlock = opensBlockComment(li.stripped);
      classifyLine(li);
    }
  }

  // The next line a run would read after a line at i: block comments are passed over.
  size_t next(size_t i) const { return i < infos_.size() && infos_[i].opensBlock ? skipBlockForward(plain_, i) : i + 1; }

  // A block of lines that a command reads as data up to an end line: the lines in between are not
  // commands.
  size_t skipData(size_t from, bool (*isEnd)(uview), const ustr& endName) const {
    for (size_t j = from + 1; j < lines_.size(); ++j) {
      const uview s = skipLeadingBlanks(lines_[j].text);
      // A non-empty endName must equal all the text after the first '>' exactly, so
      // "EndDialog>Dlg1" closes Dlg1. An empty endName accepts the first end line.
      if (isEnd(s) && (endName.empty() || declaredAfterGt(s) == endName)) return j;
    }
    // npos when no end line follows.
    return npos;
  }
  static uview declaredAfterGt(uview s) {
    const size_t gt = s.find(u'>');
    return gt == uview::npos ? uview() : s.substr(gt + 1);
  }

  void checkLines() {
    // This first pass covers every expanded line, block comments and data blocks included, and
    // collects label and subroutine names so that forward jumps are found.
    std::set<ustr> labels, subs;
    for (const auto& l : lines_) {
      const uview s = skipLeadingBlanks(l.text);
      if (isLabelLine(s)) labels.insert(ustr(labelText(s)));
      if (startsWithNoCaseAscii(s, u"SRT")) subs.insert(ustr(declaredName(s, 4)));
    }
    // ifs and whiles are stacks of line indices; each end line pops the innermost one.
    std::vector<size_t> ifs, whiles;
    std::map<ustr, size_t> repeats;  // name -> line, until an Until names it
    std::set<ustr> untilNames;
    // next(i) passes over block comments as a run does.
    for (size_t i = 0; i < lines_.size(); i = next(i)) {
      const LineInfo& li = infos_[i];
      const uview s = skipLeadingBlanks(lines_[i].text);
      // The line that opens a block comment is itself skipped.
      if (li.opensBlock) continue;
      if (li.raw[0] == u'/' && li.raw[1] == u'/') continue;
      if (trimView(s).empty()) continue;
      const uview params = li.params();

      if (opensIfBlock(ctx_, s)) {
        ifs.push_back(i);
      } else if (beginsWith(s, u"ENDIF")) {
        if (ifs.empty()) {
          report(i, u"EndIf without If");
        } else {
          ifs.pop_back();
        }
      } else if (beginsWith(s, u"ELSE")) {
        // Else needs an open If but does not close it.
        if (ifs.empty()) report(i, u"Else without If");
      } else if (beginsWith(s, u"ENDWHILE")) {
        if (whiles.empty()) {
          report(i, u"EndWhile without While");
        } else {
          whiles.pop_back();
        }
      } else if (beginsWith(s, u"WHILE")) {
        whiles.push_back(i);
      } else if (beginsWith(s, u"REPEAT")) {
        // emplace keeps the first line for a name that is repeated.
        repeats.emplace(ustr(declaredName(s, 7)), i);
      }

      switch (li.kind) {
        case LineKind::Until: {
          const ustr name(repeatName(params));
          // Only Repeats above this line count, so an Until placed before its Repeat is reported
          // too. The name is still recorded for finishBlocks.
          if (literal(name) && !repeats.count(name)) report(i, u"Repeat>" + name + u" Not Found!");
          untilNames.insert(name);
          break;
        }
        case LineKind::Goto: {
          const ustr target(params);
          if (literal(target) && !labels.count(target)) report(i, u"Label " + target + u" Not Found!");
          break;
        }
        case LineKind::Gosub: {
          // Only the part before the first comma names the target, so "Sub1,a,b" gives "Sub1".
          // With no comma, find returns npos and min keeps the whole text.
          const ustr name(params.substr(0, std::min(params.size(), params.find(u','))));
          if (literal(name) && !subs.count(name)) report(i, u"Subroutine/Label " + name + u" Not Found!");
          break;
        }
        case LineKind::Srt: {
          const ustr name(declaredName(s, 4));
          bool ended = false;
          for (size_t j = next(i); j < lines_.size() && !ended; j = next(j)) {
            const uview e = skipLeadingBlanks(lines_[j].text);
            // The first END line after the Srt line, block comments passed over, whose declared
            // name matches ends the search.
            ended = startsWithNoCaseAscii(e, u"END") && declaredName(e, 4) == name;
          }
          if (!ended) report(i, u"ENDSUB For Subroutine " + name + u" Not Found!");
          break;
        }
        case LineKind::DefineDialog: {
          const ustr name(params);
          const size_t end = skipData(i, [](uview e) { return startsWithNoCaseAscii(e, u"ENDDIA"); }, name);
          if (end == npos) {
            report(i, u"EndDialog For Dialog " + name + u" Not Found!");
            // Without its end the rest of the script would be read as dialog data, so checking
            // stops here and only the open blocks are reported.
            return finishBlocks(ifs, whiles, repeats, untilNames);
          }
          // The loop step next(end) carries on after the end line.
          i = end;  // the block is data, read by the dialog reader
          continue;
        }
        case LineKind::VBScriptBlock: {
          // Availability is reported before the search, so an unavailable block that also lacks
          // VBEND gets both findings.
          reportUnavailable(i);
          const size_t end = skipData(i, [](uview e) { return equalsNoCaseAscii(e, u"VBEND"); }, ustr());
          if (end == npos) {
            report(i, u"VBSTART without VBEND");
            return finishBlocks(ifs, whiles, repeats, untilNames);
          }
          i = end;
          continue;
        }
        case LineKind::Handler:
          // minParams counts parameters and commas separate them, so minParams 3 needs at least 2
          // commas and "Cmd>a,b" is reported. Availability is checked only when the count is
          // enough, so a line gets at most one finding. A line without a command skips the count
          // check.
          if (li.command && li.commas < li.command->minParams - 1) {
            report(i, u"Missing parameters in function call (minimum of " + toDecimal(li.command->minParams) +
                          u" expected)");
          } else {
            reportUnavailable(i);
          }
          break;
        case LineKind::NeedsFour:
        case LineKind::NeedsThree:
          // NeedsFour needs 3 commas and NeedsThree needs 2.
          if (li.commas < (li.kind == LineKind::NeedsFour ? 3 : 2)) {
            report(i, u"Missing parameters in function call.");
          } else {
            reportUnavailable(i);
          }
          break;
        case LineKind::LabelToVar:
        case LineKind::ExportHex:
          // These kinds need two parameters and get no availability check.
          if (li.commas < 1) report(i, u"Missing parameters in function call.");
          break;
        case LineKind::Nothing:
          // A line with no action is reported as unknown unless knownWithoutAction accepts it.
          if (!knownWithoutAction(li.raw, s)) report(i, u"Unknown command: " + trim(li.keyword()));
          break;
        default:
          break;
      }
    }
    // Reached when the walk finishes; the data-block paths call it themselves and return.
    finishBlocks(ifs, whiles, repeats, untilNames);
  }

  void reportUnavailable(size_t i) {
    if (!commandAvailable(ctx_.rt, infos_[i])) report(i, trim(infos_[i].keyword()) + u" is not available in this version");
  }

  void finishBlocks(const std::vector<size_t>& ifs, const std::vector<size_t>& whiles,
                    const std::map<ustr, size_t>& repeats, const std::set<ustr>& untilNames) {
    // Whatever is left on the stacks was never closed.
    for (size_t i : ifs) report(i, u"If without EndIf");
    for (size_t i : whiles) report(i, u"While without EndWhile");
    // A Repeat counts as closed when any Until anywhere in the script names it.
    for (const auto& [name, i] : repeats)
      if (!untilNames.count(name)) report(i, u"Repeat>" + name + u" without Until");
  }

  // Lines that do nothing on purpose: markers, Exit and Include (run before the dispatcher), the ends
  // of blocks, and the name lines of data blocks.
  static bool knownWithoutAction(Code raw, uview s) {
    // The raw code is matched against these five three-letter codes; failing that, a line that
    // ends in ':' after a right trim counts as a name line.
    for (const char16_t* c : {u"LAB", u"REP", u"EXI", u"INC", u"END"})
      if (raw == Code(uview(c, 3))) return true;
    const uview t = trimRightView(s);
    return !t.empty() && t.back() == u':';
  }

  RunContext& ctx_;
  std::vector<std::unique_ptr<ustr>> names_;
  std::vector<SourceLine> lines_;
  std::vector<ustr> plain_;
  // One entry per lines_ entry, at the same index.
  std::vector<LineInfo> infos_;
  std::vector<Ordered> findings_;
};

}  // namespace

// A fresh Checker is made for each call, so no state carries over from one script to the next.
std::vector<CheckFinding> checkScript(RunContext& ctx, uview path) { return Checker(ctx).run(path); }

ustr findingText(const CheckFinding& f) {
  // For example "job.scp:12: EndIf without If".
  return f.file + u":" + toDecimal(int64_t(f.line)) + u": " + f.message;
}

}  // namespace cx::interp
