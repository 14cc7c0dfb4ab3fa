#pragma once
// The services that need no window: files inside the application-data
// directory ("fs"), path arithmetic ("path") and the application's identity ("app").
#include <filesystem>
#include <optional>

#include "desktop/app_context.h"
#include "desktop/service_call.h"

namespace zelt::desktop {

// The answer, or none when the command is not one of these services'.
// Failures throw AppError with the text the page receives.
std::optional<Json> call_file_service(const ServiceCall& call, const std::filesystem::path& app_data);
std::optional<Json> call_path_service(const ServiceCall& call, const std::filesystem::path& app_data);
std::optional<Json> call_app_service(const ServiceCall& call, const AppContext& context);

}  // namespace zelt::desktop
