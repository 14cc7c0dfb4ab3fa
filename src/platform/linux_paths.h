#pragma once
#include <string>

#include "core/seams.h"

namespace zelt::platform {

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>.
class XdgAppPaths : public AppPaths {
 public:
  explicit XdgAppPaths(std::string identifier) : identifier_(std::move(identifier)) {}
  std::filesystem::path app_data_dir() const override;

 private:
  std::string identifier_;
};

// A fixed folder (zeltctl --data-dir, tests).
class FixedAppPaths : public AppPaths {
 public:
  explicit FixedAppPaths(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path app_data_dir() const override { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace zelt::platform
