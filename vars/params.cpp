#include "vars/params.h"

#include <algorithm>
#include <unordered_set>

#include "core/errors.h"
#include "interp/run_context.h"
#include "vars/brace_eval.h"
#include "vars/param_plan.h"
#include "vars/text_scan.h"

namespace cx::vars {

namespace {

// Chains of references that refer back to themselves stop at this depth instead of recursing without
// end; the text reached so far is the result.
constexpr int kMaxResolveDepth = 64;

// Resolutions started inside a resolution (a braced expression inside a braced expression, ...).
constexpr int kMaxNesting = 64;
// The work one resolution may do: substituted references and the text they add. Far beyond what a
// script writes, reached in a fraction of a second by references that double each other.
constexpr uint64_t kMaxSubstitutions = 1000000;
constexpr uint64_t kMaxSubstitutedUnits = uint64_t(1) << 28;

// Entered by every resolution; the outermost one starts a new work budget.
class ResolutionScope {
 public:
  explicit ResolutionScope(RunContext& ctx) : r_(ctx.resolution) {
    if (r_.nesting >= kMaxNesting) throw ScriptFault(u"Expression nested too deeply");
    if (r_.nesting++ == 0) r_.substitutions = r_.substitutedUnits = 0;
  }
  ~ResolutionScope() { --r_.nesting; }
  ResolutionScope(const ResolutionScope&) = delete;
  ResolutionScope& operator=(const ResolutionScope&) = delete;

 private:
  RunContext::Resolution& r_;
};

void chargeSubstitution(RunContext& ctx, size_t units) {
  auto& r = ctx.resolution;
  if (++r.substitutions > kMaxSubstitutions || (r.substitutedUnits += units) > kMaxSubstitutedUnits)
    throw ScriptFault(u"Variable references expand without end (references that refer to each other?)");
}

// Sets a fixed switch record for the duration of a scope.
class FixedOverride {
 public:
  FixedOverride(VarStore& store, FixedRecord rec, uview value) : store_(store), rec_(rec) {
    if (store.global().size() > size_t(rec)) {
      active_ = true;
      saved_ = store.global()[rec].value.text();
      store.global()[rec].value = value;
    }
  }
  ~FixedOverride() {
    if (active_ && store_.global().size() > size_t(rec_)) store_.global()[rec_].value = std::move(saved_);
  }

