#pragma once
// The application's fixed configuration.
#include <string>

namespace zelt {

struct AppConfig {
  std::string identifier = "dev.zelt.desktop";
  std::string product_name = "Zelt";
  std::string version = ZELT_VERSION;
};

}  // namespace zelt
