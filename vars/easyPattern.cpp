// Translation of easy patterns: a recursive descent over the tokens of easyPatternTokenizer.
//
// Every piece the translation emits is a complete expression on its own (a class, a non-capturing
// group, an escaped text), so pieces can be concatenated and quantified without looking inside them.
#include "vars/easyPattern.h"

#include <algorithm>
#include <array>

#include "vars/easyPatternTables.h"
#include "vars/easyPatternTokenizer.h"

namespace cx::vars {
namespace easy {
namespace {

// How an item was made, which decides how a quantifier may be put after it.
enum class ItemKind {
  kOther,       // anything: a quantifier needs it wrapped in a group
  kClass,       // a single class or character: takes a quantifier as it stands
  kQuantified,  // ends in a greedy quantifier, which "shortest" can make lazy
};

struct Item {
  ustr text;
  ItemKind kind = ItemKind::kOther;
};

struct LookAround {
  uview keyword;
  uview opening;
};

// "Begin with" looks at the text before the match, "end with" at the text after it.
constexpr std::array kLookArounds = {
    LookAround{u"mustBeginWith", u"(?<="},    LookAround{u"mustStartWith", u"(?<="},
    LookAround{u"mustNotBeginWith", u"(?<!"}, LookAround{u"mustNotStartWith", u"(?<!"},
    LookAround{u"mustEndWith", u"(?="},       LookAround{u"mustNotEndWith", u"(?!"},
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isWord(const Token& token, uview word) {
  return token.type == TokenType::kKeyword && equalsNoCaseAscii(token.text, word);
}

bool isOperator(const Token& token, char16_t op) {
  return token.type == TokenType::kOperator && token.text.size() == 1 && token.text[0] == op;
}

bool endsSequence(const Token& token) {
  return token.type == TokenType::kNone || token.type == TokenType::kEnd || isOperator(token, u')') ||
         isWord(token, u"or");
}

ustr nonCapturing(uview inside) { return u"(?:" + ustr(inside) + u")"; }
ustr nonCapturingUnlessEmpty(uview inside) { return inside.empty() ? ustr() : nonCapturing(inside); }

uview withoutLeadingZeros(uview digits) {
  const size_t first = digits.find_first_not_of(u'0');
  return first == uview::npos ? uview() : digits.substr(first);
}

// Numbers stay as written, so they are compared as digit strings of any length.
bool lessThan(uview a, uview b) {
  a = withoutLeadingZeros(a);
  b = withoutLeadingZeros(b);
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// The engine's rule for group names: ASCII letters, digits and underscores, not starting with a
// digit, at most 32 long. Checking here keeps a name like "a>x" from being spliced into the pattern.
bool isGroupName(uview name) {
  if (name.empty() || name.size() > 32 || isDigit(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return isDigit(c) || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  });
}

ustr renderClass(uview content) {
  if (content == kAnyCharClass) return u".";
  if (content.size() == 1) return escapeLiteral(content);
  if (content.size() == 2 && content[0] == u'\\') return ustr(content);
  return u"[" + ustr(content) + u"]";
}

class Translator {
 public:
  explicit Translator(uview text) : tokens_(text) {}

  ustr translate() {
    const uview text = tokens_.text();
    ustr out;
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t open = text.find(u'[', pos);
      const size_t stretchEnd = open == uview::npos ? text.size() : open;
      if (stretchEnd > pos) out += nonCapturing(escapeLiteral(text.substr(pos, stretchEnd - pos)));
      if (open == uview::npos) break;
      tokens_.setPos(open + 1);
      out += alternatives(/*groupMode=*/false);
      pos = tokens_.pos();
    }
    return out;
  }

 private:
  // Sequences separated by "or", up to "]" (a bracket group) or ")" (a group of any kind).
  ustr alternatives(bool groupMode) {
    ustr out = nonCapturingUnlessEmpty(sequence());
    Token end = tokens_.next();
    bool sawOr = false;
    while (isWord(end, u"or")) {
      sawOr = true;
      out += u"|" + nonCapturingUnlessEmpty(sequence());
      end = tokens_.next();
    }
    if (sawOr) out = nonCapturing(out);
    if (groupMode && !isOperator(end, u')')) tokens_.fail(u"Unmatched () - you need a )");
    if (!groupMode && end.type != TokenType::kEnd) tokens_.fail(u"Expecting ]");
    return out;
  }

  ustr sequence() {
    ustr out;
    while (!endsSequence(tokens_.peek())) out += item().text;
    return out;
  }

  Item item() {
    Tokenizer::Nesting nesting(tokens_);
    const Token token = tokens_.next();
    switch (token.type) {
      case TokenType::kDigit:
        return numberQuantifier(token.text);
      case TokenType::kOperator:
        return isOperator(token, u'(') ? Item{group()} : Item{};
      case TokenType::kKeyword:
        return keyword(token.text);
      case TokenType::kCharacterClass:
        return Item{renderClass(token.text), ItemKind::kClass};
      case TokenType::kLiteral:
        return Item{escapeLiteral(token.text)};
      default:
        return Item{};
    }
  }

  // "(" ... ")" groups without capturing; a number written right after the ")" makes it capture, and
  // only labels it for the reader.
  ustr group() {
    const ustr inside = alternatives(/*groupMode=*/true);
    const uview text = tokens_.text();
    if (tokens_.pos() < text.size() && isDigit(text[tokens_.pos()])) {
      tokens_.next();
      return u"(" + inside + u")";
    }
    return nonCapturing(inside);
  }

  Item keyword(const ustr& word) {
    if (startsWithNoCaseAscii(word, u"group")) return Item{backReference(word)};
    const KeywordRow* row = findKeyword(word);
    if (row == nullptr) tokens_.fail(word + u" is not a valid keyword");  // the tokenizer lets none through
    if (row->isQuantifier) return wordQuantifier(word);
    if (equalsNoCaseAscii(word, u"not") || equalsNoCaseAscii(word, u"non") ||
        equalsNoCaseAscii(word, u"anyExcept"))
      return Item{negatedClass()};
    if (equalsNoCaseAscii(word, u"capture")) return Item{capture(word)};
    for (const LookAround& look : kLookArounds) {
      if (equalsNoCaseAscii(word, look.keyword)) return Item{ustr(look.opening) + groupArgument(word) + u")"};
    }
    return Item{ustr(row->regExpr)};
  }

  // \g{N} rather than \N: "\1" followed by a digit the author wrote would read as group 10 or more, and
  // "\10" with fewer groups is an octal character code. \g{N} is always a back-reference.
  ustr backReference(const ustr& word) {
    const uview digits = uview(word).substr(5);
    const bool valid = !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit) &&
                       !withoutLeadingZeros(digits).empty();
    if (!valid) tokens_.failPlain(u"Invalid group name [" + word + u"]");
    return u"\\g{" + ustr(withoutLeadingZeros(digits)) + u"}";
  }

  ustr negatedClass() {
    const Token token = tokens_.next();
    if (token.type != TokenType::kCharacterClass) tokens_.fail(u"Expecting a character class after 'not'");
    if (token.text == kAnyCharClass) tokens_.fail(u"'not char' does not make sense");
    if (token.text[0] == u'^') return u"[" + token.text.substr(1) + u"]";
    return u"[^" + token.text + u"]";
  }

  // The "( ... )" that capture and the look-arounds take, converted.
  ustr groupArgument(const ustr& word) {
    if (!isOperator(tokens_.next(), u'(')) tokens_.fail(word + u" must be followed by ( ... )");
    return alternatives(/*groupMode=*/true);
  }

  ustr capture(const ustr& word) {
    const ustr inside = groupArgument(word);
    const size_t saved = tokens_.pos();
    if (!isWord(tokens_.next(), u"as")) {
      tokens_.setPos(saved);
      return u"(" + inside + u")";
    }
    // Read without merging: a one-letter name is a one-character quote, which is a class token.
    const Token name = tokens_.next(false);
    if (!name.fromQuotes || !isGroupName(name.quoted)) tokens_.fail(u"expecting capture() as 'varname'");
    return u"(?P<" + name.quoted + u">" + inside + u")";
  }

  // N item, N to M item, N or more item and their spellings with "-", ".." and "+".
  Item numberQuantifier(const ustr& n) {
    const size_t saved = tokens_.pos();
    const Token next = tokens_.next();
    if (isWord(next, u"to") || isOperator(next, u'-') || next.type == TokenType::kRange) {
      const Token m = tokens_.next();
      if (m.type != TokenType::kDigit) tokens_.fail(u"Expecting " + n + u" to <digits>");
      if (lessThan(m.text, n)) tokens_.fail(u"{n,m} m must be greater than or equal to n");
      return Item{quantifiable(n + u" to " + m.text) + u"{" + n + u"," + m.text + u"}",
                  ItemKind::kQuantified};
    }
    if (isWord(next, u"or")) {
      if (!isWord(tokens_.next(), u"more")) tokens_.fail(u"Expecting <digits> or more ... ");
      return orMore(n);
    }
    if (isOperator(next, u'+')) return orMore(n);
    tokens_.setPos(saved);
    return Item{quantifiable(n) + u"{" + n + u"}", ItemKind::kQuantified};
  }

  Item orMore(const ustr& n) {
    const ustr operand = quantifiable(n + u" or more");
    const uview value = withoutLeadingZeros(n);
    if (value.empty()) return Item{operand + u"*", ItemKind::kQuantified};
    if (value == u"1") return Item{operand + u"+", ItemKind::kQuantified};
    return Item{operand + u"{" + n + u",}", ItemKind::kQuantified};
  }

  Item wordQuantifier(const ustr& word) {
    if (equalsNoCaseAscii(word, u"more") || equalsNoCaseAscii(word, u"to"))
      tokens_.fail(u"Invalid quantifier " + word);
    // "shortest" makes the quantifier of its item lazy; "longest" asks for what a quantifier does
    // anyway. Neither wraps its item, which would hide the quantifier, and neither touches an item
    // without one: a "?" there would make the item optional instead.
    if (equalsNoCaseAscii(word, u"shortest") || equalsNoCaseAscii(word, u"longest")) {
      expectItemAfter(word);
      Item inner = item();
      if (equalsNoCaseAscii(word, u"longest") || inner.kind != ItemKind::kQuantified) return inner;
      return Item{nonCapturing(inner.text + u"?")};
    }
    const ustr operand = quantifiable(word);
    if (equalsNoCaseAscii(word, u"optional") || equalsNoCaseAscii(word, u"zeroorone"))
      return Item{operand + u"?", ItemKind::kQuantified};
    if (equalsNoCaseAscii(word, u"zeroormore")) return Item{operand + u"*", ItemKind::kQuantified};
    if (equalsNoCaseAscii(word, u"oneormore")) return Item{operand + u"+", ItemKind::kQuantified};
    return Item{operand + u"{2,}", ItemKind::kQuantified};  // twoormore, many
  }

  // The item a quantifier counts, ready to take the quantifier after it.
  ustr quantifiable(const ustr& quantifier) {
    expectItemAfter(quantifier);
    Item operand = item();
    if (operand.kind == ItemKind::kClass) return std::move(operand.text);
    return nonCapturing(operand.text);
  }

  // A quantifier at the end of a group would otherwise swallow the "]" or ")" that closes it and
  // leave a misleading error about the bracket.
  void expectItemAfter(const ustr& quantifier) {
    if (endsSequence(tokens_.peek())) tokens_.fail(u"Expecting an item after " + quantifier);
  }

  Tokenizer tokens_;
};

}  // namespace
}  // namespace easy

EasyPatternResult translateEasyPattern(uview easyPattern) {
  try {
    easy::Translator translator(easyPattern);
    return EasyPatternResult{translator.translate(), {}, 0};
  } catch (const easy::SyntaxError& error) {
    return EasyPatternResult{{}, error.message, error.position};
  }
}

}  // namespace cx::vars
