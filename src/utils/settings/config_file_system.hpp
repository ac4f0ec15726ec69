#pragma once
// The calls to the file system beneath the configuration file (config_file.cpp), which differ by
// platform: POSIX calls in config_file_system_posix.cpp, the wide Windows API in
// config_file_system_win.cpp. The rules they share (which temporaries are stale) are
// config_file.cpp's.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"
#include "base/result.hpp"

namespace utils {

// Whether anything is at `path`: false without an error when neither it nor a folder on the way to
// it exists. A symbolic link is followed on POSIX systems, so that one whose target is not there
// yet counts as missing; on Windows the link itself counts.
vandrel::Result<bool> AnythingAt(const std::string& path);

// The file a save of `path` writes: on POSIX systems the end of the chain of symbolic links at
// `path`, which need not exist; on Windows the final path of the file that a link at `path` leads
// to. Any other path is its own.
std::pair<std::string, vandrel::Error> SaveTarget(const std::string& path);

// Removes the files in `folder` that are temporaries of `prefix` (IsTemporaryOf) and stale
// (IsStaleTemporary); folders and links are left alone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix);

// Whether `name` is one that WritePrivateTemporary gives a file for `prefix`.
bool IsTemporaryOf(std::string_view name, std::string_view prefix);

// Whether a temporary file last modified at `modified` is too old for a save still running.
bool IsStaleTemporary(std::chrono::system_clock::time_point modified);

// Creates a file in `folder` named `prefix` and six random characters, which its owner alone may
// read and write, writes `content` to it, makes it durable and closes it; `temp` is then its path.
// On failure nothing is left behind.
vandrel::Error WritePrivateTemporary(const std::string& folder, const std::string& prefix,
                                     const std::string& content, std::string& temp);

// Removes the file at `path`, which may be gone already.
void RemoveFile(const std::string& path);

// "read <path>: the file is too large", for a file of more than a reader's limit.
vandrel::Error FileTooLarge(const std::string& path);

}  // namespace utils
