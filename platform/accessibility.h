// The accessibility interface of other programs' windows (Controls::accessibleObject gives a window's
// object): its children
// (objects of their own, or simple elements addressed by a child id through their parent), and the
// few properties and actions the accessibility commands use. Needs COM on the calling thread.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/text.h"
#include "platform/windows.h"

namespace cx::platform {

struct AccessibleLocation {
  int left = 0, top = 0, width = 0, height = 0;
};

class AccessibleObject {
 public:
  virtual ~AccessibleObject() = default;
  // One child: an object (object set; nullptr object and id 0 when the entry has no accessible
  // interface) or a simple element (id set).
  struct Child {
    std::unique_ptr<AccessibleObject> object;
    int32_t id = 0;
    bool isObject = false;
  };
  virtual std::optional<int> childCount() = 0;
  virtual std::optional<std::vector<Child>> children(int count) = 0;
  // Properties and actions of this object (id 0) or of one of its simple elements.
  virtual std::optional<AccessibleLocation> location(int32_t id) = 0;
  virtual std::optional<ustr> name(int32_t id) = 0;
  virtual std::optional<ustr> value(int32_t id) = 0;
  virtual void doDefaultAction(int32_t id) = 0;
  virtual void select(int32_t id, int flags) = 0;  // 1 take focus, 2 take selection
  virtual void setValue(int32_t id, uview value) = 0;
};

}  // namespace cx::platform
