// Files into and out of a component through one "sh -c" command line. Only the single-quoted
// path, base64 text and octal digits enter the script, so no input changes what it does.

#include <algorithm>

#include "base/text.hpp"
#include "operations/exec.hpp"
#include "operations/files.hpp"
#include "operations/patterns.hpp"
#include "operations/quote.hpp"
#include "utils/formats/base64.hpp"

namespace operations {

// Inside single quotes the shell takes each character literally except the quote itself, so a
// quote closes the word, adds an escaped one and opens it again: it's becomes 'it'\''s'. An empty
// text gives '', still one word.
std::string shellSingleQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

namespace {

// The leading slash also keeps the path from being read as an option by dirname, head or chmod.
vandrel::Error CheckPath(const std::string& path) {
  if (path.empty()) return vandrel::NewError("path is required");
  if (path[0] != '/') return vandrel::NewError("path must be absolute");
  return vandrel::Error();
}

// Command and TTY are overwritten whatever the caller put there. Without a terminal stdout and
// stderr stay apart, which ReadFromComponent needs to tell file content from error text.
Result<ExecSessionResult> RunScript(const Ctx& ctx, const Client& client, ExecEndpointOptions o, std::string script) {
  o.Command = {"sh", "-c", std::move(script)};
  o.TTY = false;
  return ExecSession(ctx, client, std::move(o));
}

}  // namespace

Result<ExecSessionResult> CopyToComponent(const Ctx& ctx, const Client& client, CopyToComponentOptions o) {
  if (vandrel::Error err = CheckPath(o.Path)) return {std::nullopt, err};
  // Counts the raw bytes, before base64 adds a third: the full 262144 bytes become 349528
  // characters of script.
  if (o.Content.size() > kMaxCopyBytes) {
    return {std::nullopt, vandrel::NewError("content too large: " + std::to_string(o.Content.size()) + " bytes exceeds " +
                                            std::to_string(kMaxCopyBytes) +
                                            " byte limit; split the file or use a config-data upload")};
  }
  // Mode enters the script unquoted, so the whole of it must match.
  if (!o.Mode.empty() && !re2::RE2::FullMatch(o.Mode, modePattern())) {
    return {std::nullopt,
            vandrel::NewError("mode " + Quote(o.Mode) + " must be a 3- or 4-digit octal value (e.g. 0644)")};
  }
  const std::string path = shellSingleQuote(o.Path);
  // Base64 text holds no quote, so plain single quotes are enough around it. With "set -e" a
  // failed mkdir or decode ends the script before chmod.
  std::string script = "set -e; mkdir -p \"$(dirname " + path + ")\"; printf '%s' '" + utils::Base64Encode(o.Content) +
                       "' | base64 -d > " + path;
  if (!o.Mode.empty()) script += "; chmod " + o.Mode + " " + path;
  return RunScript(ctx, client, {o.Project, o.Stage, o.Component, {}, false, o.APIEndpoint}, std::move(script));
}

Result<ReadFromComponentResult> ReadFromComponent(const Ctx& ctx, const Client& client, ReadFromComponentOptions o) {
  if (vandrel::Error err = CheckPath(o.Path)) return {std::nullopt, err};
  // MaxBytes 0 gives 262144, and 5000000 is cut to 1048576.
  const std::int64_t limit = o.MaxBytes <= 0 ? kDefaultReadBytes : std::min(o.MaxBytes, kMaxReadBytes);
  const std::string path = shellSingleQuote(o.Path);
  // A pipeline reports the status of its last command, here tr, so a failing head shows only
  // through its stderr text. tr joins the lines base64 wraps its output into.
  std::string script = "set -e; [ -f " + path +
                       " ] || { echo 'ERROR: not a regular file or does not exist' 1>&2; exit 1; }; head -c " +
                       std::to_string(limit + 1) + " " + path + " | base64 | tr -d '\\n'";
  auto [session, err] =
      RunScript(ctx, client, {o.Project, o.Stage, o.Component, {}, false, o.APIEndpoint}, std::move(script));
  if (err) return {std::nullopt, err};
  if (!session->GetError().empty()) return {std::nullopt, vandrel::NewError("read failed: " + session->GetError())};
  // Whatever the script wrote to stderr fails the read, even when stdout holds data.
  if (std::string stderrText = vandrel::TrimSpace(session->GetStderr()); !stderrText.empty()) {
    return {std::nullopt, vandrel::NewError("read failed: " + stderrText)};
  }
  auto [bytes, decodeErr] = utils::Base64Decode(vandrel::TrimSpace(session->GetStdout()));
  if (decodeErr) return {std::nullopt, vandrel::Wrap("failed to decode base64 from component: " + decodeErr.Message(), decodeErr)};
  ReadFromComponentResult result;
  // With a limit of 10, a file of 25 bytes arrives as 11, counts as truncated and is cut to 10; a
  // file of exactly 10 arrives whole and does not.
  result.Truncated = static_cast<std::int64_t>(bytes.size()) > limit;
  if (result.Truncated) bytes.resize(static_cast<std::size_t>(limit));
  result.Bytes = static_cast<std::int64_t>(bytes.size());
  result.Content = std::move(bytes);
  return {std::move(result), vandrel::Error()};
}

}  // namespace operations
