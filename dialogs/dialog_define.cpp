// Dialog>name ... EndDialog>name: collects the block, reads it in its notation, builds the hidden
// window, records it in the run's dialog list and publishes the handle variables.
#include "dialogs/dialog_list.h"
#include "interp/comments.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "platform/platform.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::dialogs {

using interp::RunContext;

std::vector<ustr>& pendingDialogChanges() {
  static std::vector<ustr> list;
  return list;
}

ActionListener& actionListener() {
  static ActionListener listener;
  return listener;
}

ObjectEventListener& objectEventListener() {
  static ObjectEventListener listener;
  return listener;
}

DialogList::~DialogList() {
  for (auto& e : entries)
    if (e->window) e->window->close(true);
}

DialogEntry* DialogList::find(uview name) {
  for (auto& e : entries)
    if (equalsNoCaseAscii(e->name, name)) return e.get();
  return nullptr;
}

DialogList& dialogList(RunContext& ctx) {
  auto& slot = ctx.resources["dialogs"];
  if (!slot) slot = std::make_unique<DialogList>();
  return static_cast<DialogList&>(*slot);
}

namespace {

struct Block {
  ustr text;
  size_t next = 0;  // index of the line after EndDialog>
  bool ended = false;
};

// The block's lines after the comment treatment of script lines, up to the line whose first six
// characters after leading blanks are "ENDDIA" (any case) and whose text after ">" is the name exactly.
Block collect(const std::vector<ustr>& lines, size_t from, uview name) {
  Block b;
  size_t i = from;
  while (i < lines.size()) {
    ustr line = interp::stripInlineComments(lines[i]);
    if (interp::opensBlockComment(line)) {
      i = interp::skipBlockForward(lines, i);
      continue;
    }
    ++i;
    uview lead = interp::skipLeadingBlanks(line);
    if (lead.size() >= 6 && startsWithNoCaseAscii(lead, u"ENDDIA")) {
      size_t gt = line.find(u'>');
      if (gt != ustr::npos && uview(line).substr(gt + 1) == name) {
        b.ended = true;
        break;
      }
    }
    b.text += line;
    b.text += u"\r\n";
  }
  b.next = i;
  return b;
}

void publishHandles(RunContext& ctx, DialogEntry& e) {
  if (!e.window) return;
  vars::putVariable(ctx, e.name + u".HANDLE", toDecimalUnsigned(e.window->handle()));
  for (const ComponentInfo& c : e.window->components())
    if (c.handle && !c.name.empty()) vars::putVariable(ctx, e.name + u"." + c.name + u".HANDLE", toDecimalUnsigned(c.handle));
}

void readForm(RunContext& ctx, DialogEntry& e, const Block& block, uview name) {
  e.notation = 1;
  FormError err;
  bool ok = readFormText(block.text, e.form, err);
  uniqueFormNames(e.form);
  if (!cutAtUnknownClass(e.form).empty()) ok = false;
  // The root's name in the text names the window.
  if (!e.form.name.empty()) e.name = e.form.name;
  if (!ok) interp::performError(ctx, u"Unable to load content for dialog: " + ustr(name) + u".  Error in dialog block.");
  e.window = createFormWindow(e.form);
  publishHandles(ctx, e);
}

void readKeywords(RunContext& ctx, DialogEntry& e, const Block& block) {
  e.notation = 0;
  e.keyword.name = e.name;
  KeywordEnv env;
  env.resolve = [&ctx](uview t) { return vars::resolveParam(ctx, t); };
  env.fileExists = [&ctx](uview f) { return ctx.os().files->fileExists(f); };
  env.scriptLines = &ctx.currentRun->lines;
  readKeywordDialog(block.text, env, e.keyword);
  e.window = createKeywordWindow(e.keyword, ctx.rt.exePath);
  publishHandles(ctx, e);
  if (e.window)
    for (const KwControl& c : e.keyword.controls)
      if (c.kind == KwKind::RadioGroup && !c.name.empty())
        vars::putVariable(ctx, e.name + u"." + c.name + u".ItemIndex", toDecimal(c.itemIndex));
}

// Called by the dispatcher for a Dialog> line; moves the run past the block.
void cxDefineDialog(RunContext& ctx, const ustr& params) {
  interp::Run* run = ctx.currentRun;
  if (!run) return;
  const ustr name = vars::resolveParam(ctx, params);
  Block block = collect(run->lines, run->pos, name);
  run->pos = block.next;
  const bool formText = block.text.starts_with(u"object");
  if (!block.ended) {
    // Reported for both notations: a block that never ends would otherwise swallow the script.
    interp::performError(ctx, u"EndDialog For Dialog " + params + u" Not Found!");
    return;
  }
  DialogList& list = dialogList(ctx);
  if (list.find(name)) {
    interp::performError(ctx, u"A dialog called " + name + u" already exists.");
    return;
  }
  auto entry = std::make_unique<DialogEntry>();
  entry->name = name;
  DialogEntry& e = *entry;
  list.entries.push_back(std::move(entry));
  if (formText) {
    readForm(ctx, e, block, name);
  } else {
    readKeywords(ctx, e, block);
  }
}

}  // namespace

std::span<const interp::HandlerEntry> dialogDefinitionHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxDefineDialog", cxDefineDialog},
  };
  return rows;
}

}  // namespace cx::dialogs