 private:
  VarStore& store_;
  FixedRecord rec_;
  bool active_ = false;
  ustr saved_;
};

ustr resolveFound(RunContext& ctx, uview text, bool& found, bool reresolve, int depth);

ustr resolveInScope(RunContext& ctx, uview text, size_t s, bool& found, bool reresolve, int depth) {
  VarStore& store = ctx.vars;
  if (store.scopes()[s].empty()) return ustr(text);
  const bool varExplicit = store.global().empty() ? false : fixedHolds(store, frVarExplicit, u'1');
  const bool ignoreSpaces = fixedHolds(store, frIgnoreSpaces, u'1');
  uview t = ignoreSpaces ? trimView(text) : text;

  if (!varExplicit && t.find(u' ') == uview::npos && !ctx.rt.stopFlag) {
    const Scope& scope = store.scopes()[s];
    size_t idx = scope.findFolding(t);
    if (idx != Scope::npos) {
      found = true;
      return scope[idx].value.text();
    }
  }
  ustr cl;
  if (commandLineValue(ctx, t, cl)) {
    found = true;
    return cl;
  }
  if (t.find(u'%') == uview::npos) return ustr(t);

  ustr out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    char16_t c = t[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t close = t.find(u'%', i + 1);
    if (close == uview::npos) {
      out.push_back(c);
      ++i;
      continue;
    }
    uview name = t.substr(i + 1, close - i - 1);
    if (name.empty()) {
      out.push_back(u'%');
      ++i;  // the second "%" is looked at afresh
      continue;
    }
    ustr value;
    if (name == u"VAREXPLICIT") {
      const ustr* v = store.fixed(frVarExplicit);
      value = v ? *v : ustr(name);
    } else if (depth >= kMaxResolveDepth) {
      value = ustr(name);
    } else {
      FixedOverride plain(store, frVarExplicit, u"0");
      bool f = false;
      value = resolveFound(ctx, name, f, reresolve, depth + 1);
      found = f;
    }
    if (value != name) {
      chargeSubstitution(ctx, value.size());
      out += value;
    } else {
      out.push_back(u'%');
      out += name;
      out.push_back(u'%');
    }
    i = close + 1;
  }
  if (out == t || !reresolve) return out;
  if (out.find(t) != ustr::npos) return out;
  if (depth >= kMaxResolveDepth) return out;
  if (ignoreSpaces) {
    FixedOverride keep(store, frIgnoreSpaces, u"0");
    return resolveInScope(ctx, out, s, found, true, depth + 1);
  }
  return resolveInScope(ctx, out, s, found, true, depth + 1);
}

ustr resolveFound(RunContext& ctx, uview text, bool& found, bool reresolve, int depth) {
  VarStore& store = ctx.vars;
  if (text == u"VAREXPLICIT") {
    const ustr* v = store.fixed(frVarExplicit);
    return v ? *v : ustr(text);
  }
  // A braced expression is evaluated once, whatever scope the walk starts in; its references are
  // resolved through all scopes.
  uview braced = fixedHolds(store, frIgnoreSpaces, u'1') ? trimView(text) : text;
  if (braced.size() >= 2 && braced.front() == u'{' && braced.back() == u'}' && !store.global().empty() &&
      depth < kMaxResolveDepth) {
    bool f = false;
    if (resolveFound(ctx, u"%DISABLE_COMPLEX_EXPRESSIONS%", f, true, depth + 1) != u"1") {
      BraceResult r = evaluateBraceParam(ctx, braced);
      if (r.hasValue) return r.value;
      if (!r.continueAsText) return ustr(braced);
    }
  }
  const ustr* lv = store.fixed(frLocalVars);
  size_t start = (!lv || holdsUnit(lv, u'2')) ? 0 : store.depth() - 1;
  ustr result;
  for (size_t s = start + 1; s-- > 0;) {
    found = false;
    result = resolveInScope(ctx, text, s, found, reresolve, depth);
    if (found) break;
  }
  return result;
}


}  // namespace

bool settingValue(RunContext& ctx, uview name, ustr& value) {
  const ustr percent = u"%" + ustr(name) + u"%";
  if (switchDefined(ctx, percent)) {
    value = switchValue(ctx, percent);
    return true;
  }
  return commandLineValue(ctx, name, value);
}

bool commandLineValue(RunContext& ctx, uview name, ustr& value) {
  const auto& args = ctx.rt.arguments;
  // Arguments are inspected only when there are more of them than the first inspected index.
  const size_t paramCount = args.empty() ? 0 : args.size() - 1;
  if (paramCount <= ctx.rt.firstArgIndex) return false;
  for (size_t i = ctx.rt.firstArgIndex; i < args.size(); ++i) {
    const ustr& a = args[i];
    if (a.empty() || a[0] != u'/') continue;
    size_t eq = a.find(u'=');
    if (eq == ustr::npos) continue;
    if (equalsNoCaseAscii(uview(a).substr(1, eq - 1), name)) {
      value = a.substr(eq + 1);
      return true;
    }
  }
  return false;
}

const ustr* findVariable(RunContext& ctx, uview upperName) { return findVariable(ctx, NameKey(upperName)); }

const ustr* findVariable(RunContext& ctx, const NameKey& key) {
  VarStore& store = ctx.vars;
  const ustr* lv = store.fixed(frLocalVars);
  size_t start = (!lv || holdsUnit(lv, u'2')) ? 0 : store.depth() - 1;
  for (size_t s = start + 1; s-- > 0;) {
    const Scope& scope = store.scopes()[s];
    size_t idx = scope.find(key);
    if (idx != Scope::npos) return &scope[idx].value.text();
  }
  return nullptr;
}

const ustr* findVariable(RunContext& ctx, const NameKey& key, LookupMemo& memo) {
  VarStore& store = ctx.vars;
  const ustr* lv = store.fixed(frLocalVars);
  const size_t start = (!lv || holdsUnit(lv, u'2')) ? 0 : store.depth() - 1;
  const VarRecord* r = store.find(key, start, memo);
  return r ? &r->value.text() : nullptr;
}

ustr resolveParamFound(RunContext& ctx, uview text, bool& found, bool reresolve) {
  ResolutionScope scope(ctx);
  found = false;
  return resolveFound(ctx, text, found, reresolve, 0);
}

ustr resolveParamAfresh(RunContext& ctx, uview text, bool reresolve) {
  ResolutionScope scope(ctx);
  bool found = false;
  return resolveFound(ctx, text, found, reresolve, 0);
}

// Resolutions started inside another one (a braced expression's texts) go the general way, so that an
// entry of the cache is never replaced while its own resolution is under way.
ustr resolveParam(RunContext& ctx, uview text, bool reresolve) {
  if (reresolve && ctx.resolution.nesting == 0) {
    if (ParamPlan* plan = ctx.paramCache.find(text)) return ustr(plan->resolve(ctx).text);
  }
  return resolveParamAfresh(ctx, text, reresolve);
}

bool switchDefined(RunContext& ctx, uview percentName) { return resolveParam(ctx, percentName) != percentName; }

ustr protectBraceCommas(uview p) {
  if (p.find(u'{') == uview::npos) return ustr(p);
  const size_t n = p.size();
  // Brace groups that begin at the start or after a comma and end at the end or before a comma, the
  // shortest such group; a group does not run across a line feed. closeAt[q]: the first position at
  // or after q that can end a group, npos when a line feed or the end comes first. One pass from the
  // right keeps the search linear however many braces the text holds.
  std::vector<size_t> closeAt(n + 1, uview::npos);
  for (size_t q = n; q-- > 0;) {
    if (p[q] == u'\n') continue;  // stays npos: no group runs across it
    const bool ends = p[q] == u'}' && (q + 1 == n || p[q + 1] == u',');
    closeAt[q] = ends ? q : closeAt[q + 1];
  }
  struct Group {
    size_t at, len;
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < n;) {
    if (p[i] == u'{' && (i == 0 || p[i - 1] == u',') && i + 1 < n && closeAt[i + 1] != uview::npos) {
      const size_t end = closeAt[i + 1];
      groups.push_back({i, end + 1 - i});
      i = end + 1;
      continue;
    }
    ++i;
  }
  // Every occurrence of a group's text has its commas replaced, not only the group itself: a comma is
  // protected when it lies inside a group or inside a copy of one elsewhere in the text.
  std::vector<bool> protect(n, false);
  std::unordered_set<std::u16string_view> texts;
  std::vector<size_t> lengths;
  for (const Group& g : groups) {
    uview text = p.substr(g.at, g.len);
    if (text.find(u',') == uview::npos) continue;
    for (size_t k = g.at; k < g.at + g.len; ++k) protect[k] = p[k] == u',';
    if (texts.insert(text).second) lengths.push_back(g.len);
  }
  if (texts.empty()) return ustr(p);
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != u'{') continue;
    for (size_t len : lengths) {
      if (i + len > n) break;
      if (p[i + len - 1] != u'}' || !texts.count(p.substr(i, len))) continue;
      for (size_t k = i; k < i + len; ++k) protect[k] = protect[k] || p[k] == u',';
    }
  }
  ustr out;
  out.reserve(n + 16);
  for (size_t i = 0; i < n; ++i) {
    if (protect[i])
      out += kCommaMarker;
    else
      out.push_back(p[i]);
  }
  return out;
}

