#pragma once
// The channels of an exec stream: the first byte of each binary message names its channel, the
// rest is the channel's bytes. The command line's session and an agent's collection read the same
// stream.

namespace stream {

constexpr char kExecStdin = 0;
constexpr char kExecStdout = 1;
constexpr char kExecStderr = 2;
// The platform's error text; it ends the session.
constexpr char kExecServerError = 3;
// The console's size as JSON, sent first and on each change.
constexpr char kExecResize = 4;

}  // namespace stream
