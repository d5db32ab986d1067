// The Ask time-out count-down driven by the idle timer's ticks.
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

using namespace cx::platform;

TEST(AskTimeout, AnswersYesOnTheTickAfterTheTimeRunsOut) {
  struct Case {
    int64_t ms;
    int answeringTick;  // 1-based
  };
  // 2500 ms: 1500, 500, -500, then answered on the fourth tick; 0 answers on the first.
  for (Case c : {Case{2500, 4}, Case{0, 1}, Case{1000, 2}, Case{-5, 1}}) {
    fake::FakeDialogs d;
    d.askTimeout = {true, c.ms};
    int tick = 0;
    while (d.answeredYes == 0 && tick < 10) {
      ++tick;
      d.askTimeoutTick();
    }
    EXPECT_EQ(tick, c.answeringTick) << c.ms;
    EXPECT_EQ(d.askTimeout.remainingMs, -1);
  }
  fake::FakeDialogs idle;
  for (int i = 0; i < 5; ++i) idle.askTimeoutTick();
  EXPECT_EQ(idle.answeredYes, 0);  // no time-out set: nothing is answered
}
