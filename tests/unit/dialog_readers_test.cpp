// The two dialog notations read into descriptions, and the bitmap checks, without any window.
#include <gtest/gtest.h>

#include "dialogs/bitmap_data.h"
#include "dialogs/form_text.h"
#include "dialogs/keyword_dialog.h"

using namespace cx;
using namespace cx::dialogs;

namespace {

// Reads a form text that must parse. On failure the check reports the error's line and message but
// still returns whatever root holds, so later checks fail instead of the test stopping.
FormObject readOk(const char* text) {
  FormObject root;
  FormError err;
  EXPECT_TRUE(readFormText(U(text), root, err)) << err.line << ": " << toUtf8(err.message);
  return root;
}

// Searches only the object's own properties, in order, by exact name, so with duplicates the first
// one wins. A missing name records a failure and returns a reference to a static default value, so
// the caller can keep reading fields.
const FormValue& prop(const FormObject& o, const char* name) {
  for (const FormProperty& p : o.props)
    if (p.name == U(name)) return p.value;
  ADD_FAILURE() << "no property " << name;
  static FormValue none;
  return none;
}

}  // namespace

TEST(FormText, ReadsEveryValueKindAndNesting) {
  FormObject root = readOk(
      "object Dlg1: TForm\n"
      "  Left = -10\n"
      "  Tag = $FF\n"
      "  Scale = 1.5e2\n"
      "  Caption = 'It''s ' + #65#$42 +\n"
      "    'c'\n"
      "  Color = clBtnFace\n"
      "  Font.Name = 'Tahoma'\n"
      "  BorderIcons = [biSystemMenu, biMinimize]\n"
      "  Empty = []\n"
      "  Items.Strings = (\n"
      "    'a'\n"
      "    'b')\n"
      "  Data = {\n"
      "    0A0b\n"
      "    FF}\n"
      "  Panels = <\n"
      "    item\n"
      "      Width = 50\n"
      "    end\n"
      "    item\n"
      "    end>\n"
      "  object Panel1: TPanel\n"
      "    object Edit1: TEdit\n"
      "      Text = ''\n"
      "    end\n"
      "  end\n"
      "  inherited TLabel\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(root.name, u"Dlg1");
  EXPECT_EQ(prop(root, "Left").integer, -10);
  // The "$" prefix reads the digits as hexadecimal, so $FF gives 255.
  EXPECT_EQ(prop(root, "Tag").integer, 255);
  EXPECT_EQ(prop(root, "Scale").kind, FormValue::Kind::Float);
  // Exponent notation makes a Float value: 1.5e2 is 1.5 × 100 = 150.
  EXPECT_DOUBLE_EQ(prop(root, "Scale").number, 150.0);
  // A doubled quote inside a quoted string is one quote. #65 and #$42 are character codes in
  // decimal and hexadecimal. "+" joins the pieces even across a line break, giving "It's " + "AB"
  // + "c".
  EXPECT_EQ(prop(root, "Caption").text, u"It's ABc");
  EXPECT_EQ(prop(root, "Color").kind, FormValue::Kind::Ident);
  EXPECT_EQ(prop(root, "Font.Name").text, u"Tahoma");
  // A set prints with no blanks after its commas, whatever spacing the text used.
  EXPECT_EQ(formValueText(prop(root, "BorderIcons")), u"[biSystemMenu,biMinimize]");
  EXPECT_EQ(formValueText(prop(root, "Empty")), u"[]");
  // A parenthesised string list comes back as its items joined by CR LF.
  EXPECT_EQ(formValueText(prop(root, "Items.Strings")), u"a\r\nb");
  // A braced block is read as digit pairs in either letter case across line breaks: 0A, 0b, FF
  // become three bytes.
  EXPECT_EQ(prop(root, "Data").bytes, std::string("\x0A\x0B\xFF"));
  ASSERT_EQ(prop(root, "Panels").items.size(), 2u);
  EXPECT_EQ(prop(root, "Panels").items[0].props[0].value.integer, 50);
  // Only the direct sections count here, Panel1 and the inherited one. Edit1 sits one level down
  // inside Panel1.
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].children[0].name, u"Edit1");
  // Lines are counted from 1: the "object Edit1" header is the 24th line of the text above.
  EXPECT_EQ(root.children[0].children[0].line, 24);
  EXPECT_EQ(root.children[1].className, u"TLabel");
  // An "inherited" header that gives only a class leaves the name empty.
  EXPECT_TRUE(root.children[1].name.empty());
}

TEST(FormText, ReportsSyntaxErrorsWithTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"object A: TForm\n  Caption = 'x\nend", 2, "Unterminated string"},
      {"object A: TForm\n  Left 5\nend", 2, "'=' expected but '5' found"},
      {"object A: TForm\n  Left = 5\n", 3, "'end' of A not found"},
      {"object A: TForm\n  Data = {ABC}\nend", 2, "Odd number of hexadecimal digits"},
      {"object A: TForm\n  Data = {AZ}\nend", 2, "Hexadecimal digit expected but 'Z' found"},
      {"object A: TForm\n  S = [a b]\nend", 2, "',' expected but 'b' found"},
      {"object A: TForm\n  N = 99999999999999999999\nend", 2, "Number out of range"},
      {"object A: TForm\n  C = #70000\nend", 2, "Character code out of range"},
      {"object A: TForm\n  C = 'a' +\nend", 3, "String expected but 'e' found"},
      {"object A: TForm\n  I = <\n  item\n  Width = 1\n", 5, "'end' of item not found"},
      {"object A: TForm\nend\nx", 3, "Text after the last 'end'"},
      {"objects A: TForm\nend", 1, "'object' expected but 'o' found"},
      {"object A: TForm\n  L = (1 2\nend", 3, "')' expected but end of text found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormObject root;
    FormError err;
    // ASSERT stops the whole test at the first case that reads without error, so the later checks
    // never see an unset err.
    ASSERT_FALSE(readFormText(U(c.text), root, err));
    EXPECT_EQ(err.line, c.line);
    EXPECT_EQ(toUtf8(err.message), c.message);
  }
}

// 100000 object headers, each opening a section that is never closed. The reader must give up with
// a depth error rather than recurse once per header.
TEST(FormText, HostileNestingEndsInAnError) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "object A: TPanel\n";
  FormObject root;
  FormError err;
  EXPECT_FALSE(readFormText(U(deep), root, err));
  EXPECT_EQ(err.message, u"Sections nested too deeply");
  // The same root and err are reused. Here the depth limit is hit by 100000 opening parentheses of
  // one value instead of by sections.
  std::string lists = "object A: TForm\n  L = " + std::string(100000, '(');
  EXPECT_FALSE(readFormText(U(lists), root, err));
  EXPECT_EQ(err.message, u"Values nested too deeply");
}

TEST(FormText, ClassesAndDuplicateNames) {
  FormObject root = readOk(
      "object D: TForm\n"
      "  object Edit1: TEdit\n  end\n"
      "  object edit1: TEdit\n  end\n"
      "  object Edit1: TEdit\n  end\n"
      "  object P: TPanel\n    object Edit2: tCXButton\n    end\n  end\n"
      "end\n");
  // Names are compared without regard to case. Edit1, edit1 and Edit1 become Edit1, Edit2 and
  // Edit3. The nested section, already called Edit2, then collides with the renamed second child.
  // It gets a name made from its class without the leading t, plus a number.
  uniqueFormNames(root);
  EXPECT_EQ(root.children[0].name, u"Edit1");
  EXPECT_EQ(root.children[1].name, u"Edit2");
  EXPECT_EQ(root.children[2].name, u"Edit3");
  // Owned by the same form, so a nested section's name is checked against all of them.
  EXPECT_EQ(root.children[3].children[0].name, u"CXButton2");
  // Every class here may be created: nothing is cut, the result is empty and all four sections
  // stay.
  EXPECT_EQ(cutAtUnknownClass(root), u"");
  EXPECT_EQ(root.children.size(), 4u);

  // Loading ends at a class that may not be created: what came before it stays.
  FormObject bad = readOk(
      "object D: TForm\n  object A: TLabel\n  end\n  object P: TPanel\n    object B: TEdit\n    end\n"
      "    object X: TWebBrowser\n      object Y: TEdit\n      end\n    end\n    object C: TEdit\n    end\n  end\n"
      "  object Z: TEdit\n  end\nend\n");
  // The refused class's name is returned. Its section, with its own child Y, and every section
  // after it in text order (C, then Z) are dropped. A, P and B remain.
  EXPECT_EQ(cutAtUnknownClass(bad), u"TWebBrowser");
  ASSERT_EQ(bad.children.size(), 2u);
  ASSERT_EQ(bad.children[1].children.size(), 1u);
  EXPECT_EQ(bad.children[1].children[0].name, u"B");
}

