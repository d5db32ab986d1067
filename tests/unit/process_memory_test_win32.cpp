// The memory managers for control requests: the older family's shared-mapping blocks (used here in our
// own process, where its views are plain memory to check against), the failure texts, and which
// manager the factory gives for which process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/remote_memory_win32.h"
#include "platform/win32/shared_memory_win32.h"

namespace cx::test {
namespace {

using namespace platform::win32;

char* at(uint64_t address) { return reinterpret_cast<char*>(static_cast<uintptr_t>(address)); }

bool mapped(uint64_t address) {
  MEMORY_BASIC_INFORMATION info{};
  return VirtualQuery(at(address), &info, sizeof info) && info.State == MEM_COMMIT;
}

TEST(SharedProcessMemory, BlocksAreSharedViewsSplitReadWrittenAndReleased) {
  uint64_t first = 0, second = 0;
  {
    SharedProcessMemory m(GetCurrentProcessId());
    ASSERT_TRUE(m.valid());
    const auto a = m.allocate(40), b = m.allocate(1000);
    ASSERT_TRUE(a && b) << toUtf8(m.error());
    first = *a;
    EXPECT_EQ(*b, *a + 40);  // split from the same block
    auto e = m.entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2].size, 16384u - 1040u);

    // What the manager writes is in the view, and what is put in the view the manager reads.
    const char text[] = "through the mapping";
    ASSERT_TRUE(m.write(*b, text, sizeof text));
    EXPECT_STREQ(at(*b), text);
    std::strcpy(at(*a), "from the view");
    char back[40] = {};
    ASSERT_TRUE(m.read(*a, back, sizeof back));
    EXPECT_STREQ(back, "from the view");

    // A request larger than what is left adds a block of whole pages.
    const auto c = m.allocate(20000);
    ASSERT_TRUE(c);
    second = *c;
    e = m.entries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[3].block, 1);
    EXPECT_EQ(e[3].address, *c);
    EXPECT_EQ(e[4].address + e[4].size, *c + 20480);
    at(*c)[20479] = 'x';

    // Freed entries merge with the free ones after them in their block; the space is taken again.
    m.release(*b);
    m.release(*a);
    e = m.entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].size, 16384u);
    EXPECT_EQ(*m.allocate(16384), first);
    EXPECT_TRUE(mapped(first) && mapped(second));
  }
  EXPECT_FALSE(mapped(first));
  EXPECT_FALSE(mapped(second));
}

TEST(SharedProcessMemory, CreationFailuresNameTheMappingAndTheSystemError) {
  // A name that belongs to an object of another kind cannot be a mapping.
  const std::wstring name = L"Local\\CorvexSharedTest" + std::to_wstring(GetCurrentProcessId());
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_TRUE(mutex);
  const ustr uname(name.begin(), name.end());
  SharedMemory taken(uname, 16384);
  EXPECT_EQ(taken.view(), nullptr);
  EXPECT_EQ(taken.error(), u"Error creating shared memory " + uname + u" (6)");
  CloseHandle(mutex);

  SharedMemory fresh(uname, 5000);
  ASSERT_NE(fresh.view(), nullptr);
  EXPECT_TRUE(fresh.created());
  EXPECT_EQ(fresh.size(), 5000u);
  SharedMemory again(uname, 5000);
  EXPECT_FALSE(again.created());
  std::strcpy(static_cast<char*>(fresh.view()), "seen twice");
  EXPECT_STREQ(static_cast<char*>(again.view()), "seen twice");

  if constexpr (sizeof(size_t) == 8) {
    // More than the address space holds: the manager passes the mapping's failure on.
    SharedProcessMemory m(GetCurrentProcessId());
    EXPECT_FALSE(m.allocate(size_t(uint64_t(1) << 47)));
    EXPECT_EQ(m.error().rfind(u"Error creating shared memory  (", 0), 0u) << toUtf8(m.error());
    EXPECT_TRUE(m.entries().empty());
  }
}

TEST(ProcessMemoryFactory, OwnProcessPlainMemoryOthersByFamily) {
  auto own = processMemory(GetCurrentProcessId(), MemoryFamily::Older);
  ASSERT_NE(dynamic_cast<OwnProcessMemory*>(own.get()), nullptr);
  EXPECT_EQ(own->target64(), sizeof(void*) == 8);
  const auto p = own->allocate(5);
  ASSERT_TRUE(p);
  ASSERT_TRUE(own->write(*p, "abcde", 5));
  EXPECT_EQ(std::string(at(*p), 5), "abcde");
  char bad[4];
  EXPECT_FALSE(own->read(0, bad, sizeof bad));  // a bad address fails, it does not fault
  EXPECT_FALSE(own->error().empty());
  own->release(*p);

  // Another process: a program of ours, started suspended and ended by its handle.
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring tool(exe);
  tool = tool.substr(0, tool.find_last_of(L"\\/") + 1) + L"child_tool.exe";
  std::wstring line = L"\"" + tool + L"\" sleep 10000";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(tool.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi));
  auto probed = processMemory(pi.dwProcessId);
  auto nt = processMemory(pi.dwProcessId, MemoryFamily::Nt);
  auto older = processMemory(pi.dwProcessId, MemoryFamily::Older);
  EXPECT_NE(dynamic_cast<NtProcessMemory*>(probed.get()), nullptr);  // this system is of the NT family
  EXPECT_NE(dynamic_cast<NtProcessMemory*>(nt.get()), nullptr);
  EXPECT_NE(dynamic_cast<SharedProcessMemory*>(older.get()), nullptr);
  ASSERT_TRUE(nt->valid());
  EXPECT_EQ(nt->target64(), sizeof(void*) == 8);
  const auto q = nt->allocate(100);
  ASSERT_TRUE(q) << toUtf8(nt->error());
  ASSERT_TRUE(nt->write(*q + 10, "zyx", 3));
  char back[3] = {};
  ASSERT_TRUE(nt->read(*q + 10, back, 3));
  EXPECT_EQ(std::string(back, 3), "zyx");
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 5000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  auto gone = processMemory(0);
  EXPECT_FALSE(gone->valid());
  EXPECT_FALSE(gone->allocate(10));
  EXPECT_FALSE(gone->error().empty());
}

}  // namespace
}  // namespace cx::test
