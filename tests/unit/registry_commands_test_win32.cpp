// The registry commands against the real registry, under a private key of the current user that each
// test creates and deletes.
#include <windows.h>

#include <string>

#include "interp/run_context.h"
#include "platform/environment.h"
#include "platform/registry.h"
#include "script_harness.h"
#include "vars/params.h"

using namespace cx;
using namespace cx::test;

namespace {

// Fixture that points the harness's registry service at the real system registry and gives each
// test a key of its own under HKEY_CURRENT_USER. SetUp deletes that key's tree before the test and
// TearDown deletes it after, so values left by an earlier run with the same process id cannot leak
// into the next test.
class RegistryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    h.fp.platform.registry = &platform::systemRegistry();
    // The key name ends in the process id, so two test processes running at once use different
    // keys; for example, process 1234 uses Software\CorvexTest1234.
    key = L"Software\\CorvexTest" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }

  // Runs a script in which "$K" stands for the private key's path.
  void run(std::string script) {
    // Copying each wchar_t into a char16_t keeps the text unchanged, because wchar_t holds UTF-16
    // units on Windows; the result is then turned into UTF-8 for the script text.
    const std::string k = toUtf8(std::u16string(key.begin(), key.end()));
    // The next search starts just past the inserted path, so the scan never looks inside text it
    // has just put in.
    for (size_t at = script.find("$K"); at != std::string::npos; at = script.find("$K", at + k.size()))
      script.replace(at, 2, k);
    h.run(script);
  }
  // Reads a variable as the last run left it, so it is only meaningful after run.
  ustr var(uview n) { return vars::resolveParam(*h.interpreter.lastContext(), n); }

  // Creates the key (the private key plus sub, where sub is empty or starts with a backslash) and
  // writes one value of the given type; size is in bytes, and for strings the caller counts the
  // terminating NUL.
  void set(const std::wstring& sub, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY k;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, (key + sub).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
  }
  // The type and bytes of a value; type 0 with nothing when it is missing.
  std::pair<DWORD, std::string> get(const std::wstring& sub, const wchar_t* name) {
    // The buffer is 1024 bytes; a larger value fails to read and comes back as missing.
    // RRF_NOEXPAND returns REG_EXPAND_SZ text unexpanded.
    DWORD type = 0, size = 0;
    std::string data(1024, '\0');
    size = DWORD(data.size());
    if (RegGetValueW(HKEY_CURRENT_USER, (key + sub).c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(),
                     &size) != ERROR_SUCCESS)
      return {0, {}};
    // Trims the buffer to the byte count the call reported.
    data.resize(size);
    return {type, data};
  }
  bool keyExists(const std::wstring& sub) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (key + sub).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }
  // The four bytes of d in memory order, which is how REG_DWORD data comes back on Windows.
  static std::string dword(DWORD d) { return std::string(reinterpret_cast<const char*>(&d), 4); }
  static std::string sz(const wchar_t* s) {
    // Includes the terminating NUL, matching what RegGetValueW returns for REG_SZ; for example,
    // L"42" gives 6 bytes.
    return std::string(reinterpret_cast<const char*>(s), (wcslen(s) + 1) * sizeof(wchar_t));
  }

  ScriptHarness h;
  std::wstring key;
};

// A written value becomes REG_DWORD only when the whole text is a number that fits in 32 bits,
// including negative and $-hex forms; -1 is stored as 0xFFFFFFFF. Anything else, and any value at
// all when REG_INTASSTR is 1, is stored as REG_SZ.
TEST_F(RegistryCommands, WriteChoosesNumberOrString) {
  struct Row {
    const char* value;
    bool asString;  // %REG_INTASSTR%
    DWORD type;
    std::string data;
  } rows[] = {
      {"42", false, REG_DWORD, dword(42)},
      {"-1", false, REG_DWORD, dword(0xFFFFFFFF)},
      {"$FF", false, REG_DWORD, dword(255)},
      {"4294967295", false, REG_DWORD, dword(0xFFFFFFFF)},
      {"42abc", false, REG_SZ, sz(L"42abc")},
      {"4294967296", false, REG_SZ, sz(L"4294967296")},  // would lose its high bits as a number
      {"a,b", false, REG_SZ, sz(L"a,b")},
      {"", false, REG_SZ, sz(L"")},
      {"42", true, REG_SZ, sz(L"42")},
  };
  // Every row writes the same value v under \new, so each get reads back only that row's write.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    run(std::string("Let>REG_INTASSTR=") + (r.asString ? "1" : "0") +
        "\nRegistryWriteKey>HKEY_CURRENT_USER,$K\\new,v," + r.value);
    auto [type, data] = get(L"\\new", L"v");
    EXPECT_EQ(type, r.type);
    EXPECT_EQ(data, r.data);
  }
  EXPECT_TRUE(h.messages().empty());
}