namespace {

// Builds the reader's environment. %who% resolves to Ann, no file ever exists, and the script
// lines live in a static vector that is replaced on each call. The block is written with \n and
// handed over with \r\n line ends.
KeywordDialog readKw(const char* block, std::vector<ustr> script = {}) {
  static std::vector<ustr> lines;
  lines = std::move(script);
  KeywordEnv env;
  env.resolve = [](uview t) { return replaceAll(t, u"%who%", u"Ann"); };
  env.fileExists = [](uview) { return false; };
  env.scriptLines = &lines;
  KeywordDialog d;
  readKeywordDialog(replaceAll(U(block), u"\n", u"\r\n"), env, d);
  return d;
}

// A 2 x 1 24-bit bitmap file image as hexadecimal digits.
const char* kTinyBmp =
    "424D3E000000000000003600000028000000020000000100000001001800000000000800000000000000000000000000000000000000"
    "0000FF00FF000000";

}  // namespace

TEST(KeywordLines, WindowSettings) {
  KeywordDialog d = readKw(
      "WIDTH = 300\nHEIGHT=200\nLEFT=CENTER\nTOP=15\nCAPTION=Hi %who%, there\nFONT=Arial,12\n"
      "MIN=0\nMAX=x\nCLOSE=1\nRESIZE=0\n  DEFAULT=OK\nnothing here\nBOGUS=1\n");
  EXPECT_FALSE(d.hasWidth);  // blanks before "=" make another keyword
  EXPECT_EQ(d.height, 200);
  EXPECT_TRUE(d.centerLeft);
  EXPECT_EQ(d.top, 15);
  EXPECT_EQ(d.caption, u"Hi Ann, there");
  EXPECT_EQ(d.fontName, u"Arial");
  EXPECT_EQ(d.fontSize, 12);
  // MIN=0 turns the button off, and MAX=x, which is not a number, leaves it off as well.
  EXPECT_FALSE(d.minButton);
  EXPECT_FALSE(d.maxButton);
  EXPECT_TRUE(d.systemMenu);
  EXPECT_FALSE(d.sizeable);
  // A keyword line indented with leading blanks is still read, unlike blanks before "=".
  ASSERT_EQ(d.defaultCaptions.size(), 1u);
  // The unknown keyword and the line without "=" add no controls.
  EXPECT_TRUE(d.controls.empty());
}

