/*
 * Turns ONEvent type names into kinds, keeps a run's entry list free of duplicates, and tests each
 * non-CUSTOM condition against the platform services at the moment of a poll. registerEvent fixes
 * an entry's kind from its type text, and conditionHolds then dispatches on that kind to small
 * helpers that ask the window list, file system, process list, clock, cursor, screen, keyboard or
 * dialog list. A missing service mostly makes the condition false, though the negated window and
 * file tests then hold. PollState carries the remembered foreground window from one poll to the
 * next, and a DIALOG_CHANGE test consumes the pending change it matches.
 */
#include "events/event_list.h"

#include "core/datetime.h"
#include "desktop/screen_read.h"
#include "desktop/window_match.h"
#include "dialogs/dialog_list.h"
#include "interp/run_context.h"
#include "platform/file_ops.h"
#include "platform/keyboard.h"
#include "platform/processes.h"
#include "platform/windows.h"
#include "system/file_tests.h"
#include "system/process_support.h"
#include "vars/numconv.h"

namespace cx::events {

namespace {

struct KindName {
  uview name;
  EventKind kind;
};
// kindOfType compares type names against this table with letter case ignored.
constexpr KindName kKinds[] = {
    {u"CUSTOM", EventKind::Custom},
    {u"WINDOW_OPEN", EventKind::WindowOpen},
    {u"WINDOW_NOTOPEN", EventKind::WindowNotOpen},
    {u"WINDOW_NEWACTIVE", EventKind::WindowNewActive},
    {u"FILE_EXISTS", EventKind::FileExists},
    {u"FILE_NOTEXISTS", EventKind::FileNotExists},
    {u"PROCESS_EXISTS", EventKind::ProcessExists},
    {u"PROCESS_NOTEXISTS", EventKind::ProcessNotExists},
    {u"DATE", EventKind::Date},
    {u"TIME", EventKind::Time},
    {u"MOUSE_POS", EventKind::MousePos},
    {u"PIXEL_COLOR", EventKind::PixelColor},
    {u"KEY_DOWN", EventKind::KeyDown},
    {u"DIALOG_CHANGE", EventKind::DialogChange},
    {u"DIALOG_EVENT", EventKind::DialogEvent},
};

// Only the last two decimal digits are kept: 7 gives "07" and 123 gives "23".
ustr twoDigits(int v) {
  ustr s;
  s += char16_t(u'0' + (v / 10) % 10);
  s += char16_t(u'0' + v % 10);
  return s;
}

// Without a keyboard service this is 0, and windowMatches treats 0 as an unknown own process.
uint32_t ownProcessId(interp::RunContext& ctx) {
  auto* kb = ctx.os().keyboard;
  return kb ? kb->currentProcessId() : 0;
}

uint32_t windowProcessId(interp::RunContext& ctx, platform::WindowHandle h) {
  auto* kb = ctx.os().keyboard;
  return kb ? kb->windowOwner(h).processId : 0;
}

// param is the title pattern and param2 the numeric match mode. Only the single window the match
// returns is checked, so with excludeOwn set, a match that belongs to this process makes the test
// false.
bool windowMatches(interp::RunContext& ctx, const EventEntry& e, bool excludeOwn) {
  if (!ctx.os().windows) return false;
  desktop::MatchOptions o = desktop::matchOptions(ctx, true);
  o.mode = vars::MyStrToInt(e.param2);
  auto m = desktop::MatchWindowTitle(ctx, e.param, o);
  if (!m) return false;
  if (excludeOwn) {
    const uint32_t own = ownProcessId(ctx);
    if (own != 0 && windowProcessId(ctx, m->handle) == own) return false;
  }
  return true;
}

bool processRunning(interp::RunContext& ctx, uview name) {
  auto* procs = ctx.os().processes;
  // True when at least one process with that name is found.
  return procs && !system::ProcessIdsByName(*procs, name).empty();
}

bool fileMatches(interp::RunContext& ctx, uview pattern) {
  auto* ops = ctx.os().fileOps;
  return ops && system::FileExistsTest(*ops, pattern);
}

// "x:y" into two numbers.
bool pixelPosition(uview text, int& x, int& y) {
  // The text is split at the first colon: "100:200" gives x 100 and y 200, and text without a
  // colon gives false.
  const size_t colon = text.find(u':');
  if (colon == uview::npos) return false;
  x = vars::MyStrToInt(text.substr(0, colon));
  y = vars::MyStrToInt(text.substr(colon + 1));
  return true;
}

bool keyIsDown(interp::RunContext& ctx, const EventEntry& e) {
  auto* kb = ctx.os().keyboard;
  if (!kb || e.param.empty()) return false;
  int vk = 0;
  // A "VK" prefix takes a decimal key code, so "VK65" gives 65; a single character is mapped
  // through vkKeyScan, and any other text never holds.
  if (e.param.size() >= 2 && startsWithNoCaseAscii(e.param, u"VK")) {
    vk = vars::MyStrToInt(uview(e.param).substr(2));
  } else if (e.param.size() == 1) {
    const int16_t scan = kb->vkKeyScan(e.param[0]);
    // A scan result of -1 means the character has no key, so the event cannot hold.
    if (scan == -1) return false;
    // The low byte of the scan result is the key code.
    vk = scan & 0xFF;
  } else {
    return false;
  }
  // A key counts as down when the high bit of its reported state is set.
  auto down = [&](int key) { return (uint16_t(kb->keyState(key)) & 0x8000) != 0; };
  // Key codes outside 1 to 255 never hold.
  if (vk <= 0 || vk > 255 || !down(vk)) return false;
  Modifiers m;
  // These are the virtual key codes for Shift, Ctrl and Alt, followed by the left and right
  // Windows keys.
  m.shift = down(0x10);
  m.ctrl = down(0x11);
  m.alt = down(0x12);
  m.win = down(0x5B) || down(0x5C);
  return modifiersMatch(e.param2, m);
}

bool dialogChanged(const EventEntry& e) {
  auto& changes = dialogs::pendingDialogChanges();
  // The key is "dialog:change", for example "D1:Edit1", compared with letter case ignored.
  const ustr wanted = e.param + u":" + e.param2;
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (equalsNoCaseAscii(*it, wanted)) {
      // The matched change is erased, so each pending change makes the event hold in only one
      // poll.
      changes.erase(it);
      return true;
    }
  }
  return false;
}

bool dialogAction(interp::RunContext& ctx, const EventEntry& e) {
  auto* d = dialogs::dialogList(ctx).find(e.param);
  // The action text must equal param2 exactly, letter case included.
  return d && d->window && d->window->action() == e.param2;
}

}  // namespace

