// The system's script control running VBScript: code added, procedures run, expressions evaluated,
// and the error object read after a failure.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/text.h"

namespace cx::platform {

class ScriptControl {
 public:
  virtual ~ScriptControl() = default;
  // Set once per control: a new language setting may start a new engine without the code added so far.
  virtual bool setLanguage(uview language) = 0;
  virtual void setTimeout(int32_t ms) = 0;  // -1: none
  virtual bool addCode(uview code) = 0;
  virtual bool run(uview procedure, const std::vector<ustr>& arguments) = 0;
  // The value as text; nothing when evaluation failed.
  virtual std::optional<ustr> eval(uview expression) = 0;

  // The error of the last failed call, read from the control's error object and then cleared.
  struct Error {
    int64_t number = 0;
    ustr source, description;
    int32_t line = 0, column = 0;
  };
  virtual Error takeError() = 0;
};

// Whether the script control and its engines are installed (decided once for the process).
bool scriptControlAvailable();
// A new control; nullptr when it cannot be created.
std::unique_ptr<ScriptControl> createScriptControl();

}  // namespace cx::platform
