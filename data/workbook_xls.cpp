// .xls workbooks (the binary workbook format of 1997 and later): a compound file holding a
// "Workbook" stream of records. Read only, into the same cells the .xlsx reader gives. Every offset,
// length, sector number and chain is checked against the file, so a damaged or hostile file is an
// error and never a read outside the data or an endless loop.
#include <cstring>
#include <unordered_map>

#include "core/numbers.h"
#include "data/workbook.h"

namespace cx::data {

namespace {

// Assembles little-endian values one byte at a time, so the result does not depend on the host's
// byte order or on how p is aligned.
uint16_t le16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }
uint32_t le32(const char* p) { return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16; }
// Gathers the eight bytes of a little-endian IEEE double into an integer and copies its bits into
// the double, so no unaligned or type-punned load is needed.
double leDouble(const char* p) {
  const uint64_t bits = uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Carries an error message out of any depth of the .xls reader; readXls catches it and returns the
// text as its error.
struct Failure {
  const char16_t* what;
};
[[noreturn]] void fail(const char16_t* what) { throw Failure{what}; }

// --- compound file -------------------------------------------------------------------------------

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;

// Reads the header, allocation table, directory and small-stream data once, in the constructor;
// stream() then builds named streams from them. f_ is only a view, so the file's bytes must
// outlive the object.
class CompoundFile {
 public:
  explicit CompoundFile(std::string_view file) : f_(file) {
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (f_.size() < 512 || std::memcmp(f_.data(), kSignature, 8) != 0) fail(u"not a binary workbook file");
    // The header field at 0x1E gives the sector size as a power of two, and the one at 0x20 the
    // small-sector size. Only 512- and 4096-byte sectors with 64-byte small sectors are accepted.
    const uint16_t shift = le16(at(0x1E, 2)), miniShift = le16(at(0x20, 2));
    if ((shift != 9 && shift != 12) || miniShift != 6) fail(u"unknown compound file layout");
    sector_ = size_t(1) << shift;
    // Counts the sectors after the header, a partial last one included: a 1500-byte file with
    // 512-byte sectors gives (1500 - 512 + 511) / 512 = 2.
    sectors_ = (f_.size() - 512 + sector_ - 1) / sector_;
    if (shift == 12 && f_.size() < 4096) fail(u"truncated compound file");
    // With 4096-byte sectors the header still takes the whole first sector, so counting starts
    // after 4096 bytes.
    if (shift == 12) sectors_ = (f_.size() - 4096 + sector_ - 1) / sector_;
    // Streams smaller than this size live in the small stream; stream() picks the chain kind by
    // comparing with it.
    miniCutoff_ = le32(at(0x38, 4));

    // The allocation table's sectors are listed in the header, then in a chain of list sectors.
    std::vector<uint32_t> fatSectors;
    const uint32_t fatCount = le32(at(0x2C, 4));
    // Checking the declared table size against the sectors in the file bounds both loops below
    // before they run.
    if (fatCount > sectors_) fail(u"damaged compound file header");
    // The header itself holds up to 109 table sector numbers; any more are listed in a chain of
    // list sectors.
    for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(le32(at(0x4C + 4 * i, 4)));
    uint32_t dif = le32(at(0x44, 4));
    for (size_t hops = 0; fatSectors.size() < fatCount; ++hops) {
      // More hops than the file has sectors means the list sectors loop back on themselves.
      if (dif > kMaxRegularSector || dif >= sectors_ || hops > sectors_) fail(u"damaged compound file table list");
      const char* s = sectorData(dif);
      // Each list sector holds sector_/4 - 1 entries, 127 for 512-byte sectors; its last four
      // bytes name the next list sector.
      const size_t per = sector_ / 4 - 1;
      for (size_t i = 0; i < per && fatSectors.size() < fatCount; ++i) fatSectors.push_back(le32(s + 4 * i));
      dif = le32(s + 4 * per);
    }
    // Each table sector gives sector_/4 entries. Entry s is the sector that follows s in its
    // chain.
    fat_.reserve(fatSectors.size() * (sector_ / 4));
    for (uint32_t s : fatSectors) {
      if (s > kMaxRegularSector || s >= sectors_) fail(u"damaged compound file table");
      const char* d = sectorData(s);
      for (size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(le32(d + 4 * i));
    }

    // Reads the whole directory chain. It is made of 128-byte entries, and entry 0 must be the
    // root (type 5), whose start and size at 0x74 and 0x78 locate the small stream.
    directory_ = chain(le32(at(0x30, 4)), SIZE_MAX, fat_, false);
    if (directory_.size() < 128) fail(u"the compound file has no directory");
    const char* root = directory_.data();
    if (uint8_t(root[0x42]) != 5) fail(u"the compound file has no root entry");
    const uint32_t miniFatStart = le32(at(0x3C, 4));
    // The small-stream table is read only when the header gives it sectors and a real start
    // sector. Otherwise miniFat_ and miniStream_ stay empty, and a request for a small stream with
    // data fails in chain().
    if (le32(at(0x40, 4)) > 0 && miniFatStart <= kMaxRegularSector) {
      const std::string mf = chain(miniFatStart, SIZE_MAX, fat_, false);
      for (size_t i = 0; i + 4 <= mf.size(); i += 4) miniFat_.push_back(le32(mf.data() + i));
      miniStream_ = chain(le32(root + 0x74), le32(root + 0x78), fat_, false);
    }
  }

  // The stream of that name (ASCII letters compared without case), or false when there is none.
  bool stream(std::u16string_view name, std::string& out) const {
    // Walks the directory in 128-byte entries. Type 2 marks a stream; storages, the root and
    // unused entries are skipped.
    for (size_t e = 0; e + 128 <= directory_.size(); e += 128) {
      const char* d = directory_.data() + e;
      if (uint8_t(d[0x42]) != 2) continue;
      const size_t bytes = le16(d + 0x40);
      // The stored byte length counts the terminating null: "Workbook" has 8 characters and 18
      // bytes, and (18 - 2) / 2 = 8. Lengths outside 2..64 cannot fit the 64-byte name field.
      if (bytes < 2 || bytes > 64 || (bytes - 2) / 2 != name.size()) continue;
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) same = asciiUpper(char16_t(le16(d + 2 * i))) == asciiUpper(name[i]);
      if (!same) continue;
      const uint32_t start = le32(d + 0x74), size = le32(d + 0x78);
      // Below the cutoff the stream is read from the small stream in 64-byte units through the
      // small table; otherwise it is read from whole sectors through the main table.
      out = size < miniCutoff_ ? chain(start, size, miniFat_, true) : chain(start, size, fat_, false);
      return true;
    }
    return false;
  }

 private:
  const char* at(size_t offset, size_t n) const {
    // Compares the bytes that remain instead of computing offset + n, so a huge offset cannot wrap
    // around.
    if (offset > f_.size() || f_.size() - offset < n) fail(u"truncated compound file");
    return f_.data() + offset;
  }
  const char* sectorData(uint32_t s) const {
    // Sector s starts at (s + 1) * sector_ because the header takes the first sector's place: with
    // 512-byte sectors, sector 0 is at 512. The whole sector must lie in the file.
    const size_t offset = (size_t(s) + 1) * sector_;
    if (offset > f_.size() || f_.size() - offset < sector_) fail(u"a sector lies outside the file");
    return f_.data() + offset;
  }
  // Follows a chain of the table; size limits the result (SIZE_MAX: the whole chain). A chain that is
  // too short, leaves the file or is longer than the file has sectors (it runs in a circle) is damage.
  std::string chain(uint32_t start, size_t size, const std::vector<uint32_t>& table, bool mini) const {
    std::string out;
    const size_t unit = mini ? 64 : sector_;
    // The reservation is capped by the file size, so a forged directory size cannot force a huge
    // allocation before any data is read.
    if (size != SIZE_MAX) out.reserve(std::min(size, f_.size()));
    // A chain longer than this bound would have to revisit a unit. For small streams the bound is
    // the number of 64-byte units in the small stream.
    const size_t most = mini ? miniStream_.size() / 64 : sectors_;
    uint32_t s = start;
    for (size_t hops = 0; s != kEndOfChain && out.size() < size; ++hops) {
      if (s >= table.size() || hops >= most) fail(u"damaged sector chain");
      if (mini) {
        const size_t offset = size_t(s) * 64;
        if (offset + 64 > miniStream_.size()) fail(u"damaged small-stream chain");
        out.append(miniStream_, offset, 64);
      } else {
        if (s >= sectors_) fail(u"a sector lies outside the file");
        const size_t offset = (size_t(s) + 1) * sector_;
        // The last sector of the file may be partial, so only the bytes that are present are
        // appended; the size check below catches a result that is too short.
        out.append(f_.data() + offset, std::min(unit, f_.size() - offset));
      }
      // Moves to the next unit from the table. Free and other special markers are above any table
      // size, so they fail on the next pass unless the requested size has already been reached.
      s = table[s];
    }
    if (size != SIZE_MAX) {
      if (out.size() < size) fail(u"a stream is shorter than its directory entry says");
      // A chain yields whole units: a 600-byte stream over two 512-byte sectors yields 1024 bytes,
      // which this trims to 600.
      out.resize(size);
    }
    return out;
  }

  std::string_view f_;
  size_t sector_ = 512, sectors_ = 0;
  uint32_t miniCutoff_ = 4096;
  std::vector<uint32_t> fat_, miniFat_;
  std::string directory_, miniStream_;
};

// --- workbook records ----------------------------------------------------------------------------

enum : uint16_t {
  kFormula = 0x0006, kEof = 0x000A, kDateMode = 0x0022, kFilePass = 0x002F, kContinue = 0x003C,
  kBoundSheet = 0x0085, kMulRk = 0x00BD, kXf = 0x00E0, kSst = 0x00FC, kLabelSst = 0x00FD,
  kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kString = 0x0207, kRk = 0x027E,
  kFormat = 0x041E, kBof = 0x0809,
};

// data views into the stream string, so a record stays valid only while that string lives.
struct Record {
  uint16_t type = 0;
  std::string_view data;
};

// The records of the stream from an offset, each with its length checked.
class Records {
 public:
  Records(std::string_view s, size_t pos) : s_(s), pos_(pos) {
    if (pos > s.size()) fail(u"a sheet starts outside the workbook stream");
  }
  bool next(Record& r) {
    // Fewer than 4 bytes left cannot hold a record header, so they end the walk without an error.
    if (s_.size() - pos_ < 4) return false;
    r.type = le16(s_.data() + pos_);
    const size_t len = le16(s_.data() + pos_ + 2);
    // pos_ + 4 <= size holds here, so the subtraction cannot wrap.
    if (s_.size() - pos_ - 4 < len) fail(u"a record runs past the end of the workbook stream");
    r.data = s_.substr(pos_ + 4, len);
    pos_ += 4 + len;
    return true;
  }
  // The CONTINUE records right after the current one.
  std::vector<std::string_view> continues() {
    std::vector<std::string_view> out;
    Record r;
    // Reads ahead past each CONTINUE. Rewinding to keep leaves the first record that is not a
    // CONTINUE for the next call to next().
    size_t keep = pos_;
    while (next(r) && r.type == kContinue) {
      out.push_back(r.data);
      keep = pos_;
    }
    pos_ = keep;
    return out;
  }

 private:
  std::string_view s_;
  size_t pos_;
};

// Reads across a record and its CONTINUE records. Characters of a string that go on in the next
// record start there with a new flags byte (one or two bytes per character).
class Segments {
 public:
  // Parts are used in order: the record's body, then the bodies of its CONTINUE records.
  explicit Segments(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}
  // Skips exhausted or empty parts. u8() and skip() go straight on into the next part; only
  // chars() reads a new flags byte there.
  bool atEnd() {
    while (i_ < parts_.size() && pos_ >= parts_[i_].size()) next();
    return i_ >= parts_.size();
  }
  uint8_t u8() {
    if (atEnd()) fail(u"a string runs past the end of its record");
    return uint8_t(parts_[i_][pos_++]);
  }
  uint16_t u16() { return uint16_t(u8() | u8() << 8); }
  uint32_t u32() { return uint32_t(u16()) | uint32_t(u16()) << 16; }
  void skip(size_t n) {
    while (n > 0) {
      if (atEnd()) fail(u"a string runs past the end of its record");
      const size_t take = std::min(n, parts_[i_].size() - pos_);
      pos_ += take;
      n -= take;
    }
  }
  ustr chars(size_t count, bool wide) {
    ustr out;
    // The reservation is capped, so a forged character count cannot allocate much up front; the
    // string still grows as characters really arrive.
    out.reserve(std::min<size_t>(count, 8224));
    while (out.size() < count) {
      if (i_ >= parts_.size()) fail(u"a string runs past the end of its record");
      if (pos_ >= parts_[i_].size()) {
        next();
        if (i_ >= parts_.size() || parts_[i_].empty()) fail(u"a string runs past the end of its record");
        // Where characters cross into the next record, its first byte is a new flags byte, and bit
        // 0 sets the width for the rest: a string can start with 1-byte characters and go on with
        // 2-byte ones.
        wide = (uint8_t(parts_[i_][pos_++]) & 1) != 0;
        continue;
      }
      const std::string_view part = parts_[i_];
      if (!wide) {
        out += char16_t(uint8_t(part[pos_++]));  // the high byte left out is zero: Latin-1
      } else if (part.size() - pos_ >= 2) {
        out += char16_t(le16(part.data() + pos_));
        pos_ += 2;
      } else {
        fail(u"a character is cut in two");
      }
    }
    return out;
  }

 private:
  void next() {
    ++i_;
    pos_ = 0;
  }
  std::vector<std::string_view> parts_;
  size_t i_ = 0, pos_ = 0;
};

// A string with a 16-bit (long) or 8-bit (short) character count, a flags byte, and in the string
// table possibly formatting runs and phonetic data after the characters.
ustr unicodeString(Segments& in, bool longCount, bool extended) {
  // A 16-bit count is used by the string table, FORMAT, LABEL and STRING; an 8-bit count by sheet
  // names.
  const size_t count = longCount ? in.u16() : in.u8();
  const uint8_t flags = in.u8();
  size_t runs = 0, ext = 0;
  // Only string-table entries carry these. Flag 0x08 adds a run count and 0x04 a phonetic data
  // size, both read before the characters. Their data follows the characters and is skipped, 4
  // bytes per run, so the next string starts at the right byte.
  if (extended && (flags & 0x08)) runs = in.u16();
  if (extended && (flags & 0x04)) ext = in.u32();
  ustr text = in.chars(count, (flags & 1) != 0);
  in.skip(runs * 4);
  in.skip(ext);
  return text;
}

ustr unicodeString(std::string_view data, size_t offset, bool longCount) {
  if (offset > data.size()) fail(u"a string lies outside its record");
  // A single record with no CONTINUE parts, so a string that runs past the record's end fails.
  Segments in({data.substr(offset)});
  return unicodeString(in, longCount, false);
}

// Bit 1 says the upper 30 bits are an integer; otherwise they are the upper 30 bits of a double
// whose other bits are zero. Bit 0 divides by 100: rk 0x193 has both bits set, 0x193 >> 2 = 100,
// and 100 / 100 = 1.
double rkNumber(uint32_t rk) {
  double v;
  if (rk & 2) {
    v = double(int32_t(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

// Any code not listed here, unknown ones included, becomes "#N/A".
const char16_t* errorText(uint8_t code) {
  switch (code) {
    case 0x00: return u"#NULL!";
    case 0x07: return u"#DIV/0!";
    case 0x0F: return u"#VALUE!";
    case 0x17: return u"#REF!";
    case 0x1D: return u"#NAME?";
    case 0x24: return u"#NUM!";
    default: return u"#N/A";
  }
}

// Filled from the records before the first EOF and shared by every sheet. xfFormats is indexed by
// style number, in the order of the XF records.
struct Globals {
  struct SheetEntry {
    ustr name;
    // Position of the sheet's BOF record within the Workbook stream.
    uint32_t offset;
  };
  std::vector<SheetEntry> sheets;
  std::vector<ustr> strings;
  std::unordered_map<uint16_t, ustr> formats;
  std::vector<uint16_t> xfFormats;  // number format id of each cell style
  bool date1904 = false;
};

// Checked before fixed-offset fields are read, so a short record is an error instead of a read
// past its data.
void need(const Record& r, size_t n) {
  if (r.data.size() < n) fail(u"a record is too short");
}

Globals readGlobals(std::string_view stream) {
  Globals g;
  Records recs(stream, 0);
  Record r;
  // The first record must be a BOF whose version field is 0x0600.
  if (!recs.next(r) || r.type != kBof || r.data.size() < 4 || le16(r.data.data()) != 0x0600)
    fail(u"only workbooks of the 1997 and later binary format can be read");
  // The global records end at the first EOF; sheet records come later and are reached through the
  // BoundSheet offsets.
  while (recs.next(r) && r.type != kEof) {
    switch (r.type) {
      case kFilePass: fail(u"the workbook is encrypted");
      case kDateMode: need(r, 2); g.date1904 = le16(r.data.data()) == 1; break;
      case kBoundSheet:
        // BoundSheet holds the sheet's stream offset in its first 4 bytes, the sheet type in byte
        // 5 (visibility in byte 4 is not checked, so hidden sheets are read) and the name with an
        // 8-bit count from byte 6.
        need(r, 8);
        if (uint8_t(r.data[5]) == 0)  // worksheets only: charts and macro sheets hold no cells
          g.sheets.push_back({unicodeString(r.data, 6, false), le32(r.data.data())});
        break;
      // A later FORMAT with the same id replaces the earlier one.
      case kFormat: need(r, 2); g.formats[le16(r.data.data())] = unicodeString(r.data, 2, true); break;
      // The position in this list is the style number that cell records name.
      case kXf: need(r, 4); g.xfFormats.push_back(le16(r.data.data() + 2)); break;
      case kSst: {
        need(r, 8);
        // The first 8 bytes hold the total and unique string counts; the strings follow and
        // continue into CONTINUE records.
        std::vector<std::string_view> parts{r.data.substr(8)};
        for (std::string_view c : recs.continues()) parts.push_back(c);
        Segments in(std::move(parts));
        // Stops at the unique count or when the data runs out; a shorter table makes a too-high
        // LABELSST index fail later.
        const uint32_t unique = le32(r.data.data() + 4);
        while (g.strings.size() < unique && !in.atEnd()) g.strings.push_back(unicodeString(in, true, true));
        break;
      }
      default: break;
    }
  }
  return g;
}

}  // namespace

// out is replaced only when the whole file has been read; after a failure it is unchanged and
// error holds the message.
bool readXls(std::string_view file, Workbook& out, ustr& error) {
  try {
    const CompoundFile cf(file);
    std::string stream;
    if (!cf.stream(u"Workbook", stream)) {
      // Files from before 1997 name their stream "Book", so that case gets its own message.
      if (cf.stream(u"Book", stream)) fail(u"workbooks of the binary format before 1997 cannot be read");
      fail(u"the file holds no workbook");
    }
    const Globals g = readGlobals(stream);
    // Maps a style number to its format id, then to the workbook's own FORMAT string or
    // builtinNumberFormat. A style number beyond the XF records gives an empty format.
    auto format = [&](uint16_t xf) -> ustr {
      if (xf >= g.xfFormats.size()) return {};
      const uint16_t id = g.xfFormats[xf];
      const auto it = g.formats.find(id);
      return it != g.formats.end() ? it->second : fromUtf8(builtinNumberFormat(id));
    };
    Workbook book;
    for (const Globals::SheetEntry& entry : g.sheets) {
      Sheet sheet;
      sheet.name = entry.name;
      // The constructor rejects an offset beyond the stream, and the next line requires a BOF
      // there.
      Records recs(stream, entry.offset);
      Record r;
      if (!recs.next(r) || r.type != kBof) fail(u"a sheet does not start where the workbook says");
      // Every cell record starts with a 16-bit row, column and style number, all 0-based, and
      // cells are stored 1-based: row 0, column 0 goes to at(1, 1).
      auto put = [&](const Record& rec, Cell::Kind kind, ustr value) {
        const uint16_t row = le16(rec.data.data()), col = le16(rec.data.data() + 2);
        if (col > 255) return;  // outside the format's 256 columns
        Cell& c = sheet.at(uint32_t(row) + 1, uint32_t(col) + 1);
        c.kind = kind;
        c.value = std::move(value);
        c.format = format(le16(rec.data.data() + 4));
      };
      auto number = [&](const Record& rec, double v) {
        // The 1904 date system counts from 1904-01-01; the cells keep the usual count.
        ustr f = format(le16(rec.data.data() + 4));
        // Only numbers with a date format are moved: a 1904-based serial 0 becomes 1462.
        if (g.date1904 && isDateFormat(f)) v += 1462;
        put(rec, Cell::Kind::Number, formatFloat(v));
      };
      while (recs.next(r) && r.type != kEof) {
        switch (r.type) {
          case kNumber: need(r, 14); number(r, leDouble(r.data.data() + 6)); break;
          case kRk: need(r, 10); number(r, rkNumber(le32(r.data.data() + 6))); break;
          case kMulRk: {
            need(r, 6);
            const uint16_t first = le16(r.data.data() + 2);
            // MULRK holds a row and a first column, then 6 bytes per value (style and RK), then a
            // 2-byte last column: an 18-byte record gives (18 - 6) / 6 = 2 values, in columns
            // first and first + 1.
            const size_t n = (r.data.size() - 6) / 6;
            for (size_t k = 0; k < n; ++k) {
              // Each value as a record of its own: row, column, style, value.
              char one[10];
              std::memcpy(one, r.data.data(), 2);
              const uint16_t col = uint16_t(first + k);
              one[2] = char(col & 0xFF);
              one[3] = char(col >> 8);
              std::memcpy(one + 4, r.data.data() + 4 + 6 * k, 6);
              // The 10 bytes have the RK record's layout (row, column, style, value at 6), so
              // number() and put() read them as one. The buffer only has to live for this call.
              number(Record{kRk, std::string_view(one, 10)}, rkNumber(le32(one + 6)));
            }
            break;
          }
          case kLabelSst: {
            need(r, 10);
            const uint32_t i = le32(r.data.data() + 6);
            // The index is checked against the strings actually read, which may be fewer than the
            // count the table declared.
            if (i >= g.strings.size()) fail(u"a cell names a string the workbook does not have");
            put(r, Cell::Kind::Text, g.strings[i]);
            break;
          }
          case kLabel: need(r, 8); put(r, Cell::Kind::Text, unicodeString(r.data, 6, true)); break;
          case kBoolErr:
            need(r, 8);
            // Byte 7 set means byte 6 is an error code; otherwise byte 6 is the boolean.
            if (r.data[7]) put(r, Cell::Kind::Text, errorText(uint8_t(r.data[6])));
            else put(r, Cell::Kind::Bool, r.data[6] ? u"1" : u"0");
            break;
          case kFormula: {
            need(r, 20);
            const char* v = r.data.data() + 6;
            // The cached result is 8 bytes at offset 6. Unless its top two bytes are 0xFFFF it is
            // a double; otherwise byte 0 gives the result type. Only the result is stored, not the
            // formula.
            if (le16(v + 6) != 0xFFFF) {
              number(r, leDouble(v));
            } else if (v[0] == 0) {  // the text result follows in a STRING record
              Record s;
              std::vector<std::string_view> parts;
              // Result types other than 0, 1 and 2 leave no cell.
              if (recs.next(s) && s.type == kString) {
                parts.push_back(s.data);
                for (std::string_view c : recs.continues()) parts.push_back(c);
                Segments in(std::move(parts));
                put(r, Cell::Kind::Text, unicodeString(in, true, false));
              }
            } else if (v[0] == 1) {
              put(r, Cell::Kind::Bool, v[2] ? u"1" : u"0");
            } else if (v[0] == 2) {
              put(r, Cell::Kind::Text, errorText(uint8_t(v[2])));
            }
            break;
          }
          default: break;
        }
      }
      book.sheets.push_back(std::move(sheet));
    }
    // The finished book is moved into out only here, after every sheet has been read.
    out = std::move(book);
    return true;
  } catch (const Failure& f) {
    error = f.what;
    return false;
  }
}

}  // namespace cx::data
