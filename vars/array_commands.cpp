// The array commands. An array is a naming convention over ordinary variables: the header A holds
// "<array>", A_count the number of elements, and the elements are A followed by a suffix pattern whose
// every lower-case "n" stands for the element number (default "_n": A_1, A_2, ...; A_0 is optional).
#include <algorithm>

#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/locale.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {

namespace {

using interp::RunContext;

constexpr uview kHeaderValue = u"<array>";
constexpr uview kDefaultPattern = u"_n";

// The array a first parameter names. A parameter that is the array's header names itself; any other
// is resolved, so a variable holding an array's name may be given. isHeader tells which case it was.
ustr arrayNameOf(RunContext& ctx, const ustr& param, bool* isHeader = nullptr) {
  ustr resolved = resolveParam(ctx, param);
  const bool header = resolved == kHeaderValue;
  if (isHeader) *isHeader = header;
  return header ? param : resolved;
}

ustr elementName(uview array, uview pattern, size_t k) {
  ustr name(array);
  const ustr number = toDecimalUnsigned(k);
  for (char16_t c : pattern) {
    if (c == u'n') {
      name += number;
    } else {
      name.push_back(c);
    }
  }
  return name;
}

// Without an "n" every element number gives the same name: the walks below then look at one element
// only, instead of finding it again for ever.
bool patternNumbers(uview pattern) {
  return pattern.find(u'n') != uview::npos;
}

// Whether a variable of that name can be read here, and its value. This is the variable that
// resolution would find, looked up in the store itself: resolving the name and comparing the result
// with the name would take an element for missing when VAREXPLICIT is "1" (bare names are not looked
// up then) or when its value happens to be its own name, and the commands would then skip, overwrite
// or lose it.
bool visibleValue(RunContext& ctx, uview name, ustr& value) {
  const VarStore& store = ctx.vars;
  const uview t = store.fixedIs(frIgnoreSpaces, u"1") ? trimView(name) : name;
  const ustr* lv = store.fixed(frLocalVars);
  const size_t start = (!lv || *lv == u"2") ? 0 : store.depth() - 1;
  const ustr upper = upperAscii(t);
  for (size_t s = start + 1; s-- > 0;) {
    const Scope& scope = store.scopes()[s];
    size_t idx = scope.find(upper);
    if (idx != Scope::npos) {
      value = scope[idx].value.text();
      return true;
    }
  }
  return commandLineValue(ctx, t, value);
}

// The elements that exist, walking from element 0: a missing element 0 is passed over, the first
// missing element after it ends the walk.
struct ExistingElements {
  size_t first = 0;  // number of the first element found
  std::vector<ustr> values;
};

ExistingElements existingElements(RunContext& ctx, uview array, uview pattern) {
  ExistingElements found;
  const bool numbered = patternNumbers(pattern);
  for (size_t k = 0;; ++k) {
    ustr value;
    if (visibleValue(ctx, elementName(array, pattern, k), value)) {
      if (found.values.empty()) found.first = k;
      found.values.push_back(std::move(value));
    } else if (k >= 1) {
      break;
    }
    if (!numbered) break;
  }
  return found;
}

// The members of an array held by one scope: element 0 if the scope holds it, then elements 1, 2, ...
// as long as the scope holds them. Values are copied out so the records may go away.
struct ScopeMembers {
  bool hasZero = false;
  std::vector<size_t> numbers;
  std::vector<size_t> records;
  std::vector<ustr> values;
};

ScopeMembers membersIn(const Scope& scope, uview array, uview pattern) {
  ScopeMembers m;
  const bool numbered = patternNumbers(pattern);
  for (size_t k = 0;; ++k) {
    size_t idx = scope.find(upperAscii(elementName(array, pattern, k)));
    if (idx != Scope::npos) {
      m.hasZero = m.hasZero || k == 0;
      m.numbers.push_back(k);
      m.records.push_back(idx);
      m.values.push_back(scope[idx].value.text());
    } else if (k >= 1) {
      break;
    }
    if (!numbered) break;
  }
  return m;
}

// Deletes the given records of scope s in one pass. The fixed first records of the global scope stay:
// the store and resolution read them by position.
void eraseMembers(RunContext& ctx, size_t s, std::vector<size_t> records) {
  if (s == 0) std::erase_if(records, [](size_t idx) { return idx <= frLocalVars; });
  ctx.vars.scopes()[s].eraseMany(std::move(records));
}

// Simple case folding to lower case of the letters of ASCII, Latin-1, Latin Extended-A, Greek and the
// basic Cyrillic alphabet, as Unicode's simple folding maps them. Other characters stay as they are.
// A fixed table rather than the user's locale keeps the sort order the same on every machine.
char16_t foldCase(char16_t c) {
  if (c < 0x80) return asciiLower(c);
  if (c == 0xB5) return 0x3BC;  // micro sign folds to mu
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 0x20);
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;  // no simple pair
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return u's';
    // Pairs are upper case at even positions, except in two runs where they start at odd ones.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool upper = oddUpper ? (c & 1) : !(c & 1);
    return upper ? char16_t(c + 1) : c;
  }
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return char16_t(c + 0x25);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return char16_t(c + 0x3F);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 0x20);
  if (c == 0x3C2) return 0x3C3;  // final sigma
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);
  return c;
}

