#pragma once
// One runtime file into the runtime folder, proven by its SHA-256: kept when
// it is already there, else copied from the application's own copy of the
// runtime, else downloaded.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/core.h"
#include "core/http_client.h"

namespace zelt::python {

// What every fetch of one install shares: the core (folders, state, events)
// and the limits of the install's exchanges.
struct FetchContext {
  Core& core;
  platform::HttpRequest request;
};

// The context of one install: connecting within 20 s, each request within
// 600 s body included, at most 10 redirects, no silent-stretch limit.
FetchContext install_fetch_context(Core& core);

// Succeeds when the runtime folder holds `name` with exactly `sha256` and
// counts its size as done; throws AppError Other with the sentence for the user.
void fetch_runtime_file(const std::string& name, const std::string& sha256, FetchContext& ctx);
// The copy from the application's own copy of the runtime, through
// "{name}.part" and a rename; returns the bytes copied.
std::uint64_t copy_resource_runtime_file(const std::filesystem::path& own_copy, const std::filesystem::path& runtime_dir,
                                         const std::string& name, const std::string& sha256);

}  // namespace zelt::python
