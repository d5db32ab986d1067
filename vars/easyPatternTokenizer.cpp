#include "vars/easyPatternTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "vars/easyPatternTables.h"

namespace cx::vars::easy {
namespace {

// Deep enough for any pattern a person writes; far below what would strain a small thread stack.
constexpr int kMaxNesting = 200;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
int hexValue(char16_t c) { return isDigit(c) ? c - u'0' : (asciiLower(c) - u'a' + 10); }

bool isOperator(const Token& token, char16_t op) {
  return token.type == TokenType::kOperator && token.text.size() == 1 && token.text[0] == op;
}

ustr hexByte(unsigned value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  return ustr{u'\\', u'x', kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// Decimal digits of any length, reduced modulo 256 without ever holding the whole number.
unsigned modulo256(uview digits) {
  unsigned value = 0;
  for (char16_t c : digits) value = (value * 10 + unsigned(c - u'0')) % 256;
  return value;
}

// One member of a class content, with the character it stands for.
struct ClassMember {
  uview text;
  char16_t code;
};

// Splits a class content into single characters, or nothing when it holds anything whose members
// cannot be listed (a named class such as [:digit:], a range, an escape that stands for a set).
std::optional<std::vector<ClassMember>> listMembers(uview content) {
  std::vector<ClassMember> members;
  size_t i = 0;
  while (i < content.size()) {
    const char16_t c = content[i];
    if (c == u'[') return std::nullopt;
    if (c == u'-' && i > 0 && i + 1 < content.size()) return std::nullopt;
    if (c != u'\\') {
      members.push_back({content.substr(i, 1), c});
      ++i;
      continue;
    }
    if (i + 1 >= content.size()) return std::nullopt;
    const char16_t e = content[i + 1];
    char16_t code;
    size_t length = 2;
    switch (e) {
      case u't':
        code = 9;
        break;
      case u'n':
        code = 10;
        break;
      case u'f':
        code = 12;
        break;
      case u'r':
        code = 13;
        break;
      case u'x':
        if (i + 3 >= content.size() || !isHexDigit(content[i + 2]) || !isHexDigit(content[i + 3]))
          return std::nullopt;
        code = char16_t(hexValue(content[i + 2]) * 16 + hexValue(content[i + 3]));
        length = 4;
        break;
      default:
        if (isLetter(e) || isDigit(e)) return std::nullopt;
        code = e;
    }
    members.push_back({content.substr(i, length), code});
    i += length;
  }
  return members;
}

}  // namespace

Tokenizer::Nesting::Nesting(Tokenizer& tokenizer) : tokenizer_(tokenizer) {
  if (++tokenizer_.depth_ > kMaxNesting) {
    --tokenizer_.depth_;
    tokenizer_.fail(u"Pattern nested too deeply");
  }
}

Token Tokenizer::next(bool mergeClasses) {
  Nesting nesting(*this);
  Token token = readOne(mergeClasses);
  current_ = token;
  return token;
}

Token Tokenizer::peek() {
  const size_t saved = pos_;
  Token token = next();
  pos_ = saved;
  return token;
}

Token Tokenizer::readOne(bool mergeClasses) {
  for (;;) {
    if (pos_ >= text_.size()) return Token{};
    const size_t start = pos_;
    const char16_t c = text_[start];
    if (c == u'"' || c == u'\'') {
      const size_t close = text_.find(c, start + 1);
      if (close == uview::npos) failOpenToken(start);
      Token token;
      token.fromQuotes = true;
      token.quoted = ustr(text_.substr(start + 1, close - start - 1));
      pos_ = close + 1;
      if (token.quoted.size() != 1) {
        token.type = TokenType::kLiteral;
        token.text = token.quoted;
        return token;
      }
      token.type = TokenType::kCharacterClass;
      token.text = escapeClass(token.quoted);
      return finishClass(std::move(token), mergeClasses);
    }
    if (c == u'#' || c == u';') {
      const size_t lineEnd = text_.find_first_of(u"\r\n", start + 1);
      if (lineEnd == uview::npos) failOpenToken(start);
      pos_ = lineEnd;  // the line break itself starts no token
      continue;
    }
    if (c == u'$' || isDigit(c)) return Token{TokenType::kDigit, readNumber(start)};
    if (c == u'(' || c == u')' || c == u'+' || c == u'-') {
      ++pos_;
      return Token{TokenType::kOperator, ustr(1, c)};
    }
    if (c == u'.') {
      ++pos_;
      if (pos_ < text_.size() && text_[pos_] == u'.') {
        ++pos_;
        return Token{TokenType::kRange, u".."};
      }
      current_ = Token{TokenType::kRange, u"."};
      fail(u"Expecting .. range");
    }
    if (c == u'<') {
      const size_t close = text_.find(u'>', start + 1);
      if (close == uview::npos) failOpenToken(start);
      pos_ = close + 1;
      // An empty class would print as "[]", which the engine reads as the start of a class holding
      // "]" and whatever follows: a different pattern, not an error. Refuse it here instead.
      if (close == start + 1) {
        current_ = Token{TokenType::kCharacterClass, u"<>"};
        fail(u"Empty character class <>");
      }
      Token token{TokenType::kCharacterClass, escapeClass(text_.substr(start + 1, close - start - 1))};
      return finishClass(std::move(token), mergeClasses);
    }
    if (isLetter(c)) return resolveWord(start, mergeClasses);
    if (c == u']') {
      ++pos_;
      return Token{TokenType::kEnd, u"]"};
    }
    ++pos_;  // blanks, commas and anything else separate tokens
  }
}

ustr Tokenizer::readNumber(size_t start) {
  const bool hex = text_[start] == u'$';
  size_t end = hex ? start + 1 : start;
  while (end < text_.size() && (hex ? isHexDigit(text_[end]) : isDigit(text_[end]))) ++end;
  if (end >= text_.size()) failOpenToken(start);
  pos_ = end;
  if (!hex) return ustr(text_.substr(start, end - start));

  // Hexadecimal numbers are handed on as decimal text; one too large for a signed 64-bit value is
  // refused rather than wrapped into a different number.
  const uview written = text_.substr(start, end - start);
  uint64_t value = 0;
  bool valid = written.size() > 1;
  for (char16_t d : written.substr(1)) {
    if (value > (uint64_t(INT64_MAX) >> 4)) {
      valid = false;
      break;
    }
    value = value * 16 + unsigned(hexValue(d));
  }
  if (!valid) {
    current_ = Token{TokenType::kDigit, ustr(written)};
    failPlain(u"'" + ustr(written) + u"' is not a valid integer value");
  }
  return toDecimalUnsigned(value);
}

Token Tokenizer::resolveWord(size_t start, bool mergeClasses) {
  size_t end = start;
  while (end < text_.size() && (isLetter(text_[end]) || isDigit(text_[end]))) ++end;
  pos_ = end;
  ustr word(text_.substr(start, end - start));
  // Back-references (group1, group2, ...) are checked by the translation, which knows the context.
  if (startsWithNoCaseAscii(word, u"group")) return Token{TokenType::kKeyword, word};
  const KeywordRow* row = findKeyword(word);
  if (row == nullptr) {
    current_ = Token{TokenType::kKeyword, word};
    failAt(word + u" is not a valid keyword", start);
  }
  if (equalsNoCaseAscii(word, u"ascii") || equalsNoCaseAscii(word, u"asc")) {
    Token token = readCharacterCodes(word);
    if (token.type == TokenType::kCharacterClass) return finishClass(std::move(token), mergeClasses);
    return token;
  }
  if (equalsNoCaseAscii(word, u"ebcdic")) return readEbcdic(word, mergeClasses);
  if (row->isClass) return finishClass(Token{TokenType::kCharacterClass, ustr(row->regExpr)}, mergeClasses);
  return Token{TokenType::kKeyword, word};
}

Token Tokenizer::readCharacterCodes(const ustr& word) {
  if (!isOperator(next(), u'(')) fail(word + u" must be followed by ( ... )");
  ustr chars;
  for (;;) {
    const Token token = next();
    if (isOperator(token, u')')) break;
    // Without this the loop would never end on a pattern cut short.
    if (token.type == TokenType::kNone) fail(word + u" must be followed by ( ... )");
    if (token.type == TokenType::kDigit) chars.push_back(char16_t(modulo256(token.text)));
  }
  // One code is a class, so it can be negated and merged like any other; several are a plain text.
  if (chars.size() == 1) return Token{TokenType::kCharacterClass, hexByte(chars[0])};
  return Token{TokenType::kLiteral, chars};
}

Token Tokenizer::readEbcdic(const ustr& word, bool mergeClasses) {
  if (!isOperator(next(false), u'(')) fail(word + u" must be followed by ( ... )");
  ustr codes;
  for (;;) {
    // Read without merging so that a one-character quote keeps its own text.
    const Token token = next(false);
    if (isOperator(token, u')')) break;
    if (!token.fromQuotes) fail(word + u" must be followed by ( string value )");
    const ustr decoded = decodeEscapes(token.quoted, *this);
    for (size_t i = 0; i < decoded.size(); ++i) {
      const char16_t c = decoded[i];
      if (c > 0xFF) {
        // The table covers character codes 0 to 255 only; guessing a byte for anything else would
        // make the pattern look for data the author never named.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < decoded.size() && decoded[i + 1] >= 0xDC00 &&
                          decoded[i + 1] <= 0xDFFF;
        fail(u"Character '" + decoded.substr(i, pair ? 2 : 1) + u"' has no EBCDIC code");
      }
      codes.push_back(char16_t(ebcdicCode(uint8_t(c))));
    }
  }
  if (codes.size() != 1) return Token{TokenType::kLiteral, codes};
  // The code is a character like any other and may be "^", "-" or "]"; it needs the same escaping as
  // a one-character quote before it can sit in a class.
  return finishClass(Token{TokenType::kCharacterClass, escapeClass(codes)}, mergeClasses);
}

Token Tokenizer::finishClass(Token token, bool mergeClasses) {
  if (!mergeClasses) return token;
  // "digit or letter or space" becomes one class. Each following class is read without merging of its
  // own and folded in here, so a long chain costs no stack.
  for (;;) {
    const size_t saved = pos_;
    ustr merged;
    const Token orWord = next(false);
    if (orWord.type == TokenType::kKeyword && equalsNoCaseAscii(orWord.text, u"or")) {
      const Token second = next(false);
      if (second.type == TokenType::kCharacterClass) merged = easy::mergeClasses(token.text, second.text);
    }
    if (merged.empty()) {
      pos_ = saved;  // the "or" is then an alternation
      return token;
    }
    token.text = std::move(merged);
    token.fromQuotes = false;
    token.quoted.clear();
  }
}

void Tokenizer::failOpenToken(size_t start) {
  current_ = Token{TokenType::kNone, ustr(text_.substr(start))};
  pos_ = text_.size();
  fail(u"Unexpected end of string - check for enclosed <> () or string quotes");
}

size_t Tokenizer::errorPosition(size_t at) const {
  return std::min(at + 1, std::max<size_t>(text_.size(), 1));
}

void Tokenizer::failAt(uview what, size_t at) const {
  const size_t upTo = std::min(at, text_.size());
  const auto lineFeeds = std::count(text_.begin(), text_.begin() + upTo, u'\n');
  ustr message = u"Line: " + toDecimalUnsigned(uint64_t(lineFeeds) + 1) + u" ";
  message += what;
  message += u", found ";
  message += current_.text;
  throw SyntaxError{std::move(message), errorPosition(at)};
}

void Tokenizer::failPlain(uview message) const { throw SyntaxError{ustr(message), errorPosition(pos_)}; }

ustr mergeClasses(uview first, uview second) {
  const bool firstNegated = !first.empty() && first[0] == u'^';
  const bool secondNegated = !second.empty() && second[0] == u'^';
  if (firstNegated != secondNegated) return {};
  if (!firstNegated) {
    if (first == kAnyCharClass || second == kAnyCharClass) return ustr(kAnyCharClass);
    return ustr(first) + ustr(second);
  }
  // [^A] or [^B] is every character outside the characters A and B have in common. Writing the two
  // contents one after the other would exclude both sets (and "^" itself) instead.
  const auto a = listMembers(first.substr(1));
  const auto b = listMembers(second.substr(1));
  if (!a || !b) return {};
  ustr out = u"^";
  for (const ClassMember& member : *a) {
    const bool shared =
        std::any_of(b->begin(), b->end(), [&](const ClassMember& m) { return m.code == member.code; });
    if (shared) out += member.text;
  }
  if (out.size() == 1) return ustr(kAnyCharClass);
  return out;
}

ustr decodeEscapes(uview text, const Tokenizer& errors) {
  ustr out;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c != u'\\' || i + 1 >= text.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    const char16_t e = text[i + 1];
    int code = -1;
    switch (e) {
      case u'\\':
        code = '\\';
        break;
      case u'a':
        code = 7;
        break;
      case u'b':
        code = 8;
        break;
      case u'e':
        code = 27;
        break;
      case u'f':
        code = 12;
        break;
      case u'n':
        code = 10;
        break;
      case u'r':
        code = 13;
        break;
      case u't':
        code = 9;
        break;
      case u'v':
        code = 11;
        break;
      case u'x':
        code = 0;
        for (size_t k = i + 2; k < i + 4; ++k) {
          if (k >= text.size() || !isHexDigit(text[k])) {
            const ustr offending = k < text.size() ? ustr(1, text[k]) : ustr();
            errors.failPlain(u"\\xHH Invalid hex digit '" + offending + u"'");
          }
          code = code * 16 + hexValue(text[k]);
        }
        out.push_back(char16_t(code));
        i += 4;
        continue;
      case u'c':
        if (i + 2 < text.size() && text[i + 2] > u' ' && text[i + 2] < 0x7F) {
          out.push_back(char16_t(asciiUpper(text[i + 2]) ^ 64));
          i += 3;
          continue;
        }
        break;
      default:
        break;
    }
    if (code >= 0) {
      out.push_back(char16_t(code));
    } else {
      out.push_back(c);
      out.push_back(e);
    }
    i += 2;
  }
  return out;
}

}  // namespace cx::vars::easy
