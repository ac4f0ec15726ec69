#pragma once
// The memory of a running process as Linux reports it (/proc/<pid>/status).

#include <sys/types.h>

namespace bench {

// A field of the process's status in KiB ("VmRSS:" resident, "VmHWM:" peak resident); 0 when
// the process or the field is gone.
long StatusKiB(pid_t pid, const char* field);

}  // namespace bench
