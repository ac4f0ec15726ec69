/*
 * Helpers shared by commands that read before they change; a call without a response is not a 404,
 * so it cannot pass for "nothing stored".
 */
#include "commands/read_modify_write.hpp"

namespace commands {

bool AnsweredNotFound(const std::optional<vandrel::HttpResponse>& response) {
  return response && response->statusCode == 404;
}

vandrel::Error HeldNothing(const std::string& what) {
  return vandrel::NewError("Failed to get " + what + ": the answer held no " + what);
}

std::string ConfigName(const std::string& config, const std::string& project, const std::string& stage) {
  return config + " (" + project + "/" + stage + ")";
}

}  // namespace commands
