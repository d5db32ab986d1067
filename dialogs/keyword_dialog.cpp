/*
 * Builds a KeywordDialog from a block of "KEY=value" lines. readKeywordDialog splits the block at
 * CR LF and gives each line to a Reader, which first tries window-wide settings and otherwise
 * appends a control to dlg.controls. Reader keeps the open tab book and page as indices into that
 * vector, so controls read after TABPAGE get that page as parent until ENDTABBOOK or another
 * TABBOOK. Values are cut into comma fields by Fields; most pass through env.resolve, some are
 * taken as written. FILEBROWSE links controls already read, so it must follow the edit and button
 * it names.
 */
#include "dialogs/keyword_dialog.h"

#include "dialogs/bitmap_data.h"
#include "vars/numconv.h"

namespace cx::dialogs {

namespace {

// Cuts a value into fields from the left; a field that is missing reads as empty.
class Fields {
 public:
  explicit Fields(uview value) : rest_(value) {}
  // Stays true until the last field has been taken, even when it is empty: after "a," the second
  // field "" still counts.
  bool more() const { return !done_; }
  // With no comma left the remaining text is the last field, and every later call returns empty:
  // "a,b" gives "a", "b", then "".
  ustr next() {
    if (done_) return ustr();
    size_t comma = rest_.find(u',');
    if (comma == uview::npos) return rest();
    ustr f(rest_.substr(0, comma));
    rest_.remove_prefix(comma + 1);
    return f;
  }
  // Returns the remaining text with its commas, so a final caption or item list may hold commas.
  ustr rest() {
    if (done_) return ustr();
    done_ = true;
    return ustr(rest_);
  }

 private:
  uview rest_;
  bool done_ = false;
};

class Reader {
 public:
  Reader(const KeywordEnv& env, KeywordDialog& dlg) : env_(env), d_(dlg) {}

  // Leading blanks are dropped and lines without '=' are skipped; only the key is uppercased, so
  // keys ignore case while values keep theirs.
  void line(uview raw) {
    uview l = trimLeftView(raw);
    if (equalsNoCaseAscii(trimView(l), u"ENDTABBOOK")) {
      endTabBook();
      return;
    }
    size_t eq = l.find(u'=');
    if (eq == uview::npos) return;
    // The key is not trimmed on the right: "WIDTH =" gives "WIDTH " and the line matches no key.
    const ustr key = upperAscii(l.substr(0, eq));
    Fields f(l.substr(eq + 1));
    if (windowSetting(key, f)) return;
    control(key, f);
  }

 private:
  const KeywordEnv& env_;
  KeywordDialog& d_;
  int book_ = -1, page_ = -1;

  // Without a resolver values are used as written; num resolves before converting, rawNum does
  // not.
  ustr res(const ustr& s) { return env_.resolve ? env_.resolve(s) : s; }
  int num(const ustr& s) { return vars::MyStrToInt(res(s)); }
  static int rawNum(const ustr& s) { return vars::MyStrToInt(s); }

  // Empty names are never taken, so any number of unnamed controls can exist; case is ignored.
  bool nameTaken(uview name) const {
    for (const KwControl& c : d_.controls)
      if (!c.name.empty() && equalsNoCaseAscii(c.name, name)) return true;
    return false;
  }
  ustr freeName(uview base) const {
    // Tries base1, base2, ... in order: with cxButton1 in use the next button becomes cxButton2.
    for (int n = 1;; ++n) {
      ustr name = ustr(base) + toDecimal(n);
      if (!nameTaken(name)) return name;
    }
  }
  static bool validName(uview n) {
    // An empty name counts as valid so that an unnamed control is not hidden.
    if (n.empty()) return true;
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!letter(n[0])) return false;
    for (char16_t c : n)
      if (!letter(c) && !(c >= u'0' && c <= u'9')) return false;
    return true;
  }

