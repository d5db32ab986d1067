#include "desktop/mouse_swap.h"

#include "interp/run_context.h"
#include "platform/registry.h"

namespace cx::desktop {

bool mouseButtonsSwapped(interp::RunContext& ctx) {
  platform::Registry* reg = ctx.os().registry;
  if (!reg || !reg->supported()) return false;
  auto v = reg->readValue(platform::RegRoot::CurrentUser, u"Control Panel\\Mouse", u"SwapMouseButtons", false);
  if (!v) return false;
  if (v->type == platform::RegType::Dword) return v->dword != 0;
  return v->text != u"0";
}

}  // namespace cx::desktop
