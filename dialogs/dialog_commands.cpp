// The dialog run time: Show>, GetDialogAction>, ResetDialogAction>, CloseDialog> and the property,
// font, colour, focus and visibility commands. Keyword-notation dialogs are tied to variables named
// after the dialog and its controls, copied between the controls and the store here.
#include "dialogs/bitmap_data.h"
#include "dialogs/dialog_list.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run.h"
#include "platform/platform.h"
#include "platform/std_streams.h"
#include "platform/unattended_dialogs.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::dialogs {

using interp::RunContext;

namespace {

// Everything the tie of one dialog needs: its window, its variable prefix and the store.
class Tie {
 public:
  // The component list is taken once, here; every index i in this class is a position in it, and
  // it is the same index that getProperty and setProperty take.
  Tie(RunContext& ctx, DialogEntry& e) : ctx_(ctx), e_(e), w_(*e.window), comps_(w_.components()) {}

  // The value of %D.name[suffix]%: the variable, or the reference itself when it is not set.
  // Read once, not resolved again: a template such as %name% comes back as written.
  ustr var(size_t i, uview suffix = {}) { return vars::resolveParam(ctx_, u"%" + name(i, suffix) + u"%", false); }
  bool defined(size_t i, uview suffix) { return vars::switchDefined(ctx_, u"%" + name(i, suffix) + u"%"); }
  void put(size_t i, uview value, uview suffix = {}) { vars::putVariable(ctx_, name(i, suffix), value); }
  // The success flag of getProperty is dropped, so an unknown property reads as an empty string.
  ustr get(size_t i, uview prop) {
    ustr v;
    w_.getProperty(int(i), prop, v);
    return v;
  }
  void set(size_t i, uview prop, uview value) { w_.setProperty(int(i), prop, value); }
  ustr resolve(uview t) { return vars::resolveParam(ctx_, t); }
  const ustr& cls(size_t i) const { return comps_[i].className; }
  size_t size() const { return comps_.size(); }
  bool named(size_t i) const { return !comps_[i].name.empty(); }

  // The text a list, combo box or radio group shows as selected.
  ustr selection(size_t i, bool multi) {
    // With MultiSelect on, the control's own SelectedItems text is the answer. Otherwise ItemIndex
    // picks one line of Items.Text. For items "red\r\ngreen" and ItemIndex 1, the split gives
    // "red\r" and "green", and "green" comes back. An index of -1, or one past the end, gives an
    // empty string.
    if (multi) return get(i, u"SelectedItems");
    int idx = vars::MyStrToInt(get(i, u"ItemIndex"));
    std::vector<ustr> items = splitAll(get(i, u"Items.Text"), u'\n');
    if (idx < 0 || size_t(idx) >= items.size()) return ustr();
    ustr s = items[size_t(idx)];
    // Splitting on LF alone leaves the CR of a CR LF line ending, and it is removed here.
    if (!s.empty() && s.back() == u'\r') s.pop_back();
    return s;
  }

