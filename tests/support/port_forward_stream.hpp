#pragma once
// The platform's port-forward streams for tests: each stream connects to a local TCP server
// (usually the echo server) and relays raw bytes both ways; the keepalive text "F" is not data.

#include <string>

#include "fake_platform.hpp"

namespace support {

struct PortForwardOptions {
  unsigned short target = 0;  // the TCP port on 127.0.0.1 a stream connects to
  bool textFrames = false;    // send the target's bytes as text messages
  bool closeFirst = false;    // after relaying the first message, close the stream (1000)
};

WsScript PortForwardStream(PortForwardOptions options);

// Answers POST `forwardPath` with {"ws_uri":"/ws/pf/<n>","port":8080} and serves that stream
// under `basePath`.
void ServePortForward(FakePlatform& platform, const std::string& forwardPath, const std::string& basePath,
                      PortForwardOptions options);

}  // namespace support