TEST(KeywordLines, Controls) {
  KeywordDialog d = readKw(
      "BUTTON=OK,10,10,75,25,1\n"
      "BUTTON=Cancel,90,10,75,25,2,,tip, more\n"
      "BUTTON=Third,0,0,1,1,3\n"
      "LABEL=Name: %who%,5,5,true\n"
      "EDIT=e1,10,40,100,abc,*\n"
      "EDIT=e2,10,70,100,abc\n"
      "EDIT=e3,10,70,100,abc,\n"
      "LISTBOX=lb,10,10,100,80,a%CRLF%b%crlf%c,TRUE\n"
      "LISTBOX=lb2,10,10,100,80,a%CRLF%b%CRLF%c,false\n"
      "LISTBOX=lb3,10,10,100,80,a%CRLF%b%CRLF%c\n"
      "COMBOBOX=cb,1,2,3,x%CRLF%y\n"
      "RADIOGROUP=rg,Pick,1,2,3,4,one%CRLF%two,1\n"
      "CHECKBOX=ck,Tick,1,2,3,True\n"
      "PROGRESSBAR=pb,1,2,3,4,40\n"
      "MEMO=m,1,2,3,4,a,b\n"
      "EDIT=e1,0,0,0,dup\n"
      "MAINMENU=&File,Open(10),Quit(20)\n"
      "FILEBROWSE=OK,e2,Text|*.txt,dir,C:\\\n");
  // There are 18 lines but 16 controls. MAINMENU goes to menus, and FILEBROWSE only attaches
  // settings to the OK button and to e2.
  ASSERT_EQ(d.controls.size(), 16u);
  // Buttons are named from a running count, not from their caption.
  EXPECT_EQ(d.controls[0].name, u"cxButton1");
  EXPECT_EQ(d.controls[1].name, u"cxButton2");
  EXPECT_EQ(d.controls[2].name, u"cxButton3");
  // Fields past the hint's position are joined back with their commas, so "tip, more" stays whole.
  EXPECT_EQ(d.controls[1].hint, u"tip, more");
  EXPECT_EQ(d.controls[3].name, u"cxLabel1");
  EXPECT_EQ(d.controls[3].caption, u"Name: Ann");
  EXPECT_TRUE(d.controls[3].transparent);
  EXPECT_TRUE(d.controls[4].masked);
  EXPECT_EQ(d.controls[4].passwordChar, u'*');
  EXPECT_FALSE(d.controls[5].masked);
  EXPECT_FALSE(d.controls[6].masked);  // an empty mask field masks nothing
  EXPECT_TRUE(d.controls[7].multiSelect);
  // %CRLF% splits items in either letter case, and the trailing TRUE turns on multi-select.
  EXPECT_EQ(d.controls[7].items, (std::vector<ustr>{u"a", u"b", u"c"}));
  EXPECT_FALSE(d.controls[8].multiSelect);
  EXPECT_EQ(d.controls[8].items.size(), 3u);
  EXPECT_EQ(d.controls[9].items.back(), u"c");
  EXPECT_EQ(d.controls[9].itemsText, u"a\r\nb\r\nc");
  // The combo box has no index field and starts at item 0. The radio group takes its index 1 from
  // its last field.
  EXPECT_EQ(d.controls[10].itemIndex, 0);
  EXPECT_EQ(d.controls[11].itemIndex, 1);
  EXPECT_EQ(d.controls[11].caption, u"Pick");
  EXPECT_TRUE(d.controls[12].checked);
  EXPECT_EQ(d.controls[13].position, 40);
  // The memo's trailing fields are rejoined with commas into one text.
  EXPECT_EQ(d.controls[14].text, u"a,b");
  // A second control named e1 (any case) fails its set-up: it stays hidden and unnamed.
  EXPECT_TRUE(d.controls[15].hidden);
  EXPECT_TRUE(d.controls[15].name.empty());
  ASSERT_EQ(d.menus.size(), 1u);
  EXPECT_EQ(d.menus[0].items[1].caption, u"Quit");
  EXPECT_EQ(d.menus[0].items[1].result, 20);
  // FILEBROWSE names the OK button and edit e2. e2 is at index 5 in controls, which is what
  // browseEdit holds. The "dir" field gives Folder mode. The filter and start folder are stored on
  // the edit itself.
  EXPECT_EQ(d.controls[0].browse, BrowseMode::Folder);
  EXPECT_EQ(d.controls[0].browseEdit, 5);
  EXPECT_EQ(d.controls[5].browseFilter, u"Text|*.txt");
  EXPECT_EQ(d.controls[5].browseStart, u"C:\\");
}

// A TABPAGE before any TABBOOK belongs to nothing and is dropped.
TEST(KeywordLines, TabBooksGiveEachPageItsOwnName) {
  KeywordDialog d = readKw(
      "TABPAGE=ignored\n"
      "TABBOOK=tb,0,0,100,100,1\nTABPAGE=One\nEDIT=a,1,1,1,x\nTABPAGE=Two\nEDIT=b,1,1,1,y\n endtabbook \n"
      "EDIT=c,1,1,1,z\n");
  // Tab book, page One, a, page Two, b, c. Each page is named from the book's name plus "Page" and
  // a count.
  ASSERT_EQ(d.controls.size(), 6u);
  EXPECT_TRUE(d.controls[0].fill);
  EXPECT_EQ(d.controls[1].name, u"tbPage1");
  EXPECT_EQ(d.controls[3].name, u"tbPage2");
  // Controls point to their page by index: a to 1 and b to 3.
  EXPECT_EQ(d.controls[2].parent, 1);
  EXPECT_EQ(d.controls[4].parent, 3);
  // " endtabbook " closes the book even in lower case with blanks around it, so c has no parent
  // (-1).
  EXPECT_EQ(d.controls[5].parent, -1);
}

