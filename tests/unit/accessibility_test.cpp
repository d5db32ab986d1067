// The accessibility commands over a fake accessible tree: the indented list, values and positions
// joined by "|", and actions on the first element of a name only.
#include "platform/controls.h"
#include "tests/unit/script_harness.h"

namespace cx::test {
namespace {

using platform::AccessibleLocation;
using platform::AccessibleObject;

// A node of the fake tree: an object, or a simple element (simple) addressed through its parent.
struct Node {
  ustr name;
  std::optional<ustr> value;
  AccessibleLocation loc;
  // When set, the parent hands this node out as a numeric child id rather than as an object, so it
  // is read and acted on through the parent's methods.
  bool simple = false;
  std::vector<Node> kids;
  // Makes name() return no value at all, unlike an empty name.
  bool noName = false;
};

// Collects one text per action the fake objects receive, in order, so a test can compare the whole
// sequence.
struct Recorder {
  std::vector<std::string> actions;
};

class FakeObject : public AccessibleObject {
 public:
  FakeObject(const Node& n, Recorder& r) : n_(n), r_(r) {}
  std::optional<int> childCount() override { return int(n_.kids.size()); }
  // Reads the first count kids. A simple kid gets its position plus one as its id; any other kid
  // gets its own FakeObject, which shares the recorder.
  std::optional<std::vector<Child>> children(int count) override {
    std::vector<Child> out;
    for (int i = 0; i < count; ++i) {
      Child c;
      if (n_.kids[size_t(i)].simple) {
        c.id = i + 1;
      } else {
        c.isObject = true;
        c.object = std::make_unique<FakeObject>(n_.kids[size_t(i)], r_);
      }
      out.push_back(std::move(c));
    }
    return out;
  }
  // Id 0 is the node itself and id k is the kid at k-1. For the pane, Item at position 1 gets id
  // 2, which maps back to kids[1].
  const Node& of(int32_t id) { return id == 0 ? n_ : n_.kids[size_t(id - 1)]; }
  std::optional<AccessibleLocation> location(int32_t id) override { return of(id).loc; }
  std::optional<ustr> name(int32_t id) override {
    if (of(id).noName) return std::nullopt;
    return of(id).name;
  }
  std::optional<ustr> value(int32_t id) override { return of(id).value; }
  void doDefaultAction(int32_t id) override { r_.actions.push_back("click " + toUtf8(of(id).name)); }
  void select(int32_t id, int flags) override { r_.actions.push_back("select" + std::to_string(flags) + " " + toUtf8(of(id).name)); }
  void setValue(int32_t id, uview v) override { r_.actions.push_back("set " + toUtf8(of(id).name) + "=" + toUtf8(v)); }

 private:
  // Held by reference: the nodes live in TreeControls::root, which must outlive every FakeObject
  // made from it.
  const Node& n_;
  Recorder& r_;
};

class TreeControls : public platform::Controls {
 public:
  bool supported() override { return true; }
  std::unique_ptr<AccessibleObject> accessibleObject(platform::WindowHandle h) override {
    // Only handle 1, the Form window, has an accessible object; any other handle gets none.
    if (h != 1) return nullptr;
    return std::make_unique<FakeObject>(root, recorder);
  }
  Node root;
  Recorder recorder;
};

struct AccessHarness : ScriptHarness {
  TreeControls controls;
  AccessHarness() {
    fp.platform.controls = &controls;
    fp.windows.windows = {{1, 0, u"Form", u"TForm", true, {0, 0, 100, 100}}, {2, 0, u"Plain", u"X", true, {}}};
    Node ok{u"OK", std::nullopt, {10, 20, 30, 40}};
    Node field{u"Field", u"abc", {1, 2, 3, 4}};
    Node pane{u"Pane", std::nullopt, {0, 0, 0, 50}};  // an object of no width: not listed, its children are
    pane.kids = {Node{u"Field", u"x;y", {5, 6, 7, 8}}, Node{u"Item", std::nullopt, {0, 0, 0, 0}, true}};
    Node nameless{u"", std::nullopt, {1, 1, 1, 1}};
    nameless.noName = true;
    Node ok2{u"ok", std::nullopt, {9, 9, 9, 9}};
    // This order is both the listing order and the search order, so the pane's Field comes before
    // the top-level Field.
    controls.root.kids = {ok, pane, field, nameless, ok2};
  }
  std::string out(std::string_view script) { return toUtf8(run(script)); }
};

TEST(Accessibility, ListValuesAndPositions) {
  AccessHarness h;
  // The zero-width pane and the nameless node are left out, and the pane's children are indented
  // one space. A location of {10,20,30,40} prints as [10,20,30x40].
  EXPECT_EQ(h.out("UIA>Form,L\nSOWrite>%L%\n"),
            "OK= [10,20,30x40]\r\n Field=x;y [5,6,7x8]\r\n Item= [0,0,0x0]\r\nField=abc [1,2,3x4]\r\nok= [9,9,9x9]\r\n");
  h.fp.console.out.clear();
  // Both Fields give their values and positions joined by "|". For OK, which has no value, UIG
  // leaves V and P empty even though UIP finds its position, and an empty name finds nothing.
  EXPECT_EQ(h.out("UIG>Form,Field,V,P\nSOWriteLn>[%V%] [%P%]\nUIP>Form,OK,P\nSOWriteLn>[%P%]\n"
                  "UIG>Form,OK,V,P\nSOWriteLn>[%V%] [%P%]\nLet>e=\nUIG>Form,%e%,V,P\nSOWriteLn>[%V%] [%P%]\n"),
            "[x;y|abc] [5,6,7,8|1,2,3,4]\r\n[10,20,30,40]\r\n[] []\r\n[] []\r\n");
  EXPECT_TRUE(h.messages().empty());
  EXPECT_TRUE(h.controls.recorder.actions.empty());
}

TEST(Accessibility, ActionsReachTheFirstMatchOnly) {
  AccessHarness h;
  // Matching keeps case, so ok reaches the lowercase node rather than OK. Item, a simple element,
  // is reached through the pane, and Nothing and the empty name record nothing.
  h.out("UIC>Form,Field\nUIS>Form,Field,new\nUIZ>Form,Item\nUIF>Form,ok\nUIC>Form,Nothing\nLet>e=\nUIC>Form,%e%\n");
  EXPECT_EQ(h.controls.recorder.actions,
            (std::vector<std::string>{"click Field", "set Field=new", "select2 Item", "select1 ok"}));
  EXPECT_TRUE(h.messages().empty());
}

TEST(Accessibility, WindowsWithoutAnObject) {
  AccessHarness h;
  // Only Plain and handle 77 are reported as windows without an object; Nowhere, which matches no
  // window, raises no message.
  h.out("UIA>Plain,L\nUIA>Nowhere,L\nLet>WIN_USEHANDLE=1\nUIC>77,OK\n");
  const auto m = h.messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(toUtf8(errorText(m[0])), "Plain window does not suppose IAccessible UI Automation Interface.");
  EXPECT_EQ(toUtf8(errorText(m[1])), "77 window does not suppose IAccessible UI Automation Interface.");
}

}  // namespace
}  // namespace cx::test
