#pragma once
#include <optional>
#include <string>

#include "core/seams.h"

namespace zelt::platform {

// <folder of the running executable>/../share/zelt/resources, as the program
// is installed; none when the executable cannot be found.
std::optional<std::filesystem::path> installed_resource_dir();

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>.
class XdgAppPaths : public AppPaths {
 public:
  explicit XdgAppPaths(std::string identifier) : identifier_(std::move(identifier)) {}
  std::filesystem::path app_data_dir() const override;
  std::optional<std::filesystem::path> resource_dir() const override { return installed_resource_dir(); }

 private:
  std::string identifier_;
};

// A fixed folder (zeltctl --data-dir, tests); the resources are the installed
// program's unless a test names its own.
class FixedAppPaths : public AppPaths {
 public:
  explicit FixedAppPaths(std::filesystem::path dir) : dir_(std::move(dir)), resources_(installed_resource_dir()) {}
  FixedAppPaths(std::filesystem::path dir, std::optional<std::filesystem::path> resources)
      : dir_(std::move(dir)), resources_(std::move(resources)) {}
  std::filesystem::path app_data_dir() const override { return dir_; }
  std::optional<std::filesystem::path> resource_dir() const override { return resources_; }

 private:
  std::filesystem::path dir_;
  std::optional<std::filesystem::path> resources_;
};

}  // namespace zelt::platform
