/*
 * Writes variables into the run's scope stack. putVariable settles the name first: it applies the
 * self-reference guard, diverts LOCALVARS to its fixed record and trims the name under
 * IGNORESPACES. It then hands the name to storeUnder, which reads the LOCALVARS record to choose
 * which scopes to search and where a new record goes. Each store stamps the record with the
 * clock's tick count. The key-based putVariable skips the name settling for names canStoreByKey
 * accepts, and reserveVariables sizes the scope that storeUnder creates in.
 */
#include "vars/store_ops.h"

#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/params.h"
#include "vars/text_scan.h"

namespace cx::vars {

// With a number, the record keeps it beside its text; an update and a new record alike get the
// current tick count.
static void storeInto(interp::RunContext& ctx, VarRecord& rec, uview value, const double* number) {
  if (number) {
    rec.value.assignNumber(value, *number);
  } else {
    rec.value = value;
  }
  rec.setTick = ctx.os().clock->tickCount();
}

static void storeInto(interp::RunContext& ctx, Scope& scope, size_t idx, uview value, const double* number) {
  storeInto(ctx, scope[idx], value, number);
}

// Steps of a store after the name is settled: where the LOCALVARS rules look for it and where a new
// variable goes.
static void storeUnder(interp::RunContext& ctx, const NameKey& key, uview value, const double* number,
                       const ArrayMember* array, LookupMemo* memo = nullptr) {
  VarStore& store = ctx.vars;
  const ustr* lv = store.fixed(frLocalVars);
  // Scope 0 is global. By default the search starts innermost and walks outward, creating
  // innermost. LOCALVARS "0" starts one scope out (depth 3 gives row 1) and creates in the global
  // scope. "1" searches and creates innermost only. "2" uses the global scope only.
  const size_t inner = store.depth() - 1;
  size_t row = inner;
  bool searchOuter = true;
  size_t target = inner;
  if (holdsUnit(lv, u'0')) {
    row = inner > 0 ? inner - 1 : 0;
    target = 0;
  } else if (holdsUnit(lv, u'1')) {
    searchOuter = false;
  } else if (holdsUnit(lv, u'2')) {
    row = 0;
    searchOuter = false;
    target = 0;
  }

  // Where only the global scope is searched, a line that stores again and again remembers the record.
  if (memo && row == 0) {
    if (VarRecord* r = store.find(key, 0, *memo)) {
      storeInto(ctx, *r, value, number);
      return;
    }
  }
  Scope& start = store.scopes()[row];
  size_t idx = start.find(key);
  if (idx != Scope::npos) {
    storeInto(ctx, start, idx, value, number);
    return;
  }
  if (searchOuter) {
    bool updated = false;
    // Every outer scope holding the name is updated, not just the nearest: from row 2, copies in
    // scopes 1 and 0 both receive the value.
    for (size_t s = row; s-- > 0;) {
      Scope& sc = store.scopes()[s];
      size_t i = sc.find(key);
      if (i != Scope::npos) {
        storeInto(ctx, sc, i, value, number);
        updated = true;
      }
    }
    if (updated) return;
  }
  // Not found where searched, so the variable is created in target, tagged with its array when one
  // is given.
  VarRecord rec;
  rec.name = key.upper;
  storeInto(ctx, rec, value, number);
  if (array) {
    rec.isArrayElement = true;
    rec.arrayTag = store.tagFor(array->arrayName, array->pattern);
  }
  store.scopes()[target].append(std::move(rec));
}

void putVariable(interp::RunContext& ctx, uview name, uview value, const ArrayMember* array) {
  if (name.empty()) return;
  VarStore& store = ctx.vars;
  ustr cleaned;
  // If the value names %name% and the name resolves to itself, every such reference is removed and
  // reported, and the store continues.
  if (containsUnit(value, u'%')) {
    const ustr selfRef = u"%" + ustr(name) + u"%";
    if (value.find(selfRef) != uview::npos && resolveParam(ctx, name) == name) {
      interp::performError(ctx, u"Dangerous variable assignment - variable name refers to itself but does not resolve. " +
                                    ustr(name) + u" will be replaced with an empty string");
      cleaned = replaceAll(value, selfRef, u"");
      value = cleaned;
    }
  }
  ustr upper = upperAscii(name);
  // The switch goes straight into its fixed global record, where storeUnder reads it, and bypasses
  // the scope search.
  if (upper == u"LOCALVARS" && store.global().size() > frLocalVars) {
    storeInto(ctx, store.global(), frLocalVars, value, nullptr);
    return;
  }
  // The trim comes after upper-casing; a name of only blanks stores nothing.
  if (fixedHolds(store, frIgnoreSpaces, u'1')) upper = trim(upper);
  if (upper.empty()) return;
  storeUnder(ctx, NameKey(upper), value, nullptr, array);
}

bool canStoreByKey(uview name) {
  if (name.empty() || trimView(name).size() != name.size() || name.find(u'%') != uview::npos) return false;
  return !equalsNoCaseAscii(name, u"LOCALVARS");
}

void putVariable(interp::RunContext& ctx, uview name, const NameKey& key, uview value, const double* number,
                 LookupMemo* memo) {
  // A value with a reference in it may refer to the variable itself: the general way checks that.
  if (containsUnit(value, u'%')) {
    putVariable(ctx, name, value);
    return;
  }
  storeUnder(ctx, key, value, number, nullptr, memo);
}

void reserveVariables(interp::RunContext& ctx, size_t count) {
  VarStore& store = ctx.vars;
  // Without a LOCALVARS record, the innermost scope is reserved.
  const ustr* lv = store.fixed(frLocalVars);
  // New variables go where putVariable creates them: the global scope under LOCALVARS "0" and "2".
  const bool global = lv && (*lv == u"0" || *lv == u"2");
  (global ? store.global() : store.innermost()).reserve(count);
}

void putGlobal(interp::RunContext& ctx, uview name, uview value) {
  Scope& g = ctx.vars.global();
  // There is no IGNORESPACES trim and no LOCALVARS handling here; the upper-cased name is used as
  // it is.
  ustr upper = upperAscii(name);
  size_t idx = g.find(upper);
  if (idx != Scope::npos) {
    storeInto(ctx, g, idx, value, nullptr);
    return;
  }
  VarRecord rec;
  rec.name = std::move(upper);
  rec.value = value;
  rec.setTick = ctx.os().clock->tickCount();
  g.append(std::move(rec));
}

bool deleteVariable(interp::RunContext& ctx, uview name) {
  ustr upper = upperAscii(name);
  auto& scopes = ctx.vars.scopes();
  for (size_t s = scopes.size(); s-- > 0;) {
    size_t idx = scopes[s].find(upper);
    if (idx == Scope::npos) continue;
    // Fixed global records up to frLocalVars are refused, so their positions stay valid.
    if (s == 0 && idx <= frLocalVars) return false;
    scopes[s].erase(idx);
    return true;
  }
  return false;
}

}  // namespace cx::vars
