// JSON and XML: one value out of a document.
#include "data/data_handlers.h"
#include "data/data_params.h"
#include "data/json_path.h"
#include "data/xml_select.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/params.h"

namespace cx::data {

namespace {

using vars::resolveParam;

// Removes only the first occurrence of c.
void eraseFirst(ustr& text, char16_t c) {
  const size_t at = text.find(c);
  if (at != ustr::npos) text.erase(at, 1);
}

void cxJson(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  ustr text = resolveParam(ctx, listItem(items, 0));
  const ustr path = resolveParam(ctx, listItem(items, 1));
  // Only the first carriage return and the first line feed are removed; any later ones reach the
  // parser unchanged.
  eraseFirst(text, u'\r');
  eraseFirst(text, u'\n');
  // The text and path go to the JSON reader as UTF-8. An unparsable text, a missing path or a null
  // value stores the empty text, with no script error.
  storeValue(ctx, listItem(items, 2), fromUtf8(jsonValueAt(toUtf8(text), toUtf8(path))));
}

void cxXml(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  const ustr text = resolveParam(ctx, listItem(items, 0));
  const ustr xpath = resolveParam(ctx, listItem(items, 1));
  const XmlSelection sel = xmlSelect(toUtf8(text), toUtf8(xpath));
  // An XPath failure raises a script error and leaves both output variables unchanged.
  if (!sel.ok) {
    interp::performError(ctx, fromUtf8(sel.error));
    return;
  }
  storeValue(ctx, listItem(items, 2), fromUtf8(sel.value));
  // The fourth item receives how many nodes the selection matched.
  storeValue(ctx, listItem(items, 3), toDecimalUnsigned(sel.count));
}

}  // namespace

std::span<const interp::HandlerEntry> formatHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxJson", cxJson},
      {"cxXml", cxXml},
  };
  return rows;
}

}  // namespace cx::data
