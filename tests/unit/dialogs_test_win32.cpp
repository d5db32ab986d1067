// The real message boxes: the Ask time-out answers the asking box with Yes; a box that is not asking
// is left alone and ends only through the stop check.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform.h"

using namespace cx::platform;

namespace {

Dialogs* gDialogs = nullptr;
int gTicks = 0;

void CALLBACK idleTick(HWND, UINT, UINT_PTR, DWORD) {
  ++gTicks;
  gDialogs->askTimeoutTick();
}

int showWithTicks(bool asking) {
  Dialogs& d = *systemPlatform().dialogs;
  gDialogs = &d;
  gTicks = 0;
  d.askTimeout = {true, 200};
  // The stop check ends the box in any case, so the test cannot hang on a box nobody answers.
  d.setCancelCheck([] { return gTicks >= 8; });
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, idleTick);
  const int r = asking ? d.askMessageDlg(u"Go on?", mkConfirmation, mbYes | mbNo)
                       : d.messageDlg(u"Go on?", mkConfirmation, mbYes | mbNo);
  KillTimer(nullptr, timer);
  d.setCancelCheck(nullptr);
  d.askTimeout = {};
  return r;
}

}  // namespace

TEST(MessageBoxes, AskTimeOutAnswersTheAskingBoxYes) {
  EXPECT_EQ(showWithTicks(true), mrYes);
  EXPECT_LT(gTicks, 8);
}

TEST(MessageBoxes, AskTimeOutLeavesOtherBoxesAlone) {
  EXPECT_EQ(showWithTicks(false), mrNo);  // closed by the stop check: the cancelling answer
  EXPECT_GE(gTicks, 8);
}
