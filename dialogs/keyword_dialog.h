// The keyword notation of a dialog block: one KEYWORD=fields line per window setting or control.
// Pure reading: fields are resolved through the caller's resolver and the result is a description.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::dialogs {

enum class KwKind : uint8_t { TabBook, TabPage, Image, RadioGroup, ProgressBar, Button, Edit, Memo, ListBox, ComboBox, Label, CheckBox };

enum class BrowseMode : uint8_t { None, Open, Save, Folder };

struct KwControl {
  KwKind kind = KwKind::Label;
  ustr name;
  ustr caption;
  int left = 0, top = 0, width = 0, height = 0;
  ustr text;                   // edit and memo text; image file and button glyph as written
  std::vector<ustr> items;     // list, combo and radio items
  ustr itemsText;              // the items as one template text, CR LF between them
  int result = 0;              // button, clickable image
  int itemIndex = -1;          // radio group
  int position = 0;            // progress bar
  bool fill = false;           // tab book
  bool multiSelect = false;    // list box
  bool transparent = false;    // label
  bool checked = false;        // check box
  bool masked = false;         // edit: passwordChar masks the text
  char16_t passwordChar = 0;
  ustr hint;                   // button tooltip; check box: its checked template
  bool hidden = false;         // set up failed: the control stays hidden
  int parent = -1;             // index of the tab page it sits on; -1: the window
  std::string bitmap;          // a checked bitmap file image (image picture, button glyph) when embedded
  // FILEBROWSE links: on a button, the linked edit and the mode; on an edit, its filter and start.
  BrowseMode browse = BrowseMode::None;
  int browseEdit = -1;
  ustr browseFilter;
  ustr browseStart;
};

struct KwMenu {
  ustr caption;
  struct Item {
    ustr caption;
    int result = 0;
  };
  std::vector<Item> items;
};

struct KeywordDialog {
  ustr name;
  bool hasWidth = false, hasHeight = false, hasLeft = false, hasTop = false;
  int width = 0, height = 0, left = 0, top = 0;
  bool centerLeft = false, centerTop = false;
  ustr caption;
  bool hasFont = false;
  ustr fontName;
  int fontSize = 0;
  bool minButton = true, maxButton = true, systemMenu = true, sizeable = true;
  std::vector<ustr> defaultCaptions;  // DEFAULT lines: buttons with these captions are default buttons
  std::vector<KwControl> controls;
  std::vector<KwMenu> menus;
};

struct KeywordEnv {
  std::function<ustr(uview)> resolve;           // parameter resolution of a field
  std::function<bool(uview)> fileExists;        // picture files named by images and buttons
  const std::vector<ustr>* scriptLines = nullptr;  // where embedded bitmaps are looked for
};

// Reads the lines of a keyword-notation block (CR LF separated, as collected) into dlg.
void readKeywordDialog(uview blockText, const KeywordEnv& env, KeywordDialog& dlg);

// "%CRLF%" in any case separates the items of list, combo and radio texts.
std::vector<ustr> splitItems(uview text);

// The name of a control's tied variable and handle variable: D.name and D.name.HANDLE.
inline ustr controlVar(uview dialog, uview control) { return ustr(dialog) + u"." + ustr(control); }

}  // namespace cx::dialogs
