#pragma once

#include <optional>
#include <string>

#include "base/error.hpp"

namespace stream {

// "[[<host-address>:]<host-port>:]<component-port>": where to listen and which port of the
// component to reach (0: none, the platform picks the component's only exposed port).
struct PortSpec {
  std::string address = "127.0.0.1";
  int localPort = 0;
  int remotePort = 0;
};

struct PortSpecResult {
  PortSpec spec;
  std::string failure;  // the message that goes with err: which part did not parse
  vandrel::Error err;
};

// No text, or four parts or more, give the defaults.
PortSpecResult ParsePortSpec(const std::optional<std::string>& text);

}  // namespace stream
