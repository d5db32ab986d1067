// Facts about the machine and the user that scripts see as system variables.
#pragma once
#include "core/text.h"

namespace cx::platform {

struct SystemFacts {
  ustr osPlatform = u"WIN32";  // "WIN64" for a 32-bit process on 64-bit Windows
  ustr osVersion;              // "NT.10.0.19045"
  ustr windowsDir, systemDir, sysNative, tempDir;
  ustr documentsDir, desktopDir, programFiles, programFilesNative;
  ustr userName, computerName;
  int menuHeight = 0;  // menu-bar height of the non-client metrics; 0 when unknown
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  virtual SystemFacts facts() = 0;
  virtual uint32_t randomSeed() = 0;  // low 32 bits of the high-resolution counter
};

SystemInfo& systemInfo();

}  // namespace cx::platform