 private:
  // A variable name is the dialog name, a dot, the component name, then the suffix as given. So
  // dialog D, list L and suffix ".ItemIndex" give D.L.ItemIndex.
  ustr name(size_t i, uview suffix) { return e_.name + u"." + comps_[i].name + ustr(suffix); }
  RunContext& ctx_;
  DialogEntry& e_;
  DialogWindow& w_;
  std::vector<ComponentInfo> comps_;
};

// Each byte becomes two upper-case hex digits, high half first. A byte of 165 becomes "A5", and
// empty input gives an empty string.
ustr bytesToHex(const std::string& bytes) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  ustr out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Only the word True, in any letter case, counts as true here; "1" is false. boolText gives the
// spelling that the Checked and Visible properties take.
bool isTrue(uview v) { return equalsNoCaseAscii(v, u"TRUE"); }
const char16_t* boolText(bool b) { return b ? u"True" : u"False"; }

// A remembered value read as a boolean: "True"/"False" in any case, or a number (0 false).
bool asBoolean(uview v) {
  if (equalsNoCaseAscii(v, u"TRUE")) return true;
  if (equalsNoCaseAscii(v, u"FALSE")) return false;
  // Any text that is neither word goes through MyStrToInt, so "0" reads as false and "5" as true.
  return vars::MyStrToInt(v) != 0;
}

// Show> of a keyword-notation dialog copies the templates into the variables and shows resolved text.
void fillKeyword(RunContext& ctx, DialogEntry& e) {
  DialogWindow& w = *e.window;
  ustr caption;
  w.getProperty(-1, u"Caption", caption);
  // The window caption is resolved in place but kept in no variable, so nothing later restores its
  // template.
  w.setProperty(-1, u"Caption", vars::resolveParam(ctx, caption));
  Tie t(ctx, e);
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t.named(i)) continue;
    const ustr& c = t.cls(i);
    if (c == u"TLabel" || c == u"TBitBtn") {
      const ustr cap = t.get(i, u"Caption");
      // The variable keeps the unresolved template. getResults and ResetDialogAction give it back
      // to the control later.
      t.put(i, cap);
      t.set(i, u"Caption", t.resolve(cap));
      // A button ends a modal showing with its result number.
      if (c == u"TBitBtn") t.set(i, u"ModalResult", t.get(i, u"Tag"));
    } else if (c == u"TEdit" || c == u"TMemo") {
      const ustr text = t.get(i, u"Text");
      t.put(i, text);
      t.set(i, u"Text", t.resolve(text));
    } else if (c == u"TCheckBox") {
      // Order matters for a check box. A resolved Hint sets the first state. Then a variable
      // holding True or False, in any case, overrides it. Last, the resulting state is stored, so
      // a variable with any other text never changes the box.
      t.set(i, u"Caption", t.resolve(t.get(i, u"Caption")));
      const ustr hint = t.get(i, u"Hint");
      if (!hint.empty()) t.set(i, u"Checked", boolText(isTrue(t.resolve(hint))));
      const ustr v = t.var(i);
      if (isTrue(v) || equalsNoCaseAscii(v, u"FALSE")) t.set(i, u"Checked", boolText(isTrue(v)));
      t.put(i, t.get(i, u"Checked"));
    } else if (c == u"TListBox" || c == u"TComboBox" || c == u"TRadioGroup") {
      const ustr items = t.get(i, u"Items.Text");
      t.put(i, items);
      // The resolved items are trimmed, so blank lines at either end do not become items.
      t.set(i, u"Items.Text", trim(t.resolve(items)));
      // ItemIndex comes from D.C.ItemIndex. It is set after Items.Text because new items clear the
      // selection.
      t.set(i, u"ItemIndex", toDecimal(vars::MyStrToInt(t.var(i, u".ItemIndex"))));
    }
  }
}

