#include "vars/param_plan.h"

#include <algorithm>

#include "interp/run_context.h"
#include "vars/params.h"
#include "vars/text_scan.h"

namespace cx::vars {

namespace {

bool braceShaped(uview t) { return t.size() >= 2 && t.front() == u'{' && t.back() == u'}'; }

// Whether /NAME=VALUE arguments are looked at: only those after the first inspected index are.
bool commandLineInspected(const interp::RunContext& ctx) {
  return ctx.rt.arguments.size() > ctx.rt.firstArgIndex + 1;
}

// The scope the walk of a resolution starts in: the innermost one, the global one alone under
// LOCALVARS "2".
size_t walkStart(const VarStore& store) {
  const ustr* lv = store.fixed(frLocalVars);
  return (!lv || holdsUnit(lv, u'2')) ? 0 : store.depth() - 1;
}

// A record's value as a resolution result. The switch records are set and restored while references
// are resolved: a copy keeps the result whatever happens to them.
ResolvedText valueOf(const VarRecord& r, size_t scope, size_t index, ustr& scratch) {
  if (scope == 0 && index <= frLocalVars) {
    scratch = r.value.text();
    return {scratch};
  }
  return {r.value.text(), &r.value};
}

}  // namespace

// Plain: no "%" (no references), not a braced expression, not the one name resolution answers from
// its switch record ("VAREXPLICIT"), and nothing a trim would remove, so that IGNORESPACES cannot
// change the text looked up. With references: the same, and every reference an ordinary name (not
// braced, not "VAREXPLICIT"). Anything else goes the general way.
ParamPlan::ParamPlan(uview text) {
  literal_ = text;
  const bool ordinary = !braceShaped(trimView(text)) && text != u"VAREXPLICIT" && trimView(text).size() == text.size();
  hasBlank_ = text.find(u' ') != uview::npos;
  if (!hasBlank_) key_ = NameKey(text);
  if (!ordinary) return;
  if (text.find(u'%') == uview::npos) {
    kind_ = Kind::Plain;
    return;
  }
  // The cut of the general substitution: a "%" without a closing one, or directly followed by one,
  // is literal (the second is looked at afresh); otherwise the name runs to the next "%".
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u'%') {
      ++i;
      continue;
    }
    const size_t close = text.find(u'%', i + 1);
    if (close == uview::npos) break;
    if (close == i + 1) {
      ++i;
      continue;
    }
    const uview name = text.substr(i + 1, close - i - 1);
    if (name == u"VAREXPLICIT" || braceShaped(name)) return;
    Reference r;
    r.at = static_cast<uint32_t>(i);
    r.length = static_cast<uint32_t>(name.size());
    r.blank = name.find(u' ') != uview::npos;
    if (!r.blank) r.key = NameKey(name);
    refs_.push_back(std::move(r));
    i = close + 1;
  }
  kind_ = Kind::References;
}

ResolvedText ParamPlan::resolve(interp::RunContext& ctx, bool reresolve) {
  switch (kind_) {
    case Kind::Plain: return resolvePlain(ctx);
    case Kind::References: return resolveReferences(ctx, reresolve);
    case Kind::General: break;
  }
  return general(ctx, reresolve);
}

ResolvedText ParamPlan::general(interp::RunContext& ctx, bool reresolve) {
  scratch_ = resolveParamAfresh(ctx, literal_.text(), reresolve);
  return {scratch_};
}

// The walk of resolveParam for a plain text: from the innermost scope (the global one alone under
// LOCALVARS "2") outwards, a scope without variables is passed over, and in the first other scope that
// holds the name its value is the result; a scope that does not hold it offers the command line's
// /NAME=VALUE before the walk goes on. Without either, the text itself.
ResolvedText ParamPlan::resolvePlain(interp::RunContext& ctx) {
  VarStore& store = ctx.vars;
  if (store.global().empty()) return general(ctx, true);
  const bool lookUp = !hasBlank_ && !fixedHolds(store, frVarExplicit, u'1') && !ctx.rt.stopFlag;
  const size_t start = walkStart(store);
  if (lookUp && !commandLineInspected(ctx)) {
    // Without command-line names the walk ends at the first scope that holds the name.
    VarRecord* r = store.find(key_, start, memo_);
    if (!r) return {literal_.text(), &literal_};
    return valueOf(*r, memo_.scope, memo_.index, scratch_);
  }
  bool commandLineAsked = false;
  for (size_t s = start + 1; s-- > 0;) {
    const Scope& scope = store.scopes()[s];
    if (scope.empty()) continue;
    if (lookUp) {
      const size_t idx = scope.find(key_);
      if (idx != Scope::npos) return valueOf(scope[idx], s, idx, scratch_);
    }
    if (!commandLineAsked) {
      commandLineAsked = true;
      if (commandLineValue(ctx, literal_.text(), scratch_)) return {scratch_};
    }
  }
  return {literal_.text(), &literal_};
}

