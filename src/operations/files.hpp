#pragma once
// Files written into and read from a running component through one shell command line, run as an
// exec session (exec.hpp).

#include <cstdint>
#include <string>

#include "operations/exec.hpp"
#include "operations/result.hpp"
#include "vandrel/client.hpp"

namespace operations {

// At most this many bytes go into a component in one copy.
inline constexpr std::size_t kMaxCopyBytes = 262144;
// The default and the largest limit of one read.
inline constexpr std::int64_t kDefaultReadBytes = 262144;
inline constexpr std::int64_t kMaxReadBytes = 1048576;

struct CopyToComponentOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  std::string Path;     // absolute, in the component
  std::string Content;  // bytes, at most kMaxCopyBytes
  std::string Mode;     // optional: three or four octal digits
  std::string APIEndpoint;
};

struct ReadFromComponentOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  std::string Path;  // absolute, in the component
  std::int64_t MaxBytes = 0;  // zero or less: kDefaultReadBytes; at most kMaxReadBytes
  std::string APIEndpoint;
};

struct ReadFromComponentResult {
  std::string Content;  // the bytes read, at most the limit
  std::int64_t Bytes = 0;
  bool Truncated = false;  // the file is longer than the limit
};

// Writes the file with one "sh -c" command line: its parent directory made, the content decoded
// from base64, the mode set after the write. A failing script shows in the result's stderr or
// error, not as an error of the operation.
Result<ExecSessionResult> CopyToComponent(const Ctx& ctx, const Client& client, CopyToComponentOptions o);
// Reads a regular file, one byte past the limit to tell a longer file apart.
Result<ReadFromComponentResult> ReadFromComponent(const Ctx& ctx, const Client& client, ReadFromComponentOptions o);

// `text` as one single-quoted word of a POSIX shell, whatever it holds.
std::string shellSingleQuote(const std::string& text);

}  // namespace operations