void getResults(RunContext& ctx, DialogEntry& e, const ustr& resultVar, bool storeAction) {
  DialogWindow& w = *e.window;
  // showMode 0 marks a showing that waited. Only then do the controls get their templates back
  // after being read.
  const bool modal = e.showMode == 0;
  // A window that is no longer visible reports "2", the same action as a dialog closed by its
  // close box.
  if (!modal && storeAction) vars::putVariable(ctx, resultVar, w.visible() ? w.action() : ustr(u"2"));
  Tie t(ctx, e);
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t.named(i)) continue;
    const ustr& c = t.cls(i);
    if (c == u"TLabel" || c == u"TBitBtn") {
      t.set(i, u"Caption", t.var(i));
    } else if (c == u"TEdit" || c == u"TMemo") {
      // The template is read before put replaces it with what the user entered, so the template
      // can be handed back to the control.
      const ustr remembered = t.var(i);
      t.put(i, t.get(i, u"Text"));
      if (modal) t.set(i, u"Text", remembered);
    } else if (c == u"TCheckBox") {
      const ustr remembered = t.var(i);
      t.put(i, t.get(i, u"Checked"));
      if (modal) t.set(i, u"Checked", boolText(asBoolean(remembered)));
    } else if (c == u"TListBox" || c == u"TComboBox") {
      // A combo box whose list is open is skipped entirely; its variables keep their earlier
      // values.
      if (c == u"TComboBox" && t.get(i, u"DroppedDown") == u"True") continue;
      const ustr remembered = t.var(i);
      // Three variables are written: D.C.ItemIndex, D.C.Items.Text and D.C, which gets the
      // selected text.
      t.put(i, t.get(i, u"ItemIndex"), u".ItemIndex");
      t.put(i, t.get(i, u"Items.Text"), u".Items.Text");
      t.put(i, t.selection(i, c == u"TListBox" && t.get(i, u"MultiSelect") == u"True"));
      if (modal) t.set(i, u"Items.Text", remembered);
    } else if (c == u"TRadioGroup") {
      const ustr remembered = t.var(i);
      t.put(i, t.get(i, u"ItemIndex"), u".ItemIndex");
      t.put(i, t.selection(i, false));
      if (modal) t.set(i, u"Items.Text", remembered);
    } else if (c == u"TPageControl") {
      // For a page control, the variable D.C gets the index of the page on show.
      t.put(i, t.get(i, u"ActivePageIndex"));
    }
  }
}

// The dialog named by a command's first parameter (blanks around it removed where asked).
DialogEntry* findDialog(RunContext& ctx, uview resolvedName) { return dialogList(ctx).find(resolvedName); }

// A dialog without a window (a build without a desktop) can be defined but not driven.
bool needsWindow(RunContext& ctx, DialogEntry& e, uview command) {
  if (e.window) return true;
  interp::reportUnsupported(ctx, command);
  return false;
}

// A run nobody watches (-UNATTENDED) has no one to answer a dialog that waits: it ends at once as if
// its close box had been pressed (result and action "2"), and a keyword-notation dialog's variables
// receive what its controls hold, as after a cancel. Both builds answer so, with or without a window.
bool unattended(RunContext& ctx) { return dynamic_cast<const platform::UnattendedDialogs*>(ctx.os().dialogs) != nullptr; }

void cancelUnattended(RunContext& ctx, DialogEntry& e, const ustr& resultVar) {
  platform::standardStreams().writeError(u"Dialog " + e.name + u" cannot be answered in an unattended run: taken as cancelled");
  // For keyword notation, fillKeyword runs first so that the variables hold the templates.
  // showMode 0 then makes getResults read the controls and restore the templates, as after a modal
  // showing.
  if (e.window && e.notation == 0) {
    e.showMode = 0;
    fillKeyword(ctx, e);
  }
  if (e.window) e.window->setAction(u"2");
  vars::putVariable(ctx, resultVar, u"2");
  // storeAction is false because the result variable already holds "2".
  if (e.window && e.notation == 0) getResults(ctx, e, resultVar, false);
}

void cxShowDialog(RunContext& ctx, const ustr& params) {
  // The dialog name is resolved; the result variable after the comma is taken as written. "Login"
  // shows the dialog without waiting. "Login,r" waits and puts the result number into r.
  const size_t comma = params.find(u',');
  const ustr name = trim(vars::resolveParam(ctx, uview(params).substr(0, comma)));
  const ustr resultVar = comma == ustr::npos ? ustr() : trim(uview(params).substr(comma + 1));
  DialogEntry* e = findDialog(ctx, name);
  if (!e) {
    interp::performError(ctx, u"Cannot Show Dialog " + upperAscii(name) + u". Not Found");
    return;
  }
  const bool wait = !resultVar.empty();
  if (wait && unattended(ctx)) {
    cancelUnattended(ctx, *e, resultVar);
    return;
  }
  if (!needsWindow(ctx, *e, u"Show")) return;
  DialogWindow& w = *e->window;
  if (e->notation == 0) {
    // -1 marks a showing that does not wait, so getResults does not put templates back into the
    // controls of a window still open.
    e->showMode = wait ? 0 : -1;
    fillKeyword(ctx, *e);
    if (!wait) {
      // The action is reset to "0" before a showing without waiting, so GetDialogAction reads 0
      // until the user acts.
      w.setAction(u"0");
      w.show();
      return;
    }
  } else if (!wait) {
    w.show();
    return;
  }
  interp::Runtime& rt = ctx.rt;
  // The predicate is asked while the dialog waits, so stopping the run can end the modal loop.
  const int result = w.showModal([&rt, &ctx] { return rt.stopFlag || ctx.stopRequest; });
  vars::putVariable(ctx, resultVar, toDecimal(result));
  // storeAction is false here because resultVar already holds the modal result.
  if (e->notation == 0) getResults(ctx, *e, resultVar, false);
}

