/*
 * Holds the constant data that easy-pattern tokenizing and translation read: the keyword table, a
 * 256-entry EBCDIC code table and two escaping rules. Each table row comes from one of four small
 * builders that set its class and quantifier flags, so a row's kind is fixed where it is listed.
 * findKeyword scans the rows in order and returns the first whose keyword equals the word with
 * ASCII case ignored. escapeLiteral and escapeClass share one loop and differ only in which
 * characters get a backslash. Nothing here changes after start-up, so every function can be called
 * in any order.
 */
#include "vars/easyPatternTables.h"

#include <array>

namespace cx::vars::easy {
namespace {

// A class row keeps the text that goes between brackets. resolveWord turns it into a
// character-class token, which finishClass may then join with further classes linked by "or".
constexpr KeywordRow cls(uview keyword, uview content) { return {keyword, content, true, false}; }
// The row holds a finished expression and neither flag is set. resolveWord returns it as a keyword
// token carrying the word, not the expression.
constexpr KeywordRow expr(uview keyword, uview regExpr) { return {keyword, regExpr, false, false}; }
// This builds the same row shape as expr; the separate name only marks words whose meaning comes
// from the translation. The expression is empty unless one is given, as "or" gives "|".
// resolveWord checks ascii, asc and ebcdic by name before it looks at the row's flags.
constexpr KeywordRow special(uview keyword, uview regExpr = {}) { return {keyword, regExpr, false, false}; }
// Only the quantifier flag sets these rows apart, and they carry no expression text.
constexpr KeywordRow quantifier(uview keyword) { return {keyword, {}, false, true}; }

// The non-breaking space is U+00A0 in the UTF-16 text the patterns run on; the byte 0xCA that some
// older single-byte code pages used for it is the letter E with circumflex here, so it is not used.
constexpr std::array kKeywords = {
    // Character classes: the content between "[" and "]".
    cls(u"char", kAnyCharClass),
    cls(u"chars", kAnyCharClass),
    cls(u"character", kAnyCharClass),
    cls(u"characters", kAnyCharClass),
    cls(u"alpha", u"[:alpha:]"),
    cls(u"letter", u"[:alpha:]"),
    cls(u"letters", u"[:alpha:]"),
    cls(u"digit", u"[:digit:]"),
    cls(u"digits", u"[:digit:]"),
    cls(u"number", u"[:digit:]"),
    cls(u"numbers", u"[:digit:]"),
    cls(u"hexdigit", u"[:xdigit:]"),
    cls(u"ebcdicdigit", uR"re(\xF0-\xF9)re"),
    cls(u"punct", u"[:punct:]"),
    cls(u"punctuation", u"[:punct:]"),
    cls(u"symbol", uR"re(\~\@\#\$\%\^\&\*)re"),
    cls(u"symbols", uR"re(\~\@\#\$\%\^\&\*)re"),
    cls(u"upper", u"[:upper:]"),
    cls(u"uppercase", u"[:upper:]"),
    cls(u"uppercaseletter", u"[:upper:]"),
    cls(u"lower", u"[:lower:]"),
    cls(u"lowercase", u"[:lower:]"),
    cls(u"lowercaseletter", u"[:lower:]"),
    cls(u"space", u" "),
    cls(u"spaces", u" "),
    cls(u"tab", uR"re(\t)re"),
    cls(u"return", uR"re(\r)re"),
    cls(u"cr", uR"re(\r)re"),
    cls(u"macnewline", uR"re(\r)re"),
    cls(u"linefeed", uR"re(\n)re"),
    cls(u"lf", uR"re(\n)re"),
    cls(u"unixnewline", uR"re(\n)re"),
    cls(u"leftbracket", uR"re(\[)re"),
    cls(u"rightbracket", uR"re(\])re"),
    cls(u"leftangle", uR"re(\<)re"),
    cls(u"lessthan", uR"re(\<)re"),
    cls(u"rightangle", uR"re(\>)re"),
    cls(u"greaterthan", uR"re(\>)re"),
    cls(u"leftparen", uR"re(\()re"),
    cls(u"leftparenthesis", uR"re(\()re"),
    cls(u"rightparen", uR"re(\))re"),
    cls(u"rightparenthesis", uR"re(\))re"),
    cls(u"comma", uR"re(\,)re"),
    cls(u"singlequote", uR"re(\')re"),
    cls(u"doublequote", uR"re(\")re"),
    cls(u"quote", uR"re(\")re"),
    cls(u"backwardSingleQuote", uR"re(\`)re"),
    cls(u"backslash", uR"re(\\)re"),
    cls(u"slash", uR"re(\/)re"),
    cls(u"null", uR"re(\x00)re"),
    cls(u"nonbreakingspace", uR"re(\xA0)re"),
    cls(u"verticaltab", uR"re(\x0b)re"),
    cls(u"formfeed", uR"re(\f)re"),
    cls(u"horizontalwhitespace", uR"re( \t\xA0)re"),
    cls(u"hspace", uR"re( \t\xA0)re"),
    cls(u"verticalwhitespace", uR"re(\r\n\f\x0b)re"),
    cls(u"vspace", uR"re(\r\n\f\x0b)re"),
    cls(u"worddelimiter", uR"re( \t\n\x0b\f\r)re"),
    cls(u"wordchar", uR"re(^ \t\n\x0b\f\r)re"),
    cls(u"columndelimiter", uR"re(\t\n\f\r)re"),
    cls(u"columnchar", uR"re(^\t\n\f\r)re"),
    cls(u"linedelimiter", uR"re(\n\x0b\f\r)re"),
    cls(u"linechar", uR"re(^\n\x0b\f\r)re"),
    cls(u"paragraphdelimiter", uR"re(\f\r)re"),
    cls(u"paragraphchar", uR"re(^\f\r)re"),
    cls(u"controlchar", u"[:cntrl:]"),
    cls(u"gremlin", uR"re(\x00-\x1F)re"),
    cls(u"printablechar", u"[:print:]"),
    cls(u"typewriterchar", uR"re([:print:] \t\r)re"),
    cls(u"sentencepunctuation", uR"re(\.\,\;\:\!\?\xBF\xA1)re"),
    cls(u"anybracket", uR"re(\[\]\(\)\{\})re"),
    cls(u"anybrackets", uR"re(\[\]\(\)\{\})re"),
    cls(u"anyquote", uR"re(\'\"\`)re"),
    cls(u"dash", uR"re(\-)re"),
    cls(u"hyphen", uR"re(\-)re"),
    cls(u"anydash", uR"re(\-)re"),
    cls(u"period", uR"re(\.)re"),
    cls(u"caret", uR"re(\^)re"),
    cls(u"colon", uR"re(\:)re"),
    cls(u"hash", uR"re(\#)re"),
    cls(u"pound", uR"re(\#)re"),
    cls(u"percent", uR"re(\%)re"),
    cls(u"star", uR"re(\*)re"),
    cls(u"asterisk", uR"re(\*)re"),
    cls(u"ampersand", uR"re(\&)re"),
    cls(u"pipe", uR"re(\|)re"),
    cls(u"whitespace", uR"re([:space:]\x0b\xA0)re"),

    // Ready expressions, appended as they stand.
    expr(u"word", uR"re([^ \t\n\x0b\f\r]+)re"),
    expr(u"column", uR"re([^\t\n\f\r]+)re"),
    expr(u"line", uR"re([^\n\x0b\f\r]+)re"),
    expr(u"paragraph", uR"re([^\f\r]+)re"),
    expr(u"crlf", uR"re(\r\n)re"),
    expr(u"dosnewline", uR"re(\r\n)re"),
    expr(u"newline", uR"re((?:\r\n|\r|\n))re"),
    expr(u"htmltag", uR"re((?><[^>]+>))re"),
    expr(u"htmlstarttag", uR"re((?><[^//][^>]*>))re"),
    expr(u"htmlendtag", uR"re((?></[^>]+>))re"),
    expr(u"quotedstring", uR"re((?>[\"](?:(?:[\\][\"])|[^\"]){1,}[\"]))re"),
    expr(u"socialsecuritynumber", uR"re((?:[[:digit:]]{3}[\-][[:digit:]]{2}[\-][[:digit:]]{4}))re"),
    expr(u"phonenumber",
         uR"re((?:(?:\(|)([[:digit:]]{3})[. )\-]{1,2}([[:digit:]]{2,3})[. \-]([[:digit:]]{4})))re"),
    expr(u"emailaddress",
         uR"re((?:\b([a-z0-9][_a-z0-9\-\.,]*)\@((?:[a-z0-9][_a-z0-9\-]+?\.){1,4}?(?:[a-z]{2,4}?))\b))re"),
    expr(u"ipaddress",
         uR"re((?:\b([01]?\d\d?|2[0-4]\d|25[0-5])\.([01]?\d\d?|2[0-4]\d|25[0-5])\.)re"
         uR"re(([01]?\d\d?|2[0-4]\d|25[0-5])\.([01]?\d\d?|2[0-4]\d|25[0-5])\b))re"),
    expr(u"creditcard", uR"re((?:(\d{3,4})[- ]?(\d{4})[- ]?(\d{4})[- ]?(\d{4})))re"),
    expr(u"hyperlink",
         uR"re((?:(ftp|http|https|telnet|gopher|nntp)://([_a-z\d\-]+(?:\.[_a-z\d\-]+)+))re"
         uR"re(((?:[_a-z\d\-\\\./]+[_a-z\d\-\\/])+)*?))re"),
    expr(u"duplicateword", uR"re((?:(\b\w+\b)\W+(\1)))re"),
    expr(u"date", uR"re((?:(?(?=[^a-z]+[a-z])\d{2}-[a-z]{3}-\d{2}|\d{2}-\d{2}-\d{2})))re"),
    expr(u"pagenumber", uR"re((?:\b(page|pg)\s*(?:(no|num|number)\.?\s*)?(\d+?)))re"),
    expr(u"ampm", uR"re((?:\s*[aApP]\.?\s*[mM]\.?))re"),
    expr(u"month",
         uR"re((?:(?:1[012]|0?[1-9])|(?:january|february|march|april|june|july|august|september|)re"
         uR"re(october|november|december|jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec)))re"),
    expr(u"monthname",
         uR"re((?:(?:january|february|march|april|june|july|august|september|october|november|)re"
         uR"re(december|jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec)))re"),
    expr(u"monthnumber", uR"re((?:1[012]|0?[1-9]))re"),
    expr(u"day", uR"re((?:[12]\d|3[01]|0?[1-9]))re"),
    expr(u"daynumber", uR"re((?:[12]\d|3[01]|0?[1-9]))re"),
    expr(u"dayname",
         uR"re((?:(?:sunday|monday|tuesday|wednesday|thursday|friday|saturday|)re"
         uR"re(sun|mon|tue|wed|thu|fri|sat)))re"),
    expr(u"dayofyear", uR"re((?:0(?:0[1-9]|[1-9]\d)|[12]\d\d|3(?:[0-5]\d|6[0-6])))re"),
    expr(u"year", uR"re((?:(?:1[89]|2[01])\d\d|\d\d))re"),
    expr(u"hour", uR"re((?:[01]\d|2[0-4]|[1-9]))re"),
    expr(u"minute", uR"re((?:[0-5]\d))re"),
    expr(u"second", uR"re((?:[0-5]\d))re"),
    // A quoted field (its quote doubled or backslash-escaped inside) or a bare run up to the delimiter.
    expr(u"CSVfield", uR"re((?>(?>"(?>""|\\"|[^"])*")|(?>'(?>''|\\'|[^'])*')|(?>[^"',\r\n]*)))re"),
    expr(u"TABfield", uR"re((?>(?>"(?>""|\\"|[^"])*")|(?>'(?>''|\\'|[^'])*')|(?>[^"'\t\r\n]*)))re"),
    expr(u"Pipefield", uR"re((?>(?>"(?>""|\\"|[^"])*")|(?>'(?>''|\\'|[^'])*')|(?>[^"'\|\r\n]*)))re"),
    expr(u"textstart", uR"re(\A)re"),
    expr(u"textend", uR"re(\Z)re"),
    expr(u"wordboundary", uR"re(\b)re"),
    expr(u"notwordboundary", uR"re(\B)re"),
    expr(u"linestart", u"^"),
    expr(u"lineend", u"$"),

    // Special words: the translation gives them their meaning.
    special(u"or", u"|"),
    special(u"not"),
    special(u"non"),
    special(u"anyexcept"),
    quantifier(u"optional"),
    quantifier(u"zeroorone"),
    quantifier(u"zeroormore"),
    quantifier(u"oneormore"),
    quantifier(u"twoormore"),
    quantifier(u"many"),
    quantifier(u"longest"),
    quantifier(u"shortest"),
    quantifier(u"more"),
    quantifier(u"to"),
    special(u"capture"),
    special(u"mustBeginWith"),
    special(u"mustStartWith"),
    special(u"mustEndWith"),
    special(u"mustNotBeginWith"),
    special(u"mustNotStartWith"),
    special(u"mustNotEndWith"),
    special(u"ascii"),
    special(u"asc"),
    special(u"ebcdic"),
    special(u"as"),
};

// Indexed by character code, giving the EBCDIC code.
constexpr uint8_t kEbcdic[256] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  // 0x
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,  // 1x
    0x40, 0x4F, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,  // 2x
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,  // 3x
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,  // 4x
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4A, 0xE0, 0x5A, 0x5F, 0x6D,  // 5x
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,  // 6x
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x6A, 0xD0, 0xA1, 0x07,  // 7x
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B,  // 8x
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xE1,  // 9x
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,  // Ax
    0x58, 0x59, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75,  // Bx
    0x76, 0x77, 0x78, 0x80, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,  // Cx
    0x9F, 0xA0, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,  // Dx
    0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDA, 0xDB,  // Ex
    0xDC, 0xDD, 0xDE, 0xDF, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,  // Fx
};

// Puts a backslash in front of each character of text that appears in specials and copies
// everything else unchanged. With the literal set, "a.b" becomes "a\.b". Both sets include the
// backslash, so a backslash already in the text is doubled and matches itself instead of starting
// an escape. Empty text gives an empty result.
ustr escapeWith(uview text, uview specials) {
  ustr out;
  // The extra quarter only reserves room for the expected backslashes. Text made entirely of
  // specials doubles in length and the string simply grows past the reserve.
  out.reserve(text.size() + text.size() / 4);
  for (char16_t c : text) {
    // The specials set is a handful of characters, so a linear find for each character costs
    // little.
    if (specials.find(c) != uview::npos) out.push_back(u'\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

// The span points into a constexpr array with static storage, so callers may keep it for the whole
// run.
std::span<const KeywordRow> keywordTable() { return kKeywords; }

// Lookup is linear and the first row that matches wins, which is the only reason table order
// matters. The whole word must match, so "Digits" finds "digits", but "digit" never matches
// "digits". Words starting with "group" never get here from resolveWord, because it returns them
// before the lookup.
const KeywordRow* findKeyword(uview word) {
  // The case-blind comparison covers ASCII letters only, so mixed-case keywords such as "CSVfield"
  // or "mustBeginWith" match in any capitalisation.
  for (const KeywordRow& row : kKeywords)
    if (equalsNoCaseAscii(row.keyword, word)) return &row;
  // A null result makes resolveWord report the word as not a valid keyword, with its position in
  // the pattern.
  return nullptr;
}

// The uint8_t parameter keeps the index within the 256 entries. readEbcdic rejects characters
// above 0xFF before it narrows them and calls here, so no code is truncated into a different
// character.
uint8_t ebcdicCode(uint8_t code) { return kEbcdic[code]; }

// Outside a class, "1+1" becomes "1\+1" and matches the three characters literally. "-" is left
// alone because it has no special meaning there.
ustr escapeLiteral(uview text) { return escapeWith(text, uR"re($()*+.?[\]^{|})re"); }

// The tokenizer uses this for the contents of <...>, one-character quotes and single EBCDIC codes.
// So "<a-z>" becomes "a\-z", a class of the three characters a, "-" and z rather than a range. A
// quoted "^" becomes "\^", so it cannot negate the class when it comes first.
ustr escapeClass(uview text) { return escapeWith(text, uR"re(-[\]^)re"); }

}  // namespace cx::vars::easy
