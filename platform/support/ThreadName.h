#pragma once

namespace platform {

// Names the calling thread as tools show it (top -H, perf, gdb, /proc/<pid>/task/<tid>/comm):
// at most 15 characters are kept. Each of the program's own long-lived threads names itself when
// it starts, so that the CPU time of each can be told apart.
void nameThisThread(const char* name);

} // namespace platform
