#pragma once
// Writes bytes to standard output or standard error past stdio's buffer: write(2) under the
// stream's lock on POSIX systems (stream_write_posix.cpp), WriteFile under the C library's lock on
// Windows (stream_write_win.cpp).

#include <cstdio>
#include <string_view>

namespace message {

// Other code (the command-line parser's help) writes through stdio: its pending bytes go first,
// and holding the stream's lock keeps them from landing inside `bytes`. Returns the errno of a
// failed write (EPIPE for a reader that has gone), 0 when all of `bytes` went out.
int WriteStream(std::FILE* file, std::string_view bytes);

}  // namespace message
