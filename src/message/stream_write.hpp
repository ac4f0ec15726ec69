#pragma once
// Writes bytes to standard output or standard error past stdio's buffer: write(2) under the
// stream's lock on POSIX systems (stream_write_posix.cpp), WriteFile, or the console writer on a
// console, under the C library's lock on Windows (stream_write_win.cpp).

#include <cstdio>
#include <string_view>

namespace message {

// Other code (the command-line parser's help) writes through stdio: its pending bytes go first,
// and holding the stream's lock keeps them from landing inside `bytes`. Returns the errno of a
// failed write (EPIPE for a reader that has gone), 0 when all of `bytes` went out.
int WriteStream(std::FILE* file, std::string_view bytes);

// Whether WriteStream gives `file`'s bytes to the program's console writer rather than to its
// descriptor: where it is a console on Windows, never elsewhere. Bytes from another source (the
// remote side of exec) go the same way there, so that the console shows them as the program's.
bool WritesThroughConsole(std::FILE* file);

// The end of bytes from another source written with WriteStream: what the console writer holds
// back of them for a later write goes out (console_output_win.hpp), so that the program's own
// next bytes are read afresh. Nothing where WritesThroughConsole is false. Returns the errno of a
// failed write, as WriteStream does.
int EndWrites(std::FILE* file);

}  // namespace message
