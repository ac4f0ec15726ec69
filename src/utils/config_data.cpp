#include "utils/config_data.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/base64.hpp"

namespace utils {

vandrel::Error GetConfigDataFromEnv(const std::string& text, vandrel::ConfigurationData& entry) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return vandrel::NewError("invalid env format. Expected: <key>=<value>");
  entry.SetKey(text.substr(0, eq));
  entry.SetValue(utils::Base64Encode(text.substr(eq + 1)));
  return {};
}

vandrel::Error GetConfigDataFromFile(const std::string& path, vandrel::ConfigurationData& entry) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return vandrel::NewError("read " + path + ": is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) return vandrel::NewError("open " + path + ": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return vandrel::NewError("read " + path + ": " + std::strerror(errno));
  entry.SetKey(std::filesystem::path(path).filename().string());
  entry.SetValue(utils::Base64Encode(bytes));
  return {};
}

}  // namespace utils
