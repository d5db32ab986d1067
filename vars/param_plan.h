// Parameter texts that a line resolves every time it runs, prepared once when the line first runs.
// The result is always exactly resolveParam's; what changes is its cost: a plain text (no references,
// no braces) is looked up as a bare name with its folding and index place worked out ahead and without
// copying the value; a text with %name% references is cut once into its literal pieces and its
// references, each reference with its name folded and placed ahead; and a number read from a variable
// is parsed once per value, not once per read.
#pragma once
#include <memory>
#include <vector>

#include "core/text.h"
#include "vars/var_store.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

// What a resolution gave. The view stays valid until the next store, resolution or run of code that
// may store (a handler, an expression's message box); copy it before any of those.
struct ResolvedText {
  uview text;
  const VarValue* value = nullptr;  // the value the whole text came from, which remembers its number

  // isPlainNumber of the text.
  bool plainNumber(double& out) const { return value ? value->plainNumber(out) : isPlainNumber(text, out); }
};

class ParamPlan {
 public:
  ParamPlan() = default;
  explicit ParamPlan(uview text);

  // resolveParam(ctx, text, reresolve).
  ResolvedText resolve(interp::RunContext& ctx, bool reresolve = true);
  const ustr& text() const { return literal_.text(); }
  // Resolution of this text runs no code that could store a variable: the result of another plan
  // stays valid across it.
  bool plain() const { return kind_ == Kind::Plain; }

 private:
  enum class Kind : uint8_t { General, Plain, References };
  // A %name% reference: where its first "%" is, the length of the name, and the name made ready.
  struct Reference {
    uint32_t at = 0, length = 0;
    bool blank = false;  // a name with a blank in it is never looked up
    NameKey key;
    LookupMemo memo;
  };
  ResolvedText resolvePlain(interp::RunContext& ctx);
  ResolvedText resolveReferences(interp::RunContext& ctx, bool reresolve);
  ResolvedText general(interp::RunContext& ctx, bool reresolve);
  // Writes the text with every reference replaced into scratch_; lastFound tells whether the last
  // reference named a variable (the walk over the scopes stops on it).
  void substitute(interp::RunContext& ctx, size_t start, bool& lastFound);

  VarValue literal_;  // the text as written, which remembers its number when resolution gives it back
  NameKey key_;       // the name a look-up of the whole text asks for
  LookupMemo memo_;
  Kind kind_ = Kind::General;
  bool hasBlank_ = false;  // a text with a blank in it is never taken for a name
  std::vector<Reference> refs_;
  ustr scratch_;  // results that are no variable's value, kept here so the view outlives the call
};

// Prepared forms of the parameter texts handlers resolve, by their text: a handler's line gives the
// same texts every time it runs, so each is cut and folded once. Content-keyed, so an entry cannot
// go stale; values are always read from the store.
class ParamCache {
 public:
  // The prepared form of the text, or nullptr when the general way must resolve it.
  ParamPlan* find(uview text);

 private:
  static constexpr size_t kSlots = 64;
  static constexpr size_t kLongest = 48;  // longer texts are rarely repeated and costly to hash
  struct Entry {
    ustr text;
    std::unique_ptr<ParamPlan> plan;
  };
  Entry entries_[kSlots];
};

}  // namespace cx::vars
