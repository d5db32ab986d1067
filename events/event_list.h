// Polled events (ONEvent): the entries a run registers and the test of each condition.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::events {

enum class EventKind : uint8_t {
  Unknown,  // never holds
  Custom,
  WindowOpen,
  WindowNotOpen,
  WindowNewActive,
  FileExists,
  FileNotExists,
  ProcessExists,
  ProcessNotExists,
  Date,
  Time,
  MousePos,
  PixelColor,
  KeyDown,
  DialogChange,
  DialogEvent,
};

struct EventEntry {
  ustr type, param, param2, sub;
  EventKind kind = EventKind::Unknown;
};

EventKind kindOfType(uview type);

// Registers an entry: one with the same type and parameters (letter case ignored) gets the new
// subroutine, otherwise the entry is appended.
void registerEvent(std::vector<EventEntry>& list, EventEntry entry);

// What the conditions need to remember between polls.
struct PollState {
  uint64_t foreground = 0;  // WINDOW_NEWACTIVE: the remembered foreground window
  bool foregroundKnown = false;
};

// Whether the condition of a non-CUSTOM entry holds now.
bool conditionHolds(interp::RunContext& ctx, const EventEntry& e, PollState& state);

// KEY_DOWN's modifier rule on the state of Shift, Ctrl, Alt and either Windows key.
struct Modifiers {
  bool shift = false, ctrl = false, alt = false, win = false;
};
bool modifiersMatch(uview code, const Modifiers& m);

}  // namespace cx::events
