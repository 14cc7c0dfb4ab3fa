#pragma once
// `PythonRuntimeStatus`: the install state as the front end sees it, the
// answer of both runtime commands and the payload of "python-runtime".
#include <cstdint>

#include "core/core.h"
#include "core/json.h"

namespace zelt::python {

inline constexpr std::string_view kRuntimeEvent = "python-runtime";

// {installed, installing, done_bytes, total_bytes, error, version}, in that order.
Json build_runtime_status(Core& core);
// Sends the status as "python-runtime" to the page.
void emit_runtime_status(Core& core, const Json& status);
// Adds to the running install's done byte count.
void add_done_bytes(Core& core, std::uint64_t count);

}  // namespace zelt::python
