// Parameter texts: cutting them into parameters and resolving each one against the variable store.
#pragma once
#include <vector>

#include "core/text.h"
#include "vars/var_store.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

using interp::RunContext;

inline constexpr uview kCommaMarker = u"\\COMMA\\";

// A brace group standing alone between commas gets its commas replaced by the marker, so that
// cutting at commas keeps the group whole. Applied by the dispatcher before every handler call.
ustr protectBraceCommas(uview params);

// First-comma cutting: the text before the first comma (empty when there is none) and the text after
// it (the whole text when there is none).
uview beforeFirstComma(uview text);
uview afterFirstComma(uview text);

// Cuts off the next parameter: returns the text before the first comma and leaves the rest in text;
// without a comma, returns the whole text and leaves text empty.
ustr takeParam(uview& text);

// The list split: items separated by commas; an item that begins with a double quote runs to its
// closing quote, a doubled quote inside stands for one, and the quotes are removed. A text that ends
// with a comma has a final empty item; an empty text has no items.
std::vector<ustr> splitList(uview text);

// The value of a parameter: bare variable names, %name% references, /NAME=VALUE command-line
// parameters and braced expressions.
ustr resolveParam(RunContext& ctx, uview text, bool reresolve = true);
// The same without the prepared forms of repeated texts: every step worked out afresh.
ustr resolveParamAfresh(RunContext& ctx, uview text, bool reresolve = true);
// The record a bare variable name reaches, walking the scopes as resolution does; nullptr when no
// scope holds it. upperName must be folded already. Used where the run reads its own switches before
// every line, so that they cost one look-up per scope.
const ustr* findVariable(RunContext& ctx, uview upperName);
const ustr* findVariable(RunContext& ctx, const NameKey& key);
// The same look-up, remembered in memo for the next time the same place asks.
const ustr* findVariable(RunContext& ctx, const NameKey& key, LookupMemo& memo);
ustr resolveParamFound(RunContext& ctx, uview text, bool& found, bool reresolve = true);
// Substitutes %name% references as expression literals (for braced expressions and conditions).
ustr getVariablesDelimed(RunContext& ctx, uview text);

// The text of a switch variable written with percent signs, such as %IGNOREERRORS%: its value, or the
// text itself when the variable is not set.
inline ustr switchValue(RunContext& ctx, uview percentName) { return resolveParam(ctx, percentName); }
// A switch is defined when it resolves to something other than its own %NAME% text.
bool switchDefined(RunContext& ctx, uview percentName);

// The /NAME=VALUE command-line parameter of that name (ASCII case ignored), if any.
bool commandLineValue(RunContext& ctx, uview name, ustr& value);

// A run setting such as BROWSER_EXE or XL_APPLICATION: the script's variable of that name when it is set,
// else the /NAME=VALUE command-line parameter. False when neither gives one.
bool settingValue(RunContext& ctx, uview name, ustr& value);

}  // namespace cx::vars
