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
  Unreadable,  // something is there but could not be read, does not parse (a key given twice in
               // one object included) or is not a JSON object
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

// Writes `content` to a temporary file in the folder of `path` that its owner alone may read and
// write (mode 0600 on POSIX systems, an access list of the user alone on Windows), makes it durable
// and then puts it in place with MoveIntoPlace. On POSIX systems a symbolic link at `path` is
// followed, also one whose target does not exist yet, so that the link itself survives and its
// target is written; on Windows a link at `path` is followed to the file it leads to, and one that
// leads nowhere is an error.
vandrel::Error WriteFileAtomic(const std::string& path, const std::string& content, bool replace);

// Puts the file `from` in the place of `to` at once, so that a reader sees the old file or the new
// one whole: replacing what is there when `replace` is true, otherwise failing when something is
// there already (a file someone else created in the meantime is kept). On success `from` is gone
// and the change is on disk. rename, or link, on POSIX systems; MoveFileExW on Windows, since
// ReplaceFileW would give the new file the access list of the old one.
vandrel::Error MoveIntoPlace(const std::string& from, const std::string& to, bool replace);

// A system call on a file that failed: "<operation> <path>: <the system's reason>". Callers that
// name the file themselves take only `Cause()`.
class SystemFailure : public vandrel::ErrorValue {
 public:
  SystemFailure(std::string operation, std::string path, int code)
      : operation_(std::move(operation)), path_(std::move(path)), code_(code) {}
  std::string Message() const override { return operation_ + " " + path_ + ": " + Cause(); }
  // The system's text for the code ("Permission denied", "Access is denied.").
  std::string Cause() const;

 private:
  std::string operation_;
  std::string path_;
  int code_;
};

// `code` is errno on POSIX systems and GetLastError's code on Windows.
vandrel::Error SystemError(const std::string& operation, const std::string& path, int code);

}  // namespace utils
