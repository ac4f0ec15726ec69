#include "utils/settings/config_file.hpp"

#include <chrono>
#include <filesystem>
#include <limits>

#include "base/path_text.hpp"
#include "base/system_error.hpp"
#include "utils/settings/config_file_system.hpp"
#include "vandrel/json_reader.hpp"

namespace utils {

namespace {

// A save killed between creating its temporary file and putting it in place leaves the file
// behind; one that old belongs to no save still running.
constexpr std::chrono::minutes kStaleTemporaryAge(10);

// The six characters after the prefix of a temporary file's name.
constexpr std::size_t kTemporarySuffix = 6;

}  // namespace

std::string SystemFailure::Cause() const { return vandrel::SystemReason(code_); }

vandrel::Error SystemError(const std::string& operation, const std::string& path, int code) {
  return vandrel::MakeError<SystemFailure>(operation, path, code);
}

vandrel::Error FileTooLarge(const std::string& path) { return vandrel::NewError("read " + path + ": the file is too large"); }

bool IsTemporaryOf(std::string_view name, std::string_view prefix) {
  return name.size() == prefix.size() + kTemporarySuffix && name.substr(0, prefix.size()) == prefix;
}

bool IsStaleTemporary(std::chrono::system_clock::time_point modified) {
  return std::chrono::system_clock::now() - modified > kStaleTemporaryAge;
}

ConfigFileRead ReadConfigFile(const std::string& path) {
  ConfigFileRead result;
  vandrel::Result<bool> present = AnythingAt(path);
  if (!present.err && !present.value) return result;
  result.state = ConfigFileState::Unreadable;
  if ((result.err = std::move(present.err))) return result;
  std::string text;
  if ((result.err = ReadRegularFile(path, std::numeric_limits<std::size_t>::max(), text))) return result;

  // The bounded reader: a hostile file nested without end is refused in time linear in its size,
  // where the walks over the values would exhaust the stack. A key given twice is refused, since
  // the next save would keep only one of the two.
  vandrel::Result<nlohmann::json> parsed = vandrel::ParseUniqueJson(text);
  if (!parsed.err && !parsed.value.is_object()) {
    parsed.err = vandrel::MakeError<vandrel::JsonTextError>("the content is not a JSON object", text,
                                                            text.find_first_not_of(" \t\r\n"));
  }
  if (parsed.err) {
    result.err = vandrel::WrapPrefix("parse " + path, parsed.err);
    return result;
  }
  result.values = std::move(parsed.value);
  result.state = ConfigFileState::Loaded;
  return result;
}

vandrel::Error WriteFileAtomic(const std::string& path, const std::string& content, bool replace) {
  auto [target, resolveErr] = SaveTarget(path);
  if (resolveErr) return resolveErr;

  const std::filesystem::path targetPath = vandrel::PathFromUtf8(target);
  std::string folder = vandrel::Utf8FromPath(targetPath.parent_path());
  if (folder.empty()) folder = ".";
  const std::string prefix = "." + vandrel::Utf8FromPath(targetPath.filename()) + ".tmp-";
  RemoveStaleTemporaries(folder, prefix);

  std::string temp;
  if (vandrel::Error err = WritePrivateTemporary(folder, prefix, content, temp)) return err;
  vandrel::Error err = MoveIntoPlace(temp, target, replace);
  if (err) RemoveFile(temp);
  return err;
}

}  // namespace utils
