/*
 * Turns HTML into plain text in one left-to-right pass. htmlToText scans the input, decodes
 * character references through decodeReference, and skips comments and the content of script,
 * style, title, noscript and template. For every other tag it asks Renderer to break lines, start
 * a bullet or insert a tab. Renderer holds all the state: the output, a pending collapsed blank,
 * how many line breaks currently end the output, and the pre_ depth that htmlToText updates
 * directly. finish trims trailing breaks and spaces, so breaks asked for at the end leave nothing
 * behind.
 */
#include "dialogs/html_text.h"

#include <cstdint>

namespace cx::dialogs {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

void appendCodePoint(ustr& out, uint32_t cp) {
  // Zero, values past U+10FFFF and lone surrogate halves become U+FFFD, so the output never holds
  // a broken UTF-16 sequence.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;  // as a browser does
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    // Example: U+1F600 minus 0x10000 is 0xF600, giving the high half 0xD800 + 0x3D = 0xD83D and
    // the low half 0xDC00 + 0x200 = 0xDE00.
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes the reference at html[i] == '&'; on success appends it and moves i past it.
bool decodeReference(uview html, size_t& i, ustr& out) {
  size_t j = i + 1;
  if (j < html.size() && html[j] == u'#') {
    ++j;
    const bool hex = j < html.size() && (html[j] == u'x' || html[j] == u'X');
    if (hex) ++j;
    uint32_t cp = 0;
    size_t digits = 0;
    for (; j < html.size(); ++j, ++digits) {
      const char16_t c = html[j];
      // A digit's value, or -1 for the character that ends the number; the letters a to f count
      // only after "#x" or "#X", in either case.
      int d = c >= u'0' && c <= u'9' ? c - u'0' : hex && lower(c) >= u'a' && lower(c) <= u'f' ? lower(c) - u'a' + 10 : -1;
      if (d < 0) break;
      if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + uint32_t(d);  // stays above the limit once past it
    }
    // "&#;" or "&#x;" has no digits, so it is not a reference and the caller writes the '&' as
    // text.
    if (!digits) return false;
    // The semicolon is optional for numeric references: "&#65x" gives "A" followed by "x".
    if (j < html.size() && html[j] == u';') ++j;
    appendCodePoint(out, cp);
    i = j;
    return true;
  }
  static const std::pair<const char16_t*, char16_t> kNamed[] = {
      {u"amp", u'&'},      {u"lt", u'<'},       {u"gt", u'>'},       {u"quot", u'"'},     {u"apos", u'\''},
      {u"nbsp", 0xA0},     {u"copy", 0xA9},     {u"reg", 0xAE},      {u"trade", 0x2122},  {u"euro", 0x20AC},
      {u"pound", 0xA3},    {u"yen", 0xA5},      {u"cent", 0xA2},     {u"sect", 0xA7},     {u"deg", 0xB0},
      {u"plusmn", 0xB1},   {u"times", 0xD7},    {u"divide", 0xF7},   {u"middot", 0xB7},   {u"para", 0xB6},
      {u"laquo", 0xAB},    {u"raquo", 0xBB},    {u"ndash", 0x2013},  {u"mdash", 0x2014},  {u"hellip", 0x2026},
      {u"lsquo", 0x2018},  {u"rsquo", 0x2019},  {u"ldquo", 0x201C},  {u"rdquo", 0x201D},  {u"bull", 0x2022},
      {u"auml", 0xE4},     {u"ouml", 0xF6},     {u"uuml", 0xFC},     {u"Auml", 0xC4},     {u"Ouml", 0xD6},
      {u"Uuml", 0xDC},     {u"szlig", 0xDF},    {u"eacute", 0xE9},   {u"egrave", 0xE8},   {u"aacute", 0xE1},
  };
  // A named reference is at most 8 ASCII letters followed by ';' and must match exactly, case
  // included, so "&AMP;" or "&amp" without ';' stays text.
  size_t end = j;
  while (end < html.size() && end - j < 8 && ((html[end] >= u'a' && html[end] <= u'z') || (html[end] >= u'A' && html[end] <= u'Z'))) ++end;
  if (end >= html.size() || html[end] != u';') return false;
  const uview name = html.substr(j, end - j);
  for (const auto& [n, c] : kNamed)
    if (name == n) {
      out += c;
      i = end + 1;
      return true;
    }
  return false;
}

enum class Block { None, Line, Paragraph };

// The tag name arrives lowercased; an opening or closing tag of these elements asks for two breaks
// (one empty line) or one break.
Block blockOf(uview tag) {
  static const char16_t* const kParagraph[] = {u"p", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"pre", u"blockquote",
                                               u"table", u"ul", u"ol", u"dl", u"hr"};
  static const char16_t* const kLine[] = {u"div", u"li", u"tr", u"dt", u"dd", u"section", u"article", u"header",
                                          u"footer", u"nav", u"aside", u"main", u"form", u"address", u"caption",
                                          u"figure", u"figcaption", u"center"};
  for (const char16_t* t : kParagraph)
    if (tag == t) return Block::Paragraph;
  for (const char16_t* t : kLine)
    if (tag == t) return Block::Line;
  return Block::None;
}

class Renderer {
 public:
  void text(char16_t c) {
    // Outside pre, a run of blanks becomes one pending space, written only before the next visible
    // character and never at a line start; inside pre, CR is dropped and LF becomes CR LF.
    if (pre_ == 0 && isBlank(c)) {
      pendingBlank_ = true;
      return;
    }
    if (pre_ > 0 && c == u'\r') return;
    if (pre_ > 0 && c == u'\n') {
      newLine();
      return;
    }
    if (pendingBlank_ && !lineStart()) out_ += u' ';
    pendingBlank_ = false;
    // A visible character means no breaks end the output now, so the next breakLine writes its
    // full count.
    breaks_ = 0;
    out_ += c == 0xA0 ? u' ' : c;  // a no-break space shows as a blank that is never collapsed
  }
  void raw(uview s) {
    for (char16_t c : s) text(c);
  }
  // Ends the current line; wanted: how many line breaks must separate it from what follows.
  void breakLine(int wanted) {
    pendingBlank_ = false;
    // Nothing is written before the first visible text, so leading block tags leave no empty lines
    // at the top. Breaks already written count toward wanted: text then "</p><p>" gives two CR LF
    // in total, not four.
    if (out_.empty()) return;
    while (breaks_ < wanted) newLine();
  }
  void hardBreak() {
    pendingBlank_ = false;
    newLine();
  }
  void cell() {
    // The tab separates cells; a first cell at the start of a line, as after a tr break, begins
    // flush left.
    if (!lineStart()) out_ += u'\t';
    pendingBlank_ = false;
  }
  void bullet() {
    breakLine(1);
    out_ += u"\u2022 ";
    // Clearing breaks_ makes a following block tag end the bullet's line even when the item has no
    // text.
    breaks_ = 0;
  }
  // Depth of open pre elements; htmlToText never lets a stray closing tag take it below zero.
  int pre_ = 0;
  ustr finish() {
    while (!out_.empty() && (out_.back() == u'\n' || out_.back() == u'\r' || out_.back() == u' ')) out_.pop_back();
    return out_;
  }

 private:
  bool lineStart() const { return out_.empty() || out_.back() == u'\n'; }
  void newLine() {
    out_ += u"\r\n";
    ++breaks_;
  }
  ustr out_;
  bool pendingBlank_ = false;
  int breaks_ = 0;
};

}  // namespace

ustr htmlToText(uview html) {
  Renderer r;
  size_t i = 0;
  while (i < html.size()) {
    const char16_t c = html[i];
    if (c == u'&') {
      ustr decoded;
      if (decodeReference(html, i, decoded)) {
        r.raw(decoded);
      } else {
        r.text(c);
        ++i;
      }
      continue;
    }
    if (c != u'<') {
      r.text(c);
      ++i;
      continue;
    }
    // Comments and declarations show nothing.
    if (html.substr(i, 4) == u"<!--") {
      // An unclosed comment hides the rest of the document.
      const size_t end = html.find(u"-->", i + 4);
      i = end == uview::npos ? html.size() : end + 3;
      continue;
    }
    size_t j = i + 1;
    const bool closing = j < html.size() && html[j] == u'/';
    if (closing) ++j;
    // The name stops at a blank, '>' or '/', so "<br/>" is read as "br".
    size_t nameEnd = j;
    while (nameEnd < html.size() && !isBlank(html[nameEnd]) && html[nameEnd] != u'>' && html[nameEnd] != u'/') ++nameEnd;
    const bool letter = j < html.size() && ((html[j] >= u'a' && html[j] <= u'z') || (html[j] >= u'A' && html[j] <= u'Z'));
    // Tags starting with '!' or '?' are consumed like tags and then match nothing below, so they
    // show nothing.
    if (!letter && !(j < html.size() && (html[j] == u'!' || html[j] == u'?'))) {
      r.text(c);  // a "<" not followed by a tag name is text
      ++i;
      continue;
    }
    ustr tag;
    for (size_t k = j; k < nameEnd; ++k) tag += lower(html[k]);
    // The end of the tag: quoted attribute values may hold ">".
    size_t k = nameEnd;
    char16_t quote = 0;
    for (; k < html.size(); ++k) {
      if (quote) {
        if (html[k] == quote) quote = 0;
      } else if (html[k] == u'"' || html[k] == u'\'') {
        quote = html[k];
      } else if (html[k] == u'>') {
        break;
      }
    }
    // Without a '>' the tag runs to the end of the input and nothing after it is shown.
    i = k < html.size() ? k + 1 : html.size();
    // Scripts, styles and the head's other parts are not text; their content ends at their end tag.
    if (!closing && (tag == u"script" || tag == u"style" || tag == u"head" || tag == u"noscript" || tag == u"template" || tag == u"title")) {
      if (tag == u"head") continue;  // what it holds besides these is markup
      // At each '<' as many characters as "</tag" has are lowercased and compared, so the end tag
      // matches in any case; if it or its '>' is missing, the rest is dropped.
      const ustr endTag = u"</" + tag;
      size_t end = i;
      for (; end < html.size(); ++end) {
        if (html[end] != u'<') continue;
        ustr probe;
        for (size_t m = end; m < html.size() && probe.size() < endTag.size(); ++m) probe += lower(html[m]);
        if (probe == endTag) break;
      }
      const size_t close = html.find(u'>', end);
      i = end >= html.size() || close == uview::npos ? html.size() : close + 1;
      continue;
    }
    // After this, pre still reaches blockOf, so it also gets paragraph breaks.
    if (tag == u"pre") r.pre_ += closing ? (r.pre_ > 0 ? -1 : 0) : 1;
    // A closing li does nothing; the next bullet or block ends the line.
    if (tag == u"li" && !closing) {
      r.bullet();
      continue;
    }
    // Both <br> and </br> add one break even right after another, since hardBreak ignores breaks_.
    if (tag == u"br") {
      r.hardBreak();
      continue;
    }
    if ((tag == u"td" || tag == u"th") && !closing) {
      r.cell();
      continue;
    }
    const Block b = blockOf(tag);
    // Inline and unknown tags such as b, span or a add nothing, so their text joins its
    // neighbours.
    if (b == Block::Paragraph) r.breakLine(2);
    else if (b == Block::Line) r.breakLine(1);
  }
  return r.finish();
}

}  // namespace cx::dialogs
