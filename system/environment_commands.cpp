// GETENVVAR and SETENVVAR: the environment of the program's own process, which the programs a script
// starts afterwards inherit.
#include "interp/errors.h"
#include "interp/run_context.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "system/file_support.h"
#include "system/settings_handlers.h"
#include "vars/params.h"

namespace cx::system {

namespace {

using vars::afterFirstComma;
using vars::beforeFirstComma;
using vars::resolveParam;

platform::Environment* environmentOf(RunContext& ctx) {
  platform::Environment* env = ctx.os().environment;
  if (!env) interp::reportUnsupported(ctx, u"The environment");
  return env;
}

// The system reads a name only up to a NUL: the shortened name would be another variable.
bool validName(RunContext& ctx, uview name) {
  if (name.find(u'\0') == uview::npos) return true;
  interp::performError(ctx, u"Invalid environment variable name: it holds a NUL character.");
  return false;
}

void cxGetEnvVar(RunContext& ctx, const ustr& params) {
  const ustr name = resolveParam(ctx, beforeFirstComma(params));
  const ustr var(afterFirstComma(params));
  platform::Environment* env = environmentOf(ctx);
  if (!env || !validName(ctx, name)) return;
  storeResult(ctx, var, env->get(name).value_or(ustr()));
}

// The value is the rest of the line and may hold commas.
void cxPutEnvVar(RunContext& ctx, const ustr& params) {
  const ustr name = resolveParam(ctx, beforeFirstComma(params));
  const ustr value = resolveParam(ctx, afterFirstComma(params));
  platform::Environment* env = environmentOf(ctx);
  if (!env || !validName(ctx, name)) return;
  env->set(name, value);
}

}  // namespace

std::span<const interp::HandlerEntry> environmentHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetEnvVar", cxGetEnvVar},
      {"cxPutEnvVar", cxPutEnvVar},
  };
  return rows;
}

}  // namespace cx::system
