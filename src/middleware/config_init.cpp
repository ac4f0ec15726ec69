#include "middleware/config_init.hpp"

#include <filesystem>
#include <system_error>

#include "base/path_text.hpp"
#include "middleware/home_folder.hpp"
#include "middleware/private_folder.hpp"
#include "utils/settings/config_file.hpp"
#include "vandrel/json_reader.hpp"

namespace middleware {

namespace {

vandrel::Error setupError(const std::string& context, vandrel::Error cause) {
  return vandrel::MakeError<ConfigSetupError>(context, std::move(cause));
}

// Creates `folder` (owner only: it holds the tokens) and any missing parent.
vandrel::Error createFolder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path path = vandrel::PathFromUtf8(folder);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  return MakePrivateFolder(folder);
}

}  // namespace

std::string migrateConfiguration(const std::string& folder, const utils::DebugLog& debug) {
  // Joined with the system's own separator, as the paths in its messages are.
  const std::filesystem::path at = vandrel::PathFromUtf8(folder);
  const std::filesystem::path filePath = at / "config.json";
  const std::filesystem::path olderPath = at / "config-new.json";
  const std::string file = vandrel::Utf8FromPath(filePath);
  const std::string older = vandrel::Utf8FromPath(olderPath);
  std::error_code olderError;
  const auto olderTime = std::filesystem::last_write_time(olderPath, olderError);
  if (olderError) return file;

  std::error_code fileError;
  const auto fileTime = std::filesystem::last_write_time(filePath, fileError);
  const bool migrate = fileError ? fileError == std::errc::no_such_file_or_directory : fileTime < olderTime;
  // A "config.json" whose time cannot be read is kept: replacing it could lose newer settings.
  if (!migrate) {
    if (debug) debug("Ignoring stale " + older + "; " + file + " already exists");
    return file;
  }
  // A broken older file must not take the place of a working one, and with it the login.
  if (utils::ConfigFileRead read = utils::ReadConfigFile(older); read.state != utils::ConfigFileState::Loaded) {
    if (debug) debug("Ignoring unreadable " + older + ": " + read.err.Message());
    return file;
  }
  if (debug) debug("Migrating " + older + " to " + file);
  if (vandrel::Error err = utils::MoveIntoPlace(older, file, true)) {
    if (debug) debug("Keeping " + older + ": " + err.Message());
    return older;
  }
  std::error_code removeError;
  std::filesystem::remove(at / "token", removeError);  // the older layout's token, if any
  return file;
}

vandrel::Error openConfiguration(utils::ConfigStore& store, const std::string& home, const utils::DebugLog& debug) {
  const std::string folder = vandrel::Utf8FromPath(vandrel::PathFromUtf8(home) / ".vandrel");
  const std::string file = migrateConfiguration(folder, debug);
  auto loaded = store.Load(file);
  if (loaded.state == utils::ConfigFileState::Unreadable) {
    if (debug) debug("Failed to read config file: " + loaded.err.Message());
    return {};
  }
  if (loaded.state == utils::ConfigFileState::Loaded) return {};

  if (auto err = createFolder(folder)) return setupError("Failed to create config folder", err);
  if (auto err = utils::WriteFileAtomic(file, "{}", false)) {
    // Another process may have created it in the meantime; then its file is the one to use.
    if (store.Load(file).state != utils::ConfigFileState::Missing) return {};
    return setupError("Failed to create config file", err);
  }
  return {};
}

vandrel::Error UnreadableConfigFile(const utils::ConfigStore& store) {
  vandrel::Error failure = store.LoadFailure();
  std::string cause;
  if (const auto* system = failure.As<utils::SystemFailure>()) {
    cause = system->Cause();
  } else if (const auto* text = failure.As<vandrel::JsonTextError>()) {
    cause = text->Message();
  } else {
    return {};
  }
  return vandrel::Wrap("Cannot read config file " + store.Path() + ": " + cause, failure);
}

vandrel::Error initConfiguration(const utils::DebugLog& debug, utils::ConfigStore& store) {
  auto [home, err] = UserHomeDir(store.Environment());
  if (err) return setupError("Failed to get home directory", err);
  return openConfiguration(store, home, debug);
}

}  // namespace middleware
