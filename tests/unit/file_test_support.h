// Running file commands against the real file system: a fresh temporary folder that is the current
// folder while the test runs, the real file services installed into the script harness, and the file
// and folder handler tables registered.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file_ops.h"
#include "script_harness.h"
#include "system/file_handlers.h"
#include "vars/params.h"

namespace cx::test {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Platform& real = platform::systemPlatform();
    h.fp.platform.files = real.files;
    h.fp.platform.fileOps = real.fileOps;
    h.registry.add(system::fileTextHandlers());
    h.registry.add(system::fileCommandHandlers());
    h.registry.add(system::folderHandlers());
    static int counter = 0;
    root = fs::temp_directory_path() /
           ("cxfiles-" + std::to_string(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())) + "-" +
            std::to_string(++counter));
    fs::create_directories(root);
    oldCwd = fs::current_path();
    fs::current_path(root);
    rootText = real.files->fullPath(u".");
    while (!rootText.empty() && rootText.back() == u'\\') rootText.pop_back();
  }

  void TearDown() override {
    fs::current_path(oldCwd);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Runs a script in which "$R" stands for the temporary folder as a script writes it.
  ustr run(std::string script) {
    const std::string r = toUtf8(rootText);
    for (size_t at = script.find("$R"); at != std::string::npos; at = script.find("$R", at + r.size()))
      script.replace(at, 2, r);
    return h.run(script);
  }

  ustr var(uview name) { return vars::resolveParam(*h.interpreter.lastContext(), name); }
  ustr path(const std::string& name) { return rootText + u"\\" + fromUtf8(name); }

  std::string read(const std::string& name) {
    std::ifstream f(root / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  void write(const std::string& name, const std::string& bytes) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << bytes;
  }
  bool exists(const std::string& name) { return fs::exists(fs::symlink_status(root / name)); }

  // Sets the last-write time to a local date and time.
  void setLocalTime(const std::string& name, int y, int mo, int d, int hh, int mi, int ss) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = hh;
    t.tm_min = mi;
    t.tm_sec = ss;
    t.tm_isdst = -1;
    auto sys = std::chrono::system_clock::from_time_t(std::mktime(&t));
    fs::last_write_time(root / name, std::chrono::file_clock::from_sys(sys));
  }
  void setAge(const std::string& name, std::chrono::seconds age) {
    fs::last_write_time(root / name, fs::file_time_type::clock::now() - age);
  }

  std::vector<ustr> messages() { return h.messages(); }

  ScriptHarness h;
  fs::path root, oldCwd;
  ustr rootText;  // the temporary folder as scripts write it
};

}  // namespace cx::test
