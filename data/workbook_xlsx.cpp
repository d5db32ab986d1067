// .xlsx packages: the parts the engine reads (workbook, relationships, shared strings, styles, sheets)
// and the minimal set of parts it writes.
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <unordered_map>

#include "core/numbers.h"
#include "data/workbook.h"

namespace cx::data {

namespace {

// Owns an archive opened read-only; the destructor uses zip_discard, which closes it without
// writing anything back.
struct ZipReader {
  zip_t* z = nullptr;
  ~ZipReader() {
    if (z) zip_discard(z);
  }
  bool part(const std::string& name, std::string& out) {
    zip_stat_t st;
    // A missing part, or one whose size is unknown, returns false; each caller decides whether
    // that is an error.
    if (zip_stat(z, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    // Parts of a workbook are bounded: a forged size cannot make us allocate without limit.
    if (st.size > (zip_uint64_t(1) << 31)) return false;
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f) return false;
    // The size in the archive's directory is only a claim (a 1 KB file can claim 2 GB): the part grows
    // with the bytes that really arrive, and more or fewer than claimed is a damaged part.
    out.clear();
    // Reads through a 64 KiB stack buffer per call.
    char chunk[65536];
    bool ok = true;
    for (;;) {
      const zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
      // Zero means the end of the data and a negative count means a read error; only the first is
      // success.
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      // Stops before appending as soon as more bytes arrive than claimed.
      if (out.size() + size_t(n) > st.size) {
        ok = false;
        break;
      }
      out.append(chunk, size_t(n));
    }
    zip_fclose(f);
    // Fewer bytes than claimed also fail.
    return ok && out.size() == st.size;
  }
};

// On failure, error names the part. Callers loading optional parts pass a message they then
// ignore.
bool loadXml(ZipReader& zr, const std::string& name, pugi::xml_document& doc, ustr& error) {
  std::string bytes;
  if (!zr.part(name, bytes)) {
    error = u"the workbook has no part " + fromUtf8(name);
    return false;
  }
  // parse_ws_pcdata_single keeps a whitespace-only text node when it is an element's only child,
  // so a <t> that holds only spaces keeps them.
  if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single)) {
    error = u"the part " + fromUtf8(name) + u" is not well-formed";
    return false;
  }
  return true;
}

// Element children by local name, whatever prefix the writer used.
const char* localName(const pugi::xml_node& n) {
  // "x:row" gives "row"; an unprefixed name is returned unchanged.
  const char* name = n.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}
// Returns the first match only, or a null node; child() of a null node is again null, so chained
// lookups on missing elements end empty instead of failing.
pugi::xml_node child(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (std::strcmp(localName(c), local) == 0) return c;
  }
  return {};
}
// A missing attribute gives "" and never null, so callers can test *result or compare strings
// directly.
const char* attr(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    const char* colon = std::strrchr(name, ':');
    if (std::strcmp(colon ? colon + 1 : name, local) == 0) return a.value();
  }
  return "";
}

// All text of <t> elements below n, leaving out phonetic runs.
void gatherText(const pugi::xml_node& n, std::string& out) {
  // Recurses into rich-text runs, so their <t> text is joined in order; an rPh element and
  // everything below it is skipped.
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    const char* ln = localName(c);
    if (std::strcmp(ln, "t") == 0) out += c.text().get();
    else if (std::strcmp(ln, "rPh") != 0) gatherText(c, out);
  }
}

// "/xl/worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "worksheets/sheet1.xml" is
// taken as relative to xl/ and gives the same path.
std::string resolveTarget(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

// Built-in number formats a reader may meet by id.

}  // namespace

