// Replacing the main icon of an executable through the resource-update functions.
#include <windows.h>

#include <vector>

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

namespace {

#pragma pack(push, 2)
// The header of an icon group resource; packing at 2 keeps it at 6 bytes with no padding.
struct GroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// One directory entry: 12 bytes describing the image, copied as they are, then the id of the
// RT_ICON resource holding it.
struct GroupEntry {
  BYTE entry[12];
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupHeader) == 6 && sizeof(GroupEntry) == 14);

struct LangSearch {
  WORD lang = 0;
  bool found = false;
};

BOOL CALLBACK firstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD lang, LONG_PTR param) {
  auto* s = reinterpret_cast<LangSearch*>(param);
  s->lang = lang;
  s->found = true;
  return FALSE;  // the first language the system reports
}

bool languageOf(HMODULE m, LPCWSTR type, LPCWSTR name, WORD& lang) {
  LangSearch s;
  // The callback returns FALSE to stop, so the enumeration reports failure even on success; found
  // tells instead.
  EnumResourceLanguagesW(m, type, name, firstLanguage, reinterpret_cast<LONG_PTR>(&s));
  lang = s.lang;
  return s.found;
}

class WinResources : public Resources {
 public:
  bool supported() override { return true; }

  void replaceMainIcon(uview exePath, const std::vector<IconResource>& icons,
                       const std::function<void(uview)>& report) override {
    ustr exe(exePath);
    HANDLE update = BeginUpdateResourceW(W(exe), FALSE);
    if (!update) {
      report(u"BeginUpdateResource failed (1)");
      return;
    }
    // Only early failures in apply discard the update; failures of single updates are reported and
    // the rest is still written.
    bool ok = apply(exe, update, icons, report);
    if (!ok) {
      // TRUE discards every change, leaving the file as it was.
      EndUpdateResourceW(update, TRUE);
      return;
    }
    if (!EndUpdateResourceW(update, FALSE)) report(u"EndUpdateResource failed");
  }

 private:
  // Returns false when the replacement ends early (the update is then discarded).
  static bool apply(const ustr& exe, HANDLE update, const std::vector<IconResource>& icons,
                    const std::function<void(uview)>& report) {
    HMODULE m = LoadLibraryExW(W(exe), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) {
      report(u"LoadLibraryEx failed (1)");
      return false;
    }
    // Frees the data-file module at every return from apply, so before EndUpdateResourceW writes
    // the file.
    struct Free {
      HMODULE m;
      ~Free() { FreeLibrary(m); }
    } freeLater{m};
    HRSRC info = FindResourceW(m, L"MAINICON", RT_GROUP_ICON);
    if (!info) {
      report(u"FindResource failed (1)");
      return false;
    }
    HGLOBAL res = LoadResource(m, info);
    if (!res) {
      report(u"LoadResource failed (1)");
      return false;
    }
    auto* data = static_cast<const BYTE*>(LockResource(res));
    if (!data) {
      report(u"LockResource failed (1)");
      return false;
    }
    const DWORD size = SizeofResource(m, info);
    if (size < sizeof(GroupHeader)) {
      report(u"FindResource failed (1)");
      return false;
    }
    GroupHeader oldHeader;
    memcpy(&oldHeader, data, sizeof oldHeader);
    WORD lang = 0;
    if (!languageOf(m, RT_GROUP_ICON, L"MAINICON", lang)) report(u"GetResourceLanguage failed (1)");
    // Empty data with size 0 deletes the old group under its own language.
    if (!UpdateResourceW(update, RT_GROUP_ICON, L"MAINICON", lang, nullptr, 0)) report(u"UpdateResource failed (1)");
    // Entries are read only while they fit: with a size of 34 bytes, two entries (6 + 2 * 14) are
    // read even if count says five.
    for (WORD i = 0; i < oldHeader.count && sizeof(GroupHeader) + (i + 1u) * sizeof(GroupEntry) <= size; ++i) {
      GroupEntry e;
      memcpy(&e, data + sizeof(GroupHeader) + i * sizeof(GroupEntry), sizeof e);
      WORD iconLang = 0;
      if (!languageOf(m, RT_ICON, MAKEINTRESOURCEW(e.id), iconLang)) report(u"GetResourceLanguage failed (2)");
      // Each old image is deleted under its own language.
      if (!UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(e.id), iconLang, nullptr, 0))
        report(u"UpdateResource failed (2)");
    }

    std::vector<BYTE> group(sizeof(GroupHeader) + icons.size() * sizeof(GroupEntry));
    GroupHeader h{oldHeader.reserved, oldHeader.type, WORD(icons.size())};
    memcpy(group.data(), &h, sizeof h);
    const WORD english = 1033;
    for (size_t i = 0; i < icons.size(); ++i) {
      GroupEntry e;
      memcpy(e.entry, icons[i].entry, 12);
      // New images are numbered 1 to n, and the group refers to them by these ids.
      e.id = WORD(i + 1);
      memcpy(group.data() + sizeof(GroupHeader) + i * sizeof(GroupEntry), &e, sizeof e);
      if (!UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(i + 1), english,
                           const_cast<char*>(icons[i].data.data()), DWORD(icons[i].data.size())))
        report(u"UpdateResource failed (3)");
    }
    // The new group and its images are written under the english language, whatever language the
    // old ones had.
    if (!UpdateResourceW(update, RT_GROUP_ICON, L"MAINICON", english, group.data(), DWORD(group.size())))
      report(u"UpdateResource failed (4)");
    return true;
  }
};

}  // namespace

// One instance for the whole process, made on the first call.
Resources& resources() {
  static WinResources r;
  return r;
}

}  // namespace cx::platform::win32
