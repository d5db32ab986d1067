// The control commands against a fake desktop and a recording controls service; the memory-block
// table and the request records of the cross-process service.
#include <utility>

#include "platform/controls.h"
#include "platform/process_memory.h"
#include "tests/unit/script_harness.h"

namespace cx::test {
namespace {

using platform::Rect;

// Stands in for the platform controls: each action is appended to log as a short text such as
// "click 2", which the tests compare whole. Searches ignore the handle and read the shared items
// list, so list and tree lookups see the same data.
class FakeControls : public platform::Controls {
 public:
  bool supported() override { return true; }
  void clickButton(platform::WindowHandle h) override { log.push_back("click " + std::to_string(h)); }
  // The check state comes from the handle alone. For example, the "Tick" button is handle 6, so 6
  // % 3 gives 0, which is the "0" GetCheckBox prints.
  int buttonCheck(platform::WindowHandle h) override { return int(h % 3); }
  void setButtonCheck(platform::WindowHandle h, bool on) override { log.push_back("check " + std::to_string(h) + " " + (on ? "1" : "0")); }
  void setText(platform::WindowHandle h, uview t) override { log.push_back("text " + std::to_string(h) + " " + toUtf8(t)); }
  void setTextWithTimeout(platform::WindowHandle h, uview t) override { log.push_back("text! " + std::to_string(h) + " " + toUtf8(t)); }
  bool selectMenu(platform::WindowHandle h, const std::vector<int>& p) override {
    std::string s = "menu " + std::to_string(h);
    for (int i : p) s += " " + std::to_string(i);
    log.push_back(s);
    return true;
  }
  std::optional<Rect> toolbarButtonRect(platform::WindowHandle t, int b) override {
    // Buttons sit 20 pixels apart, and each is 21 by 21. Button 1 spans 120..141 across and 50..71
    // down, and the test expects its centre as 130,60.
    return Rect{100 + 20 * b, 50, 121 + 20 * b, 71};
  }
  // Returns the index of the first item the matcher accepts, or -1. The matcher carries the
  // command's comparison rules, so case folding is tested through it.
  int findListItem(platform::WindowHandle h, int sub, const std::function<bool(uview)>& m) override {
    for (size_t i = 0; i < items.size(); ++i)
      if (m(items[i])) return int(i);
    return -1;
  }
  int findTreeItem(platform::WindowHandle h, const std::function<bool(uview)>& m) override { return findListItem(h, 0, m); }
  // The failure is handed out once and then cleared, so only the first search after it is set
  // fails. The next identical command succeeds.
  ustr takeFailure() override { return std::exchange(failure, ustr()); }
  std::vector<std::string> log;
  std::vector<ustr> items;
  ustr failure;  // what the next search fails with
};

// Each window row gives handle, parent handle, caption, class, a flag and a rectangle. Handles 5
// to 8 are nested one level deeper, under the panel (4).
struct ControlHarness : ScriptHarness {
  FakeControls controls;
  ControlHarness() {
    // The interpreter reaches the fake only through this pointer, so it must be set before any
    // script runs.
    fp.platform.controls = &controls;
    fp.windows.windows = {{1, 0, u"Editor", u"TForm", true, Rect{0, 0, 500, 400}},
                          {2, 1, u" Apply \r\n", u"Button", true, Rect{10, 10, 80, 30}},
                          {3, 1, u"first", u"Edit", true, Rect{10, 40, 80, 60}},
                          {4, 1, u"", u"Panel", true, Rect{10, 70, 300, 300}},
                          {5, 4, u"second; with semicolon", u"Edit", true, Rect{20, 80, 90, 100}},
                          {6, 4, u"Tick", u"Button", true, Rect{20, 110, 90, 130}},
                          {7, 4, u"", u"SysListView32", true, Rect{20, 140, 200, 200}},
                          {8, 4, u"", u"ButtonX", true, Rect{20, 210, 90, 230}},
                          {9, 1, u"", u"ToolbarWindow32", true, Rect{0, 0, 500, 30}}};
  }
  std::string out(std::string_view script) { return toUtf8(run(script)); }
};

// Only the exact-case caption "Apply" clicks, after its spaces and line break are trimmed. "apply"
// and the missing window click nothing, yet raise no message. Only "true" turns the check box on;
// "yes" logs 0.
TEST(ControlCommands, ButtonsAndCheckBoxesByTrimmedCaption) {
  ControlHarness h;
  EXPECT_EQ(h.out("PushButton>Editor,Apply\nPushButton>Editor,apply\nPushButton>Nowhere,Apply\n"
                  "GetCheckBox>Editor,Tick,c\nSOWrite>%c% \nGetCheckBox>Editor,Tock,c\nSOWrite>%c% \n"
                  "SetCheckBox>Editor,Tick,true\nSetCheckBox>Editor,Tick,yes\n"),
            "0 -1 ");
  EXPECT_EQ(h.controls.log, (std::vector<std::string>{"click 2", "check 6 1", "check 6 0"}));
  EXPECT_TRUE(h.messages().empty());
}

// Instances count Edit windows in table order, including nested ones. Instance 2 is handle 5
// inside the panel, and instance 3 does not exist. A failed SetControlText logs nothing.
TEST(ControlCommands, ControlTextByClassAndInstance) {
  ControlHarness h;
  EXPECT_EQ(h.out("GetControlText>Editor,Edit,1,a\nGetControlText>Editor,Edit,2,b\nGetControlText>Editor,Edit,3,c\n"
                  "GetControlText>Nowhere,Edit,1,d\nGetControlText>Editor,Butt,3,e\n"
                  "SOWriteLn>%a%|%b%|%c%|%d%|%e%\n"
                  "SetControlText>Editor,Edit,2,new text\nSetControlText>Editor,Edit,3,none\n"),
            "first|second; with semicolon|##NOSUCHOBJECT##|##NOSUCHWINDOW##|onX\r\n");
  EXPECT_EQ(h.controls.log, (std::vector<std::string>{"text 5 new text"}));
  // A class text that is the beginning of a longer class name leaves letters before the handle.
  h.out("SetControlText>Editor,Button,3,x\n");
  // The failed conversion becomes a line error, and the log still holds only the earlier setText.
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(toUtf8(errorText(h.messages()[0])), "'X8' is not a valid integer value");
  EXPECT_EQ(h.controls.log.size(), 1u);
}

// With text given, the text selects handle 5 while the instance is 0. With empty text, instance 1
// picks the first Edit. L T R B are the rectangle and X is the caption. Of the four searches only
// "missing" raises a message.
TEST(ControlCommands, FindObjectByTextOrInstance) {
  ControlHarness h;
  EXPECT_EQ(h.out("FindObject>1,Edit,second; with semicolon,0,H,L,T,R,B,X\nSOWriteLn>%H% %L% %T% %R% %B% [%X%]\n"
                  "FindObject>1,Edit,,1,H,L,T,R,B,X\nSOWriteLn>%H% [%X%]\n"
                  "FindObject>1,\"Edit\",\"a, b\",1,H,L,T,R,B\n"
                  "FindObject>1,Edit,missing,1,H,L,T,R,B,X\n"),
            "5 20 80 90 100 [second; with semicolon]\r\n3 [first]\r\n");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(toUtf8(errorText(h.messages()[0])), "Object not located in FindObject");
}

TEST(ControlCommands, MenuToolbarListAndTree) {
  ControlHarness h;
  // The cursor starts at the origin, so the relative move of 130,60 equals the absolute target.
  h.fp.windows.cursor = platform::Point{0, 0};
  // "Äpfel" checks that case folding reaches non-ASCII letters: "äPF" finds index 1.
  h.controls.items = {u"Alpha", u"Äpfel", u"beta"};
  EXPECT_EQ(h.out("SelectMenu>Editor,0,2\nToolbar>Editor,0,1\nToolbar>Editor,1,0\n"
                  "GetListItem>Editor,SysListView32,0,äPF,0,1,0,i,lh\nSOWrite>%i% %lh% \n"
                  "GetListItem>Editor,SysListView32,0,äPF,0,1,1,i,lh\nSOWrite>%i% %lh% \n"
                  "GetListItem>Editor,SysListView32,0,BETA,0,0,0,i,lh\nSOWrite>%i% \n"
                  "GetListItem>Editor,SysTreeView32,0,beta,0,0,0,i,lh\nSOWrite>%i% %lh% \n"
                  "GetTreeNode>Editor,SysListView32,0,alpha,0,1,i,lh\nSOWrite>%i%\n"),
            "1 7 -1 7 2 -1 0 -1");
  // SelectMenu passes the window handle followed by the menu positions unchanged.
  EXPECT_EQ(h.controls.log, (std::vector<std::string>{"menu 1 0 2"}));
  // The mouse goes to the centre of the second button: a relative move, then the exact position.
  const auto& a = h.fp.windows.actions;
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(std::vector<ustr>(a.end() - 2, a.end()), (std::vector<ustr>{u"relative 130 60", u"cursor 130 60"}));
}

// The failure text becomes the line's message, and neither result variable is written, so both
// print as %i% and %h%. Because the fake clears the failure, the repeated line finds "beta" at 0.
TEST(ControlCommands, ARequestTheTargetCannotServeIsTheLinesError) {
  for (const char* script : {"GetListItem>Editor,SysListView32,0,beta,0,0,0,i,h\n", "GetTreeNode>Editor,SysListView32,0,beta,0,0,i,h\n"}) {
    ControlHarness h;
    h.controls.items = {u"beta"};
    h.controls.failure = u"Access denied.";
    EXPECT_EQ(h.out(std::string(script) + "SOWrite>%i%|%h%\n" + script + "SOWrite>|%i%\n"), "%i%|%h%|0") << script;
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(toUtf8(errorText(h.messages()[0])), "Access denied.");
  }
}

TEST(ControlCommands, NotSupportedWithoutADesktop) {
  ControlHarness h;
  // With the desktop flag off, the command reports that it is not supported and never reaches the
  // fake.
  h.fp.windows.desktop = false;
  h.out("GetControlText>Editor,Edit,1,a\n");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_NE(errorText(h.messages()[0]).find(u"not supported on this platform"), ustr::npos);
}

// Block sizes are at least 16384 and otherwise a multiple of 4096: 16385 rounds up to 20480.
// Allocation fails while no block has been added.
TEST(ProcessMemory, BlocksAreSplitAndMerged) {
  EXPECT_EQ(platform::BlockTable::blockSizeFor(1), 16384u);
  EXPECT_EQ(platform::BlockTable::blockSizeFor(16385), 20480u);
  platform::BlockTable t;
  EXPECT_FALSE(t.allocate(10));
  t.addBlock(0x10000, 16384);
  // Entries are carved in order from the block start: a takes 40 (0x28) bytes, so b starts at
  // 0x10028, and c starts 1024 bytes later at 0x10428.
  const auto a = t.allocate(40), b = t.allocate(1024), c = t.allocate(100);
  EXPECT_EQ(*a, 0x10000u);
  EXPECT_EQ(*b, 0x10028u);
  EXPECT_EQ(*c, 0x10428u);
  // The first block has free space but not 16384 contiguous bytes, so the request fails until a
  // second block is added.
  EXPECT_FALSE(t.allocate(16384));
  t.addBlock(0x40000, 16384);
  EXPECT_EQ(*t.allocate(16384), 0x40000u);
  // A release merges the entry with the free entries after it only: b stays alone (c was in use),
  // c takes in the rest of its block.
  EXPECT_TRUE(t.release(*b));
  EXPECT_TRUE(t.release(*c));
  // Releasing an entry that is already free returns false.
  EXPECT_FALSE(t.release(*c));
  const auto e = t.entries();
  // After the merge there are four entries: a, b, c with the block's tail, and the full second
  // block.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].address, 0x10028u);
  EXPECT_EQ(e[1].size, 1024u);
  EXPECT_FALSE(e[1].used);
  EXPECT_EQ(e[2].address, 0x10428u);
  EXPECT_EQ(e[2].size, 16384u - 40u - 1024u);
  EXPECT_EQ(*t.allocate(1000), 0x10028u);  // first fit
  EXPECT_EQ(*t.allocate(2000), 0x10428u);
  EXPECT_EQ(t.blocks(), (std::vector<uint64_t>{0x10000, 0x40000}));
}

// Reads a little-endian unsigned value of the given width from the record bytes at offset at.
uint64_t field(const std::string& r, size_t at, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(r[at + i])) << (8 * i);
  return v;
}

// The first three 32-bit fields sit at the same offsets in both layouts. After them, the 64-bit
// record widens the pointer to 8 bytes at offset 24 and moves the length that follows from 24 to
// 32.
TEST(ProcessMemory, RequestRecordsOfBothBitnesses) {
  const std::string l32 = platform::listItemRecord(false, 7, 2, 0x12345678, 260);
  const std::string l64 = platform::listItemRecord(true, 7, 2, 0x123456789A, 260);
  ASSERT_EQ(l32.size(), 60u);
  ASSERT_EQ(l64.size(), 88u);
  for (const std::string* r : {&l32, &l64}) {
    EXPECT_EQ(field(*r, 0, 4), 9u);
    EXPECT_EQ(field(*r, 4, 4), 7u);
    EXPECT_EQ(field(*r, 8, 4), 2u);
  }
  EXPECT_EQ(field(l32, 20, 4), 0x12345678u);
  EXPECT_EQ(field(l32, 24, 4), 260u);
  EXPECT_EQ(field(l64, 24, 8), 0x123456789Au);
  EXPECT_EQ(field(l64, 32, 4), 260u);
  const std::string t32 = platform::treeItemRecord(false, 0xABCD, 0x5000, 1023);
  const std::string t64 = platform::treeItemRecord(true, 0xABCDEF0123, 0x5000000000, 1023);
  ASSERT_EQ(t32.size(), 40u);
  ASSERT_EQ(t64.size(), 56u);
  EXPECT_EQ(field(t32, 4, 4), 0xABCDu);
  EXPECT_EQ(field(t32, 16, 4), 0x5000u);
  EXPECT_EQ(field(t32, 20, 4), 1023u);
  EXPECT_EQ(field(t64, 8, 8), 0xABCDEF0123u);
  EXPECT_EQ(field(t64, 24, 8), 0x5000000000u);
  EXPECT_EQ(field(t64, 32, 4), 1023u);
}

}  // namespace
}  // namespace cx::test
