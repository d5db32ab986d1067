/*
 * Finds controls for the control commands: controlsOf gates every command on platform support, and
 * controlByClass picks the n-th class-prefixed descendant and reads its handle back out of the
 * listing text.
 */
#include "desktop/control_lookup.h"

#include "interp/errors.h"
#include "interp/run_context.h"

namespace cx::desktop {

platform::Controls* controlsOf(interp::RunContext& ctx) {
  platform::Controls* c = ctx.os().controls;
  // Both services are needed, because lookups go through the window system and actions go through
  // the controls service.
  if (c && c->supported() && ctx.os().windows->supported()) return c;
  interp::reportUnsupported(ctx, u"Working with the controls of other programs");
  return nullptr;
}

std::optional<platform::WindowHandle> controlByClass(interp::RunContext& ctx, platform::WindowHandle window, uview cls,
                                                     int instance, int first, bool* badNumber) {
  platform::WindowSystem& ws = *ctx.os().windows;
  int count = first;
  for (platform::WindowHandle c : ws.descendants(window)) {
    // For example, class "Edit" and handle 1234 give "Edit1234". A cls of "Ed" leaves the rest
    // "it1234", which fails as a number.
    const ustr entry = ws.className(c) + toDecimalUnsigned(c);
    if (!uview(entry).starts_with(cls)) continue;
    // The count is bumped for every prefix match, so with first 1 and instance 2 the second match
    // is taken.
    if (count++ != instance) continue;
    const uview rest = uview(entry).substr(cls.size());
    uint64_t h = 0;
    bool number = !rest.empty() && rest.size() <= 20;
    for (char16_t ch : rest) {
      if (ch < u'0' || ch > u'9') number = false;
      h = h * 10 + uint64_t(ch - u'0');
    }
    if (!number) {
      if (badNumber) *badNumber = true;
      interp::performError(ctx, u"'" + ustr(rest) + u"' is not a valid integer value");
      return std::nullopt;
    }
    return h;
  }
  return std::nullopt;
}

}  // namespace cx::desktop
