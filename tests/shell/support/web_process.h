#pragma once
// The web process this process's views run in, as /proc shows it: its id
// and the names of its threads (what the window tests and the window
// benchmarks read of it).
#include <string>
#include <vector>

namespace zelt::testing {

// The id of the web process started by this process; 0 when there is none.
int web_process_pid();
// The names of the threads of a process (as the kernel keeps them, at most 15 characters).
std::vector<std::string> thread_names(int pid);

}  // namespace zelt::testing