EventKind kindOfType(uview type) {
  for (const auto& k : kKinds)
    if (equalsNoCaseAscii(type, k.name)) return k.kind;
  // Any type not in the table gives Unknown, which never holds.
  return EventKind::Unknown;
}

void registerEvent(std::vector<EventEntry>& list, EventEntry entry) {
  // The kind is always derived from the type text, whatever kind the caller set.
  entry.kind = kindOfType(entry.type);
  for (auto& e : list) {
    if (equalsNoCaseAscii(e.type, entry.type) && equalsNoCaseAscii(e.param, entry.param) &&
        equalsNoCaseAscii(e.param2, entry.param2)) {
      // A duplicate keeps its place in the list and its original spelling; only the subroutine is
      // replaced.
      e.sub = std::move(entry.sub);
      return;
    }
  }
  list.push_back(std::move(entry));
}

bool modifiersMatch(uview code, const Modifiers& m) {
  // Only one-character codes are accepted. "1" holds whenever Shift is down, whatever else is
  // down, while "0" needs all four modifiers to be up.
  if (code.size() != 1) return false;
  switch (code[0]) {
    case u'0': return !m.shift && !m.ctrl && !m.alt && !m.win;
    case u'1': return m.shift;
    case u'2': return m.ctrl;
    case u'3': return m.alt;
    case u'4': return m.shift && m.alt;
    case u'5': return m.ctrl && m.alt;
    case u'6': return m.shift && m.ctrl;
    case u'7': return m.shift && m.ctrl && m.alt;
    case u'8': return m.win;
    default: return false;
  }
}

bool conditionHolds(interp::RunContext& ctx, const EventEntry& e, PollState& state) {
  auto& os = ctx.os();
  switch (e.kind) {
    case EventKind::WindowOpen: return windowMatches(ctx, e, true);
    case EventKind::WindowNotOpen: return !windowMatches(ctx, e, false);
    // Trace: the first poll only records the window (or 0 if it belongs to this process) and
    // returns false. If A is remembered and B then comes to the front, the event holds once and B
    // is remembered. Our own window coming to the front changes nothing.
    case EventKind::WindowNewActive: {
      if (!os.windows) return false;
      const platform::WindowHandle fg = os.windows->foreground();
      const bool other = fg != 0 && windowProcessId(ctx, fg) != ownProcessId(ctx);
      const bool holds = other && state.foregroundKnown && state.foreground != 0 && fg != state.foreground;
      if (other || !state.foregroundKnown) {
        state.foreground = other ? fg : 0;
        state.foregroundKnown = true;
      }
      return holds;
    }
    case EventKind::FileExists: return fileMatches(ctx, e.param);
    case EventKind::FileNotExists: return !fileMatches(ctx, e.param);
    case EventKind::ProcessExists: return processRunning(ctx, e.param);
    case EventKind::ProcessNotExists: return os.processes && !processRunning(ctx, e.param);
    case EventKind::Date:
    case EventKind::Time: {
      CivilDate d;
      CivilTime t;
      // If the clock value cannot be split into a date and a time, the condition does not hold.
      if (!splitDateTime(os.clock->now(), d, t)) return false;
      // TIME compares against "HHMM", so 09:05 gives "0905", and holds in every poll during that
      // minute. DATE compares against "YYYYMMDD" and holds all day.
      if (e.kind == EventKind::Time) return e.param == twoDigits(t.hour) + twoDigits(t.minute);
      return e.param == toDecimal(int64_t(d.year)) + twoDigits(d.month) + twoDigits(d.day);
    }
    case EventKind::MousePos: {
      auto p = os.windows ? os.windows->cursorPos() : std::nullopt;
      // Both coordinates must match exactly; without a window service, or without a cursor
      // position, it never holds.
      return p && p->x == vars::MyStrToInt(e.param) && p->y == vars::MyStrToInt(e.param2);
    }
    case EventKind::PixelColor: {
      int x = 0, y = 0;
      if (!pixelPosition(e.param, x, y)) return false;
      // The pixel read is compared with param2 taken as an integer.
      return desktop::ReadScreenPixel(ctx, x, y) == int64_t(vars::MyStrToInt(e.param2));
    }
    case EventKind::KeyDown: return keyIsDown(ctx, e);
    case EventKind::DialogChange: return dialogChanged(e);
    case EventKind::DialogEvent: return dialogAction(ctx, e);
    // CUSTOM entries are run by the poll itself, so they never hold here.
    case EventKind::Custom:
    case EventKind::Unknown: return false;
  }
  return false;
}

}  // namespace cx::events
