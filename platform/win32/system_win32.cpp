// Machine facts and the user's formats on Windows.
#include <windows.h>

#include <shlobj.h>

#include "platform/locale.h"
#include "platform/system_info.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using namespace win32;

ustr shellFolder(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  // Gives an empty text when the folder cannot be resolved.
  return SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf)) ? U16(buf) : ustr();
}

ustr programFilesNative() {
  HKEY key;
  ustr value;
  // KEY_WOW64_64KEY reads the 64-bit registry view, so a 32-bit process under WOW64 gets the
  // native Program Files folder and not the redirected one.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
    wchar_t buf[MAX_PATH] = {};
    // One character short of the buffer, so the zeroed buffer stays terminated even when the
    // stored value has no terminator.
    DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, L"ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
      value = U16(buf);
    RegCloseKey(key);
  }
  return value;
}

class WinSystemInfo : public SystemInfo {
 public:
  SystemFacts facts() override {
    SystemFacts f;
    BOOL wow = FALSE;
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Looked up at run time so the program still starts where kernel32 lacks the function; wow
    // then stays FALSE and the platform reads WIN32.
    auto isWow = reinterpret_cast<IsWow64Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    if (isWow) isWow(GetCurrentProcess(), &wow);
    // WIN64 only for a 32-bit process on a 64-bit system; a 64-bit process gets FALSE from
    // IsWow64Process and reads WIN32.
    f.osPlatform = wow ? u"WIN64" : u"WIN32";

    RTL_OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
    auto rtl = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    // If RtlGetVersion is missing, v stays zeroed and the text becomes "Win32S.0.0.0".
    if (rtl) rtl(&v);
    ustr word = v.dwPlatformId == 0 ? u"Win32S" : v.dwPlatformId == 1 ? u"95/98" : u"NT";
    f.osVersion = word + u"." + toDecimal(v.dwMajorVersion) + u"." + toDecimal(v.dwMinorVersion) + u"." +
                  toDecimal(v.dwBuildNumber);

    wchar_t buf[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(buf, MAX_PATH);
    f.windowsDir = U16(buf);
    GetSystemDirectoryW(buf, MAX_PATH);
    f.systemDir = U16(buf);
#ifdef _WIN64
    const bool on64 = true;
#else
    const bool on64 = wow != FALSE;
#endif
    // on64 holds for any 64-bit build and for a WOW64 process; otherwise Sysnative falls back to
    // the plain system folder.
    f.sysNative = on64 ? f.windowsDir + u"\\Sysnative" : f.systemDir;
    DWORD n = GetTempPathW(MAX_PATH, buf);
    f.tempDir = trim(U16(buf, n));
    f.documentsDir = shellFolder(CSIDL_PERSONAL);
    f.desktopDir = shellFolder(CSIDL_DESKTOP);
    f.programFiles = shellFolder(CSIDL_PROGRAM_FILES);
    f.programFilesNative = programFilesNative();
    DWORD len = MAX_PATH;
    if (GetUserNameW(buf, &len)) f.userName = U16(buf);
    wchar_t cn[16] = {};
    // Sixteen characters hold a 15-character computer name plus its terminator; on success cl is
    // the length, and on failure the name reads "ERR".
    DWORD cl = 16;
    f.computerName = GetComputerNameW(cn, &cl) ? U16(cn, cl) : u"ERR";
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) f.menuHeight = m.iMenuHeight;
    return f;
  }
  uint32_t randomSeed() override {
    LARGE_INTEGER c;
    // Keeps the low 32 bits of the performance counter, and falls back to the tick count when the
    // counter is unavailable.
    return QueryPerformanceCounter(&c) ? uint32_t(c.QuadPart) : GetTickCount();
  }
};

ustr localeText(LCTYPE type, const char16_t* fallback) {
  wchar_t buf[128] = {};
  int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 128);
  // n counts the terminator, so n>1 means at least one character; 0 (failure) and 1 (empty) both
  // use the fallback.
  return n > 1 ? U16(buf, size_t(n - 1)) : ustr(fallback);
}

class WinLocale : public Locale {
 public:
  WinLocale() {
    auto& f = formats_;
    f.shortDate = localeText(LOCALE_SSHORTDATE, u"M/d/yyyy");
    f.longDate = localeText(LOCALE_SLONGDATE, u"dddd, MMMM d, yyyy");
    f.longTime = localeText(LOCALE_STIMEFORMAT, u"h:mm:ss tt");
    f.shortTime = localeText(LOCALE_SSHORTTIME, u"h:mm tt");
    ustr ds = localeText(LOCALE_SDATE, u"/");
    ustr ts = localeText(LOCALE_STIME, u":");
    // Only the first character of the separator is kept.
    f.dateSeparator = ds.empty() ? u'/' : ds[0];
    f.timeSeparator = ts.empty() ? u':' : ts[0];
    f.amString = localeText(LOCALE_S1159, u"AM");
    f.pmString = localeText(LOCALE_S2359, u"PM");
    for (int i = 0; i < 12; ++i) {
      // The fallback is the field's current value, so the default name stays when the lookup
      // fails.
      f.shortMonthNames[i] = localeText(LOCALE_SABBREVMONTHNAME1 + i, f.shortMonthNames[i].c_str());
      f.longMonthNames[i] = localeText(LOCALE_SMONTHNAME1 + i, f.longMonthNames[i].c_str());
    }
    // The system lists days from Monday; scripts count from Sunday.
    for (int i = 0; i < 7; ++i) {
      // Worked mapping: i=0 (Sunday) gives sys 6, the seventh system name; i=1 gives sys 0,
      // Monday.
      int sys = (i + 6) % 7;
      f.shortDayNames[i] = localeText(LOCALE_SABBREVDAYNAME1 + sys, f.shortDayNames[i].c_str());
      f.longDayNames[i] = localeText(LOCALE_SDAYNAME1 + sys, f.longDayNames[i].c_str());
    }
  }
  const DateTimeFormats& formats() override { return formats_; }
  bool hasCollation() override { return true; }
  int collateNoCase(uview a, uview b) override {
    const int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, reinterpret_cast<const wchar_t*>(a.data()),
                                 int(a.size()), reinterpret_cast<const wchar_t*>(b.data()), int(b.size()));
    // CompareStringW returns 1, 2 or 3 for less, equal or greater, so subtracting CSTR_EQUAL gives
    // -1, 0 or 1; its failure value 0 is treated as equal.
    return r == 0 ? 0 : r - CSTR_EQUAL;
  }

 private:
  DateTimeFormats formats_;
};

}  // namespace

SystemInfo& systemInfo() {
  // Built once, on the first call.
  static WinSystemInfo s;
  return s;
}

Locale& systemLocale() {
  static WinLocale l;
  return l;
}

}  // namespace cx::platform
