#pragma once
// The self-updater: asks an update feed for a newer release, downloads its
// package, checks the package's minisign signature against the configured key
// over exactly the downloaded bytes, and only then installs it. Failures are
// AppErrors (Other) whose text is the sentence for the user.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/http_client.h"
#include "platform/updater/package_file.h"
#include "platform/updater/release.h"

namespace zelt::platform {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // feeds, tried in order
  std::string pubkey;                  // Base64 of a minisign public-key file
  std::filesystem::path install_dir;   // empty: the running program's installation
  std::string current_version;
  std::string target = "";             // empty: this computer's ("linux-x86_64")
  // The whole package download, beside the limit on a silent stretch.
  std::chrono::milliseconds package_time_limit{std::chrono::minutes(30)};
};

// The file name a release's signature must name in its trusted comment:
// "zelt-<version>-<target>.tar.gz", as `minisign -S -m` of that file writes it.
std::string release_package_name(std::string_view version, std::string_view target);

// The configured settings with the given feeds in place of the configured ones.
UpdaterSettings updater_settings(const AppConfig& config, std::vector<std::string> endpoints);

class SelfUpdater {
 public:
  using Progress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

  SelfUpdater(HttpClient& http, UpdaterSettings settings);

  // The newer release the first answering feed offers, or none.
  std::optional<Release> check() const;
  // Downloads the package into a file of the installation, verifies and
  // installs it; `on_downloaded` runs once the package is in and verified.
  // Nothing is changed unless the signature is valid, and the downloaded file
  // is gone whatever the outcome.
  void download_and_install(const Release& release, const Progress& on_progress = {},
                            const std::function<void()>& on_downloaded = {}) const;

 private:
  void download(const Release& release, PackageFile& into, const Progress& on_progress) const;
  void verify(const Release& release, const PackageFile& package) const;

  HttpClient& http_;
  UpdaterSettings settings_;
};

// Limits of what the updater accepts from the network.
inline constexpr std::uint64_t kMaxFeedBytes = 1 << 20;
inline constexpr std::uint64_t kMaxPackageBytes = 1ull << 30;

}  // namespace zelt::platform
