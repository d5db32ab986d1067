// CSVFileToArray: a comma-separated text file into a two-level array, one line per row.
#include "data/data_handlers.h"
#include "data/data_params.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "system/file_support.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::data {

namespace {

using vars::resolveParam;

void cxCSVFileToArray(RunContext& ctx, const ustr& params) {
  const ustr file = resolveParam(ctx, vars::beforeFirstComma(params));
  const ustr array(vars::afterFirstComma(params));
  platform::FileOps& ops = system::fileOps(ctx);
  if (!system::usablePath(file) || !system::isExistingFile(ops, file)) {
    storeValue(ctx, array, u"##NOFILE##");
    return;
  }
  std::string bytes;
  if (const int error = system::readWholeFile(ops, file, bytes)) {
    interp::performError(ctx, u"CSVFileToArray cannot read " + file + u": " + ops.errorMessage(error));
    return;
  }
  // ANSI text unless a byte-order mark says otherwise.
  size_t mark = 0;
  const system::TextEncoding enc = system::encodingOfMark(bytes, &mark);
  const ustr text = system::decodeText(std::string_view(bytes).substr(mark), enc);
  bytes.clear();
  bytes.shrink_to_fit();

  // Room for every element at once: at most one per comma and two per line (the first field and
  // the line's count) plus the array's own two records.
  size_t breaks = 0, commas = 0;
  for (char16_t c : text) {
    breaks += c == u'\n' || c == u'\r';
    commas += c == u',';
  }
  vars::reserveVariables(ctx, commas + 2 * breaks + 4);

  size_t line = 0;
  ustr name;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == ustr::npos) end = text.size();
    const uview content = uview(text).substr(pos, end - pos);
    ++line;
    const std::vector<ustr> fields = vars::splitList(content);
    name = elementName(array, line, u"");
    const size_t prefix = name.size();
    for (size_t k = 0; k < fields.size(); ++k) {
      name.resize(prefix);
      name += toDecimalUnsigned(k);
      storeElement(ctx, array, name, fields[k]);
    }
    name.resize(prefix);
    name += u"count";
    storeElement(ctx, array, name, toDecimalUnsigned(fields.size()));
    // One break ends the line: CR LF, LF or CR.
    pos = end;
    if (pos < text.size() && text[pos] == u'\r') ++pos;
    if (pos < text.size() && text[pos] == u'\n' && (pos == end || text[pos - 1] == u'\r')) ++pos;
  }
  storeElement(ctx, array, array + u"_count", toDecimalUnsigned(line));
  storeElement(ctx, array, array, kArrayHeader);
}

}  // namespace

std::span<const interp::HandlerEntry> csvHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxCSVFileToArray", cxCSVFileToArray},
  };
  return rows;
}

}  // namespace cx::data
