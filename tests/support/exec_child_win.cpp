/*
 * Starts a command with CreateProcessW on three pipes and hands its streams to blocking Read and
 * Write calls. The constructor either leaves process_ and the parent's three pipe ends set, or
 * closes them all and leaves a text in failure_. Finish ends the input and then the process, and
 * resets both handles, so the destructor can call it again.
 */
#include <windows.h>

#include <string>

#include "base/system_error.hpp"
#include "base/wide_text.hpp"
#include "exec_child.hpp"

namespace support {

namespace {

// One argument as the C runtime's parser of a command line reads it back: quoted where it holds
// blanks or quotes, with the backslashes before a quote (or before the closing quote) doubled.
std::wstring QuotedArgument(const std::wstring& word) {
  // An empty word has to be quoted, or it would vanish from the command line.
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // For a\"b one backslash was counted, so 1 * 2 + 1 = 3 are written before the quote: two stand
    // for the backslash, the third escapes the quote. Before any other character they stay as many
    // as they were.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

void CloseIf(HANDLE& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

ExecChild::ExecChild(const std::vector<std::string>& command, const std::string& workdir) {
  // The child's ends are inherited, and only they: the process takes the three handles listed.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
  if (!CreatePipe(&childIn, &in_, &inherited, 0) || !CreatePipe(&out_, &childOut, &inherited, 0) ||
      !CreatePipe(&err_, &childErr, &inherited, 0)) {
    failure_ = vandrel::SystemError("cannot start the command").Message();
  }
  for (HANDLE own : {in_, out_, err_}) {
    // Both ends of each pipe were created inheritable. A command that held the writing end of its
    // own input would never see that input end.
    if (own != nullptr) SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
  }
  std::wstring line;
  for (const std::string& word : command) line += (line.empty() ? L"" : L" ") + QuotedArgument(vandrel::WideFromUtf8(word));
  HANDLE handles[] = {childIn, childOut, childErr};
  SIZE_T size = 0;
  // This first call only asks for the size of the list; it fails by design and sets `size`.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = childIn;
  startup.StartupInfo.hStdOutput = childOut;
  startup.StartupInfo.hStdError = childErr;
  if (failure_.empty() && InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    // Without the list the process would inherit every inheritable handle of the test program,
    // such as the pipe ends of another command being started.
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr, nullptr)) {
      startup.lpAttributeList = list;
    }
    PROCESS_INFORMATION started{};
    const std::wstring folder = vandrel::WideFromUtf8(workdir);
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                       nullptr, folder.c_str(), &startup.StartupInfo, &started)) {
      CloseHandle(started.hThread);
      process_ = started.hProcess;
    } else {
      failure_ = vandrel::SystemError("cannot start " + command.front()).Message();
    }
    DeleteProcThreadAttributeList(list);
  }
  // Closed whether or not the start worked: while the parent held a writing end, Read would never
  // see the end of the output.
  for (HANDLE& end : handles) CloseIf(end);
  if (process_ == nullptr) {
    if (failure_.empty()) failure_ = vandrel::SystemError("cannot start the command").Message();
    for (HANDLE* own : {&in_, &out_, &err_}) CloseIf(*own);
  }
}

ExecChild::~ExecChild() {
  Finish();
  CloseIf(out_);
  CloseIf(err_);
}

long ExecChild::Read(int channel, char* buffer, size_t size) {
  DWORD n = 0;
  // A pipe whose writer is gone fails the read (ERROR_BROKEN_PIPE): its end.
  if (!ReadFile(channel == 1 ? out_ : err_, buffer, static_cast<DWORD>(size), &n, nullptr)) return 0;
  return static_cast<long>(n);
}

void ExecChild::Write(std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    DWORD n = 0;
    if (!WriteFile(in_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr) || n == 0) break;
    done += n;
  }
}

void ExecChild::Finish() {
  CloseIf(in_);
  if (process_ == nullptr) return;
  if (WaitForSingleObject(process_, 2000) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    // TerminateProcess returns before the process is gone, so its end is waited for, at most five
    // seconds.
    WaitForSingleObject(process_, 5000);
  }
  CloseIf(process_);
}

}  // namespace support
