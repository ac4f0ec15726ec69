#pragma once
// The configuration file in a test's home, as the program finds it there.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace support {

inline std::string HomeConfigPath(const std::string& home) { return home + "/.vandrel/config.json"; }

inline void WriteHomeConfig(const std::string& home, const nlohmann::json& config) {
  std::filesystem::create_directories(home + "/.vandrel");
  std::ofstream(HomeConfigPath(home)) << config.dump(2);
}

// The file's bytes; empty when there is none.
inline std::string ReadHomeConfig(const std::string& home) {
  std::ifstream in(HomeConfigPath(home), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace support
