#include "system/ini_file.h"

#include "core/unicode_case.h"
#include "platform/platform.h"

namespace cx::system {

namespace {

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

uview trimBlanks(uview t) {
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
  return t;
}

// Names compare as the system compares them: without regard to case, letters beyond ASCII included.
bool sameName(uview a, uview b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && unicode_case::simpleUpper(a[i]) != unicode_case::simpleUpper(b[i])) return false;
  return true;
}

enum class Kind { Blank, Section, Key, Other };

struct Parsed {
  Kind kind = Kind::Other;
  uview name;   // section or key name, trimmed
  uview value;  // the key's value, trimmed
};

Parsed parseLine(uview line) {
  Parsed p;
  const uview t = trimBlanks(line);
  if (t.empty()) {
    p.kind = Kind::Blank;
  } else if (t.front() == u'[' && t.rfind(u']') != uview::npos) {
    // The name runs to the last "]" of the line.
    p.kind = Kind::Section;
    p.name = trimBlanks(t.substr(1, t.rfind(u']') - 1));
  } else {
    // A "[" without its "]" starts a key like any other line. Comment lines are no exception
    // either: the system reads ";x=1" as the key ";x", which no other key name can reach.
    const size_t eq = t.find(u'=');
    if (eq != uview::npos) {
      p.kind = Kind::Key;
      p.name = trimBlanks(t.substr(0, eq));
      p.value = trimBlanks(t.substr(eq + 1));
    }
  }
  return p;
}

bool isUtf16(IniFile::Encoding e) {
  return e == IniFile::Encoding::Utf16LE || e == IniFile::Encoding::Utf16BE || e == IniFile::Encoding::Utf16LENoMark;
}

// A file without a mark that holds NUL bytes is UTF-16 LE text when no code unit is zero and at
// least half of them have a zero high byte, as the brackets, equals signs and line breaks of an INI
// file in UTF-16 do.
bool looksLikeUtf16LE(std::string_view b) {
  if (b.size() < 2 || b.size() % 2) return false;
  size_t zeroHigh = 0;
  for (size_t i = 0; i < b.size(); i += 2) {
    if (b[i] == 0 && b[i + 1] == 0) return false;
    if (b[i + 1] == 0) ++zeroHigh;
  }
  return zeroHigh * 2 >= b.size() / 2;
}

}  // namespace

IniFile::IniFile(std::string bytes, Encoding encoding, size_t markLength)
    : bytes_(std::move(bytes)), encoding_(encoding), mark_(markLength) {
  split();
}

