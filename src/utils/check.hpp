#pragma once
// The fixed ways a command reports a failure that ends it.

#include <functional>
#include <string>

#include "vandrel/error.hpp"

namespace utils {

// An error that is one text.
class Err : public vandrel::ErrorValue {
 public:
  explicit Err(std::string message) : message_(std::move(message)) {}
  std::string Message() const override { return message_; }

 private:
  std::string message_;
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

// No effect unless `err` wraps a FatalError; otherwise reports it and ends the process with status 1.
void CheckFatal(const vandrel::Error& err);

// No effect without `err`. Otherwise prints "<message>: <error text>" as a debug line when `debug`
// is true, else as an error line; then, when `fatal` is true, ends the process with status 1
// (even when debug lines are off and nothing was printed).
void CheckErr(const vandrel::Error& err, const std::string& message, bool fatal, bool debug);

// No effect when `project` is not empty. Otherwise runs `printHelp` (the command's help), prints
// the missing-project error and the two hints, and ends the process with status 1.
void CheckMissingProject(const std::string& project, const std::function<void()>& printHelp);

}  // namespace utils