TEST(KeywordLines, EmbeddedBitmaps) {
  // Each bitmap in the script is a "name:" line followed by hex lines up to an empty line. The
  // logo is split at 60 digits to show that a block may span lines. "bad:" holds only three bytes.
  std::vector<ustr> script = {u"Dialog>D", u"logo:", U(std::string(kTinyBmp).substr(0, 60)),
                              U(std::string(kTinyBmp).substr(60)), u"", u"bad:", u"424D00", u"", u"end"};
  KeywordDialog d = readKw("IMAGE=logo,1,2,3,4,pic,5\nIMAGE=bad,1,2,3,4\nIMAGE=none,1,2,3,4\n", script);
  ASSERT_EQ(d.controls.size(), 3u);
  // The sixth field names the image control and the seventh gives its result.
  EXPECT_EQ(d.controls[0].name, u"pic");
  EXPECT_EQ(d.controls[0].result, 5);
  // The whole block's digits become one 62-byte file image.
  EXPECT_EQ(d.controls[0].bitmap.size(), 62u);
  EXPECT_TRUE(d.controls[1].bitmap.empty());  // truncated image: no picture
  // No block is named "none", so the control gets no picture.
  EXPECT_TRUE(d.controls[2].bitmap.empty());
}

TEST(BitmapCheck, RefusesTruncatedAndHostileImages) {
  const std::string good = hexToBytes(U(kTinyBmp));
  BitmapInfo info;
  // An empty message means the image was accepted and info filled.
  ASSERT_EQ(checkBitmap(good, info), u"");
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.pixelOffset, 54u);
  // Returns a copy of the good image with the given bytes written over it from offset at. The
  // length is unchanged unless the bytes run past the end.
  auto with = [&](size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct Case {
    std::string bytes;
    const char* why;
  };
  // The overwritten offsets follow the bitmap header layout: 10 is the pixel offset, 14 the
  // info-header size, 18 the width, 22 the height, 28 bits per pixel. The last case sets a 1-bit
  // depth, cuts the image to its 54 header bytes and pads it with 8 zero bytes.
  const Case cases[] = {
      {good.substr(0, 20), "Bitmap too short"},
      {with(0, "XX"), "Not a bitmap"},
      {good.substr(0, 61), "Bitmap pixels truncated"},
      {with(10, std::string("\xFF\xFF\x00\x00", 4)), "Bitmap pixel offset out of range"},
      {with(10, std::string("\x10\x00\x00\x00", 4)), "Bitmap pixel offset out of range"},
      {with(14, std::string("\xFF\xFF\xFF\x7F", 4)), "Bitmap header truncated"},
      {with(18, std::string("\xFF\xFF\xFF\x7F", 4)), "Bitmap size out of range"},
      {with(22, std::string("\x00\x00\x00\x80", 4)), "Bitmap size out of range"},
      {with(28, std::string("\x07\x00", 2)), "Bitmap colour depth not supported"},
      {with(28, std::string("\x08\x00", 2)), "Bitmap palette truncated"},
      {with(28, std::string("\x01\x00", 2)) .substr(0, 54) + std::string(8, '\0'), "Bitmap pixel offset out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(toUtf8(checkBitmap(c.bytes, info)), c.why);
  }
  // Reading stops at the first character that is not a hex digit: "41x42" yields only the byte
  // 0x41.
  EXPECT_EQ(hexToBytes(u"41x42"), "A");
  // Line breaks between hex digits are skipped, so both pairs are read.
  EXPECT_EQ(bitmapDataBytes(u"41\r\n42"), "AB");
}
