// Reader of the form text. A hand-written tokenizer and recursive-descent parser; nesting depth and
// sizes are bounded so that a hostile block ends in an error, never in a crash.
#include "dialogs/form_text.h"

#include "core/numbers.h"

namespace cx::dialogs {

namespace {

constexpr int kMaxDepth = 64;  // sections, lists and collections inside one another

// Identifiers are ASCII letters, digits and underscores, and never start with a digit.
bool isIdentStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isIdentChar(char16_t c) { return isIdentStart(c) || (c >= u'0' && c <= u'9'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Every parse error is thrown as this, carrying the line and message, and it is caught only in
// readFormText.
struct Fail {
  FormError error;
};

class Parser {
 public:
  explicit Parser(uview text) : s_(text) {}

  // The text must hold exactly one object section, followed only by blanks and comments.
  void readRoot(FormObject& root) {
    skipBlanks();
    readObject(root, 0);
    skipBlanks();
    if (!atEnd()) fail(u"Text after the last 'end'");
  }

 private:
  uview s_;
  size_t p_ = 0;
  int line_ = 1;

  // The reported line is line_ at the point of failure; only skipBlanks advances it.
  [[noreturn]] void fail(uview message) { throw Fail{{line_, ustr(message)}}; }
  [[noreturn]] void expected(uview what) {
    // The message names the character at the cursor, e.g. "'=' expected but ':' found".
    ustr found = atEnd() ? ustr(u"end of text") : u"'" + ustr(1, s_[p_]) + u"'";
    fail(ustr(what) + u" expected but " + found + u" found");
  }

  bool atEnd() const { return p_ >= s_.size(); }

  // Blanks, line breaks and // comments, counting lines.
  void skipBlanks() {
    while (!atEnd()) {
      char16_t c = s_[p_];
      if (c == u'\n') {
        ++line_;
        ++p_;
      } else if (c <= u' ') {
        ++p_;
      } else if (c == u'/' && p_ + 1 < s_.size() && s_[p_ + 1] == u'/') {
        while (!atEnd() && s_[p_] != u'\n') ++p_;
      } else {
        break;
      }
    }
  }

  // Skips blanks but does not consume the character, so the caller advances p_ itself.
  bool peek(char16_t c) {
    skipBlanks();
    return !atEnd() && s_[p_] == c;
  }

  void expect(char16_t c) {
    if (!peek(c)) expected(u"'" + ustr(1, c) + u"'");
    ++p_;
  }

  ustr ident() {
    skipBlanks();
    if (atEnd() || !isIdentStart(s_[p_])) expected(u"Identifier");
    size_t b = p_;
    while (!atEnd() && isIdentChar(s_[p_])) ++p_;
    return ustr(s_.substr(b, p_ - b));
  }

  // A property name: identifiers joined by dots.
  ustr dottedIdent() {
    ustr name = ident();
    // Dots are joined without blanks. "Font.Name" reads as one name, "Font. Name" fails, and with
    // "Font .Name" the name ends before the dot.
    while (!atEnd() && s_[p_] == u'.') {
      ++p_;
      if (atEnd() || !isIdentStart(s_[p_])) expected(u"Identifier");
      name += u'.';
      name += ident();
    }
    return name;
  }

  // The keyword at the cursor, when the next identifier is one of the words (case ignored).
  bool atWord(uview word) {
    skipBlanks();
    // Too little text left means no match. The identifier check after the word rejects prefixes,
    // so "endx" is not "end".
    if (s_.size() - p_ < word.size()) return false;
    if (!equalsNoCaseAscii(s_.substr(p_, word.size()), word)) return false;
    size_t after = p_ + word.size();
    return after >= s_.size() || !isIdentChar(s_[after]);
  }

  void readObject(FormObject& obj, int depth) {
    if (depth > kMaxDepth) fail(u"Sections nested too deeply");
    if (!atWord(u"object") && !atWord(u"inherited") && !atWord(u"inline")) expected(u"'object'");
    obj.line = line_;
    // Consumes the keyword. The header is "object Name: TClass" or just "object TClass", in which
    // case the name stays empty.
    ident();
    ustr first = ident();
    if (peek(u':')) {
      ++p_;
      obj.name = std::move(first);
      obj.className = ident();
    } else {
      obj.className = std::move(first);
    }
    // An inherited section may carry its position among its siblings: [n].
    if (peek(u'[')) {
      ++p_;
      readInteger();
      expect(u']');
    }
    for (;;) {
      skipBlanks();
      // The message uses the object's name, or its class when it is unnamed.
      if (atEnd()) fail(u"'end' of " + (obj.name.empty() ? obj.className : obj.name) + u" not found");
      if (atWord(u"end")) {
        ident();
        return;
      }
      // Nested sections and properties may come in any order; anything else is read as a property.
      if (atWord(u"object") || atWord(u"inherited") || atWord(u"inline")) {
        obj.children.emplace_back();
        readObject(obj.children.back(), depth + 1);
        continue;
      }
      readProperty(obj.props, depth);
    }
  }

  void readProperty(std::vector<FormProperty>& props, int depth) {
    FormProperty prop;
    prop.line = line_;
    prop.name = dottedIdent();
    expect(u'=');
    prop.value = readValue(depth);
    props.push_back(std::move(prop));
  }

  // Used only for [n] positions, whose value the callers discard.
  int64_t readInteger() {
    skipBlanks();
    FormValue v = readNumber();
    if (v.kind != FormValue::Kind::Integer) fail(u"Integer expected");
    return v.integer;
  }

  FormValue readNumber() {
    FormValue v;
    size_t b = p_;
    bool negative = false;
    if (s_[p_] == u'-' || s_[p_] == u'+') {
      negative = s_[p_] == u'-';
      ++p_;
    }
    // Hex form "$1F": at most 16 digits, so the value fits in 64 bits; a leading minus negates it.
    if (!atEnd() && s_[p_] == u'$') {
      ++p_;
      uint64_t n = 0;
      size_t digits = 0;
      while (!atEnd() && hexValue(s_[p_]) >= 0) {
        if (++digits > 16) fail(u"Number out of range");
        n = n * 16 + uint64_t(hexValue(s_[p_++]));
      }
      if (digits == 0) expected(u"Hexadecimal digit");
      v.integer = negative ? -int64_t(n) : int64_t(n);
      return v;
    }
    size_t digitsAt = p_;
    while (!atEnd() && isDigit(s_[p_])) ++p_;
    if (p_ == digitsAt) expected(u"Number");
    bool isFloat = false;
    // A dot counts only when a digit follows it, so "1." reads as the integer 1 and leaves the dot
    // unread.
    if (!atEnd() && s_[p_] == u'.' && p_ + 1 < s_.size() && isDigit(s_[p_ + 1])) {
      isFloat = true;
      ++p_;
      while (!atEnd() && isDigit(s_[p_])) ++p_;
    }
    if (!atEnd() && (s_[p_] == u'e' || s_[p_] == u'E')) {
      isFloat = true;
      ++p_;
      if (!atEnd() && (s_[p_] == u'-' || s_[p_] == u'+')) ++p_;
      size_t e = p_;
      while (!atEnd() && isDigit(s_[p_])) ++p_;
      if (p_ == e) expected(u"Number");
    }
    // The span starts at b, so it includes any sign but never the type letter that follows it.
    uview num = s_.substr(b, p_ - b);
    // Floating-point values may carry a type letter: s (single), c (currency), d (date).
    if (isFloat && !atEnd() && (s_[p_] == u's' || s_[p_] == u'c' || s_[p_] == u'd')) ++p_;
    if (isFloat) {
      v.kind = FormValue::Kind::Float;
      // A leading plus is dropped before handing the text to the parse functions.
      if (!parseDecimalStrict(num[0] == u'+' ? num.substr(1) : num, v.number)) fail(u"Invalid number");
    } else {
      if (!parseInt64(num[0] == u'+' ? num.substr(1) : num, v.integer)) fail(u"Number out of range");
    }
    return v;
  }

  // 'quoted' pieces and #code characters, joined directly or across lines with +.
  FormValue readString() {
    FormValue v;
    v.kind = FormValue::Kind::String;
    for (;;) {
      for (;;) {
        if (atEnd()) break;
        // A doubled quote inside a piece stands for one quote; a line break or the end of text
        // inside a piece fails.
        if (s_[p_] == u'\'') {
          ++p_;
          for (;;) {
            if (atEnd() || s_[p_] == u'\n' || s_[p_] == u'\r') fail(u"Unterminated string");
            if (s_[p_] == u'\'') {
              if (p_ + 1 < s_.size() && s_[p_ + 1] == u'\'') {
                v.text += u'\'';
                p_ += 2;
                continue;
              }
              ++p_;
              break;
            }
            v.text += s_[p_++];
          }
        } else if (s_[p_] == u'#') {
          // "#" takes a decimal or $hex code of at most 0xFFFF. The loop stops once the code
          // passes that limit, then fails. For example, 'a'#13#10'b' gives a, CR, LF, b.
          ++p_;
          uint32_t code = 0;
          size_t b = p_;
          if (!atEnd() && s_[p_] == u'$') {
            ++p_;
            while (!atEnd() && hexValue(s_[p_]) >= 0 && code <= 0xFFFF) code = code * 16 + uint32_t(hexValue(s_[p_++]));
            if (p_ == b + 1) expected(u"Hexadecimal digit");
          } else {
            while (!atEnd() && isDigit(s_[p_]) && code <= 0xFFFF) code = code * 10 + uint32_t(s_[p_++] - u'0');
            if (p_ == b) expected(u"Number");
          }
          if (code > 0xFFFF) fail(u"Character code out of range");
          v.text += char16_t(code);
        } else {
          break;
        }
      }
      // Pieces that touch join without a plus; a plus must be followed by another piece.
      if (!peek(u'+')) return v;
      ++p_;
      skipBlanks();
      if (atEnd() || (s_[p_] != u'\'' && s_[p_] != u'#')) expected(u"String");
    }
  }

  FormValue readValue(int depth) {
    if (depth > kMaxDepth) fail(u"Values nested too deeply");
    skipBlanks();
    if (atEnd()) expected(u"Value");
    const char16_t c = s_[p_];
    FormValue v;
    if (c == u'\'' || c == u'#') return readString();
    if (isDigit(c) || c == u'-' || c == u'+' || c == u'$') return readNumber();
    if (isIdentStart(c)) {
      v.kind = FormValue::Kind::Ident;
      v.text = dottedIdent();
      return v;
    }
    // A set holds only identifiers separated by commas; "[]" is an empty set.
    if (c == u'[') {
      ++p_;
      v.kind = FormValue::Kind::Set;
      if (peek(u']')) {
        ++p_;
        return v;
      }
      for (;;) {
        v.names.push_back(ident());
        if (peek(u']')) {
          ++p_;
          return v;
        }
        expect(u',');
      }
    }
    // List values have no separators; each one is read a level deeper until ")".
    if (c == u'(') {
      ++p_;
      v.kind = FormValue::Kind::List;
      while (!peek(u')')) {
        if (atEnd()) expected(u"')'");
        v.list.push_back(readValue(depth + 1));
      }
      ++p_;
      return v;
    }
    // Hex digit pairs become bytes, high digit first, and blanks or line breaks may fall between
    // any digits. For example, "{0A FF}" gives the two bytes 0x0A and 0xFF.
    if (c == u'{') {
      ++p_;
      v.kind = FormValue::Kind::Binary;
      int high = -1;
      for (;;) {
        skipBlanks();
        if (atEnd()) fail(u"'}' not found");
        if (s_[p_] == u'}') break;
        int h = hexValue(s_[p_]);
        if (h < 0) expected(u"Hexadecimal digit");
        ++p_;
        if (high < 0) {
          high = h;
        } else {
          v.bytes.push_back(char(high * 16 + h));
          high = -1;
        }
      }
      if (high >= 0) fail(u"Odd number of hexadecimal digits");
      ++p_;
      return v;
    }
    // A collection is "<item ... end item ... end>"; items hold properties only, never sections.
    if (c == u'<') {
      ++p_;
      v.kind = FormValue::Kind::Collection;
      for (;;) {
        if (peek(u'>')) {
          ++p_;
          return v;
        }
        if (!atWord(u"item")) expected(u"'item'");
        ident();
        // An item may carry its index: item [n].
        if (peek(u'[')) {
          ++p_;
          readInteger();
          expect(u']');
        }
        FormItem item;
        for (;;) {
          skipBlanks();
          if (atEnd()) fail(u"'end' of item not found");
          if (atWord(u"end")) {
            ident();
            break;
          }
          readProperty(item.props, depth + 1);
        }
        v.items.push_back(std::move(item));
      }
    }
    expected(u"Value");
  }
};

// The class names isFormClass accepts, compared ignoring ASCII case.
const uview kFormClasses[] = {
    u"TLabel",      u"TEdit",      u"tCXMemo",   u"tCXButton",    u"TCheckBox",  u"tCXListBox",   u"tCXComboBox",
    u"tCXImage",    u"tCXRadioGroup", u"TProgressBar", u"TPageControl", u"TTabSheet", u"TPanel", u"TSplitter",
    u"TStatusBar", u"tCXMainMenu", u"tCXMenuItem", u"tCXStringGrid", u"tCXHTMLViewer",
};

}  // namespace

bool readFormText(uview text, FormObject& root, FormError& error) {
  // root is reset first. On failure it keeps everything read up to the error, because readObject
  // fills it as it goes; error is written only on failure.
  root = FormObject();
  Parser parser(text);
  try {
    parser.readRoot(root);
    return true;
  } catch (const Fail& f) {
    error = f.error;
    return false;
  }
}

bool isFormClass(uview className) {
  for (uview c : kFormClasses)
    if (equalsNoCaseAscii(c, className)) return true;
  return false;
}

namespace {

// Depth first in text order, stops at the first unknown class. That child and all later siblings
// are removed, and each ancestor keeps its children only up to the branch holding the cut. For
// example, children A, B (unknown), C leave only A.
bool cutAt(FormObject& obj, ustr& unknown) {
  for (size_t i = 0; i < obj.children.size(); ++i) {
    FormObject& child = obj.children[i];
    if (!isFormClass(child.className)) {
      unknown = child.className;
      obj.children.resize(i);
      return true;
    }
    if (cutAt(child, unknown)) {
      obj.children.resize(i + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns an empty text when every class is known.
ustr cutAtUnknownClass(FormObject& root) {
  ustr unknown;
  cutAt(root, unknown);
  return unknown;
}

namespace {

// Names are compared ignoring ASCII case over the whole tree, in text order; the root's own name
// is not included. A duplicate takes the class name without its first letter plus the lowest free
// number from 2. For example, a second "Edit" of class TEdit becomes "Edit2", or "Edit3" if that
// name is taken.
void collectNames(FormObject& obj, std::vector<ustr>& used) {
  for (FormObject& child : obj.children) {
    if (!child.name.empty()) {
      bool taken = false;
      for (const ustr& u : used) taken = taken || equalsNoCaseAscii(u, child.name);
      if (taken) {
        // A one-letter class name is used whole.
        const ustr base = child.className.size() > 1 ? child.className.substr(1) : child.className;
        for (int n = 2;; ++n) {
          ustr candidate = base + toDecimal(n);
          bool busy = false;
          for (const ustr& u : used) busy = busy || equalsNoCaseAscii(u, candidate);
          if (!busy) {
            child.name = std::move(candidate);
            break;
          }
        }
      }
      used.push_back(child.name);
    }
    collectNames(child, used);
  }
}

}  // namespace

void uniqueFormNames(FormObject& root) {
  std::vector<ustr> used;
  collectNames(root, used);
}

// Sets come back in brackets with commas and no blanks, lists as lines joined by CR LF, binary
// data as uppercase hex pairs, and collections as empty text.
ustr formValueText(const FormValue& v) {
  switch (v.kind) {
    case FormValue::Kind::Integer: return toDecimal(v.integer);
    case FormValue::Kind::Float: return formatFloat(v.number);
    case FormValue::Kind::String:
    case FormValue::Kind::Ident: return v.text;
    case FormValue::Kind::Set: {
      ustr out = u"[";
      for (size_t i = 0; i < v.names.size(); ++i) out += (i ? u"," : u"") + v.names[i];
      return out + u"]";
    }
    case FormValue::Kind::List: {
      ustr out;
      for (size_t i = 0; i < v.list.size(); ++i) out += (i ? u"\r\n" : u"") + formValueText(v.list[i]);
      return out;
    }
    case FormValue::Kind::Binary: {
      static const char16_t digits[] = u"0123456789ABCDEF";
      ustr out;
      for (unsigned char b : v.bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
      }
      return out;
    }
    case FormValue::Kind::Collection: return ustr();
  }
  return ustr();
}

}  // namespace cx::dialogs