void GetDialogResults(RunContext& ctx, const ustr& params) {
  const ustr name = trim(vars::resolveParam(ctx, vars::beforeFirstComma(params)));
  const ustr resultVar(vars::afterFirstComma(params));
  DialogEntry* e = findDialog(ctx, name);
  if (!e) {
    interp::performError(ctx, u"Dialog " + name + u" Not found in GetDialogAction");
    return;
  }
  if (!needsWindow(ctx, *e, u"GetDialogAction")) return;
  if (e->notation == 0) {
    getResults(ctx, *e, resultVar, true);
  } else {
    // Dialogs of other notations have no tied variables; only the action, or "2" when hidden, is
    // stored.
    vars::putVariable(ctx, resultVar, e->window->visible() ? e->window->action() : ustr(u"2"));
  }
}

void ResetDialogAction(RunContext& ctx, const ustr& params) {
  const ustr name = trim(vars::resolveParam(ctx, params));
  DialogEntry* e = findDialog(ctx, name);
  if (!e) {
    interp::performError(ctx, u"Dialog " + name + u" Not found in ResetDialogAction");
    return;
  }
  if (!needsWindow(ctx, *e, u"ResetDialogAction")) return;
  // The action goes back to "0" for every notation. Only keyword notation also reloads its
  // controls from the variables.
  e->window->setAction(u"0");
  if (e->notation != 0) return;
  Tie t(ctx, *e);
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t.named(i)) continue;
    const ustr& c = t.cls(i);
    if (c == u"TLabel" || c == u"TBitBtn") {
      t.set(i, u"Caption", t.var(i));
    } else if (c == u"TEdit") {
      t.set(i, u"Text", t.var(i));
      // The Hint is changed only when a D.C.fbinit variable exists, so a hint set elsewhere is
      // kept.
      if (t.defined(i, u".fbinit"))
        t.set(i, u"Hint", t.var(i, u".fbinit"));
    } else if (c == u"TMemo") {
      t.set(i, u"Text", t.var(i));
    } else if (c == u"TListBox" || c == u"TComboBox") {
      if (c == u"TComboBox" && t.get(i, u"DroppedDown") == u"True") continue;
      const ustr items = t.var(i, u".Items.Text");
      // The items are replaced only when they differ from D.C.Items.Text. ItemIndex is set after
      // them, because new items clear the selection.
      if (t.get(i, u"Items.Text") != items) t.set(i, u"Items.Text", items);
      t.set(i, u"ItemIndex", toDecimal(vars::MyStrToInt(t.var(i, u".ItemIndex"))));
    } else if (c == u"TRadioGroup") {
      t.set(i, u"ItemIndex", toDecimal(vars::MyStrToInt(t.var(i, u".ItemIndex"))));
    } else if (c == u"TCheckBox") {
      t.set(i, u"Checked", boolText(isTrue(t.var(i))));
    } else if (c == u"TProgressBar") {
      t.set(i, u"Position", toDecimal(vars::MyStrToInt(t.var(i))));
    } else if (c == u"TPageControl") {
      t.set(i, u"ActivePageIndex", toDecimal(vars::MyStrToInt(t.var(i))));
    } else if (c == u"TImage") {
      // A picture file when it exists, otherwise bitmap data embedded in the script.
      const ustr file = t.var(i);
      // Without a current run there are no script lines to search, so the name goes to PictureName
      // even when no such file exists.
      if (ctx.os().files->fileExists(file) || !ctx.currentRun) {
        t.set(i, u"PictureName", file);
      } else {
        // The bitmap bytes found under that name in the script's lines go to the control as hex
        // text.
        t.set(i, u"BitmapData", bytesToHex(embeddedBitmap(ctx.currentRun->lines, file)));
      }
    }
  }
}

