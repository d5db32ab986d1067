// Parameter texts that a line resolves every time it runs, prepared once when the line first runs.
// The result is always exactly resolveParam's; what changes is its cost: a plain text (no references,
// no braces) is looked up as a bare name with its folding and index place worked out ahead and without
// copying the value, and a number read from a variable is parsed once per value, not once per read.
#pragma once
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

  // resolveParam(ctx, text) with re-resolution.
  ResolvedText resolve(interp::RunContext& ctx);
  const ustr& text() const { return literal_.text(); }
  // Resolution of this text runs no code that could store a variable: the result of another plan
  // stays valid across it.
  bool plain() const { return plain_; }

 private:
  VarValue literal_;  // the text as written, which remembers its number when resolution gives it back
  NameKey key_;       // plain texts: the name a bare look-up asks for
  LookupMemo memo_;
  bool plain_ = false;
  bool hasBlank_ = false;  // a text with a blank in it is never taken for a name
  ustr scratch_;           // results that are no variable's value, kept here so the view outlives the call
};

}  // namespace cx::vars
