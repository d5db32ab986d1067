/*
 * Splits a received mail message into its leaf parts. readMimeParts starts readPart at depth 0,
 * and readPart separates headers from body with splitPart. For a multipart with a boundary,
 * readPart recurses into each delimited section; any other part has its transfer encoding undone,
 * gets a file name if one is present, and is decoded to text if it is a text part. param reads
 * header parameters, and decodeExtended and decodeText turn the bytes into ustr. All parts are
 * appended, in the order they appear, to one shared vector.
 */
#include "net/mime_reader.h"

#include <algorithm>

#include "core/base64.h"
#include "net/mail_text.h"
#include "platform/platform.h"

namespace cx::net {

namespace {

// Folds only ASCII A to Z; every other byte, including UTF-8 bytes, passes unchanged.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string trimmed(std::string_view s) {
  // An all-blank input returns empty before b - a + 1 is computed; for " a " both a and b are 1,
  // giving "a".
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

// Keeps fields in the order they appear. get returns the first field of a repeated name, or empty
// if there is none, so callers must pass the name in lower case.
struct Headers {
  std::vector<std::pair<std::string, std::string>> fields;  // name in lower case, value unfolded
  std::string get(std::string_view name) const {
    for (const auto& [n, v] : fields)
      if (n == name) return v;
    return {};
  }
};

// Splits a part into its headers and its body (after the first empty line).
void splitPart(std::string_view part, Headers& headers, std::string_view& body) {
  // Accepts LF or CRLF line ends. A line starting with a blank or tab joins the previous field
  // with one space, and a line without a colon is dropped. A part with no empty line is read
  // entirely as headers and gets an empty body.
  size_t pos = 0;
  body = {};
  while (pos < part.size()) {
    size_t eol = part.find('\n', pos);
    if (eol == std::string_view::npos) eol = part.size();
    std::string_view line = part.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t next = eol + 1;
    if (line.empty()) {
      // When the empty line is the last one and has no newline after it, next is one past the end,
      // so the body is empty.
      body = next <= part.size() ? part.substr(next) : std::string_view();
      return;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !headers.fields.empty()) {
      headers.fields.back().second += " " + trimmed(line);
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      headers.fields.emplace_back(lower(trimmed(line.substr(0, colon))), trimmed(line.substr(colon + 1)));
    }
    pos = next;
  }
}

// The parameters of a structured header value: "type; a=b; c=\"d\"". RFC 2231 continuations and
// charsets (name*=utf-8''x%20y, name*0=...) are joined and decoded.
std::string param(const std::string& value, const std::string& wanted, bool& extended) {
  // Scanning starts at the first ';', so the leading type is never read as a parameter. A name*
  // value wins over numbered pieces, which win over the plain value. For title*0*=utf-8''a%20;
  // title*1=b the pieces join to utf-8''a%20b, with extended true.
  extended = false;
  std::string plain, ext;
  std::vector<std::pair<int, std::string>> pieces;
  size_t i = value.find(';');
  while (i != std::string::npos && i < value.size()) {
    ++i;
    const size_t eq = value.find('=', i);
    if (eq == std::string::npos) break;
    const std::string name = lower(trimmed(std::string_view(value).substr(i, eq - i)));
    size_t j = eq + 1;
    while (j < value.size() && value[j] == ' ') ++j;
    std::string v;
    // Inside quotes, a backslash takes the next character literally. An unclosed quote runs to the
    // end, where find returns npos and the loop stops.
    if (j < value.size() && value[j] == '"') {
      ++j;
      while (j < value.size() && value[j] != '"') {
        if (value[j] == '\\' && j + 1 < value.size()) ++j;
        v += value[j++];
      }
      i = value.find(';', j);
    } else {
      const size_t end = value.find(';', j);
      v = trimmed(std::string_view(value).substr(j, end == std::string::npos ? std::string::npos : end - j));
      i = end;
    }
    if (name == wanted) plain = v;
    else if (name == wanted + "*") ext = v;
    else if (name.starts_with(wanted + "*")) {
      std::string idx = name.substr(wanted.size() + 1);
      const bool star = !idx.empty() && idx.back() == '*';
      if (star) idx.pop_back();
      // Continuations are numbered from 0 in small steps; a number too long for any real header
      // marks no piece (and must not overflow).
      if (!idx.empty() && idx.size() <= 6 && idx.find_first_not_of("0123456789") == std::string::npos) {
        pieces.emplace_back(std::stoi(idx), v);
        if (star && pieces.back().first == 0) extended = true;
      }
    }
  }
  if (!ext.empty()) {
    extended = true;
    return ext;
  }
  if (!pieces.empty()) {
    // Pieces sort by number, so their order of arrival does not matter; two pieces with the same
    // number are both kept.
    std::sort(pieces.begin(), pieces.end());
    std::string joined;
    for (auto& [n, v] : pieces) joined += v;
    return joined;
  }
  return plain;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An empty charset counts as UTF-8. Latin-1 maps each byte to the code unit of equal value, and
// every other name goes to the platform ANSI conversion.
ustr decodeText(const std::string& bytes, std::string charset) {
  charset = lower(charset);
  if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii") return fromUtf8(bytes);
  if (charset == "iso-8859-1" || charset == "latin1") {
    ustr out;
    for (char c : bytes) out += char16_t(static_cast<unsigned char>(c));
    return out;
  }
  return platform::fromAnsi(bytes);
}

// charset'language'percent-encoded
ustr decodeExtended(const std::string& v) {
  // Without two quotes, the value is taken as plain UTF-8. A '%' not followed by two hex digits is
  // kept as is. For utf-8'en'a%20b, q1 is 5, q2 is 8, and the bytes are "a b".
  const size_t q1 = v.find('\'');
  const size_t q2 = q1 == std::string::npos ? q1 : v.find('\'', q1 + 1);
  if (q2 == std::string::npos) return fromUtf8(v);
  std::string bytes;
  for (size_t i = q2 + 1; i < v.size(); ++i) {
    if (v[i] == '%' && i + 2 < v.size() && hexValue(v[i + 1]) >= 0 && hexValue(v[i + 2]) >= 0) {
      bytes += char(hexValue(v[i + 1]) * 16 + hexValue(v[i + 2]));
      i += 2;
    } else {
      bytes += v[i];
    }
  }
  return decodeText(bytes, v.substr(0, q1));
}

void readPart(std::string_view part, std::vector<MimePart>& out, int depth) {
  Headers h;
  std::string_view body;
  splitPart(part, h, body);
  const std::string ctype = h.get("content-type");
  std::string type = lower(trimmed(std::string_view(ctype).substr(0, ctype.find(';'))));
  // A part without Content-Type counts as text/plain, so a plain message becomes one text part.
  if (type.empty()) type = "text/plain";
  bool ext = false;
  // Past depth 20, or without a boundary, a multipart is kept as one leaf part with its raw body.
  if (type.starts_with("multipart/") && depth < 20) {
    const std::string boundary = param(ctype, "boundary", ext);
    if (!boundary.empty()) {
      const std::string delim = "--" + boundary;
      // The preamble before the first delimiter is skipped. Each inner part runs from the line
      // after a delimiter to the newline before the next one, minus a trailing CR. The closing
      // delimiter ends the loop.
      size_t pos = body.find(delim);
      while (pos != std::string_view::npos) {
        size_t start = body.find('\n', pos);
        if (start == std::string_view::npos) break;
        if (body.substr(pos + delim.size(), 2) == "--") break;  // the closing delimiter
        ++start;
        size_t next = body.find("\n" + delim, start);
        std::string_view inner = body.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        if (!inner.empty() && inner.back() == '\r') inner.remove_suffix(1);
        readPart(inner, out, depth + 1);
        if (next == std::string_view::npos) break;
        pos = next + 1;
      }
      return;
    }
  }
  MimePart p;
  p.contentType = type;
  const std::string encoding = lower(trimmed(h.get("content-transfer-encoding")));
  if (encoding == "base64") {
    std::string clean;
    for (char c : body)
      if (c != '\r' && c != '\n' && c != ' ' && c != '\t') clean += c;
    p.bytes = base64Decode(clean);
  } else if (encoding == "quoted-printable") {
    p.bytes = decodeQuotedPrintable(body);
  } else {
    p.bytes = std::string(body);
  }
  const std::string disposition = h.get("content-disposition");
  // param resets ext on each call, so ext describes whichever call found the name. A filename in
  // Content-Disposition wins over a name in Content-Type.
  std::string name = param(disposition, "filename", ext);
  if (name.empty()) name = param(ctype, "name", ext);
  if (!name.empty()) p.fileName = ext ? decodeExtended(name) : decodeHeaderWords(name);
  const bool attachment = lower(disposition).starts_with("attachment");
  // A nameless attachment still gets a name, which keeps it out of isText so it is stored as bytes
  // only.
  if (attachment && p.fileName.empty()) p.fileName = u"attachment";
  if (p.isText()) p.text = decodeText(p.bytes, param(ctype, "charset", ext));
  out.push_back(std::move(p));
}

}  // namespace

// '=' followed by blanks and a line break is a soft break and vanishes together with the break.
// '=' followed by two hex digits becomes that byte, and any other '=' is kept. For "a=3Db=\r\nc"
// the result is "a=bc".
std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '=') {
      out += c;
      continue;
    }
    // A soft line break: "=" at the end of a line (blanks allowed before the break).
    size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && (text[j] == '\r' || text[j] == '\n')) {
      if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
      i = j;
      continue;
    }
    // An '=' followed only by blanks up to the end is dropped along with them.
    if (j >= text.size()) break;
    if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<MimePart> readMimeParts(std::string_view message) {
  std::vector<MimePart> parts;
  readPart(message, parts, 0);
  return parts;
}

}  // namespace cx::net