void CloseDialog(RunContext& ctx, const ustr& params) {
  DialogEntry* e = findDialog(ctx, trim(vars::resolveParam(ctx, params)));
  // An unknown dialog, or one without a window, is ignored with no error.
  if (e && e->window) e->window->close(false);
}

// The components of a dialog whose name matches (letter case ignored); an empty name gives the
// window itself (-1) unless everyWhenEmpty asks for every component.
std::vector<int> targets(DialogEntry& e, uview object, bool everyWhenEmpty = false) {
  std::vector<int> out;
  const auto comps = e.window->components();
  // An empty object name means the window (-1), unless everyWhenEmpty is set. A name that matches
  // nothing gives an empty list, and the callers then do nothing.
  if (object.empty() && !everyWhenEmpty) return {-1};
  for (size_t i = 0; i < comps.size(); ++i)
    if (object.empty() || equalsNoCaseAscii(comps[i].name, object)) out.push_back(int(i));
  return out;
}

// The first commas cut the parameters; the last field takes the rest of the line.
std::vector<ustr> cutFields(uview params, size_t count) {
  std::vector<ustr> out;
  // The first count-1 fields end at a comma; the last takes the rest. For "D,E,Caption,a,b" and
  // count 4, this gives "D", "E", "Caption" and "a,b".
  for (size_t i = 0; i + 1 < count; ++i) {
    size_t comma = params.find(u',');
    out.emplace_back(params.substr(0, comma));
    // Once the commas run out, every later field is empty, so "D" with count 4 gives "D", "", "",
    // "".
    params = comma == uview::npos ? uview() : params.substr(comma + 1);
  }
  out.emplace_back(params);
  return out;
}

void GetDialogObjectProperty(RunContext& ctx, const ustr& params) {
  auto f = cutFields(params, 4);
  DialogEntry* e = findDialog(ctx, vars::resolveParam(ctx, f[0]));
  if (!e || !e->window) return;
  const ustr object = vars::resolveParam(ctx, f[1]);
  auto t = targets(*e, object);
  if (t.empty()) return;
  ustr value;
  // Only the first component that matches is read. A property the window cannot give stores the
  // text NO_SUCH_PROPERTY.
  if (!e->window->getProperty(t.front(), vars::resolveParam(ctx, f[2]), value)) value = u"NO_SUCH_PROPERTY";
  // The fourth field is the variable's name as written; it is not resolved.
  vars::putVariable(ctx, f[3], value);
}

void SetDialogObjectProperty(RunContext& ctx, const ustr& params) {
  auto f = cutFields(params, 4);
  DialogEntry* e = findDialog(ctx, vars::resolveParam(ctx, f[0]));
  if (!e || !e->window) return;
  auto t = targets(*e, vars::resolveParam(ctx, f[1]));
  if (!t.empty()) e->window->setProperty(t.front(), vars::resolveParam(ctx, f[2]), vars::resolveParam(ctx, f[3]));
}

