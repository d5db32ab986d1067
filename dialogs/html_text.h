// The text of an HTML document as the dialog's HTML viewer shows it: the readable text with its
// paragraph and line structure, without markup, scripts or styles. Pictures and other resources are
// not shown (the viewer renders text only).
#pragma once
#include "core/text.h"

namespace cx::dialogs {

// Lines are separated by CR LF. Block elements (p, div, headings, lists, table rows...) start new
// lines, a paragraph or heading is set apart by an empty line, list items get a bullet, table cells
// a tab; blanks collapse as a browser collapses them, except inside pre. Character references are
// decoded (named ones for the common entities, decimal and hexadecimal ones for any code point).
ustr htmlToText(uview html);

}  // namespace cx::dialogs
