#pragma once
// The command an exec stream of the fake platform runs for real: started in a folder, its standard
// input, output and error on pipes of its own. The destructor waits for its end, killing it when
// it does not end within two seconds of its input's end.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

class ExecChild {
 public:
  ExecChild(const std::vector<std::string>& command, const std::string& workdir);
  ~ExecChild();
  ExecChild(const ExecChild&) = delete;
  ExecChild& operator=(const ExecChild&) = delete;

  // Why the command could not start, such as an argument list too long; empty once it runs.
  const std::string& Failure() const { return failure_; }
  // Reads its standard output (1) or error (2): the count of bytes, 0 at the end of it.
  long Read(int channel, char* buffer, size_t size);
  // Feeds its standard input, as much of `bytes` as it takes before it stops reading.
  void Write(std::string_view bytes);
  // Ends its standard input and waits for its end.
  void Finish();

 private:
#ifdef _WIN32
  using Handle = void*;  // HANDLE
  static constexpr Handle kNone = nullptr;
#else
  using Handle = int;  // a descriptor; the process's id
  static constexpr Handle kNone = -1;
#endif
  std::string failure_;
  Handle process_ = kNone;
  // The parent's ends of the pipes.
  Handle in_ = kNone;
  Handle out_ = kNone;
  Handle err_ = kNone;
};

}  // namespace support
