#pragma once
// Configuration-data entries from the command line: "KEY=VALUE" texts and local files. Values
// travel as standard base64 with padding.

#include <cstddef>
#include <string>

#include "base/error.hpp"
#include "vandrel/model_configuration_data.hpp"

namespace utils {

// Split at the first "=": the key before it must not be empty, the rest (empty, or with further
// "=") is the value. Otherwise the error "invalid env format. Expected: <key>=<value>".
vandrel::Error GetConfigDataFromEnv(const std::string& text, vandrel::ConfigurationData& entry);

// Far above any configuration value, as for a request body from a file: a device or a huge file
// cannot fill the memory.
inline constexpr std::size_t kMaxConfigDataFile = std::size_t(64) << 20;

// The file's base name as key, its bytes as value; or the read error: a folder, a device, a pipe
// and a file larger than kMaxConfigDataFile are refused unread.
vandrel::Error GetConfigDataFromFile(const std::string& path, vandrel::ConfigurationData& entry);

}  // namespace utils
