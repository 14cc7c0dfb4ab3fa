#pragma once
// The web process this process's views run in, as /proc shows it (the
// window benchmarks read its memory by it).
namespace zelt::testing {

// The id of the web process started by this process; 0 when there is none.
int web_process_pid();

}  // namespace zelt::testing
