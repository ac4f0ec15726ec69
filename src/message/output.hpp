#pragma once
// Where the printers' bytes go and the process-wide switches that shape them. Every chunk handed
// to Write reaches its stream in one piece: writes are serialised, so lines printed by several
// threads never interleave within a line.

#include <functional>
#include <string_view>

namespace message {

enum class Stream { Out, Err };

// Receives each chunk written to a stream. Called under the output lock, so it need not be
// thread-safe itself.
using Sink = std::function<void(std::string_view bytes)>;

// Replaces where a stream's bytes go (tests capture the exact bytes this way); an empty sink
// restores the process's own standard output or error.
void SetSink(Stream stream, Sink sink);

// Writes `bytes` to `stream` as one piece. A write to standard output that fails, but for a
// closed pipe, ends the process with status 1 after the line "write error: <cause>" on standard
// error; other write errors are ignored.
void Write(Stream stream, std::string_view bytes);

// Takes the output lock for good, so that nothing more is written, and flushes both standard
// streams: for the moment the process ends with `status`, which it returns, or 1 when standard
// output failed as Write says (reported the same way). A write that does not finish within a
// second is given up, and with it the flush.
int FlushAndHold(int status);

// Debug lines print only once switched on.
void SetDebug(bool on);
bool DebugEnabled();

// Colour codes are written only while colour is on. Until it is set, colour follows
// tty::AllowsColorOutput().
void SetColor(bool on);
bool ColorEnabled();

// Sends every message line to standard error instead of standard output, so that standard
// output carries nothing but protocol messages.
void SetMessagesToStderr(bool on);
// The stream message lines, plain lines and tables go to.
Stream MessageStream();
// Whether that stream is a terminal (never while a sink stands in for it).
bool MessagesOnTerminal();

}  // namespace message