std::optional<IniFile> IniFile::parse(std::string bytes) {
  auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
  Encoding e = Encoding::Ansi;
  size_t mark = 0;
  if (at(0) == 0xFF && at(1) == 0xFE)
    e = Encoding::Utf16LE, mark = 2;
  else if (at(0) == 0xFE && at(1) == 0xFF)
    e = Encoding::Utf16BE, mark = 2;
  else if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    e = Encoding::Utf8, mark = 3;
  else if (bytes.find('\0') != std::string::npos) {
    if (!looksLikeUtf16LE(bytes)) return std::nullopt;
    e = Encoding::Utf16LENoMark;
  }
  if (isUtf16(e)) {
    if ((bytes.size() - mark) % 2) return std::nullopt;
  } else if (bytes.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  IniFile f(std::move(bytes), e, mark);
  for (const Line& line : f.lines_)
    if (line.text.find(u'\0') != ustr::npos) return std::nullopt;
  return f;
}

void IniFile::split() {
  lines_.clear();
  const size_t width = isUtf16(encoding_) ? 2 : 1;
  const bool bigEndian = encoding_ == Encoding::Utf16BE;
  auto unit = [&](size_t i) -> char16_t {
    if (width == 1) return char16_t(static_cast<unsigned char>(bytes_[i]));
    auto b0 = static_cast<unsigned char>(bytes_[i]), b1 = static_cast<unsigned char>(bytes_[i + 1]);
    return bigEndian ? char16_t((b0 << 8) | b1) : char16_t((b1 << 8) | b0);
  };
  auto decode = [&](size_t start, size_t end) -> ustr {
    const std::string_view raw = std::string_view(bytes_).substr(start, end - start);
    switch (encoding_) {
      case Encoding::Ansi:
        return platform::fromAnsi(raw);
      case Encoding::Utf8:
        return fromUtf8(raw);
      default: {
        ustr out;
        out.reserve(raw.size() / 2);
        for (size_t i = start; i + 1 < end; i += 2) out.push_back(unit(i));
        return out;
      }
    }
  };
  // Line breaks are CR LF, LF or CR; the last line may have none.
  size_t i = mark_;
  const size_t n = bytes_.size() - (bytes_.size() - mark_) % width;
  while (i < n) {
    size_t j = i;
    while (j < n && unit(j) != u'\r' && unit(j) != u'\n') j += width;
    Line line;
    line.start = i;
    line.end = j;
    if (j < n && unit(j) == u'\r') j += width;
    if (j < n && unit(j) == u'\n') j += width;
    line.next = j;
    line.text = decode(line.start, line.end);
    lines_.push_back(std::move(line));
    i = j;
  }
}

IniFile::Place IniFile::find(uview section, uview key) const {
  Place place;
  section = trimBlanks(section);
  key = trimBlanks(key);
  bool inside = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = parseLine(lines_[i].text);
    if (p.kind == Kind::Section) {
      // Only the first section of a name counts.
      if (inside) break;
      if (sameName(p.name, section)) {
        inside = place.sectionFound = true;
        place.lastLine = i;
      }
      continue;
    }
    if (!inside) continue;
    if (p.kind != Kind::Blank) place.lastLine = i;
    if (p.kind == Kind::Key && !place.keyFound && sameName(p.name, key)) {
      place.keyFound = true;
      place.keyLine = i;
    }
  }
  return place;
}

std::optional<ustr> IniFile::read(uview section, uview key) const {
  const Place place = find(section, key);
  if (!place.keyFound) return std::nullopt;
  uview v = parseLine(lines_[place.keyLine].text).value;
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return ustr(v);
}

std::string IniFile::encode(uview text) const {
  switch (encoding_) {
    case Encoding::Ansi:
      return platform::toAnsi(text);
    case Encoding::Utf8:
      return toUtf8(text);
    default: {
      const bool be = encoding_ == Encoding::Utf16BE;
      std::string out;
      out.reserve(text.size() * 2);
      for (char16_t c : text) {
        const char lo = char(c & 0xFF), hi = char(c >> 8);
        out.push_back(be ? hi : lo);
        out.push_back(be ? lo : hi);
      }
      return out;
    }
  }
}

void IniFile::write(uview section, uview key, uview value) {
  section = trimBlanks(section);
  key = trimBlanks(key);
  const Place place = find(section, key);
  const ustr entry = ustr(key) + u"=" + ustr(value);
  if (place.keyFound) {
    // The line keeps the key's own spelling and its line break.
    const Line& line = lines_[place.keyLine];
    const ustr name(parseLine(line.text).name);
    bytes_.replace(line.start, line.end - line.start, encode(name + u"=" + ustr(value)));
  } else {
    ustr text;
    size_t at;
    if (place.sectionFound) {
      const Line& last = lines_[place.lastLine];
      at = last.next;
      if (last.next == last.end) text = u"\r\n";  // the file's last line had no break
      text += entry + u"\r\n";
    } else {
      at = bytes_.size();
      if (!lines_.empty() && lines_.back().next == lines_.back().end) text = u"\r\n";
      text += u"[" + ustr(section) + u"]\r\n" + entry + u"\r\n";
    }
    bytes_.insert(at, encode(text));
  }
  split();
}

}  // namespace cx::system