void SetDialogObjectFont(RunContext& ctx, const ustr& params) {
  auto f = cutFields(params, 6);
  DialogEntry* e = findDialog(ctx, vars::resolveParam(ctx, f[0]));
  if (!e || !e->window) return;
  const ustr font = vars::resolveParam(ctx, f[2]);
  // Size and colour go through MyStrToInt and back to decimal text, so only a whole number reaches
  // the window.
  const ustr size = toDecimal(vars::MyStrToInt(vars::resolveParam(ctx, f[3])));
  const int style = vars::MyStrToInt(vars::resolveParam(ctx, f[4]));
  const ustr colour = toDecimal(vars::MyStrToInt(vars::resolveParam(ctx, f[5])));
  static const char16_t* const kStyles[] = {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"};
  DialogWindow& w = *e->window;
  // An empty object name here means every component, not the window.
  for (int i : targets(*e, vars::resolveParam(ctx, f[1]), true)) {
    ustr current;
    if (!w.getProperty(i, u"Font.Style", current)) continue;  // components without a font
    w.setProperty(i, u"Font.Name", font);
    w.setProperty(i, u"Font.Size", size);
    w.setProperty(i, u"Font.Color", colour);
    // Style 0 clears all styles. Styles 1 to 4 add one style and keep the rest: with current
    // "[fsBold]" and style 2, the inner text "fsBold" becomes "[fsBold,fsItalic]". A style already
    // present, or any other number, leaves Font.Style as it is.
    if (style == 0) {
      w.setProperty(i, u"Font.Style", u"[]");
    } else if (style >= 1 && style <= 4 && !contains(current, kStyles[style - 1])) {
      ustr inner = current.size() >= 2 ? current.substr(1, current.size() - 2) : ustr();
      w.setProperty(i, u"Font.Style", u"[" + inner + (inner.empty() ? u"" : u",") + kStyles[style - 1] + u"]");
    }
  }
}

void SetDialogObjectColor(RunContext& ctx, const ustr& params) {
  auto f = cutFields(params, 3);
  DialogEntry* e = findDialog(ctx, vars::resolveParam(ctx, f[0]));
  if (!e || !e->window) return;
  const ustr colour = toDecimal(vars::MyStrToInt(vars::resolveParam(ctx, f[2])));
  for (int i : targets(*e, vars::resolveParam(ctx, f[1]))) e->window->setProperty(i, u"Color", colour);
}

void SetDialogObjectFocus(RunContext& ctx, const ustr& params) {
  auto f = cutFields(params, 2);
  DialogEntry* e = findDialog(ctx, vars::resolveParam(ctx, f[0]));
  if (!e || !e->window) return;
  for (int i : targets(*e, vars::resolveParam(ctx, f[1]))) {
    ustr visible;
    // Focus goes only to a component that reports Visible as True.
    if (e->window->getProperty(i, u"Visible", visible) && visible == u"True") e->window->setProperty(i, u"Focus", u"True");
  }
}

void SetDialogObjectVisible(RunContext& ctx, const ustr& params) {
  auto f = cutFields(params, 3);
  DialogEntry* e = findDialog(ctx, vars::resolveParam(ctx, f[0]));
  if (!e || !e->window) return;
  // Only the exact text "1" shows the components; any other value hides them.
  const bool show = vars::resolveParam(ctx, f[2]) == u"1";
  for (int i : targets(*e, vars::resolveParam(ctx, f[1]))) e->window->setProperty(i, u"Visible", boolText(show));
}

}  // namespace

std::span<const interp::HandlerEntry> dialogRunHandlers() {
  // The table is static, so the returned span stays valid after the function returns.
  static const interp::HandlerEntry rows[] = {
      {"cxShowDialog", cxShowDialog},
      {"GetDialogResults", GetDialogResults},
      {"ResetDialogAction", ResetDialogAction},
      {"CloseDialog", CloseDialog},
      {"GetDialogObjectProperty", GetDialogObjectProperty},
      {"SetDialogObjectProperty", SetDialogObjectProperty},
      {"SetDialogObjectFont", SetDialogObjectFont},
      {"SetDialogObjectColor", SetDialogObjectColor},
      {"SetDialogObjectFocus", SetDialogObjectFocus},
      {"SetDialogObjectVisible", SetDialogObjectVisible},
  };
  return rows;
}

}  // namespace cx::dialogs
