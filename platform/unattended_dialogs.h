// Boxes for a run that nobody watches (-UNATTENDED): every text goes to standard error, questions are
// answered from standard input or take their cancelling answer, and nothing ever waits for a person.
// It stands in for the platform's boxes for the whole run, so every box of every command follows it.
#pragma once
#include "platform/platform.h"
#include "platform/std_streams.h"

namespace cx::platform {

// The exit code of an unattended run that ended on an error nobody could answer.
inline constexpr int kUnattendedErrorExitCode = 1;

class UnattendedDialogs : public Dialogs {
 public:
  UnattendedDialogs(Dialogs& inner, StandardStreams& streams) : inner_(inner), streams_(streams) {}

  // OK, or the first button offered that goes on.
  int messageDlg(uview text, int, unsigned buttons) override {
    streams_.writeError(text);
    for (auto [button, result] : {std::pair{mbOK, mrOK}, {mbYes, mrYes}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore},
                                  {mbCancel, mrCancel}, {mbNo, mrNo}})
      if (buttons & button) return result;
    return mrOK;
  }
  int askMessageDlg(uview text, int kind, unsigned buttons) override { return messageDlg(text, kind, buttons); }
  void setBusyCursor(bool busy) override { inner_.setBusyCursor(busy); }
  bool interactive() override { return false; }
  void messageWindow(const MessageRequest& r) override { streams_.writeError(r.text); }
  // A line of standard input is the answer; without one the box is cancelled.
  std::optional<InputAnswer> inputBox(const InputRequest&) override {
    auto a = streams_.readLine();
    return a ? *a : InputAnswer{};
  }
  // Ask takes Y or YES as Yes; no line answers No.
  std::optional<ustr> readAnswerLine() override {
    auto a = streams_.readLine();
    return a && a->ok ? a->text : ustr();
  }
  void closeMessageWindows() override { inner_.closeMessageWindows(); }

 private:
  Dialogs& inner_;
  StandardStreams& streams_;
};

}  // namespace cx::platform
