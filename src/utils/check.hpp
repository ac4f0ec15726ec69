#pragma once
// Failures as values: what a step below the entry point returns instead of ending the process,
// and the command line's one reporter of them, which the entry point runs.

#include <functional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace utils {

// An error that is one text.
class Err : public vandrel::ErrorValue {
 public:
  explicit Err(std::string message) : message_(std::move(message)) {}
  std::string Message() const override { return message_; }

 private:
  std::string message_;
};

// A failure whose lines have been printed where it happened (the platform's own messages): the
// reporter prints nothing more for it.
class Reported : public vandrel::ErrorValue {
 public:
  explicit Reported(vandrel::Error cause) : cause_(std::move(cause)) {}
  std::string Message() const override { return cause_.Message(); }
  vandrel::Error Unwrap() const override { return cause_; }

 private:
  vandrel::Error cause_;
};

// A failure that the reporter prints as the command's help (when `help` is set), the error line
// `text`, then one information line per hint.
class Hinted : public vandrel::ErrorValue {
 public:
  Hinted(std::string text, std::vector<std::string> hints, std::function<void()> help = {})
      : text_(std::move(text)), hints_(std::move(hints)), help_(std::move(help)) {}
  std::string Message() const override { return text_; }
  const std::vector<std::string>& Hints() const { return hints_; }
  const std::function<void()>& Help() const { return help_; }

 private:
  std::string text_;
  std::vector<std::string> hints_;
  std::function<void()> help_;
};

// A failure that must end the command, returned by code that itself never ends the process (the
// login flows, the session renewal): reported as "<context>: <cause>" on an error line, then status 1.
class FatalError : public vandrel::ErrorValue {
 public:
  FatalError(std::string context, vandrel::Error cause) : context_(std::move(context)), cause_(std::move(cause)) {}
  std::string Message() const override { return context_ + ": " + cause_.Message(); }
  vandrel::Error Unwrap() const override { return cause_; }
  const std::string& Context() const { return context_; }
  const vandrel::Error& Cause() const { return cause_; }

 private:
  std::string context_;
  vandrel::Error cause_;
};

vandrel::Error NewFatalError(std::string context, vandrel::Error cause);

// No effect without `err`. Otherwise the debug line "<message>: <error text>": for a failure the
// step goes on without (a spinner that did not stop, an update check or a token poll that got no
// answer), which only --debug shows.
void CheckErr(const vandrel::Error& err, const std::string& message);

// Empty when `project` is not empty. Otherwise the missing-project failure: `printHelp` (the
// command's help), the missing-project error and the two hints.
[[nodiscard]] vandrel::Error CheckMissingProject(const std::string& project, const std::function<void()>& printHelp);

// The command line's reporter of a failure that reached the entry point: nothing for a Reported
// one, the help, error line and hints of a Hinted one, else the error line "<message>". Returns
// the exit status: 0 without a failure, else 1.
int ReportFailure(const vandrel::Error& err);

}  // namespace utils
