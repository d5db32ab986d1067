// Key feeding into one window on the recording keyboard: posted messages, the keyboard state around
// them and the order of the feed's steps.
#include <gtest/gtest.h>

#include "desktop/KeyFeeder.h"
#include "script_harness.h"

namespace cx::test {
namespace {

using Posted = platform::fake::FakeKeyboard::Posted;
using platform::fake::FakeKeyboard;

int64_t keyParam(int vk, bool up, bool alt = false) {
  uint32_t p = 1u | (uint32_t(FakeKeyboard::scanOf(vk)) << 16) | (alt ? 1u << 29 : 0u) | (up ? 3u << 30 : 0u);
  return int64_t(p);
}

// A harness whose keyboard state differs from the all-up working state, so that the fake tells the
// working state ("state") from the saved one ("restore").
struct FeedHarness : ScriptHarness {
  FeedHarness() {
    fp.keyboard.kbState[0x14] = 1;
    fp.keyboard.saved = fp.keyboard.kbState;
  }
};

TEST(ObjectSendKeys, CtrlAPostedWithCtrlInTheKeyboardStateRestoredAfterTheTargetHandledIt) {
  FeedHarness h;
  h.run("ObjectSendKeys>1280,CTRL_DN,VK65,CTRL_UP");
  EXPECT_TRUE(h.messages().empty());
  EXPECT_EQ(h.fp.keyboard.posted, (std::vector<Posted>{{0x100, 65, keyParam(65, false), 4}, {0x101, 65, keyParam(65, true), 4}}));
  EXPECT_EQ(h.fp.keyboard.ops, (std::vector<std::string>{"open 200", "attach 22", "state", "post", "post", "wait 7",
                                                          "restore", "detach 22", "close 7"}));
}

TEST(ObjectSendKeys, AltMakesSystemKeyMessagesAndTextItemsAreCharacters) {
  FeedHarness h;
  h.run("ObjectSendKeys>1280,ALT_DN,VK70,ALT_UP,SHIFT_DN,\"x,y\",VK9");
  EXPECT_TRUE(h.messages().empty());
  EXPECT_EQ(h.fp.keyboard.posted, (std::vector<Posted>{{0x104, 70, keyParam(70, false, true), 2},
                                                       {0x105, 70, keyParam(70, true, true), 2},
                                                       {0x100, 9, keyParam(9, false), 1},
                                                       {0x101, 9, keyParam(9, true), 1}}));
  EXPECT_EQ(h.fp.keyboard.sent, (std::vector<Posted>{{0x102, 'x', 1, 0}, {0x102, ',', 1, 0}, {0x102, 'y', 1, 0}}));
}

TEST(ObjectSendKeys, ItemsAreResolvedOnce) {
  FeedHarness h;
  h.run("Let>T={\"{1+1}\"}\nObjectSendKeys>1280,%T%");
  ustr typed;
  for (const Posted& p : h.fp.keyboard.sent) typed += char16_t(p.wParam);
  EXPECT_EQ(toUtf8(typed), "{1+1}");
}

TEST(ObjectSendText, CharactersWithoutLineFeeds) {
  FeedHarness h;
  h.run("ObjectSendText>1280,a%CRLF%b");
  EXPECT_TRUE(h.messages().empty());
  EXPECT_EQ(h.fp.keyboard.sent, (std::vector<Posted>{{0x102, 'a', 1, 0}, {0x102, '\r', 1, 0}, {0x102, 'b', 1, 0}}));
  EXPECT_EQ(h.fp.keyboard.ops, (std::vector<std::string>{"open 200", "attach 22", "detach 22", "close 7"}));
}

TEST(ObjectSendText, ACharacterTimingOutEndsQuietly) {
  FeedHarness h;
  h.fp.keyboard.timeOutAfter = 1;
  h.run("ObjectSendText>1280,abc");
  EXPECT_TRUE(h.messages().empty());
  EXPECT_EQ(h.fp.keyboard.sent.size(), 1u);
  EXPECT_EQ(h.fp.keyboard.ops.back(), "close 7");
}

TEST(KeyFeed, Failures) {
  struct Row {
    const char* script;
    bool failOpen, failAttach;
    const char* error;
  } rows[] = {
      {"ObjectSendText>0,a", false, false, "The window handle is not valid."},
      {"ObjectSendKeys>1281,VK65", false, false, "The window handle is not valid."},
      {"ObjectSendText>1280,a", true, false,
       "BeginFeed could not obtain the process handle for the target process.\r\nSystem error code $5: Access is denied."},
      {"ObjectSendKeys>1280,a", false, true,
       "BeginFeed could not attach to the target thread.\r\nSystem error code $5: Access is denied."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    FeedHarness h;
    h.fp.keyboard.failOpen = r.failOpen;
    h.fp.keyboard.failAttach = r.failAttach;
    h.run(r.script);
    const auto messages = h.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(U(r.error)), ustr::npos) << toUtf8(messages[0]);
    EXPECT_TRUE(h.fp.keyboard.sent.empty());
    // A process that was opened is closed again.
    if (r.failAttach) {
      EXPECT_EQ(h.fp.keyboard.ops.back(), "close 7");
    }
  }
}

TEST(KeyFeeder, CallsOutOfOrder) {
  FakeKeyboard kb;
  desktop::TKeyFeeder f(kb);
  EXPECT_FALSE(f.EndFeed());
  EXPECT_EQ(toUtf8(f.lastError()), "BeginFeed was not called.");
  EXPECT_FALSE(f.PostKey(65, 2, false, 0));
  EXPECT_EQ(toUtf8(f.lastError()), "BeginFeed was not called.");
  ASSERT_TRUE(f.BeginFeed(kb.target));
  EXPECT_FALSE(f.BeginFeed(kb.target));
  EXPECT_EQ(toUtf8(f.lastError()), "A feed is already in progress.");
}

TEST(KeyFeeder, KeylessCharacterTypedAsAltCodeOfItsAnsiByte) {
  FakeKeyboard kb;
  {
    desktop::TKeyFeeder f(kb);
    ASSERT_TRUE(f.BeginFeed(kb.target));
    ASSERT_TRUE(f.SendText(u"\u20AC", false, false));
  }  // the feeder ends its feed when it goes
  std::vector<Posted> expected = {{0x100, 0x12, keyParam(0x12, false), 0}};
  for (int digit : {0, 1, 2, 8}) {
    expected.push_back({0x104, uint64_t(0x60 + digit), keyParam(0x60 + digit, false, true), 2});
    expected.push_back({0x105, uint64_t(0x60 + digit), keyParam(0x60 + digit, true, true), 2});
  }
  expected.push_back({0x105, 0x12, keyParam(0x12, true, true), 2});
  EXPECT_EQ(kb.posted, expected);
  EXPECT_EQ(kb.ops.back(), "close 7");
}

}  // namespace
}  // namespace cx::test
