#pragma once
// What "enable access-key" and "disable access-key" share: read the key, and when its switch is not yet as asked, write
// the record back as read with only the switch changed (the platform's other fields, known or not, go back exactly as
// they came).

#include <string>

#include "base/error.hpp"
#include "commands/handler.hpp"

namespace commands {

struct AccessKeyOptions {
  std::string key;  // the argument
};

// `active`: the state asked for; `verb`: "enable" or "disable", for the texts.
vandrel::Error SwitchAccessKey(Env& env, const std::string& key, bool active, const std::string& verb);

}  // namespace commands
