#pragma once
// Reading and replacing the configuration file on disk. The file holds every named configuration
// and the login tokens, so it is never rewritten in place: a reader (or a process killed mid-write)
// sees either the old content or the new one, whole.

#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/error.hpp"

namespace utils {

enum class ConfigFileState {
  Loaded,      // read and parsed as one JSON object
  Missing,     // nothing at the path
  Unreadable,  // something is there but could not be read or is not a JSON object
};

struct ConfigFileRead {
  ConfigFileState state = ConfigFileState::Missing;
  nlohmann::json values = nlohmann::json::object();  // the parsed object when Loaded
  vandrel::Error err;                                // why it is Unreadable
};

ConfigFileRead ReadConfigFile(const std::string& path);

// Reads the regular file at `path` into `out`; a folder, a device, a pipe or a file
// of more than `limit` bytes is an error, so that nothing hangs or fills the memory.
vandrel::Error ReadRegularFile(const std::string& path, std::size_t limit, std::string& out);

// Writes `content` to a temporary file (mode 0600) in the folder of `path`, syncs it and then puts
// it in place: renamed over `path` when `replace` is true, otherwise linked to `path` so that a file
// someone else created in the meantime is kept (the call then fails). A symbolic link at `path` is
// followed, also one whose target does not exist yet, so that the link itself survives and its
// target is written.
vandrel::Error WriteFileAtomic(const std::string& path, const std::string& content, bool replace);

// A system call on a file that failed: "<operation> <path>: <text of errno>". Callers that name the
// file themselves take only `Cause()`.
class SystemFailure : public vandrel::ErrorValue {
 public:
  SystemFailure(std::string operation, std::string path, int errnum)
      : operation_(std::move(operation)), path_(std::move(path)), errnum_(errnum) {}
  std::string Message() const override { return operation_ + " " + path_ + ": " + Cause(); }
  // The text of the error number ("Permission denied").
  std::string Cause() const;
  int Errnum() const { return errnum_; }

 private:
  std::string operation_;
  std::string path_;
  int errnum_;
};

vandrel::Error SystemError(const std::string& operation, const std::string& path, int errnum);

}  // namespace utils
