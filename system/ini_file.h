// INI files read and changed the way the system's private-profile functions treat them, by our own
// code on every build.
//
// The file is "[section]" lines followed by "key=value" lines. Section and key names compare without
// regard to case; names and values lose their surrounding blanks; a value enclosed in one pair of
// matching quotes loses them when read. A change rewrites only the line it concerns (or inserts one):
// every other byte of the file, comments and lines we do not understand included, stays as it was.
// Text keeps the file's encoding: the ANSI code page without a mark, UTF-8 or UTF-16 with a
// byte-order mark, or UTF-16 LE without one (which the system also recognises). Lines we write end
// with CR LF.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::system {

class IniFile {
 public:
  enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE, Utf16LENoMark };

  // The file's bytes as a document; nothing when they are not text (NUL characters outside UTF-16,
  // or UTF-16 of an odd length).
  static std::optional<IniFile> parse(std::string bytes);

  // The value of the key in the first section of that name; nothing when either is missing.
  std::optional<ustr> read(uview section, uview key) const;

  // Sets the key's value: its line is rewritten in place, a missing key is added after the last line
  // of its section, a missing section is appended to the file.
  void write(uview section, uview key, uview value);

  const std::string& bytes() const { return bytes_; }
  Encoding encoding() const { return encoding_; }

 private:
  struct Line {
    size_t start = 0;  // byte offset of the line's text
    size_t end = 0;    // byte offset just past its text (its line break follows)
    size_t next = 0;   // byte offset of the next line
    ustr text;
  };
  struct Place {
    bool sectionFound = false;
    size_t keyLine = 0;  // the key's line, when found
    bool keyFound = false;
    size_t lastLine = 0;  // the section's last non-blank line (its header at least)
  };

  IniFile(std::string bytes, Encoding encoding, size_t markLength);
  void split();
  Place find(uview section, uview key) const;
  std::string encode(uview text) const;

  std::string bytes_;
  Encoding encoding_ = Encoding::Ansi;
  size_t mark_ = 0;  // length of the byte-order mark
  std::vector<Line> lines_;
};

}  // namespace cx::system
