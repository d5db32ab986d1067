// The hand-written tokenizer of easy patterns. It also resolves the words that stand for a character
// class or a character code (ascii, ebcdic) and merges classes joined by "or", so that the translation
// above it sees one class token for "digit or letter".
#pragma once
#include <cstddef>
#include <utility>

#include "core/text.h"

namespace cx::vars::easy {

enum class TokenType {
  kNone,
  kDigit,
  kOperator,
  kKeyword,
  kCharacterClass,
  kLiteral,
  kComment,
  kRange,
  kEnd
};

struct Token {
  Token() = default;
  Token(TokenType tokenType, ustr tokenText) : type(tokenType), text(std::move(tokenText)) {}

  TokenType type = TokenType::kNone;
  // A number as decimal digits, the operator, the word as written, the class content (without the
  // brackets; a leading "^" negates) or the literal text.
  ustr text;
  // Set when the token was written in quotes; quoted then holds the text between them as written.
  // A one-character quote becomes a class token, and capture names and ebcdic() need the raw text.
  bool fromQuotes = false;
  ustr quoted;
};

// A syntax error: the full message to report and the 1-based position in the pattern.
struct SyntaxError {
  ustr message;
  size_t position;
};

class Tokenizer {
 public:
  explicit Tokenizer(uview text) : text_(text) {}

  // Reads the next token and leaves the position after it. A class token is merged with classes that
  // follow it through "or" unless mergeClasses is false.
  Token next(bool mergeClasses = true);
  // The next token, leaving the position where it was.
  Token peek();

  uview text() const { return text_; }
  size_t pos() const { return pos_; }  // 0-based index of the next character to read
  void setPos(size_t pos) { pos_ = pos; }
  const Token& current() const { return current_; }

  // Throws a SyntaxError whose message is "Line: L <what>, found <current token text>"; the error is
  // placed at the current position unless at is given (0-based).
  [[noreturn]] void fail(uview what) const { failAt(what, pos_); }
  [[noreturn]] void failAt(uview what, size_t at) const;
  // Throws a SyntaxError carrying the message unchanged.
  [[noreturn]] void failPlain(uview message) const;

  // Nesting guard shared with the translation: "((((" and "ascii(ascii(" recurse, and a pattern must
  // not be able to exhaust the stack of the thread that runs the script.
  class Nesting {
   public:
    explicit Nesting(Tokenizer& tokenizer);
    ~Nesting() { --tokenizer_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Tokenizer& tokenizer_;
  };

 private:
  Token readOne(bool mergeClasses);
  Token resolveWord(size_t start, bool mergeClasses);
  Token readCharacterCodes(const ustr& word);
  Token readEbcdic(const ustr& word, bool mergeClasses);
  Token finishClass(Token token, bool mergeClasses);
  ustr readNumber(size_t start);
  [[noreturn]] void failOpenToken(size_t start);
  size_t errorPosition(size_t at) const;

  uview text_;
  size_t pos_ = 0;
  Token current_;
  int depth_ = 0;
};

// The class content both given contents stand for when joined by "or", or an empty text when they
// cannot be one class (one negated and the other not).
ustr mergeClasses(uview first, uview second);

// Decodes the backslash escapes of a text given to ebcdic(). Throws through failPlain on a bad \x.
ustr decodeEscapes(uview text, const Tokenizer& errors);

}  // namespace cx::vars::easy