// Sheets are appended to out as they are read; a failure on a later sheet returns false after
// earlier sheets were already added.
bool readXlsx(const std::string& path, Workbook& out, ustr& error) {
  ZipReader zr;
  int err = 0;
  zr.z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!zr.z) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    error = fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
  }
  pugi::xml_document wb, rels;
  // The workbook part and its relationships are required; shared strings and styles below are
  // optional.
  if (!loadXml(zr, "xl/workbook.xml", wb, error) || !loadXml(zr, "xl/_rels/workbook.xml.rels", rels, error))
    return false;
  std::unordered_map<std::string, std::string> targets;
  // Maps each relationship Id to the archive path of its part, which is how sheets find their
  // parts below.
  for (pugi::xml_node r = child(rels, "Relationships").first_child(); r; r = r.next_sibling())
    targets[attr(r, "Id")] = resolveTarget(attr(r, "Target"));

  std::vector<ustr> shared;
  pugi::xml_document sst;
  ustr ignored;
  // Without a shared-strings part, cells that refer to shared strings get empty text.
  if (loadXml(zr, "xl/sharedStrings.xml", sst, ignored)) {
    for (pugi::xml_node si = child(sst, "sst").first_child(); si; si = si.next_sibling()) {
      std::string t;
      gatherText(si, t);
      shared.push_back(fromUtf8(t));
    }
  }
  std::vector<ustr> styleFormats;  // by cell style index
  pugi::xml_document styles;
  // Without a styles part, styleFormats stays empty and no cell gets a format.
  if (loadXml(zr, "xl/styles.xml", styles, ignored)) {
    const pugi::xml_node ss = child(styles, "styleSheet");
    std::unordered_map<unsigned, std::string> custom;
    // A missing numFmtId gives strtoul("") = 0.
    for (pugi::xml_node f = child(ss, "numFmts").first_child(); f; f = f.next_sibling())
      custom[unsigned(std::strtoul(attr(f, "numFmtId"), nullptr, 10))] = attr(f, "formatCode");
    for (pugi::xml_node xf = child(ss, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
      const unsigned id = unsigned(std::strtoul(attr(xf, "numFmtId"), nullptr, 10));
      const auto it = custom.find(id);
      // The position in styleFormats matches the position in cellXfs, which is what a cell's s
      // attribute indexes.
      styleFormats.push_back(fromUtf8(it != custom.end() ? it->second : builtinNumberFormat(id)));
    }
  }

  // The 1904 date system counts from 1904-01-01; the cells keep the usual count, which is also what
  // the engine writes.
  const std::string date1904 = attr(child(child(wb, "workbook"), "workbookPr"), "date1904");
  // Both spellings of an XML true value are accepted.
  const bool shiftDates = date1904 == "1" || date1904 == "true";

  // Sheets keep the order of workbook.xml.
  for (pugi::xml_node s = child(child(wb, "workbook"), "sheets").first_child(); s; s = s.next_sibling()) {
    Sheet sheet;
    sheet.name = fromUtf8(attr(s, "name"));
    // attr() matches the local name, so this finds r:id whatever the prefix is.
    const auto target = targets.find(attr(s, "id"));
    pugi::xml_document doc;
    if (target == targets.end() || !loadXml(zr, target->second, doc, error)) {
      // A failing loadXml has already set error; the generic message covers a relationship id that
      // is not in targets.
      if (error.empty()) error = u"the sheet " + sheet.name + u" has no part";
      return false;
    }
    uint32_t rowNo = 0;
    // Starts at the first <row> and walks every sibling after it.
    for (pugi::xml_node row = child(child(child(doc, "worksheet"), "sheetData"), "row"); row;
         row = row.next_sibling()) {
      const char* r = attr(row, "r");
      // A row without r takes the previous number plus one: after row 3, an unnumbered row is 4.
      rowNo = *r ? uint32_t(std::strtoul(r, nullptr, 10)) : rowNo + 1;
      uint32_t colNo = 0;
      for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
        const ustr ref = fromUtf8(attr(c, "r"));
        const auto pos = parseCellRef(ref);
        // A cell whose reference does not parse takes the next column and its row's number.
        colNo = pos ? pos->second : colNo + 1;
        const uint32_t rr = pos ? pos->first : rowNo;
        Cell cell;
        const std::string type = attr(c, "t");
        const char* v = child(c, "v").text().get();
        const pugi::xml_node f = child(c, "f");
        if (type == "s") {
          // An index beyond the shared table gives empty text.
          const size_t i = size_t(std::strtoul(v, nullptr, 10));
          cell.kind = Cell::Kind::Text;
          cell.value = i < shared.size() ? shared[i] : ustr();
        } else if (type == "inlineStr") {
          std::string t;
          gatherText(child(c, "is"), t);
          cell.kind = Cell::Kind::Text;
          cell.value = fromUtf8(t);
        } else if (type == "b") {
          cell.kind = Cell::Kind::Bool;
          cell.value = std::strcmp(v, "1") == 0 ? u"1" : u"0";
        } else if (type == "str" || type == "e") {
          cell.kind = Cell::Kind::Text;
          cell.value = fromUtf8(v);
        } else if (*v) {
          cell.kind = Cell::Kind::Number;
          cell.value = fromUtf8(v);
        }
        // A formula with text turns the cell into Formula while value keeps the cached result; a
        // Boolean result becomes "True" or "False".
        if (f && *f.text().get()) {
          cell.formula = fromUtf8(f.text().get());
          if (cell.kind == Cell::Kind::Bool) cell.value = cell.value == u"1" ? u"True" : u"False";
          cell.kind = Cell::Kind::Formula;
        }
        const char* style = attr(c, "s");
        if (*style) {
          const size_t si = size_t(std::strtoul(style, nullptr, 10));
          if (si < styleFormats.size()) cell.format = styleFormats[si];
          double serial = 0;
          // Only numeric cells with a date format whose value parses as a decimal are moved; 0
          // becomes 1462.
          if (shiftDates && cell.kind == Cell::Kind::Number && isDateFormat(cell.format) &&
              parseDecimalStrict(cell.value, serial))
            cell.value = formatFloat(serial + 1462);
        }
        // Cells with no content and no format are not stored.
        if (cell.kind != Cell::Kind::Empty || !cell.format.empty()) sheet.at(rr, colNo) = std::move(cell);
      }
    }
    out.sheets.push_back(std::move(sheet));
  }
  if (out.sheets.empty()) {
    error = u"the workbook has no sheets";
    return false;
  }
  return true;
}

