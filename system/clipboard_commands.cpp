// The clipboard commands. The clipboard is shared with every other program, which may hold it open
// for a moment: reading and writing are tried again, and WAITCLIPBOARD waits until it is free.
#include "interp/errors.h"
#include "interp/run_context.h"
#include "interp/wait.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "system/file_support.h"
#include "system/settings_handlers.h"
#include "vars/params.h"

namespace cx::system {

namespace {

using vars::resolveParam;
using vars::takeParam;

constexpr int kAttempts = 10;
constexpr int kRetryMs = 500;

platform::Clipboard* clipboardOf(RunContext& ctx) {
  platform::Clipboard* c = ctx.os().clipboard;
  if (c && c->supported()) return c;
  interp::reportUnsupported(ctx, u"The clipboard");
  return nullptr;
}

bool stopping(RunContext& ctx) {
  return ctx.rt.stopFlag || ctx.stopRequest;
}

// Runs attempt until it succeeds, at most kAttempts times, waiting between tries (the wait keeps
// the program responsive and ends when the script is stopped). False when every try failed; a stop
// ends the tries without failing, as the script is ending anyway.
template <class F>
bool retried(RunContext& ctx, F attempt) {
  for (int i = 1;; ++i) {
    if (attempt()) return true;
    if (i == kAttempts) return false;
    interp::CXWait(ctx, kRetryMs);
    if (stopping(ctx)) return true;
  }
}

void cxGetClipBoard(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr var = takeParam(p);
  const ustr format = p.empty() ? ustr(u"0") : resolveParam(ctx, p);
  platform::Clipboard* clip = clipboardOf(ctx);
  if (!clip) return;
  if (format == u"1") {
    // The fragment's header counts bytes: taken as ANSI text, every byte stays one character.
    storeResult(ctx, var, platform::fromAnsi(clip->readFormat(u"HTML Format").value_or(std::string())));
    return;
  }
  if (format != u"0" || !clip->hasText()) return;
  std::optional<ustr> text;
  const bool ok = retried(ctx, [&] { return (text = clip->readText()).has_value(); });
  if (text)
    storeResult(ctx, var, *text);
  else if (!ok)
    interp::performError(ctx, u"Failed to retrieve from clipboard.");
}

void cxPutClipBoard(RunContext& ctx, const ustr& params) {
  const ustr text = resolveParam(ctx, params);
  platform::Clipboard* clip = clipboardOf(ctx);
  if (!clip) return;
  if (clip->heldOpen()) return;
  if (!retried(ctx, [&] { return clip->writeText(text); })) interp::performError(ctx, u"Failed to update clipboard.");
}

// Without a clipboard there is nothing that could be held open, so there is nothing to wait for.
void cxWaitClipBoard(RunContext& ctx, const ustr&) {
  platform::Clipboard* clip = ctx.os().clipboard;
  if (!clip || !clip->supported()) return;
  while (clip->heldOpen() && !stopping(ctx)) interp::CXWait(ctx, 1);
}

}  // namespace

std::span<const interp::HandlerEntry> clipboardHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetClipBoard", cxGetClipBoard},
      {"cxPutClipBoard", cxPutClipBoard},
      {"cxWaitClipBoard", cxWaitClipBoard},
  };
  return rows;
}

}  // namespace cx::system
