#pragma once
// The platform's exec sessions for tests: the exec request starts a stream that runs the asked-for
// command for real in a given folder, its standard input fed from channel 0 and its output sent
// back on channels 1 and 2. When the command's output ends the stream is closed with 1000; the
// client's close ends the command's input. The command runs as a POSIX process: POSIX systems only
// (exec_stream_posix.cpp).

#include <string>
#include <vector>

#include "fake_platform.hpp"

namespace support {

WsScript ExecStream(std::vector<std::string> command, std::string workdir);

// Answers POST `execPath` with {"ws_uri":"/ws/exec/<n>"} and serves that stream under
// `basePath` (the endpoint's path, such as "/v1").
void ServeExec(FakePlatform& platform, const std::string& execPath, const std::string& basePath,
               const std::string& workdir);

// The same for scripts only: each exec request must be "sh", "-c" and a script whose every path
// lies below `workdir`, as the file transfer writes them (single-quoted paths, base64 data); any
// other is refused on channel 3 and never runs. A command that cannot start (an argument list
// too long) is reported on channel 3 as well.
void ServeShell(FakePlatform& platform, const std::string& execPath, const std::string& basePath,
                const std::string& workdir);
// Why ServeShell refuses `command`, or the empty text.
std::string ShellRefusal(const std::vector<std::string>& command, const std::string& workdir);

}  // namespace support