  // A picture named by a field: the file when it exists, otherwise bitmap data embedded in the script.
  std::string picture(const ustr& file) {
    // An existing file returns no bytes here; only a name with no such file is looked up in the
    // script lines, and the found data is kept only when checkBitmap reports no error.
    if (file.empty() || (env_.fileExists && env_.fileExists(file)) || !env_.scriptLines) return std::string();
    std::string bytes = embeddedBitmap(*env_.scriptLines, file);
    BitmapInfo info;
    if (bytes.empty() || !checkBitmap(bytes, info).empty()) return std::string();
    return bytes;
  }

  bool windowSetting(const ustr& key, Fields& f) {
    if (key == u"WIDTH") {
      d_.hasWidth = true;
      d_.width = num(f.next());
    } else if (key == u"HEIGHT") {
      d_.hasHeight = true;
      d_.height = num(f.next());
    } else if (key == u"LEFT" || key == u"TOP") {
      // "CENTER" is compared before resolution and case matters; it sets the centre flag and
      // leaves the coordinate unchanged, any other value is resolved and converted.
      ustr v = f.next();
      const bool left = key == u"LEFT";
      (left ? d_.hasLeft : d_.hasTop) = true;
      (left ? d_.centerLeft : d_.centerTop) = v == u"CENTER";
      if (v != u"CENTER") (left ? d_.left : d_.top) = num(v);
    } else if (key == u"CAPTION") {
      d_.caption = res(f.rest());
    } else if (key == u"FONT") {
      d_.hasFont = true;
      // The font name and size are both taken unresolved; the size is the rest of the line.
      d_.fontName = f.next();
      d_.fontSize = rawNum(f.rest());
    } else if (key == u"MIN") {
      d_.minButton = rawNum(f.next()) != 0;
    } else if (key == u"MAX") {
      d_.maxButton = rawNum(f.next()) != 0;
    } else if (key == u"CLOSE") {
      d_.systemMenu = rawNum(f.next()) != 0;
    } else if (key == u"RESIZE") {
      d_.sizeable = rawNum(f.next()) != 0;
    } else if (key == u"DEFAULT") {
      d_.defaultCaptions.push_back(res(f.rest()));
    } else if (key == u"MAINMENU") {
      // The first field is the menu caption; each later field is an item "Caption(n)": "Open(3)"
      // gives caption "Open" and result 3, dropping the last character as the ')'. An item without
      // '(' keeps its caption whole and gets no result here.
      KwMenu m;
      m.caption = res(f.next());
      while (f.more()) {
        ustr item = f.next();
        size_t open = item.find(u'(');
        KwMenu::Item it;
        it.caption = res(item.substr(0, open));
        if (open != ustr::npos) {
          ustr r = item.substr(open + 1);
          if (!r.empty()) r.pop_back();
          it.result = num(r);
        }
        m.items.push_back(std::move(it));
      }
      d_.menus.push_back(std::move(m));
    } else if (key == u"FILEBROWSE") {
      fileBrowse(f);
    } else {
      return false;
    }
    return true;
  }

  void fileBrowse(Fields& f) {
    const ustr caption = res(f.next());
    const ustr edit = res(f.next());
    ustr filter = f.next();
    ustr mode = upperAscii(f.next());
    const ustr start = f.next();
    // Fields are button caption, edit name, filter, mode and start folder; mode "SAVE" or "DIR"
    // (any case), anything else opens.
    if (filter.empty()) filter = u"All Files|*.*";
    BrowseMode m = mode == u"SAVE" ? BrowseMode::Save : mode == u"DIR" ? BrowseMode::Folder : BrowseMode::Open;
    int editIndex = -1;
    for (size_t i = 0; i < d_.controls.size(); ++i) {
      KwControl& c = d_.controls[i];
      // Edit names and button captions must match exactly, case included; if several edits match,
      // the last one's index is linked, and with no edit no button is changed.
      if (c.kind != KwKind::Edit || c.name != edit) continue;
      c.browseStart = start;
      c.browseFilter = filter;
      editIndex = int(i);
    }
    if (editIndex < 0) return;
    for (KwControl& c : d_.controls) {
      if (c.kind != KwKind::Button || c.caption != caption) continue;
      c.browse = m;
      c.browseEdit = editIndex;
    }
  }

