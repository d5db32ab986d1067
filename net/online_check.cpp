// ISC: whether the machine is on line, as the system sees it.
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "net/net_handlers.h"
#include "platform/net_status.h"
#include "platform/platform.h"
#include "system/file_support.h"
#include "vars/params.h"

namespace cx::net {

using interp::RunContext;

namespace {

void IsConnectedToInternet(RunContext& ctx, const ustr& params) {
  platform::NetStatus* status = ctx.os().netStatus;
  const bool on = status && status->connectedToInternet();
  system::storeResult(ctx, trim(params), on ? u"True" : u"False");
}

}  // namespace

std::span<const interp::HandlerEntry> onlineHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"IsConnectedToInternet", IsConnectedToInternet},
  };
  return rows;
}

}  // namespace cx::net
