// The polled-event engine of a full run: a background thread asks for a poll every millisecond and
// the main thread carries it out the next time it pumps messages (before a line, inside waits), so
// every condition test and every event subroutine runs on the main thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "events/event_list.h"
#include "interp/run_context.h"
#include "platform/platform.h"

namespace cx::events {

class EventEngine : public platform::MessagePump {
 public:
  // Installs itself in front of the platform's message pump and starts the polling thread.
  explicit EventEngine(interp::RunContext& ctx);
  // Stops and awaits the thread (also while it waits for a poll) and puts the pump back.
  ~EventEngine() override;
  EventEngine(const EventEngine&) = delete;
  EventEngine& operator=(const EventEngine&) = delete;

  std::vector<EventEntry> entries;

  void lineTick() override;
  void pumpAll() override;

  // Carries out a poll now (the main thread; also what the tests call).
  void poll();

 private:
  void service();
  void threadLoop();
  void runSubroutine(uview name);
  bool stopping() const;

  interp::RunContext& ctx_;
  platform::MessagePump* inner_;
  PollState state_;
  bool inPoll_ = false;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> due_{false};
  bool terminate_ = false;
  std::thread thread_;
};

// The engine of the run ctx belongs to, started on first use.
EventEngine& eventEngine(interp::RunContext& ctx);
// The engine if the run has one.
EventEngine* findEventEngine(interp::RunContext& ctx);

// Runs a subroutine of the run's current script as a nested run on the shared context, as every event
// handler does; the caller's line number and include bookkeeping are kept.
void runEventSubroutine(interp::RunContext& ctx, uview name, bool logging = true);

}  // namespace cx::events