uview beforeFirstComma(uview text) {
  size_t c = text.find(u',');
  return c == uview::npos ? uview() : text.substr(0, c);
}

uview afterFirstComma(uview text) {
  size_t c = text.find(u',');
  return c == uview::npos ? text : text.substr(c + 1);
}

ustr takeParam(uview& text) {
  size_t c = text.find(u',');
  if (c == uview::npos) {
    ustr all(text);
    text = uview();
    return all;
  }
  ustr first(text.substr(0, c));
  text = text.substr(c + 1);
  return first;
}

std::vector<ustr> splitList(uview text) {
  std::vector<ustr> items;
  if (text.empty()) return items;
  size_t i = 0;
  for (;;) {
    ustr item;
    if (i < text.size() && text[i] == u'"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == u'"') {
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            item.push_back(u'"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.push_back(text[i++]);
      }
      // Text after the closing quote up to the next comma belongs to the item.
      while (i < text.size() && text[i] != u',') item.push_back(text[i++]);
    } else {
      while (i < text.size() && text[i] != u',') item.push_back(text[i++]);
    }
    items.push_back(std::move(item));
    if (i >= text.size()) break;
    ++i;  // the comma
    if (i == text.size()) {
      items.emplace_back();
      break;
    }
  }
  return items;
}

namespace {

bool readsAsNumber(uview v) {
  if (v.empty() || v == u"." || v[0] == u'e' || v[0] == u'E') return false;
  size_t i = 0;
  if (v[i] == u'+' || v[i] == u'-') ++i;
  size_t digits = 0;
  while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') ++i, ++digits;
  if (i < v.size() && v[i] == u'.') {
    ++i;
    while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < v.size() && (v[i] == u'e' || v[i] == u'E')) {
    ++i;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) ++i;
    size_t ed = 0;
    while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') ++i, ++ed;
    if (ed == 0) return false;
  }
  return i == v.size();
}

ustr quoteLiteral(uview v) {
  ustr out = u"\"";
  for (char16_t c : v) {
    if (c == u'"') out.push_back(u'"');
    out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

}  // namespace

ustr getVariablesDelimed(RunContext& ctx, uview t) {
  if (t.find(u'%') == uview::npos) return ustr(t);
  ResolutionScope scope(ctx);
  ustr out;
  size_t i = 0;
  while (i < t.size()) {
    char16_t c = t[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t close = t.find(u'%', i + 1);
    if (close == uview::npos) {
      out.push_back(c);
      ++i;
      continue;
    }
    uview name = t.substr(i + 1, close - i - 1);
    ustr value;
    {
      FixedOverride plain(ctx.vars, frVarExplicit, u"0");
      value = resolveParam(ctx, name, true);
    }
    if (value != name) chargeSubstitution(ctx, value.size());
    if (value == name) {
      out += u"\"\"";
    } else if (readsAsNumber(value)) {
      out += value;
    } else if (value.empty()) {
      out += u"\"\"";
    } else if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
      // A value that is already a quoted text is taken as that text: its outer quotes delimit the
      // literal and the quotes inside are doubled, so the expression reads the text it holds.
      out += quoteLiteral(uview(value).substr(1, value.size() - 2));
    } else {
      out += quoteLiteral(value);
    }
    i = close + 1;
  }
  return out;
}

}  // namespace cx::vars
