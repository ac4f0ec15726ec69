#pragma once
// The program's settings in four layers, highest first: values set during the run, environment
// variables, the configuration file, registered defaults. A key is a dotted path into nested
// objects ("configs.prod.endpoint"), compared in lower case. The environment variable of a key is
// the whole key in upper case, dots kept ("CONFIGS.PROD.ENDPOINT"); only a non-empty value counts.
//
// Three guarantees matter beyond lookup order:
// - A value set for the run at key K replaces everything below K that lower layers hold, both in
//   lookups and in what `Write` stores, so a configuration removed from a map set for the run does
//   not come back from the file.
// - A file that exists but could not be read or parsed is never written during the run: `Write`
//   fails instead of replacing it with what little the store knows.
// - Every write holds the lock beside the file and reads the file again under it, so that what
//   another process wrote meanwhile (a renewed login, another configuration) is kept: a write
//   changes only the keys this run set.
//
// All operations may be called from several threads.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "utils/settings/config_file.hpp"
#include "utils/settings/file_lock.hpp"
#include "base/error.hpp"

namespace utils {

// Reads one environment variable; "" when it is undefined or empty, since only non-empty values
// count anywhere the store looks.
using EnvLookup = std::function<std::string(const std::string& name)>;
// Receives one debug line.
using DebugLog = std::function<void(const std::string& line)>;

// The environment of this process.
EnvLookup ProcessEnvironment();

// A value as a lookup gives it as text: numbers and booleans as their text, "" for anything but a
// plain value.
std::string SettingText(const nlohmann::json& value);

// "<configuration file>.lock", beside the file.
std::string ConfigLockPath(const std::string& configPath);

class ConfigStore {
 public:
  explicit ConfigStore(EnvLookup env = ProcessEnvironment());

  struct LoadResult {
    ConfigFileState state;
    vandrel::Error err;  // why the file is Unreadable
  };
  // Reads the configuration file at `path`, which later writes and re-reads use. Unknown members
  // keep their JSON types. When the file is Unreadable, every later `Write` fails.
  LoadResult Load(const std::string& path);
  // Reads the file at the loaded path again, for a long-running process that wants tokens another
  // process wrote. On failure the values read before stay in use.
  vandrel::Error ReadFromDisk();
  // The value of `key` in the file as last read, as text, whatever the other layers say: what was
  // stored, by this process or another.
  std::string FileString(const std::string& key) const;
  // Why the loaded file could not be read or parsed; no error when it was loaded or is missing.
  vandrel::Error LoadFailure() const;
  // Takes the lock beside the loaded file (ConfigLockPath), waiting at most 15 seconds (a few in the
  // test build); a renewal holds it for at most the bound of its exchange.
  FileLockResult LockFile() const;
  // For a caller that holds the lock (`held`, from LockFile): re-reads the file and replaces only
  // the values of these keys in it, the rest as it is on disk now, with the same atomic write; the
  // store then holds what was written. A file that cannot be read is left alone and the call fails.
  vandrel::Error WriteFileValues(const FileLock& held, const std::map<std::string, std::string>& values);
  // Under the lock, re-reads the file and replaces in it what this run set: a key set for the run
  // replaces what the file holds at and below it (a null removes it), and each default the file
  // lacks is added. Run-only values and values of the environment are never written (a value set
  // for the run that equals the environment's keeps the file's); nulls are dropped.
  vandrel::Error Write();

  // The value as text: numbers and booleans as their text, "" when absent or not a plain value.
  std::string GetString(const std::string& key) const;
  // The object at `key` with every layer applied; an empty object when absent or not an object.
  nlohmann::json GetMap(const std::string& key) const;
  // Whether any layer gives `key` a value.
  bool IsSet(const std::string& key) const;
  // Sets a value for this run; it is written by the next `Write`. Keys of a map value are lower-cased.
  void Set(const std::string& key, nlohmann::json value);
  // Sets a value that wins every lookup of this run but is never written.
  void SetRunOnly(const std::string& key, std::string value);
  void SetDefault(const std::string& key, nlohmann::json value);

  // The path given to `Load`.
  std::string Path() const;
  const EnvLookup& Environment() const { return env_; }

 private:
  std::optional<nlohmann::json> lookup(const std::string& key) const;
  // What a write stores at `key` for `value` set for the run there, over the file as it is on disk
  // now: nulls left out, and a value the environment gives taken from the disk instead.
  std::optional<nlohmann::json> storedOver(const nlohmann::json& value, const std::string& key,
                                           const nlohmann::json& disk) const;
  std::optional<nlohmann::json> runLookup(const std::string& key) const;
  std::optional<nlohmann::json> storedLookup(const std::string& key) const;
  nlohmann::json settings(const std::string& key) const;
  bool coveredByRun(const std::string& key) const;
  // What `Write` stores, given the file as it is on disk now.
  nlohmann::json withRun(nlohmann::json content) const;
  // Writes `content` atomically and holds it as the file's values.
  vandrel::Error replaceFile(nlohmann::json content);

  mutable std::mutex mu_;
  EnvLookup env_;
  std::string path_;
  nlohmann::json file_ = nlohmann::json::object();
  vandrel::Error unreadable_;  // set when the loaded file could not be read
  nlohmann::json defaults_ = nlohmann::json::object();
  // Values set for the run by the key they were set at; no key lies below another.
  std::map<std::string, nlohmann::json> run_;
  std::map<std::string, nlohmann::json> runOnly_;
};

// The one store of this process.
ConfigStore& Config();

}  // namespace utils