void ParamPlan::substitute(interp::RunContext& ctx, size_t start, bool& lastFound) {
  const uview text = literal_.text();
  // What each reference gives is looked up first, so that the result is sized once and copied in.
  constexpr size_t kFew = 8;
  const VarRecord* found[kFew];
  const bool few = refs_.size() <= kFew;
  size_t length = text.size();
  if (few) {
    for (size_t k = 0; k < refs_.size(); ++k) {
      Reference& r = refs_[k];
      const VarRecord* rec = r.blank ? nullptr : ctx.vars.find(r.key, start, r.memo);
      // A variable whose value is its own name leaves the reference as it was written.
      if (rec && rec->value.text() == text.substr(r.at + 1, r.length)) rec = nullptr, lastFound = true;
      else lastFound = rec != nullptr;
      found[k] = rec;
      if (rec) length = length - r.length - 2 + rec->value.size();
    }
    scratch_.resize(length);
    char16_t* out = scratch_.data();
    size_t pos = 0;
    for (size_t k = 0; k < refs_.size(); ++k) {
      const Reference& r = refs_[k];
      const size_t end = found[k] ? r.at : r.at + r.length + 2;
      out = std::copy(text.data() + pos, text.data() + end, out);
      if (found[k]) out = std::copy(found[k]->value.text().begin(), found[k]->value.text().end(), out);
      pos = r.at + r.length + 2;
    }
    std::copy(text.data() + pos, text.data() + text.size(), out);
    return;
  }
  scratch_.clear();
  size_t pos = 0;
  for (Reference& r : refs_) {
    scratch_.append(text.substr(pos, r.at - pos));
    const uview name = text.substr(r.at + 1, r.length);
    const VarRecord* rec = r.blank ? nullptr : ctx.vars.find(r.key, start, r.memo);
    if (rec && rec->value.text() != name) {
      scratch_ += rec->value.text();
    } else {
      scratch_ += u'%';
      scratch_.append(name);
      scratch_ += u'%';
    }
    lastFound = rec != nullptr;
    pos = r.at + r.length + 2;
  }
  scratch_.append(text.substr(pos));
}

// The walk of resolveParam for a text with references, where no switch, command-line name or stop
// changes how names are looked up. In each scope from the innermost outwards: the whole text as a
// name; else the text with its references replaced (each reference resolved through all scopes), and
// with re-resolution that result as a name in the same scope. A scope ends the walk when it gave a
// variable's value or when the last reference named a variable. A result that holds references again
// goes the general way, which resolves those in turn.
ResolvedText ParamPlan::resolveReferences(interp::RunContext& ctx, bool reresolve) {
  VarStore& store = ctx.vars;
  if (store.global().empty() || ctx.rt.stopFlag || fixedHolds(store, frVarExplicit, u'1') ||
      fixedHolds(store, frIgnoreSpaces, u'1') || commandLineInspected(ctx))
    return general(ctx, reresolve);
  const size_t start = walkStart(store);
  const uview text = literal_.text();
  VarRecord* whole = hasBlank_ ? nullptr : store.find(key_, start, memo_);
  const size_t wholeScope = whole ? memo_.scope : Scope::npos;
  bool substituted = false, lastFound = false, asName = false;
  for (size_t s = start + 1; s-- > 0;) {
    const Scope& scope = store.scopes()[s];
    if (scope.empty()) continue;
    if (s == wholeScope) return valueOf(*whole, s, memo_.index, scratch_);
    if (!substituted) {
      substitute(ctx, start, lastFound);
      substituted = true;
      // Re-resolution looks the result up as a name unless it has a blank; without a "%" in it, that
      // is all it does, so a result with a blank is final and needs no search for the text in it.
      const uview out = scratch_;
      const bool percent = containsUnit(out, u'%');
      asName = reresolve && (percent || !containsUnit(out, u' ')) && out != text &&
               (out.size() < text.size() || out.find(text) == uview::npos);
      if (asName && percent) return general(ctx, reresolve);
    }
    if (asName) {
      const size_t idx = scope.findFolding(scratch_);
      if (idx != Scope::npos) return valueOf(scope[idx], s, idx, scratch_);
    }
    if (lastFound) break;
  }
  return {scratch_};
}

// Two places a text may sit in, the one used last first, so that two texts of one line that hash alike
// do not push each other out on every run of the line. A text is prepared when it comes a second
// time: texts built afresh each time (names computed by a loop) then cost a look here and no more.
ParamPlan* ParamCache::find(uview text) {
  // Texts without references resolve about as fast the general way: only those with references are kept.
  if (text.size() > kLongest || !containsUnit(text, u'%')) return nullptr;
  uint32_t h = 2166136261u;
  for (char16_t c : text) h = (h ^ c) * 16777619u;
  Entry* pair = &entries_[((h ^ (h >> 15)) * 2) & (kSlots - 1)];
  for (int k = 0; k < 2; ++k) {
    if (uview(pair[k].text) != text) continue;
    if (!pair[k].plan) pair[k].plan = std::make_unique<ParamPlan>(text);
    if (k == 1) std::swap(pair[0], pair[1]);
    return pair[0].plan.get();
  }
  pair[1].text.assign(text);
  pair[1].plan.reset();
  return nullptr;
}

}  // namespace cx::vars
