/*
 * Walks an accessible tree depth first for walkAccessible. Walker holds the caller's AccessWalk by
 * reference, and walk recurses through child objects. visit lists each located, named element and
 * passes name matches to act. act either collects values and positions or makes one change and
 * sets done_, which every loop checks, so the walk ends there.
 */
#include "desktop/accessibility_walk.h"

namespace cx::desktop {

namespace {

using platform::AccessibleLocation;
using platform::AccessibleObject;

// Puts "|" only between pieces, so a single match gives no separator.
void append(ustr& text, uview piece) {
  if (!text.empty()) text += u'|';
  text += piece;
}

ustr positionText(const AccessibleLocation& l) {
  return toDecimal(l.left) + u"," + toDecimal(l.top) + u"," + toDecimal(l.width) + u"," + toDecimal(l.height);
}

class Walker {
 public:
  explicit Walker(AccessWalk& w) : w_(w) {}

  void walk(AccessibleObject& object, int depth) {
    if (done_) return;
    const auto count = object.childCount();
    // A failed count, or one of zero or less, ends this branch without listing anything.
    if (!count || *count <= 0) return;
    auto kids = object.children(*count);
    if (!kids) return;
    for (auto& child : *kids) {
      if (done_) return;
      if (child.isObject) {
        if (!child.object) continue;
        const auto loc = child.object->location(0);
        if (!loc) continue;
        // A child object with no area is neither listed nor matched, but its own children are
        // still walked one level deeper.
        if (loc->width > 0 && loc->height > 0) visit(*child.object, 0, *loc, depth);
        walk(*child.object, depth + 1);
      } else {
        // A simple child has no object of its own, so the parent answers for it by id.
        const auto loc = object.location(child.id);
        if (!loc) continue;
        visit(object, child.id, *loc, depth);
      }
    }
  }

 private:
  void visit(AccessibleObject& owner, int32_t id, const AccessibleLocation& loc, int depth) {
    const auto name = owner.name(id);
    if (!name) return;
    const auto value = owner.value(id);
    // Only an exact name match acts; the element is listed either way.
    if (!w_.name.empty() && *name == w_.name) act(owner, id, loc, value);
    w_.list += ustr(size_t(depth), u' ') + *name + u"=" + value.value_or(ustr()) + u" [" + toDecimal(loc.left) + u"," +
               toDecimal(loc.top) + u"," + toDecimal(loc.width) + u"x" + toDecimal(loc.height) + u"]\r\n";
  }

  void act(AccessibleObject& owner, int32_t id, const AccessibleLocation& loc, const std::optional<ustr>& value) {
    switch (w_.action) {
      case AccessAction::None:
        return;
      case AccessAction::GetValue:
        if (value) {
          append(w_.values, *value);
          append(w_.positions, positionText(loc));
        }
        return;
      case AccessAction::GetPosition:
        append(w_.positions, positionText(loc));
        return;
      case AccessAction::Click:
        owner.doDefaultAction(id);
        break;
      case AccessAction::Focus:
        owner.select(id, 1);
        break;
      case AccessAction::Select:
        owner.select(id, 2);
        break;
      case AccessAction::SetValue:
        owner.setValue(id, w_.newValue);
        break;
    }
    // The collecting actions return before this, so every match is gathered; the changing actions
    // fall through and end the walk after the first match.
    done_ = true;
  }

  AccessWalk& w_;
  bool done_ = false;
};

}  // namespace

void walkAccessible(platform::AccessibleObject& window, AccessWalk& walk) {
  if (walk.name.empty()) walk.action = AccessAction::None;
  Walker(walk).walk(window, 0);
}

}  // namespace cx::desktop
