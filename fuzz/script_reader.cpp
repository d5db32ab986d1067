// The script reader: decoding, line splitting, comments, keyword refinement and line classification.
#include "fuzz/fuzz_support.h"
#include "interp/comments.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "interp/script_text.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<ustr> lines = interp::linesFromBytes(fuzz::bytesOf(data, size));
  // Each line runs through the reader's steps in their order: refineCode needs both the raw and
  // the stripped form.
  for (size_t i = 0; i < lines.size(); ++i) {
    interp::LineInfo li;
    li.raw = interp::rawCode(lines[i]);
    li.stripped = interp::stripInlineComments(lines[i]);
    li.refined = interp::refineCode(li.raw, li.stripped);
    // The split result is not used; the call only exercises the splitter.
    const interp::LineParts parts = interp::splitLine(li.stripped);
    (void)parts;
    interp::classifyLine(li);
    // Block-comment skipping is started from every line that opens or closes one, in both
    // directions, across all lines of the input.
    if (interp::opensBlockComment(li.stripped)) (void)interp::skipBlockForward(lines, i);
    if (interp::closesBlockFromBelow(lines[i])) (void)interp::skipBlockBackward(lines, i);
  }
  return 0;
}
