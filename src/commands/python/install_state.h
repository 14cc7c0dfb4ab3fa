#pragma once
// The process-wide state of the runtime install (`core.state<PythonInstallState>()`):
// whether an install task runs, the bytes it counted and the last failure. It
// lives in memory only; every lock hold is one short read or update.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace zelt::python {

class PythonInstallState {
 public:
  struct Snapshot {
    bool installing = false;
    std::uint64_t done_bytes = 0;
    std::optional<std::string> error;
  };

  Snapshot snapshot() const;
  // Starts an install unless one runs: clears the error and the count and sets
  // the flag in the same hold that checked it. True when this call started it.
  bool try_start();
  void add_done_bytes(std::uint64_t count);
  // The end of an install task: the flag cleared and its failure, if any, kept.
  // The count keeps its final value.
  void finish(std::optional<std::string> error);

 private:
  mutable std::mutex mutex_;
  Snapshot state_;
};

}  // namespace zelt::python
