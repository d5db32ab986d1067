#include "events/event_engine.h"

#include <chrono>

#include "interp/run.h"
#include "vars/params.h"

namespace cx::events {

namespace {

constexpr std::string_view kResourceKind = "events";

struct EngineHolder {
  std::unique_ptr<EventEngine> engine;
};

}  // namespace

EventEngine::EventEngine(interp::RunContext& ctx) : ctx_(ctx), inner_(ctx.os().pump) {
  ctx.os().pump = this;
  thread_ = std::thread([this] { threadLoop(); });
}

EventEngine::~EventEngine() {
  {
    std::lock_guard lock(mutex_);
    terminate_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (ctx_.os().pump == this) ctx_.os().pump = inner_;
}

void EventEngine::threadLoop() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (terminate_) return;
      due_.store(true, std::memory_order_release);
      // Wait for the main thread to carry the poll out; the end of the run wakes us as well, so a
      // run that ends while a poll is pending never waits for this thread.
      cv_.wait(lock, [this] { return terminate_ || !due_.load(std::memory_order_acquire); });
      if (terminate_) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void EventEngine::lineTick() {
  inner_->lineTick();
  service();
}

void EventEngine::pumpAll() {
  inner_->pumpAll();
  service();
}

void EventEngine::service() {
  if (!due_.load(std::memory_order_acquire) || inPoll_) return;
  poll();
  {
    std::lock_guard lock(mutex_);
    due_.store(false, std::memory_order_release);
  }
  cv_.notify_all();
}

bool EventEngine::stopping() const { return ctx_.rt.stopFlag || ctx_.stopRequest || !ctx_.currentRun; }

void EventEngine::poll() {
  if (inPoll_ || stopping()) return;
  inPoll_ = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{inPoll_};

  // Handlers may register further events: walk by index, copying what each step needs.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != EventKind::Custom || entries[i].sub.empty()) continue;
    const ustr condition = entries[i].param, variable = entries[i].param2, sub = entries[i].sub;
    runSubroutine(condition);
    if (stopping()) return;
    if (equalsNoCaseAscii(vars::resolveParam(ctx_, variable), u"TRUE")) {
      runSubroutine(sub);
      if (stopping()) return;
    }
  }
  // Of the other events, the last one that holds runs; one per poll.
  ustr chosen;
  for (size_t i = 0; i < entries.size(); ++i) {
    const EventEntry& e = entries[i];
    if (e.kind == EventKind::Custom || e.sub.empty()) continue;
    if (conditionHolds(ctx_, e, state_)) chosen = e.sub;
  }
  if (!chosen.empty()) runSubroutine(chosen);
}

void EventEngine::runSubroutine(uview name) { runEventSubroutine(ctx_, name); }

void runEventSubroutine(interp::RunContext& ctx, uview name, bool logging) {
  if (!ctx.currentRun || !ctx.rt.runner) return;
  interp::RunRequest req;
  req.source = interp::RunRequest::Source::Lines;
  req.lineList = ctx.currentRun->lines;
  req.context = &ctx;
  req.nested = true;
  req.startSub = ustr(name);
  req.logFileName = ctx.logFileName;
  req.logLevel = logging ? u"3" : u"0";
  // The interrupted line keeps its number and include bookkeeping for its messages.
  const int lineNo = ctx.lineNo;
  auto includes = ctx.includes;
  ctx.rt.runner->run(req);
  ctx.lineNo = lineNo;
  ctx.includes = std::move(includes);
}

EventEngine& eventEngine(interp::RunContext& ctx) {
  auto& holder = ctx.resource<EngineHolder>(kResourceKind);
  if (!holder.engine) holder.engine = std::make_unique<EventEngine>(ctx);
  return *holder.engine;
}

EventEngine* findEventEngine(interp::RunContext& ctx) {
  auto it = ctx.resources.find(kResourceKind);
  if (it == ctx.resources.end()) return nullptr;
  return ctx.resource<EngineHolder>(kResourceKind).engine.get();
}

}  // namespace cx::events