// Case-insensitive order; texts that differ only in case are ordered by code unit, so the result does
// not depend on the order the values came in.
bool sortsBefore(const ustr& a, const ustr& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t fa = foldCase(a[i]), fb = foldCase(b[i]);
    if (fa != fb) return fa < fb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void cxArrayCount(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p = splitList(params);
  if (p.size() < 2) {
    interp::performError(ctx, u"Missing parameters in ArrayCount");
    return;
  }
  const ustr array = arrayNameOf(ctx, p[0]);
  const ustr pattern = p.size() == 3 ? resolveParam(ctx, p[2]) : ustr(kDefaultPattern);
  const size_t count = existingElements(ctx, array, pattern).values.size();
  putVariable(ctx, p[1], toDecimalUnsigned(count));
}

void cxArraySort(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p = splitList(params);
  if (p.empty()) {
    interp::performError(ctx, u"Missing parameters in ArraySort");
    return;
  }
  const ustr array = arrayNameOf(ctx, p[0]);
  const ustr pattern = p.size() == 2 ? resolveParam(ctx, p[1]) : ustr(kDefaultPattern);
  ExistingElements e = existingElements(ctx, array, pattern);
  platform::Locale* locale = ctx.os().locale;
  if (locale && locale->hasCollation()) {
    // The user's order; texts it counts as equal are ordered by code unit, so that the result does not
    // depend on the order the values came in.
    std::sort(e.values.begin(), e.values.end(), [locale](const ustr& a, const ustr& b) {
      const int c = locale->collateNoCase(a, b);
      return c != 0 ? c < 0 : a < b;
    });
  } else {
    std::sort(e.values.begin(), e.values.end(), sortsBefore);
  }
  for (size_t i = 0; i < e.values.size(); ++i) putVariable(ctx, elementName(array, pattern, e.first + i), e.values[i]);
}

void cxArrayDim(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p = splitList(params);
  if (p.size() != 2) return;
  const ustr array = arrayNameOf(ctx, p[0]);
  const int32_t size = MyStrToInt(resolveParam(ctx, p[1]));
  const ArrayMember member{array, kDefaultPattern};
  for (int64_t i = 1; i <= size; ++i) {
    const ustr name = elementName(array, kDefaultPattern, size_t(i));
    ustr value;
    // An existing element keeps its value; storing it again only marks it as touched.
    if (!visibleValue(ctx, name, value)) value.clear();
    putVariable(ctx, name, value, &member);
  }
  putVariable(ctx, array, kHeaderValue, &member);
}

void cxDeleteArray(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p = splitList(params);
  if (p.empty()) {
    interp::performError(ctx, u"Missing parameters in DeleteArray");
    return;
  }
  bool header = false;
  const ustr array = arrayNameOf(ctx, p[0], &header);
  if (header) {
    deleteVariable(ctx, p[0]);
    deleteVariable(ctx, p[0] + u"_COUNT");
  }
  const ustr pattern = p.size() == 2 ? resolveParam(ctx, p[1]) : ustr(kDefaultPattern);
  // The innermost scope that holds element 0 is the array's own; outer scopes are left alone then.
  for (size_t s = ctx.vars.depth(); s-- > 0;) {
    ScopeMembers m = membersIn(ctx.vars.scopes()[s], array, pattern);
    eraseMembers(ctx, s, std::move(m.records));
    if (m.hasZero) break;
  }
}

// Copying and renaming share one walk. Both carry element 0 along with elements 1, 2, ...: a rename
// must not lose it, and a copy then gives the same array as a rename would, so that counting or sorting
// the copy gives what the source gives.
void copyArray(RunContext& ctx, const ustr& params, bool rename) {
  std::vector<ustr> p = splitList(params);
  if (p.size() < 3) {
    interp::performError(ctx, rename ? u"Missing parameters in ArrayRename" : u"Missing parameters in ArrayCopy");
    return;
  }
  bool header = false;
  const ustr source = arrayNameOf(ctx, p[0], &header);
  ustr pattern = resolveParam(ctx, p[1]);
  if (pattern.empty()) pattern = kDefaultPattern;
  // The destination is named like the source: resolving an existing array's name would give "<array>".
  const ustr dest = arrayNameOf(ctx, p[2]);
  const ArrayMember member{dest, pattern};

  // Each part of the source is read (and for a rename removed) before the destination is written, so a
  // destination whose names overlap the source's, or equal them, neither feeds the walk nor is removed.
  bool destHeaderStored = false;
  if (header) {
    const ustr countName = source + u"_COUNT";
    ustr count;
    const bool hasCount = visibleValue(ctx, countName, count);
    if (rename) {
      deleteVariable(ctx, source);
      deleteVariable(ctx, countName);
    }
    // A rename moves the header even without a count, so an array with no elements is not lost.
    if (hasCount || rename) {
      putVariable(ctx, dest, kHeaderValue, &member);
      destHeaderStored = true;
    }
    if (hasCount) putVariable(ctx, dest + u"_count", count);
  }

  for (size_t s = ctx.vars.depth(); s-- > 0;) {
    ScopeMembers m = membersIn(ctx.vars.scopes()[s], source, pattern);
    if (rename) eraseMembers(ctx, s, std::move(m.records));
    for (size_t i = 0; i < m.values.size(); ++i) {
      if (!destHeaderStored) {
        putVariable(ctx, dest, kHeaderValue, &member);
        destHeaderStored = true;
      }
      putVariable(ctx, elementName(dest, pattern, m.numbers[i]), m.values[i], &member);
    }
    // A rename takes the array from the innermost scope that holds its element 0 only.
    if (rename && m.hasZero) break;
  }
}

void cxCopArray(RunContext& ctx, const ustr& params) {
  copyArray(ctx, params, false);
}
void cxRenameArray(RunContext& ctx, const ustr& params) {
  copyArray(ctx, params, true);
}

}  // namespace

std::span<const interp::HandlerEntry> arrayHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxArrayCount", cxArrayCount},   {"cxArraySort", cxArraySort}, {"cxArrayDim", cxArrayDim},
      {"cxDeleteArray", cxDeleteArray}, {"cxCopArray", cxCopArray},   {"cxRenameArray", cxRenameArray},
  };
  return rows;
}

}  // namespace cx::vars
