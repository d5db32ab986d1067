// Building a dialog window from either description: the form-text tree or the keyword lines.
#include "dialogs/dialog_window_win32.h"
#include "vars/numconv.h"

namespace cx::dialogs {

namespace {

// Gives the class names that WinDialog::add takes for keyword controls; a kind outside the switch
// falls back to a label.
const char16_t* keywordClass(KwKind k) {
  switch (k) {
    case KwKind::TabBook: return u"TPageControl";
    case KwKind::TabPage: return u"TTabSheet";
    case KwKind::Image: return u"TImage";
    case KwKind::RadioGroup: return u"TRadioGroup";
    case KwKind::ProgressBar: return u"TProgressBar";
    case KwKind::Button: return u"TBitBtn";
    case KwKind::Edit: return u"TEdit";
    case KwKind::Memo: return u"TMemo";
    case KwKind::ListBox: return u"TListBox";
    case KwKind::ComboBox: return u"TComboBox";
    case KwKind::Label: return u"TLabel";
    case KwKind::CheckBox: return u"TCheckBox";
  }
  return u"TLabel";
}

// This is declared ahead because buildFormChildren, defined first, applies each child's
// properties.
void applyFormProps(WinDialog& w, int index, const std::vector<FormProperty>& props);

// Property names are compared in ASCII upper case and only integer values count. A later duplicate
// overwrites an earlier one, and a missing side keeps its Bounds default.
Bounds boundsOf(const std::vector<FormProperty>& props) {
  Bounds b;
  for (const FormProperty& p : props) {
    const ustr n = upperAscii(p.name);
    int* slot = n == u"LEFT" ? &b.left : n == u"TOP" ? &b.top : n == u"WIDTH" ? &b.width : n == u"HEIGHT" ? &b.height : nullptr;
    if (slot && p.value.kind == FormValue::Kind::Integer) *slot = int(p.value.integer);
  }
  return b;
}

// The tree is walked depth first, and each child is added under its parent's index before its own
// children. The parent index is -1 for the window itself.
void buildFormChildren(WinDialog& w, const FormObject& obj, int parent) {
  for (const FormObject& child : obj.children) {
    const int i = w.add(child.name, child.className, parent, boundsOf(child.props));
    const bool menuItem = equalsNoCaseAscii(child.className, u"tCXMenuItem");
    // A menu item is placed only under a control, never directly on the window; its caption is the
    // last Caption property it has.
    if (menuItem && parent >= 0) {
      ustr caption;
      for (const FormProperty& p : child.props)
        if (equalsNoCaseAscii(p.name, u"Caption")) caption = formValueText(p.value);
      w.placeMenuItem(i, parent, caption);
    }
    applyFormProps(w, i, child.props);
    buildFormChildren(w, child, i);
  }
}

void applyFormProps(WinDialog& w, int index, const std::vector<FormProperty>& props) {
  // A control was made in its place; everything else follows. A property the class lacks is skipped.
  for (const FormProperty& p : props) {
    const ustr n = upperAscii(p.name);
    // Position and size were already given to add. For the window itself (index -1) they go
    // through setProperty instead.
    if (index >= 0 && (n == u"LEFT" || n == u"TOP" || n == u"WIDTH" || n == u"HEIGHT")) continue;
    if (n == u"ITEMS.STRINGS" || n == u"LINES.STRINGS") {
      // A string list is set as one text under the Text property of the same list.
      w.setProperty(index, n == u"ITEMS.STRINGS" ? u"Items.Text" : u"Lines.Text", formValueText(p.value));
    } else if (n == u"ALIGN" && index >= 0 && equalsNoCaseAscii(formValueText(p.value), u"alClient")) {
      if (w.comp(index).kind == WinDialog::K::Book) w.fillBook(index);
    } else if (p.value.kind == FormValue::Kind::Binary && (n == u"GLYPH.DATA" || n == u"PICTURE.DATA")) {
      w.setPictureData(index, p.value.bytes);
    } else {
      w.setProperty(index, p.name, formValueText(p.value));
    }
  }
}

}  // namespace

// Returns null when the window could not be created; otherwise the window is returned hidden.
std::unique_ptr<DialogWindow> createFormWindow(const FormObject& root) {
  auto w = std::make_unique<WinDialog>(false, uview());
  if (!w->ok()) return nullptr;
  w->setName(root.name);
  applyFormProps(*w, -1, root.props);
  buildFormChildren(*w, root, -1);
  // Every book shows its first page once all of its pages exist.
  for (size_t i = 0; i < w->comps().size(); ++i)
    if (w->comps()[i].kind == WinDialog::K::Book) w->selectPage(int(i), 0);
  ShowWindow(w->hwnd(), SW_HIDE);
  return w;
}

std::unique_ptr<DialogWindow> createKeywordWindow(const KeywordDialog& d, uview programPath) {
  auto w = std::make_unique<WinDialog>(true, programPath);
  if (!w->ok()) return nullptr;
  w->setName(d.name);
  HWND h = w->hwnd();
  LONG style = GetWindowLongW(h, GWL_STYLE);
  if (!d.minButton) style &= ~WS_MINIMIZEBOX;
  if (!d.maxButton) style &= ~WS_MAXIMIZEBOX;
  if (!d.systemMenu) style &= ~WS_SYSMENU;
  if (!d.sizeable) style &= ~WS_THICKFRAME;
  // The window scrolls when its controls do not fit.
  style |= WS_HSCROLL | WS_VSCROLL;
  SetWindowLongW(h, GWL_STYLE, style);
  // The scroll bars start hidden while the scroll styles stay set.
  ShowScrollBar(h, SB_BOTH, FALSE);
  if (d.hasWidth) w->setProperty(-1, u"Width", toDecimal(d.width));
  if (d.hasHeight) w->setProperty(-1, u"Height", toDecimal(d.height));
  // A centred axis ignores the position given for it.
  if (d.hasLeft && !d.centerLeft) w->setProperty(-1, u"Left", toDecimal(d.left));
  if (d.hasTop && !d.centerTop) w->setProperty(-1, u"Top", toDecimal(d.top));
  if (d.centerLeft || d.centerTop) w->centre(d.centerLeft, d.centerTop);
  w->setProperty(-1, u"Caption", d.caption);
  if (d.hasFont) {
    w->setProperty(-1, u"Font.Name", d.fontName);
    w->setProperty(-1, u"Font.Size", toDecimal(d.fontSize));
  }
  // Maps each description position to its WinDialog index, with -1 until the control is added. A
  // parent is looked up among the entries filled so far, and an entry still at -1 puts the control
  // on the window.
  std::vector<int> index(d.controls.size(), -1);
  for (size_t i = 0; i < d.controls.size(); ++i) {
    const KwControl& c = d.controls[i];
    const int parent = c.parent >= 0 ? index[size_t(c.parent)] : -1;
    // Edits and combo boxes are one line high, check boxes one text line; a label sizes itself.
    Bounds b{c.left, c.top, c.width, c.height};
    if (c.kind == KwKind::Edit || c.kind == KwKind::ComboBox) b.height = 21;
    if (c.kind == KwKind::CheckBox) b.height = 17;
    if (c.kind == KwKind::Label) b.width = b.height = 0;
    // Tab pages get all-zero bounds, whatever the description gives.
    if (c.kind == KwKind::TabPage) b = Bounds{};
    const int at = w->add(c.name, keywordClass(c.kind), parent, b);
    index[i] = at;
    auto& comp = w->comp(at);
    switch (c.kind) {
      case KwKind::TabBook:
        if (c.fill) w->fillBook(at);
        break;
      case KwKind::TabPage: w->setProperty(at, u"Caption", c.caption); break;
      case KwKind::Image:
        comp.result = c.result;
        // Embedded bitmap bytes take precedence over the image named in text.
        if (!c.bitmap.empty()) {
          w->setPictureData(at, c.bitmap);
        } else {
          w->setProperty(at, u"LoadImage", c.text);
        }
        break;
      case KwKind::RadioGroup:
        w->setProperty(at, u"Caption", c.caption);
        w->setProperty(at, u"Items.Text", c.itemsText);
        w->setProperty(at, u"ItemIndex", toDecimal(c.itemIndex));
        // tag keeps the starting item index.
        comp.tag = c.itemIndex;
        break;
      case KwKind::ProgressBar:
        w->setProperty(at, u"Position", toDecimal(c.position));
        break;
      case KwKind::Button:
        w->setProperty(at, u"Caption", c.caption);
        comp.result = c.result;
        comp.tag = c.result;
        if (!c.bitmap.empty()) w->setPictureData(at, c.bitmap);
        else if (!c.text.empty()) w->setProperty(at, u"LoadBitmap", c.text);
        w->setProperty(at, u"Hint", c.hint);
        // Every button whose caption equals any of the default captions is made default, so more
        // than one may be.
        for (const ustr& def : d.defaultCaptions)
          if (def == c.caption) w->setDefault(comp, true);
        break;
      case KwKind::Edit:
        if (!c.text.empty()) w->setProperty(at, u"Text", c.text);
        if (c.masked) w->setProperty(at, u"PasswordChar", ustr(1, c.passwordChar));
        // The edit's hint and filter fields hold the browse start and filter used by its
        // FILEBROWSE link.
        comp.hint = c.browseStart;
        comp.filter = c.browseFilter.empty() ? ustr(u"All Files|*.*") : c.browseFilter;
        break;
      case KwKind::Memo:
        if (!c.text.empty()) w->setProperty(at, u"Text", c.text);
        break;
      case KwKind::ListBox:
        if (c.multiSelect) w->setProperty(at, u"MultiSelect", u"True");
        w->setProperty(at, u"Items.Text", c.itemsText);
        break;
      case KwKind::ComboBox:
        w->setProperty(at, u"Items.Text", c.itemsText);
        w->setProperty(at, u"ItemIndex", toDecimal(c.itemIndex));
        break;
      case KwKind::Label:
        w->setProperty(at, u"Caption", c.caption);
        w->setProperty(at, u"Transparent", c.transparent ? u"True" : u"False");
        break;
      case KwKind::CheckBox:
        w->setProperty(at, u"Caption", c.caption);
        w->setProperty(at, u"Checked", c.checked ? u"True" : u"False");
        comp.hint = c.hint;
        break;
    }
    // Hiding comes after all other properties for the control.
    if (c.hidden) w->setProperty(at, u"Visible", u"False");
  }
  // FILEBROWSE links point at the edits by their place in the description.
  for (size_t i = 0; i < d.controls.size(); ++i)
    if (d.controls[i].browse != BrowseMode::None && d.controls[i].browseEdit >= 0) {
      // This runs in a second pass because a link may name an edit that comes later in the list.
      // Save maps to 2, Folder to 3, and any other mode to 1.
      auto& comp = w->comp(index[i]);
      comp.browseEdit = index[size_t(d.controls[i].browseEdit)];
      comp.browse = d.controls[i].browse == BrowseMode::Save ? 2 : d.controls[i].browse == BrowseMode::Folder ? 3 : 1;
    }
  for (size_t i = 0; i < d.controls.size(); ++i)
    if (d.controls[i].kind == KwKind::TabBook) w->selectPage(index[i], 0);
  // Menus are built after every control exists.
  for (const KwMenu& m : d.menus) w->keywordMenu(m);
  ShowWindow(h, SW_HIDE);
  return w;
}

}  // namespace cx::dialogs