// Each registry type is read back into a variable, and names that cannot be read give an empty
// result. This covers a missing value, a missing key, and a root spelled other than the full
// upper-case form.
TEST_F(RegistryCommands, ReadConvertsEachType) {
  const DWORD all = 0xFFFFFFFF, seven = 7;
  std::string binary(300, '\0');
  // The bytes run 0x00 to 0xFF and then wrap to 0x00 to 0x2B.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = char(i);
  const wchar_t expand[] = L"%SystemRoot%\\x";
  const wchar_t multi[] = L"a\0b\0";
  // The set calls below give string sizes in bytes with the terminator: L"text, with comma" is 17
  // wide characters (34 bytes), and L"default" is 8 (16 bytes).
  const ULONGLONG qword = 5;
  set(L"", L"dw", REG_DWORD, &all, 4);
  set(L"", L"seven", REG_DWORD, &seven, 4);
  set(L"", L"bin", REG_BINARY, binary.data(), DWORD(binary.size()));
  set(L"", L"small", REG_BINARY, "\x0A\xFF", 2);
  set(L"", L"sz", REG_SZ, L"text, with comma", 34);
  set(L"", L"exp", REG_EXPAND_SZ, expand, sizeof expand);
  set(L"", L"multi", REG_MULTI_SZ, multi, sizeof multi);
  set(L"", L"qword", REG_QWORD, &qword, 8);
  set(L"", L"", REG_SZ, L"default", 16);
  // RRK is used with an empty value name to read the key's default value. Setting REG_64=1 partway
  // through shows that the 64-bit view still reads the same value.
  run("Let>k=$K\nRRK>HKEY_CURRENT_USER,%k%,dw,rdw\nRRK>HKEY_CURRENT_USER,%k%,seven,r7\n"
      "RRK>HKEY_CURRENT_USER,%k%,bin,rbin\nRRK>HKEY_CURRENT_USER,%k%,small,rsmall\n"
      "RRK>HKEY_CURRENT_USER,%k%,sz,rsz\nRRK>HKEY_CURRENT_USER,%k%,exp,rexp\nRRK>HKEY_CURRENT_USER,%k%,multi,rmulti\n"
      "RRK>HKEY_CURRENT_USER,%k%,qword,rqword\nRRK>HKEY_CURRENT_USER,%k%,,rdefault\n"
      "RRK>HKEY_CURRENT_USER,%k%,none,rnone\nRRK>HKEY_CURRENT_USER,%k%\\nokey,sz,rnokey\n"
      "Let>REG_64=1\nRRK>HKEY_CURRENT_USER,%k%,seven,rview64\n"
      "RRK>HKEY_current_user,%k%,sz,rbadroot\nRRK>HKCU,%k%,sz,rshort");
  // A REG_DWORD is read as a signed number, so 0xFFFFFFFF becomes -1.
  EXPECT_EQ(var(u"rdw"), u"-1");
  EXPECT_EQ(var(u"r7"), u"7");
  const ustr hex = var(u"rbin");
  // 510 hex digits are 255 bytes, so only the first 255 of the 300 bytes come back, two upper-case
  // digits per byte.
  ASSERT_EQ(hex.size(), 510u);
  EXPECT_EQ(hex.substr(0, 8), u"00010203");
  // Offset 500 is byte 250, so the tail is bytes 250 to 254.
  EXPECT_EQ(hex.substr(500), u"FAFBFCFDFE");
  EXPECT_EQ(var(u"rsmall"), u"0AFF");
  EXPECT_EQ(var(u"rsz"), u"text, with comma");
  // REG_EXPAND_SZ is returned as stored, without its environment variables filled in.
  EXPECT_EQ(var(u"rexp"), u"%SystemRoot%\\x");
  // REG_MULTI_SZ and REG_QWORD values both read as empty.
  EXPECT_EQ(var(u"rmulti"), u"");
  EXPECT_EQ(var(u"rqword"), u"");
  EXPECT_EQ(var(u"rdefault"), u"default");
  EXPECT_EQ(var(u"rnone"), u"");
  EXPECT_EQ(var(u"rnokey"), u"");
  EXPECT_EQ(var(u"rview64"), u"7");
  EXPECT_EQ(var(u"rbadroot"), u"");
  EXPECT_EQ(var(u"rshort"), u"");
  EXPECT_TRUE(h.messages().empty());
}

// REK lists every subkey below the given key, each as a full path followed by CRLF, with a parent
// listed before its children. Creating \A\A1 also creates \A. REV lists value names the same way.
// A key with no subkeys, a missing key and another root all give empty text.
TEST_F(RegistryCommands, EnumeratesKeysDepthFirstAndValues) {
  const DWORD one = 1;
  set(L"\\A\\A1", L"x", REG_DWORD, &one, 4);
  set(L"\\B", L"x", REG_DWORD, &one, 4);
  set(L"", L"v1", REG_DWORD, &one, 4);
  set(L"", L"v2", REG_SZ, L"s", 4);
  run("REK>HKEY_CURRENT_USER,$K,keys\nREV>HKEY_CURRENT_USER,$K,vals\nREK>HKEY_CURRENT_USER,$K\\A\\A1,leaf\n"
      "REK>HKEY_CURRENT_USER,$K\\missing,missing\nREK>HKEY_Users,$K,badroot");
  const ustr k(key.begin(), key.end());
  EXPECT_EQ(var(u"keys"), k + u"\\A\r\n" + k + u"\\A\\A1\r\n" + k + u"\\B\r\n");
  EXPECT_EQ(var(u"vals"), u"v1\r\nv2\r\n");
  EXPECT_EQ(var(u"leaf"), u"");
  EXPECT_EQ(var(u"missing"), u"");
  EXPECT_EQ(var(u"badroot"), u"");
}

