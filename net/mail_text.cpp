/*
 * Builds and reads mail header texts. Address lists are split on "," or ";" outside double quotes
 * and reduced to the part inside the last angle brackets; header values lose their line breaks
 * and, when not plain ASCII, become a base64 UTF-8 encoded word. Decoding walks a value for
 * "=?charset?enc?data?=" words, decodes B or Q data and converts the bytes by charset, reading the
 * text between words as UTF-8.
 */
#include "net/mail_text.h"

#include "core/base64.h"
#include "platform/platform.h"

namespace cx::net {

// "\"Doe, J\" <j@x>; k@y" gives "j@x" and "k@y": the comma inside quotes does not split.
std::vector<std::string> parseAddressList(uview list) {
  std::vector<std::string> out;
  ustr item;
  auto flush = [&] {
    ustr a = trim(item);
    item.clear();
    const size_t lt = a.rfind(u'<');
    if (lt != ustr::npos) {
      const size_t gt = a.find(u'>', lt);
      // A "<" without ">" takes everything after it.
      a = trim(a.substr(lt + 1, gt == ustr::npos ? ustr::npos : gt - lt - 1));
    }
    if (!a.empty()) out.push_back(headerValue(a));
  };
  bool quoted = false;
  for (char16_t c : list) {
    if (c == u'"') quoted = !quoted;
    if (!quoted && (c == u',' || c == u';')) flush();
    else item += c;
  }
  flush();
  return out;
}

std::string headerValue(uview text) {
  std::string s = toUtf8(text);
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string encodeHeaderWord(uview text) {
  const std::string s = headerValue(text);
  bool plain = true;
  // Any byte outside 32..126, including each byte of a non-ASCII character, makes the whole value
  // an encoded word.
  for (unsigned char c : s) plain = plain && c >= 32 && c < 127;
  if (plain) return s;
  return "=?UTF-8?B?" + base64Encode(s) + "?=";
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

ustr decodeCharset(const std::string& bytes, std::string charset) {
  for (char& c : charset) c = char(asciiLower(char16_t(c)));
  // us-ascii is read as UTF-8 here; any unknown name falls to the system code page.
  if (charset == "utf-8" || charset == "utf8" || charset == "us-ascii") return fromUtf8(bytes);
  if (charset == "iso-8859-1" || charset == "latin1") {
    ustr out;
    for (char c : bytes) out += char16_t(static_cast<unsigned char>(c));
    return out;
  }
  return platform::fromAnsi(bytes);
}

}  // namespace

ustr decodeHeaderWords(std::string_view value) {
  ustr out;
  size_t i = 0;
  bool lastWasWord = false;
  while (i < value.size()) {
    const size_t start = value.find("=?", i);
    if (start == std::string_view::npos) {
      out += decodeCharset(std::string(value.substr(i)), "utf-8");
      break;
    }
    const size_t q1 = value.find('?', start + 2);
    const size_t q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
    const size_t end = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
    // Needs exactly one encoding letter between the second and third "?"; otherwise "=?" is copied
    // as text and the scan goes on after it.
    if (end == std::string_view::npos || q2 != q1 + 2) {
      out += decodeCharset(std::string(value.substr(i, start + 2 - i)), "utf-8");
      lastWasWord = false;
      i = start + 2;
      continue;
    }
    std::string between(value.substr(i, start - i));
    // Blanks between two encoded words are not part of the text.
    const bool blank = between.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!(lastWasWord && blank)) out += decodeCharset(between, "utf-8");
    std::string charset(value.substr(start + 2, q1 - start - 2));
    // A language tag after "*", as in "utf-8*en", is dropped.
    if (const size_t star = charset.find('*'); star != std::string::npos) charset.resize(star);
    // Any letter but B is decoded as Q.
    const char enc = char(asciiUpper(char16_t(value[q1 + 1])));
    std::string data(value.substr(q2 + 1, end - q2 - 1));
    std::string bytes;
    if (enc == 'B') {
      bytes = base64Decode(data);
    } else {
      for (size_t k = 0; k < data.size(); ++k) {
        if (data[k] == '_') bytes += ' ';
        else if (data[k] == '=' && k + 2 < data.size() && hexValue(data[k + 1]) >= 0 && hexValue(data[k + 2]) >= 0) {
          bytes += char(hexValue(data[k + 1]) * 16 + hexValue(data[k + 2]));
          k += 2;
        } else bytes += data[k];
      }
    }
    out += decodeCharset(bytes, charset);
    lastWasWord = true;
    i = end + 2;
  }
  return out;
}

}  // namespace cx::net