namespace {

// Text escaped for XML; characters XML 1.0 cannot carry are left out.
void escape(std::string& out, uview text) {
  // Each control character other than tab, line feed and carriage return is removed by recursing
  // on the text without it, one recursion per distinct character. Apostrophes are not escaped, and
  // every attribute written here is double-quoted.
  for (char16_t c : text) {
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return escape(out, replaceAll(text, ustr(1, c), u""));
  }
  // Escaping runs byte by byte over UTF-8; multi-byte sequences never contain these ASCII bytes,
  // so they pass through unchanged.
  for (char ch : toUtf8(text)) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
}

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The archive is given a malloc'd copy with freep set, so libzip frees it when the source is done.
// One byte is allocated for empty data so an empty part does not look like an allocation failure.
bool addPart(zip_t* z, const std::string& name, const std::string& data) {
  void* copy = std::malloc(data.size() ? data.size() : 1);
  if (!copy) return false;
  std::memcpy(copy, data.data(), data.size());
  zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
  if (!src) {
    std::free(copy);
    return false;
  }
  if (zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    // After a failed add the source is still ours; freeing it also frees the copy.
    zip_source_free(src);
    return false;
  }
  return true;
}

}  // namespace

bool writeXlsx(const std::string& path, const Workbook& book, ustr& error) {
  // Distinct number formats become cell styles 1..n; custom format ids start at 164.
  std::vector<ustr> formats;
  std::unordered_map<ustr, size_t> styleOf;
  // Collects distinct formats in order of first appearance across sheets; styleOf maps each one to
  // its style number, 1 for the first.
  for (const Sheet& s : book.sheets)
    for (const auto& [r, cells] : s.rows)
      for (const auto& [c, cell] : cells)
        if (!cell.format.empty() && styleOf.emplace(cell.format, formats.size() + 1).second)
          formats.push_back(cell.format);

  std::string types = std::string(kXmlHead) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  // Sheet i becomes part sheet{i+1}.xml with sheetId i+1 and relationship rId{i+1}; names are
  // escaped into the attribute.
  std::string wb = std::string(kXmlHead) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>";
  std::string rels = std::string(kXmlHead) +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    wb += "<sheet name=\"";
    escape(wb, book.sheets[i].name);
    wb += "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" + n + ".xml\"/>";
  }
  types += "</Types>";
  wb += "</sheets></workbook>";
  // The styles relationship uses the fixed id rIdStyles, which cannot clash with the rId{n} ids of
  // the sheets.
  rels += "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/styles\" Target=\"styles.xml\"/></Relationships>";
  std::string styles = std::string(kXmlHead) + "<styleSheet xmlns=\"" + kMain + "\">";
  // numFmts is left out when there are no formats. Custom ids start at 164, so format i is id 164
  // + i and is used by style i + 1.
  if (!formats.empty()) {
    styles += "<numFmts count=\"" + std::to_string(formats.size()) + "\">";
    for (size_t i = 0; i < formats.size(); ++i) {
      styles += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"";
      escape(styles, formats[i]);
      styles += "\"/>";
    }
    styles += "</numFmts>";
  }
  // Style 0 is the default with format 0, and the cellXfs count adds one style per collected
  // format.
  styles += "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
            "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border/></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"" + std::to_string(formats.size() + 1) +
            "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  for (size_t i = 0; i < formats.size(); ++i)
    styles += "<xf numFmtId=\"" + std::to_string(164 + i) +
              "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
  styles += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
            "</cellStyles></styleSheet>";

  int err = 0;
  // ZIP_TRUNCATE replaces an existing file. The parts added below are only written when zip_close
  // succeeds.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    error = fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
  }
  bool ok = addPart(z, "[Content_Types].xml", types) &&
            addPart(z, "_rels/.rels",
                    std::string(kXmlHead) +
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>") &&
            addPart(z, "xl/workbook.xml", wb) && addPart(z, "xl/_rels/workbook.xml.rels", rels) &&
            addPart(z, "xl/styles.xml", styles);
  for (size_t i = 0; ok && i < book.sheets.size(); ++i) {
    std::string x = std::string(kXmlHead) + "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
    for (const auto& [r, cells] : book.sheets[i].rows) {
      // Rows with no cells are left out.
      if (cells.empty()) continue;
      const std::string rs = std::to_string(r);
      x += "<row r=\"" + rs + "\">";
      for (const auto& [c, cell] : cells) {
        x += "<c r=\"" + toUtf8(columnName(c)) + rs + "\"";
        // The first pass put every non-empty format into styleOf, so this lookup finds an existing
        // style number of 1 or more.
        if (!cell.format.empty()) x += " s=\"" + std::to_string(styleOf[cell.format]) + "\"";
        switch (cell.kind) {
          // An Empty cell keeps only its style.
          case Cell::Kind::Empty: x += "/>"; break;
          case Cell::Kind::Number: x += "><v>" + toUtf8(cell.value) + "</v></c>"; break;
          case Cell::Kind::Bool: x += " t=\"b\"><v>" + toUtf8(cell.value) + "</v></c>"; break;
          case Cell::Kind::Text:
            // Text is written inline, so no shared-strings part is needed; xml:space="preserve"
            // keeps leading and trailing spaces.
            x += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
            escape(x, cell.value);
            x += "</t></is></c>";
            break;
          case Cell::Kind::Formula:
            // Formulas are written without a cached value.
            x += "><f>";
            escape(x, cell.formula);
            x += "</f></c>";
            break;
        }
      }
      x += "</row>";
    }
    x += "</sheetData></worksheet>";
    // The loop stops at the first part that cannot be added.
    ok = addPart(z, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", x);
  }
  // zip_close writes the archive. A failure from adding a part or from closing is reported with
  // the archive's error text, and the archive is then discarded.
  if (!ok || zip_close(z) != 0) {
    error = fromUtf8(zip_strerror(z));
    zip_discard(z);
    return false;
  }
  return true;
}

}  // namespace cx::data
