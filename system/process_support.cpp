/*
 * Gives the commands the run's process service and decides which running processes a name refers
 * to. The executable and the name are both folded to upper case with "/" turned to "\", so
 * matching is a plain equality of folded text.
 */
#include "system/process_support.h"

#include "core/errors.h"
#include "core/unicode_case.h"
#include "interp/run_context.h"

namespace cx::system {

platform::Processes& processes(interp::RunContext& ctx) {
  platform::Processes* p = ctx.os().processes;
  if (!p) throw ScriptFault(u"Process services are not available.");
  return *p;
}

namespace {

ustr folded(uview text) {
  ustr out = toUpperUnicode(text);
  for (auto& c : out)
    if (c == u'/') c = u'\\';
  return out;
}

bool matchesFolded(uview executable, uview key) {
  const ustr exe = folded(executable);
  if (exe == key) return true;
  const size_t slash = exe.rfind(u'\\');
  // E.g. "notepad.exe" matches "C:/Windows/Notepad.exe" through the text after the last "\" of the
  // folded path.
  return slash != ustr::npos && uview(exe).substr(slash + 1) == key;
}

}  // namespace

bool processNameMatches(uview executable, uview name) {
  return matchesFolded(executable, folded(name));
}

std::vector<platform::ProcessId> ProcessIdsByName(platform::Processes& procs, uview name) {
  const ustr key = folded(name);
  std::vector<platform::ProcessId> ids;
  for (const auto& e : procs.list())
    if (matchesFolded(e.executable, key)) ids.push_back(e.id);
  return ids;
}

}  // namespace cx::system
