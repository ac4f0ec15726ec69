#include "utils/settings/config_store.hpp"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/text.hpp"
#include "internal/version/version.hpp"

namespace utils {

namespace {

using nlohmann::json;

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<std::string> split(const std::string& key) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = key.find('.', start);
    parts.push_back(key.substr(start, dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// Whether `key` lies strictly below `parent`.
bool below(const std::string& key, const std::string& parent) {
  return key.size() > parent.size() && key.compare(0, parent.size(), parent) == 0 && key[parent.size()] == '.';
}

// Whether `key` is `parent` or lies below it; every key lies within the root "".
bool within(const std::string& key, const std::string& parent) {
  return parent.empty() || key == parent || below(key, parent);
}

std::string join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

// The rest of `key` below `parent`, split into names.
std::vector<std::string> rest(const std::string& key, const std::string& parent) {
  return split(parent.empty() ? key : key.substr(parent.size() + 1));
}

const json* navigate(const json& root, const std::vector<std::string>& names) {
  const json* node = &root;
  for (const auto& name : names) {
    if (!node->is_object()) return nullptr;
    auto it = node->find(name);
    if (it == node->end()) return nullptr;
    node = &*it;
  }
  return node;
}

// The slot for `names` below `root`, made into objects on the way where needed.
json& slot(json& root, const std::vector<std::string>& names) {
  json* node = &root;
  for (const auto& name : names) {
    if (!node->is_object()) *node = json::object();
    node = &(*node)[name];
  }
  return *node;
}

// Removes the member at `names`, when there is one.
void erase(json& root, const std::vector<std::string>& names) {
  json* node = &root;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    if (!node->is_object()) return;
    auto it = node->find(names[i]);
    if (it == node->end()) return;
    node = &*it;
  }
  if (node->is_object()) node->erase(names.back());
}

// Whether nothing is stored at `names`, nor a plain value on the way there.
bool vacant(const json& root, const std::vector<std::string>& names) {
  const json* node = &root;
  for (const auto& name : names) {
    if (!node->is_object()) return false;
    auto it = node->find(name);
    if (it == node->end()) return true;
    node = &*it;
  }
  return false;
}

// Drops every null member, and an object that held only nulls; an empty object stays, and arrays
// are values.
void dropNulls(json& object) {
  for (auto it = object.begin(); it != object.end();) {
    if (it->is_object() && !it->empty()) {
      dropNulls(*it);
      if (it->empty()) {
        it = object.erase(it);
        continue;
      }
    }
    it = it->is_null() ? object.erase(it) : std::next(it);
  }
}

void merge(json& target, const json& value) {
  if (target.is_object() && value.is_object()) {
    for (const auto& [name, member] : value.items()) merge(target[name], member);
  } else {
    target = value;
  }
}

// Lower-cases every member name and turns dotted names into nested objects, so that each key has
// exactly one place. Names that then collide are merged, the later one winning. Arrays are values:
// their content is left as it is.
json canonical(const json& value) {
  if (!value.is_object()) return value;
  json out = json::object();
  for (const auto& [name, member] : value.items()) merge(slot(out, split(vandrel::Lower(name))), canonical(member));
  return out;
}

// The file's text: keys in ascending order, indented by two, one line break at the end.
std::string serialized(const json& content) {
  return content.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string SettingText(const json& value) {
  switch (value.type()) {
    case json::value_t::string:
      return value.get<std::string>();
    case json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case json::value_t::number_float:
      return value.dump();
    default:
      return "";
  }
}

std::string ConfigLockPath(const std::string& configPath) { return configPath + ".lock"; }

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
  };
}

ConfigStore::ConfigStore(EnvLookup env) : env_(std::move(env)) {}

ConfigStore::LoadResult ConfigStore::Load(const std::string& path) {
  std::lock_guard lock(mu_);
  path_ = path;
  ConfigFileRead read = ReadConfigFile(path);
  file_ = read.state == ConfigFileState::Loaded ? canonical(read.values) : json::object();
  unreadable_ = read.err;
  return {read.state, read.err};
}

vandrel::Error ConfigStore::ReadFromDisk() {
  std::lock_guard lock(mu_);
  ConfigFileRead read = ReadConfigFile(path_);
  if (read.state == ConfigFileState::Missing) return SystemError("open", path_, ENOENT);
  if (read.state == ConfigFileState::Unreadable) return read.err;
  file_ = canonical(read.values);
  return {};
}

vandrel::Error ConfigStore::Write() {
  {
    std::lock_guard lock(mu_);
    if (path_.empty()) return vandrel::NewError("no configuration file has been loaded");
    // What the store holds of such a file is nothing, so writing would lose all of it.
    if (unreadable_) return vandrel::WrapPrefix("refusing to overwrite the unreadable configuration file", unreadable_);
  }
  // Taken before the store's own mutex: other threads go on reading while this waits.
  FileLockResult locked = LockFile();
  if (locked.err) return locked.err;
  std::lock_guard lock(mu_);
  ConfigFileRead read = ReadConfigFile(path_);
  if (read.state == ConfigFileState::Unreadable) {
    return vandrel::WrapPrefix("refusing to overwrite the unreadable configuration file", read.err);
  }
  return replaceFile(withRun(canonical(read.values)));
}

vandrel::Error ConfigStore::LoadFailure() const {
  std::lock_guard lock(mu_);
  return unreadable_;
}

FileLockResult ConfigStore::LockFile() const { return utils::LockFile(ConfigLockPath(Path()), version::ConfigLockWait()); }

std::string ConfigStore::FileString(const std::string& key) const {
  std::lock_guard lock(mu_);
  const json* found = navigate(file_, split(vandrel::Lower(key)));
  return found ? SettingText(*found) : "";
}

vandrel::Error ConfigStore::WriteFileValues(const FileLock& held, const std::map<std::string, std::string>& values) {
  if (!held.Held()) return vandrel::NewError("the lock beside the configuration file is not held");
  std::lock_guard lock(mu_);
  if (path_.empty()) return vandrel::NewError("no configuration file has been loaded");
  ConfigFileRead read = ReadConfigFile(path_);
  if (read.state == ConfigFileState::Unreadable) {
    return vandrel::WrapPrefix("refusing to overwrite the unreadable configuration file", read.err);
  }
  json content = canonical(read.values);
  for (const auto& [key, value] : values) slot(content, split(vandrel::Lower(key))) = value;
  return replaceFile(std::move(content));
}

vandrel::Error ConfigStore::replaceFile(json content) {
  if (vandrel::Error err = WriteFileAtomic(path_, serialized(content), true)) return err;
  file_ = std::move(content);
  return {};
}

json ConfigStore::withRun(json content) const {
  // Keys set for the run never lie below one another, so each replaces a part of the file that no
  // other touches.
  for (const auto& [key, value] : run_) {
    std::optional<json> kept = storedOver(value, key, content);
    if (kept) {
      slot(content, split(key)) = std::move(*kept);
    } else {
      erase(content, split(key));
    }
  }
  std::function<void(const json&, const std::string&)> addDefaults = [&](const json& node, const std::string& path) {
    if (node.is_object() && !node.empty()) {
      for (const auto& [name, member] : node.items()) addDefaults(member, join(path, name));
    } else if (!path.empty() && !coveredByRun(path) && vacant(content, split(path))) {
      slot(content, split(path)) = node;
    }
  };
  addDefaults(defaults_, "");
  dropNulls(content);
  return content;
}

std::optional<json> ConfigStore::storedOver(const json& value, const std::string& key, const json& disk) const {
  if (value.is_null()) return std::nullopt;
  if (value.is_object() && !value.empty()) {
    json out = json::object();
    for (const auto& [name, member] : value.items()) {
      if (std::optional<json> kept = storedOver(member, join(key, name), disk)) out[name] = std::move(*kept);
    }
    if (out.empty()) return std::nullopt;
    return out;
  }
  // A value set for the run that equals the environment's was read from it (a map read with every
  // layer applied and set back whole): the file keeps its own value.
  std::string fromEnv = env_ ? env_(upper(key)) : "";
  if (fromEnv.empty() || value != json(fromEnv)) return value;
  const json* onDisk = navigate(disk, split(key));
  return onDisk ? std::optional<json>(*onDisk) : std::nullopt;
}

std::string ConfigStore::GetString(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto value = lookup(vandrel::Lower(key));
  return value ? SettingText(*value) : "";
}

json ConfigStore::GetMap(const std::string& key) const {
  std::lock_guard lock(mu_);
  return settings(vandrel::Lower(key));
}

bool ConfigStore::IsSet(const std::string& key) const {
  std::lock_guard lock(mu_);
  std::string k = vandrel::Lower(key);
  auto value = lookup(k);
  if (value && !value->is_null()) return true;
  for (const auto& [set, unused] : run_) {
    if (below(set, k)) return true;
  }
  for (const auto& [set, unused] : runOnly_) {
    if (below(set, k)) return true;
  }
  return false;
}

void ConfigStore::Set(const std::string& key, json value) {
  std::lock_guard lock(mu_);
  std::string k = vandrel::Lower(key);
  value = canonical(value);
  for (auto it = run_.begin(); it != run_.end();) {
    it = below(it->first, k) ? run_.erase(it) : std::next(it);
  }
  for (auto& [set, held] : run_) {
    if (below(k, set)) {
      slot(held, rest(k, set)) = std::move(value);
      return;
    }
  }
  run_[k] = std::move(value);
}

void ConfigStore::SetRunOnly(const std::string& key, std::string value) {
  std::lock_guard lock(mu_);
  runOnly_[vandrel::Lower(key)] = std::move(value);
}

void ConfigStore::SetDefault(const std::string& key, json value) {
  std::lock_guard lock(mu_);
  merge(slot(defaults_, split(vandrel::Lower(key))), canonical(value));
}

std::string ConfigStore::Path() const {
  std::lock_guard lock(mu_);
  return path_;
}

std::optional<json> ConfigStore::lookup(const std::string& key) const {
  if (std::optional<json> held = runLookup(key)) return held;
  if (coveredByRun(key)) return std::nullopt;
  if (env_) {
    std::string fromEnv = env_(upper(key));
    if (!fromEnv.empty()) return json(fromEnv);
  }
  return storedLookup(key);
}

std::optional<json> ConfigStore::storedLookup(const std::string& key) const {
  auto names = split(key);
  if (const json* found = navigate(file_, names)) return *found;
  if (const json* found = navigate(defaults_, names)) return *found;
  return std::nullopt;
}

std::optional<json> ConfigStore::runLookup(const std::string& key) const {
  auto it = runOnly_.find(key);
  if (it != runOnly_.end()) return it->second;
  for (const auto& [set, held] : run_) {
    if (key == set) return held;
    if (below(key, set)) {
      // A value set for the run hides whatever lower layers hold below it.
      const json* found = navigate(held, rest(key, set));
      return found ? std::optional<json>(*found) : std::nullopt;
    }
  }
  return std::nullopt;
}

bool ConfigStore::coveredByRun(const std::string& key) const {
  for (const auto& [set, unused] : run_) {
    if (key == set || below(key, set)) return true;
  }
  return false;
}

// The leaf keys within `key` that any layer but the environment holds, each with its lookup.
// An empty object counts as a leaf, so that it is kept.
json ConfigStore::settings(const std::string& key) const {
  std::set<std::string> leaves;
  std::function<void(const json&, const std::string&, bool)> addLeaves = [&](const json& node, const std::string& path,
                                                                             bool hiddenByRun) {
    if (node.is_object() && !node.empty()) {
      for (const auto& [name, member] : node.items()) addLeaves(member, join(path, name), hiddenByRun);
    } else if (!path.empty() && !(hiddenByRun && coveredByRun(path))) {
      leaves.insert(path);
    }
  };
  for (const auto& [set, held] : run_) {
    if (within(set, key)) {
      addLeaves(held, set, false);
    } else if (below(key, set)) {
      if (const json* found = navigate(held, rest(key, set))) addLeaves(*found, key, false);
    }
  }
  for (const auto& [set, unused] : runOnly_) {
    if (within(set, key)) leaves.insert(set);
  }
  for (const json* layer : {&file_, &defaults_}) {
    const json* found = key.empty() ? layer : navigate(*layer, split(key));
    if (found && found->is_object()) addLeaves(*found, key, true);
  }

  json out = json::object();
  // Sorted, so a key comes before the keys below it; should a hand-edited file hold a plain value
  // where a later layer has an object, the deeper keys win.
  for (const auto& leaf : leaves) {
    if (leaf == key) continue;
    auto value = lookup(leaf);
    if (!value || value->is_null()) continue;
    slot(out, rest(leaf, key)) = std::move(*value);
  }
  return out;
}

ConfigStore& Config() {
  static ConfigStore store;
  return store;
}

}  // namespace utils
