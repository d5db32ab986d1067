// RegEx: all matches of a Perl-compatible regular expression (optionally written as an easy pattern)
// into an array, and optionally the text with every match replaced. The engine works on the UTF-16
// text directly, with 16-bit code units.
#include <pcre2.h>

#include <list>
#include <memory>
#include <utility>

#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/easyPattern.h"
#include "vars/params.h"
#include "vars/store_ops.h"
#include "vars/string_common.h"

namespace cx::vars {
namespace {

using interp::RunContext;

// Case-insensitive and "." matching line breaks unless the pattern says otherwise. UTF makes a surrogate
// pair one character and folds case beyond ASCII; UCP gives \w, \d, \b and the POSIX classes their
// Unicode meaning, so [[:alpha:]] (the easy pattern's "letters") matches accented letters too.
// MATCH_INVALID_UTF lets a text with a lone surrogate be searched instead of refused.
constexpr uint32_t kCompileOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_DOTALL;

// Compiled patterns are kept, most recent first: scripts run the same RegEx line in loops.
constexpr size_t kCacheSize = 16;
// Deeply nested patterns need more than the JIT's default 32 KiB stack.
constexpr size_t kJitStackMax = size_t(1) << 20;

PCRE2_SPTR sptr(const char16_t* p) {
  return reinterpret_cast<PCRE2_SPTR>(p);
}

ustr engineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
  if (n < 0) return u"error " + toDecimal(code);
  return ustr(reinterpret_cast<const char16_t*>(buffer), size_t(n));
}

// [[:upper:]] and [[:lower:]] stay case-sensitive in the case-insensitive pattern. The wrapping group
// must not capture: an extra capturing group would renumber the script's own groups, and $1 in a
// replacement would then name the wrong text.
ustr keepCaseClasses(uview pattern) {
  return replaceAll(replaceAll(pattern, u"[[:upper:]]", u"(?-i:[[:upper:]])"), u"[[:lower:]]", u"(?-i:[[:lower:]])");
}

class CompiledPattern {
 public:
  CompiledPattern(ustr text, pcre2_code* code)
      : text_(std::move(text)), code_(code), data_(pcre2_match_data_create_from_pattern(code, nullptr)) {
    // The interpreter remains when the JIT is unavailable for this pattern or platform.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  }
  ~CompiledPattern() {
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  const ustr& text() const { return text_; }
  pcre2_code* code() const { return code_; }
  pcre2_match_data* data() const { return data_; }

 private:
  ustr text_;
  pcre2_code* code_;
  pcre2_match_data* data_;  // reused by every match of this pattern
};

struct Engine {
  // Shared: a command keeps its pattern alive while it stores matches, and storing can report an error
  // whose message box lets an event handler run other RegEx lines that push it out of the cache.
  std::list<std::shared_ptr<CompiledPattern>> cache;
  pcre2_match_context* matchContext = nullptr;
  pcre2_jit_stack* jitStack = nullptr;

  Engine() {
    matchContext = pcre2_match_context_create(nullptr);
    jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
    if (matchContext != nullptr && jitStack != nullptr) pcre2_jit_stack_assign(matchContext, nullptr, jitStack);
  }
  ~Engine() {
    cache.clear();
    pcre2_jit_stack_free(jitStack);
    pcre2_match_context_free(matchContext);
  }

  // The compiled pattern, or nullptr with the message to report.
  std::shared_ptr<CompiledPattern> compile(const ustr& pattern, ustr& error) {
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if ((*it)->text() == pattern) {
        cache.splice(cache.begin(), cache, it);
        return cache.front();
      }
    }
    int code = 0;
    PCRE2_SIZE offset = 0;
    // The length is passed: a pattern may hold a NUL character.
    pcre2_code* re = pcre2_compile(sptr(pattern.data()), pattern.size(), kCompileOptions, &code, &offset, nullptr);
    if (re == nullptr) {
      error = u"Regular expression error at position " + toDecimalUnsigned(offset + 1) + u": " + engineMessage(code);
      return nullptr;
    }
    auto compiled = std::make_shared<CompiledPattern>(pattern, re);
    if (compiled->data() == nullptr) {
      error = u"Regular expression error: out of memory";
      return nullptr;
    }
    cache.push_front(std::move(compiled));
    if (cache.size() > kCacheSize) cache.pop_back();
    return cache.front();
  }
};

Engine& engine() {
  thread_local Engine e;
  return e;
}

// Calls onMatch(start, end) for every non-overlapping match from the start, with the match data of that
// match current. After an empty match the next one may not be empty at the same place, so "x*" over
// "ab" gives three empty matches and never loops. That next search is an ordinary one with
// NOTEMPTY_ATSTART (the leftmost match at or after the place, non-empty at the place itself), which the
// JIT runs: an anchored retry at the place would leave the JIT for the interpreter, which checks the
// whole subject's encoding on every call and made patterns that match empty text quadratic.
// Returns 0 or the engine's error code (the matches before the error have been passed on).
template <typename OnMatch>
int forEachMatch(const CompiledPattern& re, pcre2_match_context* mc, uview subject, OnMatch onMatch) {
  const char16_t empty = 0;
  const PCRE2_SPTR s = sptr(subject.empty() ? &empty : subject.data());
  const size_t length = subject.size();
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(re.data());
  size_t start = 0;
  uint32_t options = 0;
  while (start <= length) {
    const int rc = pcre2_match(re.code(), s, length, start, options, re.data(), mc);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) return rc;
    const size_t from = ov[0], to = ov[1];
    if (from > to || to < start) return PCRE2_ERROR_INTERNAL;  // cannot happen; never loop on it
    onMatch(from, to);
    options = 0;
    if (from == to) {
      if (to == length) break;
      options = PCRE2_NOTEMPTY_ATSTART;
    }
    start = to;
  }
  return 0;
}

// The text with every match replaced, in the engine's replacement syntax: $1, ${1}, ${name}, $$.
// A group that took no part in the match gives an empty text; a group the pattern does not have is an
// error. The matches are those of forEachMatch, each replacement made from its own match data, so the
// work stays linear. Returns 0 or the engine's error code.
int replaceAllMatches(const CompiledPattern& re, pcre2_match_context* mc, uview subject, uview replacement, ustr& out) {
  constexpr uint32_t options = PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                               PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  const char16_t empty = 0;
  const char16_t* subjectData = subject.empty() ? &empty : subject.data();
  const char16_t* replacementData = replacement.empty() ? &empty : replacement.data();
  out.clear();
  out.reserve(subject.size());
  ustr piece(replacement.size() + 64, u'\0');
  size_t copied = 0;
  int failure = 0;
  const int rc = forEachMatch(re, mc, subject, [&](size_t from, size_t to) {
    if (failure) return;
    out.append(subject.substr(copied, from - copied));
    copied = to;
    for (int attempt = 0; attempt < 2; ++attempt) {
      PCRE2_SIZE pieceLength = piece.size();
      const int src = pcre2_substitute(re.code(), sptr(subjectData), subject.size(), 0, options, re.data(), mc,
                                       sptr(replacementData), replacement.size(),
                                       reinterpret_cast<PCRE2_UCHAR*>(piece.data()), &pieceLength);
      if (src >= 0) {
        out.append(piece.data(), pieceLength);
        return;
      }
      if (src != PCRE2_ERROR_NOMEMORY) {
        failure = src;
        return;
      }
      piece.assign(pieceLength, u'\0');  // the length the engine asked for, with room for its terminator
    }
    failure = PCRE2_ERROR_NOMEMORY;
  });
  if (rc != 0) return rc;
  if (failure != 0) return failure;
  out.append(subject.substr(copied));
  return 0;
}

// The header of the matches array and the count of matches (the count has a name of its own).
void finishMatches(RunContext& ctx, uview array, uview countName, size_t count) {
  const ArrayMember member{array};
  putVariable(ctx, array, u"<array>", &member);
  putVariable(ctx, countName, toDecimalUnsigned(count));
}

// pattern, text, easy flag, matches array, count variable, replace flag[, replacement, result]
void cxRegEx(RunContext& ctx, const ustr& params) {
  uview rest = params;
  ustr pattern = resolveParam(ctx, takeParam(rest));
  const ustr text = resolveParam(ctx, takeParam(rest));
  const ustr easy = resolveParam(ctx, takeParam(rest));
  const ustr array = takeParam(rest);
  const ustr countName = takeParam(rest);
  const ustr replaceFlag = resolveParam(ctx, takeParam(rest));
  const ustr replacement = resolveParam(ctx, takeParam(rest));
  const uview resultName = rest;

  if (easy == u"1") {
    EasyPatternResult translated = translateEasyPattern(pattern);
    if (translated.ok()) {
      pattern = std::move(translated.pattern);
    } else {
      interp::performError(ctx, translated.error);  // and go on with the pattern as written
    }
  }
  pattern = keepCaseClasses(pattern);

  Engine& eng = engine();
  ustr error;
  const std::shared_ptr<CompiledPattern> re = eng.compile(pattern, error);
  if (re == nullptr) {
    // A pattern that cannot run finds nothing; the count says so to a script that ignores errors.
    interp::performError(ctx, error);
    finishMatches(ctx, array, countName, 0);
    return;
  }
  // Each match is stored as it is found: no list of all matches is built first.
  const uview subject = text;
  size_t count = 0;
  const int rc = forEachMatch(*re, eng.matchContext, subject, [&](size_t from, size_t to) {
    putArrayElement(ctx, array, ++count, subject.substr(from, to - from));
  });
  finishMatches(ctx, array, countName, count);
  if (rc != 0) {
    // The engine gave up part-way (a runaway pattern hits the match limit): what was found is kept and
    // counted, and the failure is reported.
    interp::performError(ctx, u"Regular expression error: " + engineMessage(rc));
    return;
  }

  if (replaceFlag != u"1") return;
  ustr replaced;
  const int replaceRc = replaceAllMatches(*re, eng.matchContext, text, replacement, replaced);
  if (replaceRc != 0) {
    interp::performError(ctx, u"Regular expression replacement error: " + engineMessage(replaceRc));
    return;
  }
  putVariable(ctx, resultName, replaced);
}

}  // namespace

std::span<const interp::HandlerEntry> regexHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxRegEx", cxRegEx},
  };
  return rows;
}

}  // namespace cx::vars
