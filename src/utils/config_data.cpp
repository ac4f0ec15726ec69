/*
 * Fills a configuration entry from a KEY=VALUE text or a local file, with the value encoded as
 * base64. Both functions check their input before they touch the entry, so a refused one leaves it
 * unchanged.
 */
#include "utils/config_data.hpp"

#include "base/path_text.hpp"
#include "utils/formats/base64.hpp"
#include "utils/settings/config_file.hpp"

namespace utils {

vandrel::Error GetConfigDataFromEnv(const std::string& text, vandrel::ConfigurationData& entry) {
  // "A=b=c" gives the key "A" and the value "b=c", stored as "Yj1j".
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return vandrel::NewError("invalid env format. Expected: <key>=<value>");
  entry.SetKey(text.substr(0, eq));
  entry.SetValue(utils::Base64Encode(text.substr(eq + 1)));
  return {};
}

vandrel::Error GetConfigDataFromFile(const std::string& path, vandrel::ConfigurationData& entry) {
  std::string bytes;
  if (vandrel::Error err = ReadRegularFile(path, kMaxConfigDataFile, bytes)) return err;
  entry.SetKey(vandrel::Utf8FromPath(vandrel::PathFromUtf8(path).filename()));
  entry.SetValue(utils::Base64Encode(bytes));
  return {};
}

}  // namespace utils
