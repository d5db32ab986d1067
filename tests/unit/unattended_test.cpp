// Runs nobody watches: no box waits, errors end the run with a failing exit code.
#include <gtest/gtest.h>

#include "platform/unattended_dialogs.h"
#include "script_harness.h"

using namespace cx;

namespace {

// Stands in for the process's standard streams: error text is collected, and queued lines are
// handed out in order, one per read.
struct FakeStreams : platform::StandardStreams {
  void writeError(uview text) override { errors.push_back(toUtf8(text)); }
  std::optional<platform::InputAnswer> readLine() override {
    // With hasInput false there is no standard input at all, so every read yields no answer; the
    // second test relies on this.
    if (!hasInput) return std::nullopt;
    // Input exists but has run out: a default InputAnswer is returned, which the first test treats
    // as Cancel.
    if (input.empty()) return platform::InputAnswer{};
    platform::InputAnswer a{true, fromUtf8(input.front())};
    input.erase(input.begin());
    return a;
  }
  std::vector<std::string> errors;
  bool hasInput = false;
  std::vector<std::string> input;
};

struct UnattendedHarness : test::ScriptHarness {
  FakeStreams streams;
  // Declared after streams so that streams is already built when boxes takes a reference to it.
  platform::UnattendedDialogs boxes{fp.dialogs, streams};
  // Script dialogs now go through boxes; the tests then check that the fake dialogs recorded
  // nothing.
  UnattendedHarness() { fp.platform.dialogs = &boxes; }
};

const char* kScript =
    "Message>nobody reads this\n"
    "Input>name,Your name?\n"
    "Ask>Go on?,answer\n"
    "Input>more,More?\n"
    "SOWrite>%name%/%answer%/[%more%] \n"
    "Let>IGNOREERRORS=1\n"
    "MoveWindow>x\n"
    "Let>IGNOREERRORS=0\n"
    "MoveWindow>x\n"
    "SOWrite>not reached\n";

}  // namespace

TEST(Unattended, AnswersComeFromStandardInputAndAnErrorEndsTheRun) {
  UnattendedHarness h;
  h.streams.hasInput = true;
  h.streams.input = {"Ann", "y"};  // the second Input meets the end of the input: Cancel
  EXPECT_EQ(toUtf8(h.run(kScript)), "Ann/YES/[] ");
  ASSERT_EQ(h.streams.errors.size(), 2u);
  EXPECT_EQ(h.streams.errors[0], "nobody reads this");
  EXPECT_NE(h.streams.errors[1].find("Line: 9 - Missing parameters in function call (minimum of 3 expected)"),
            std::string::npos) << h.streams.errors[1];
  EXPECT_EQ(h.rt.exitCode, platform::kUnattendedErrorExitCode);
  EXPECT_TRUE(h.fp.dialogs.shown.empty());
  EXPECT_TRUE(h.fp.dialogs.messages.empty());
}

TEST(Unattended, WithoutStandardInputQuestionsTakeTheirCancellingAnswer) {
  UnattendedHarness h;
  // Without input, Ask takes NO and both Inputs stay empty.
  EXPECT_EQ(toUtf8(h.run(kScript)), "/NO/[] ");
  EXPECT_TRUE(h.fp.dialogs.inputs.empty());
  EXPECT_EQ(h.rt.exitCode, platform::kUnattendedErrorExitCode);
}

TEST(Unattended, OnErrorKeepsTheRunGoing) {
  UnattendedHarness h;
  // The handler runs on the error and the run resumes after the failed line, so "handled " comes
  // before "on".
  EXPECT_EQ(toUtf8(h.run("Let>ONERROR=Handler\nMoveWindow>x\nSOWrite>on\nSRT>Handler\nSOWrite>handled \nEND>Handler\n")),
            "handled on");
  EXPECT_TRUE(h.streams.errors.empty());
  EXPECT_EQ(h.rt.exitCode, 0);
}
