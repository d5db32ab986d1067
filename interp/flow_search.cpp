// Finding the targets of jumps. Searches pass over block comments; their results are cached until the
// line list changes, so a jump costs the same in a long script as in a short one.
#include "interp/comments.h"
#include "interp/flow_lines.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"

#include <algorithm>

namespace cx::interp {

// The maps are built on the first search and dropped by invalidate. emplace keeps the first line
// for a repeated name. The trimmed maps serve searches made while IGNORESPACES is on.
struct Run::SearchCache {
  bool labelsBuilt = false;
  std::unordered_map<ustr, size_t> labels, labelsTrimmed;
  bool subsBuilt = false;
  std::unordered_map<ustr, size_t> subs, subsTrimmed;
};

// Each line is analysed lazily, once. keywordAt and paramsAt are offsets into li.stripped, so
// stripped must not change after analysis. The comma count includes commas inside braces.
LineInfo& Run::info(size_t i) {
  if (infos_.size() != lines.size()) infos_.resize(lines.size());
  LineInfo& li = infos_[i];
  if (!li.ready) {
    li.raw = rawCode(lines[i]);
    li.stripped = stripInlineComments(lines[i]);
    li.opensBlock = opensBlockComment(li.stripped);
    li.refined = refineCode(li.raw, li.stripped);
    const LineParts parts = splitLine(li.stripped);
    const char16_t* base = li.stripped.data();
    li.keywordAt = uint32_t(parts.keyword.data() - base);
    li.keywordLen = uint32_t(parts.keyword.size());
    li.paramsAt = parts.params.empty() ? 0 : uint32_t(parts.params.data() - base);
    li.paramsLen = uint32_t(parts.params.size());
    li.commas = int(std::count(parts.params.begin(), parts.params.end(), u','));
    classifyLine(li);
    li.ready = true;
  }
  return li;
}

void Run::invalidate() {
  // The old entries are moved rather than destroyed, so a LineInfo reference taken before the line
  // list changed still refers to live storage.
  if (!infos_.empty()) retired_.push_back(std::move(infos_));
  infos_.clear();
  cache_.reset();
}

// at must be a valid index. The line at that index is replaced by the inserted lines, which may be
// none.
void Run::replaceLine(size_t at, std::vector<ustr> inserted) {
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(inserted.begin()),
               std::make_move_iterator(inserted.end()));
  invalidate();
}

// Returns i itself when line i does not open a block comment.
size_t Run::nextLine(size_t i) {
  while (i < lines.size() && info(i).opensBlock) i = skipBlockForward(lines, i);
  return i;
}

size_t Run::findLabel(uview name, bool trimLineLabel) {
  if (!cache_) cache_ = std::make_shared<SearchCache>();
  SearchCache& c = *cache_;
  if (!c.labelsBuilt) {
    for (size_t i = nextLine(0); i < lines.size(); i = nextLine(i + 1)) {
      uview s = skipLeadingBlanks(lines[i]);
      if (!isLabelLine(s)) continue;
      // For example, "Label>Start" gives the key "Start"; keys are case-sensitive.
      uview label = labelText(s);
      c.labels.emplace(ustr(label), i);  // the first line wins
      c.labelsTrimmed.emplace(trim(label), i);
    }
    c.labelsBuilt = true;
  }
  auto& map = trimLineLabel ? c.labelsTrimmed : c.labels;
  // The name is looked up as given in both maps.
  auto it = map.find(ustr(name));
  return it == map.end() ? npos : it->second;
}

size_t Run::findSubroutine(uview name, bool trimmed) {
  if (!cache_) cache_ = std::make_shared<SearchCache>();
  SearchCache& c = *cache_;
  if (!c.subsBuilt) {
    for (size_t i = nextLine(0); i < lines.size(); i = nextLine(i + 1)) {
      uview s = skipLeadingBlanks(lines[i]);
      if (!startsWithNoCaseAscii(s, u"SRT")) continue;
      // For example, "SRT>Calc" gives "Calc". In the trimmed map the searched name is trimmed too.
      uview sub = declaredName(s, 4);
      c.subs.emplace(ustr(sub), i);
      c.subsTrimmed.emplace(trim(sub), i);
    }
    c.subsBuilt = true;
  }
  auto& map = trimmed ? c.subsTrimmed : c.subs;
  auto it = map.find(trimmed ? trim(name) : ustr(name));
  return it == map.end() ? npos : it->second;
}

}  // namespace cx::interp
