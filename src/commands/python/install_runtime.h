#pragma once
// The background install of the Python runtime: the lock file, the packages
// it resolves, the other core files and the package files, then the marker
// and the removal of older versions. One task at a time; the first failure
// ends it, and files already verified stay for the next attempt.
#include "core/core.h"

namespace zelt::python {

// Starts the install on `core.tasks()` unless the runtime is installed or an
// install runs already.
void start_python_runtime_install(Core& core);
// The task itself: ends by updating the state and sending "python-runtime".
void install_python_runtime(Core& core);

}  // namespace zelt::python