  void endTabBook() {
    book_ = -1;
    page_ = -1;
  }

  // Adds a control on the current page (or the window); a name that is taken or cannot be a component
  // name fails its set-up, which leaves the control hidden and unnamed.
  KwControl& add(KwKind kind, ustr name) {
    KwControl c;
    c.kind = kind;
    // The parent is the open page or -1 for the window; TABBOOK and TABPAGE set their own parent
    // afterwards.
    c.parent = page_;
    if (nameTaken(name) || !validName(name)) {
      c.hidden = true;
    } else {
      c.name = std::move(name);
    }
    d_.controls.push_back(std::move(c));
    // The reference points into d_.controls and is valid only until the next push_back; each
    // branch finishes with it before another add.
    return d_.controls.back();
  }

  void control(const ustr& key, Fields& f) {
    if (key == u"TABBOOK") {
      ustr name = res(f.next());
      KwControl& c = add(KwKind::TabBook, std::move(name));
      c.parent = -1;  // a tab book always sits on the window
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next()), c.height = num(f.next());
      c.fill = res(f.rest()) == u"1";
      // page_ is cleared so controls right after TABBOOK sit on the window until a TABPAGE.
      book_ = int(d_.controls.size()) - 1;
      page_ = -1;
    } else if (key == u"TABPAGE") {
      // A TABPAGE outside a tab book is ignored.
      if (book_ < 0) return;
      // Each page gets a name of its own (book name, "Page", number), so that each publishes its own
      // handle variable and can be reached by name.
      int pages = 0;
      for (const KwControl& c : d_.controls)
        if (c.kind == KwKind::TabPage && c.parent == book_) ++pages;
      // Example: book "Opts" with one page already gets "OptsPage2"; an unnamed book or a name in
      // use leaves the page unnamed, which add accepts without hiding it.
      ustr name = d_.controls[book_].name.empty() ? ustr() : d_.controls[book_].name + u"Page" + toDecimal(pages + 1);
      if (nameTaken(name)) name.clear();
      // Cleared so that a previous page is not the new page's parent before it is set to the book;
      // the new page then becomes current.
      page_ = -1;
      KwControl& c = add(KwKind::TabPage, std::move(name));
      c.parent = book_;
      c.caption = res(f.rest());
      page_ = int(d_.controls.size()) - 1;
    } else if (key == u"IMAGE") {
      ustr file = res(f.next());
      int l = num(f.next()), t = num(f.next()), w = num(f.next()), h = num(f.next());
      // The name is read only when a field follows the height; the result comes from whatever
      // remains.
      const bool named = f.more();
      ustr name = named ? res(f.next()) : ustr();
      KwControl& c = add(KwKind::Image, std::move(name));
      c.text = file;
      c.left = l, c.top = t, c.width = w, c.height = h;
      c.result = num(f.rest());
      c.bitmap = picture(file);
    } else if (key == u"RADIOGROUP") {
      KwControl& c = add(KwKind::RadioGroup, res(f.next()));
      c.caption = res(f.next());
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next()), c.height = num(f.next());
      setItems(c, f.next());
      c.itemIndex = num(f.rest());
    } else if (key == u"PROGRESSBAR") {
      KwControl& c = add(KwKind::ProgressBar, res(f.next()));
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next()), c.height = num(f.next());
      c.position = num(f.rest());
    } else if (key == u"BUTTON") {
      ustr caption = res(f.next());
      // Buttons and labels never take a name from the line; each gets the next free cxButtonN or
      // cxLabelN.
      KwControl& c = add(KwKind::Button, freeName(u"cxButton"));
      c.caption = std::move(caption);
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next()), c.height = num(f.next());
      c.result = num(f.next());
      // An optional picture file follows the result; the hint is the rest, unresolved.
      if (f.more()) {
        c.text = res(f.next());
        c.bitmap = picture(c.text);
      }
      c.hint = f.rest();
    } else if (key == u"EDIT") {
      KwControl& c = add(KwKind::Edit, res(f.next()));
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next());
      c.text = res(f.next());
      if (f.more()) {
        ustr mask = res(f.rest());
        // A non-empty mask masks the edit with its first character as the password character.
        c.masked = !mask.empty();
        c.passwordChar = mask.empty() ? 0 : mask[0];
      }
    } else if (key == u"MEMO") {
      KwControl& c = add(KwKind::Memo, res(f.next()));
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next()), c.height = num(f.next());
      c.text = res(f.rest());
    } else if (key == u"LISTBOX") {
      // List box and combo box names are taken unresolved.
      KwControl& c = add(KwKind::ListBox, f.next());
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next()), c.height = num(f.next());
      ustr items = f.rest();
      size_t comma = items.rfind(u',');
      if (comma != ustr::npos) {
        uview flag = uview(items).substr(comma + 1);
        const bool yes = equalsNoCaseAscii(flag, u"TRUE");
        // A last field of TRUE or FALSE (any case) sets multi-select and is cut off; any other
        // last field stays an item.
        if (yes || equalsNoCaseAscii(flag, u"FALSE")) {
          c.multiSelect = yes;
          items.resize(comma);
        }
      }
      setItems(c, items);
    } else if (key == u"COMBOBOX") {
      KwControl& c = add(KwKind::ComboBox, f.next());
      // Coordinates here are unresolved numbers; the first item is selected when there are any.
      c.left = rawNum(f.next()), c.top = rawNum(f.next()), c.width = rawNum(f.next());
      setItems(c, f.rest());
      c.itemIndex = c.items.empty() ? -1 : 0;
    } else if (key == u"LABEL") {
      ustr caption = res(f.next());
      KwControl& c = add(KwKind::Label, freeName(u"cxLabel"));
      c.caption = std::move(caption);
      c.left = num(f.next()), c.top = num(f.next());
      c.transparent = equalsNoCaseAscii(res(f.rest()), u"TRUE");
    } else if (key == u"CHECKBOX") {
      KwControl& c = add(KwKind::CheckBox, res(f.next()));
      c.caption = res(f.next());
      c.left = num(f.next()), c.top = num(f.next()), c.width = num(f.next());
      c.hint = res(f.rest());
      // The last field is kept as hint and also decides the state: TRUE in any case checks the
      // box.
      c.checked = equalsNoCaseAscii(c.hint, u"TRUE");
    }
  }

  static void setItems(KwControl& c, uview text) {
    c.items = splitItems(text);
    c.itemsText.clear();
    // itemsText joins the items with CR LF: items "a" and "b" give "a\r\nb".
    for (size_t i = 0; i < c.items.size(); ++i) c.itemsText += (i ? u"\r\n" : u"") + c.items[i];
  }
};

}  // namespace

std::vector<ustr> splitItems(uview text) {
  std::vector<ustr> items;
  if (text.empty()) return items;
  size_t from = 0;
  for (;;) {
    // The separator is matched with case ignored: "a%CRLF%%CRLF%b" gives "a", "" and "b", while
    // "a%CRLF%" gives only "a".
    size_t at = findNoCaseAscii(text, u"%CRLF%", from);
    if (at == uview::npos) {
      // A separator at the very end adds no empty item, as a list's text never ends in one.
      if (from < text.size()) items.emplace_back(text.substr(from));
      return items;
    }
    items.emplace_back(text.substr(from, at - from));
    from = at + 6;
  }
}

void readKeywordDialog(uview blockText, const KeywordEnv& env, KeywordDialog& dlg) {
  Reader r(env, dlg);
  size_t from = 0;
  while (from < blockText.size()) {
    // Lines split only at CR LF, so a lone LF stays inside a line; a trailing CR LF adds no empty
    // line.
    size_t end = blockText.find(u"\r\n", from);
    if (end == uview::npos) end = blockText.size();
    r.line(blockText.substr(from, end - from));
    from = end + 2;
  }
}

}  // namespace cx::dialogs