TEST_F(RegistryCommands, DeletesValuesAndWholeTrees) {
  const DWORD one = 1;
  set(L"\\A\\A1\\deep", L"x", REG_DWORD, &one, 4);
  set(L"\\B", L"x", REG_DWORD, &one, 4);
  set(L"\\B", L"y", REG_DWORD, &one, 4);
  // The last two RDK lines pass an empty path and a lone backslash, which must not reach
  // HKEY_CURRENT_USER's own tree. Deleting a missing value or key raises no message.
  run("RDV>HKEY_CURRENT_USER,$K\\B,x\nRDV>HKEY_CURRENT_USER,$K\\B,missing\nRDK>HKEY_CURRENT_USER,$K\\A\n"
      "RDK>HKEY_CURRENT_USER,$K\\missing\nRDK>HKEY_CURRENT_USER,\nRDK>HKEY_CURRENT_USER,\\");
  EXPECT_FALSE(keyExists(L"\\A"));
  EXPECT_TRUE(keyExists(L"\\B"));
  EXPECT_EQ(get(L"\\B", L"x").first, 0u);
  EXPECT_EQ(get(L"\\B", L"y").first, DWORD(REG_DWORD));
  // An empty path names the root, which is never emptied.
  HKEY software;
  // Software still opening shows the root was not emptied by those two lines.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  RegCloseKey(software);
  EXPECT_TRUE(h.messages().empty());
}

// The system reads a name only up to a NUL: a path, value or variable name holding one is refused, so
// that the shortened name (another key, or the root itself) is never acted on.
TEST_F(RegistryCommands, NamesWithANulAreRefused) {
  // SetEnvVar needs the real environment service so that its name check is the one tested.
  h.fp.platform.environment = &platform::systemEnvironment();
  const DWORD one = 1;
  set(L"\\Leaf", L"v", REG_DWORD, &one, sizeof one);
  const std::string nul(1, '\0');
  // With IGNOREERRORS=1 each refusal is stored in LAST_ERROR and the run goes on. R shortened at
  // its NUL would be the empty path, which is the root.
  run("Let>IGNOREERRORS=1\nLet>P=$K\\Leaf" + nul + "zzz\nLet>R=" + nul + "zzz\nLet>N=v" + nul +
      "x\n"
      "RegistryDelKey>HKEY_CURRENT_USER,%P%\nLet>e1=%LAST_ERROR%\n"
      "RegistryDelKey>HKEY_CURRENT_USER,%R%\nLet>e2=%LAST_ERROR%\n"
      "RegistryWriteKey>HKEY_CURRENT_USER,%P%,w,2\nLet>e3=%LAST_ERROR%\n"
      "RegistryDelVal>HKEY_CURRENT_USER,$K\\Leaf,%N%\nLet>e4=%LAST_ERROR%\n"
      "SetEnvVar>%N%,1\nLet>e5=%LAST_ERROR%");
  EXPECT_EQ(var(u"e1"), u"Invalid registry key path: it holds a NUL character.");
  EXPECT_EQ(var(u"e2"), u"Invalid registry key path: it holds a NUL character.");
  EXPECT_EQ(var(u"e3"), u"Invalid registry key path: it holds a NUL character.");
  EXPECT_EQ(var(u"e4"), u"Invalid registry value name: it holds a NUL character.");
  EXPECT_EQ(var(u"e5"), u"Invalid environment variable name: it holds a NUL character.");
  // Nothing was acted on: v is still there, w was never written, and the private key survives.
  EXPECT_EQ(get(L"\\Leaf", L"v").first, DWORD(REG_DWORD));
  EXPECT_EQ(get(L"\\Leaf", L"w").first, 0u);
  EXPECT_TRUE(keyExists(L""));

  // The service itself never reaches a root's whole tree, whatever its caller passes.
  platform::Registry& reg = platform::systemRegistry();
  // The C++ literal is two backslashes, which still name the root.
  EXPECT_FALSE(reg.deleteKeyTree(platform::RegRoot::CurrentUser, u"\\\\", false));
  EXPECT_FALSE(reg.deleteKeyTree(platform::RegRoot::CurrentUser, ustr(1, u'\0') + u"x", false));
  EXPECT_TRUE(keyExists(L"\\Leaf"));
}

}  // namespace
