// Calls into code we do not own: a fault inside ends that call, not the process, and is told apart
// from a normal return; exceptions the code handles itself stay its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/guarded_call.h"
#include "platform/match_library.h"

using namespace cx;
using platform::callGuarded;

namespace {

// Read through volatiles, so that the compiler cannot see the faults coming.
int* volatile gNowhere = nullptr;
volatile int gDivisor = 0;

[[gnu::noinline]] void writeNowhere() { *gNowhere = 1; }
[[gnu::noinline]] int divide(int a) { return a / gDivisor; }

template <class F>
bool faulted(F&& f) {
  return callGuarded(std::forward<F>(f)).has_value();
}

TEST(GuardedCall, FaultsEndTheCallAndAreToldApart) {
  int done = 0;
  EXPECT_FALSE(faulted([&] { done = 1; }));
  EXPECT_EQ(done, 1);

  const auto access = callGuarded([&] {
    writeNowhere();
    done = 2;
  });
  ASSERT_TRUE(access.has_value());
  EXPECT_FALSE(access->empty());  // the fault is described
  EXPECT_EQ(done, 1);
  // The guard holds for the next fault too, a different kind included.
  EXPECT_TRUE(faulted([&] { done = divide(1); }));
  EXPECT_TRUE(faulted([] { writeNowhere(); }));
  gDivisor = 3;
  EXPECT_FALSE(faulted([&] { done = divide(6); }));
  gDivisor = 0;
  EXPECT_EQ(done, 2);
}

TEST(GuardedCall, NestedGuardsAndHandledExceptions) {
  bool innerFaulted = false, after = false;
  const bool outer = faulted([&] {
    innerFaulted = faulted([] { writeNowhere(); });
    after = true;
  });
  EXPECT_TRUE(innerFaulted);
  EXPECT_TRUE(after);
  EXPECT_FALSE(outer);

  int caught = 0;
  EXPECT_FALSE(faulted([&] {
                 try {
                   throw std::runtime_error("inside");
                 } catch (const std::exception&) {
                   caught = 1;
                 }
               }));
  EXPECT_EQ(caught, 1);
}

std::string testLibrary() {
#ifdef _WIN32
  return "cx_test_dll.dll";
#else
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cx_test_dll.so").string();
#endif
}

TEST(GuardedCall, MatchLibraryFaultIsItsOwnStatus) {
  platform::MatchLibrary& m = platform::systemMatchLibrary();
  const ustr lib = fromUtf8(testLibrary());
  EXPECT_EQ(m.findMatch(lib, "hay.bmp", "needle.bmp", 0, "t").status, platform::MatchCall::Status::Called);
  EXPECT_EQ(m.findMatch(lib, "hay.bmp", "fault.bmp", 0, "t").status, platform::MatchCall::Status::Faulted);
}

}  // namespace
