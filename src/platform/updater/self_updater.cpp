/*
 * Finds a newer release and installs it in two calls: check asks the feeds, and its Release is
 * then handed to download_and_install. That one fills a single PackageFile, verifies the signature
 * over it and passes the same file on to the installer, so the order of its steps must stay.
 * Transfer and file errors are turned into AppErrors with a sentence for the user. The settings
 * are fixed at construction, and both calls leave them unchanged.
 */
#include "platform/updater/self_updater.h"

#include <system_error>

#include <fmt/format.h>

#include "core/base64.h"
#include "core/error.h"
#include "core/url.h"
#include "platform/updater/installation.h"
#include "platform/updater/minisign.h"
#include "platform/updater/release_feed.h"

namespace zelt::platform {

namespace {

[[noreturn]] void fail(std::string message) { throw AppError::other(std::move(message)); }

// True when one tab-separated field of the trusted comment is "file:<name>",
// as `minisign -S` writes it. The feed is unsigned: only this ties the signed
// bytes to the version the feed claims, so an old package cannot be replayed
// as a newer one.
bool trusted_comment_names(std::string_view comment, std::string_view name) {
  std::size_t pos = 0;
  for (;;) {
    auto end = comment.find('\t', pos);
    auto field = comment.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (field.starts_with("file:") && field.substr(5) == name) return true;
    if (end == std::string_view::npos) return false;
    pos = end + 1;
  }
}

}  // namespace

std::string release_package_name(std::string_view version, std::string_view target) {
  return fmt::format("zelt-{}-{}.tar.gz", version, target);
}

UpdaterSettings updater_settings(const AppConfig& config, std::vector<std::string> endpoints) {
  UpdaterSettings s;
  s.endpoints = std::move(endpoints);
  s.pubkey = config.updater.pubkey;
  s.install_dir = config.updater.install_dir;
  s.current_version = config.version;
  return s;
}

SelfUpdater::SelfUpdater(HttpClient& http, UpdaterSettings settings) : http_(http), settings_(std::move(settings)) {
  // Filled in once here, so the feed lookup and the package name work with the same target.
  if (settings_.target.empty()) settings_.target = release_target();
}

std::optional<Release> SelfUpdater::check() const {
  if (settings_.endpoints.empty()) fail("No update feed is configured.");
  // The latest feed's failure, told only when no feed gives a usable answer.
  std::optional<AppError> last;
  for (const auto& endpoint : settings_.endpoints) {
    // An AppError at any step, a malformed feed included, moves on to the next endpoint. A usable
    // answer ends the search, even when it says that nothing is newer; later feeds are then not
    // asked.
    try {
      auto url = parse_url(endpoint);
      if (!url) fail("The update feed is not an address.");
      if (!is_allowed_update_address(endpoint)) fail("The update feed must be an https address.");
      HttpRequest request;
      request.url = url->href();
      request.headers = {{"Accept", "application/json"}};
      request.timeout = std::chrono::seconds(60);
      request.max_body_bytes = kMaxFeedBytes;
      HttpResponse response;
      try {
        response = http_.send(request);
      } catch (const HttpError& e) {
        fail(fmt::format("Could not reach the update feed: {}", e.what()));
      }
      // "No Content" is a feed's way of saying there is nothing new.
      if (response.status == 204) return std::nullopt;
      if (response.status != 200) fail(fmt::format("The update feed answered with HTTP status {}.", response.status));
      return read_release_feed(response.body, settings_.current_version, settings_.target);
    } catch (const AppError& e) {
      last = e;
    }
  }
  // The list isn't empty, and each round either returned or stored its error, so `last` holds a
  // value here.
  throw *last;
}

void SelfUpdater::download(const Release& release, PackageFile& into, const Progress& on_progress) const {
  HttpRequest request;
  request.url = release.package_url;
  request.max_body_bytes = kMaxPackageBytes;
  request.timeout = settings_.package_time_limit;
  request.on_progress = on_progress;
  // A full disk stops the transfer; its sentence, not the transfer's, is told.
  std::optional<AppError> write_failure;
  // A write error is kept aside and the client is told to stop by the false result, rather than by
  // an exception thrown through its transfer.
  request.on_body = [&](std::string_view piece) {
    try {
      into.append(piece);
      return true;
    } catch (const AppError& e) {
      write_failure = e;
      return false;
    }
  };
  HttpResponse response;
  try {
    response = http_.send(request);
  } catch (const HttpError& e) {
    if (write_failure) throw *write_failure;
    fail(fmt::format("Could not download the update: {}", e.what()));
  }
  // Checked after the transfer, so `into` may already hold bytes when this throws; the caller then
  // never gets to verify or install them.
  if (response.status != 200) fail(fmt::format("The update download answered with HTTP status {}.", response.status));
}

void SelfUpdater::verify(const Release& release, const PackageFile& package) const {
  auto signature = parse_minisign_signature(release.signature);
  if (!signature) fail("The update's signature is not a minisign signature.");
  // Unlike the release's signature, which the feed reader has already decoded, the configured key
  // is still Base64.
  auto key_file = base64_decode(settings_.pubkey);
  auto key = key_file ? parse_minisign_public_key(*key_file) : std::nullopt;
  if (!key) fail("The configured update key is not the Base64 of a minisign public-key file.");
  SignatureCheck check;
  try {
    // The size passed is the count of bytes that append wrote, so the check is given the full
    // length of the download.
    check = verify_minisign_file(*key, *signature, package.descriptor(), package.size());
  } catch (const std::system_error& e) {
    fail(fmt::format("Could not check the update's signature: {}.", e.code().message()));
  }
  switch (check) {
    case SignatureCheck::Valid: {
      // A valid signature alone isn't enough. If a feed claims 0.3.5 but links the signed 0.3.4
      // package, the comment names "zelt-0.3.4-…" and the name expected here is "zelt-0.3.5-…", so
      // it is refused.
      const std::string name = release_package_name(release.version, release.target);
      if (!trusted_comment_names(signature->trusted_comment, name))
        fail(fmt::format("The update's signature was made for another package than {}, so it was not installed.",
                         name));
      return;
    }
    // fail never returns, so these cases need no break.
    case SignatureCheck::OtherKey: fail("The update was not signed with Zelt's update key, so it was not installed.");
    case SignatureCheck::BadSignature:
      fail("The update's signature does not match the downloaded package, so it was not installed.");
    case SignatureCheck::BadTrustedComment:
      fail("The update's signature has an altered trusted comment, so it was not installed.");
  }
}

void SelfUpdater::download_and_install(const Release& release, const Progress& on_progress,
                                       const std::function<void()>& on_downloaded) const {
  // Without a key nothing could be verified, so this stops before the disk or the network is used.
  if (settings_.pubkey.empty()) fail("No update key is configured, so no update can be installed.");
  // Before the download: an installation that cannot be updated is told at once.
  auto root = find_installation_root(UpdaterConfig{{}, settings_.pubkey, settings_.install_dir});
  check_installation_root(root);
  // Made in the root only after the root has passed its check. It lives until this function ends,
  // so the descriptor stays open for the installer and is closed on an exception as well.
  PackageFile package(root);
  download(release, package, on_progress);
  verify(release, package);
  // Runs between verification and installation; if it throws, nothing is installed.
  if (on_downloaded) on_downloaded();
  install_release_package(root, package, release.version);
}

}  // namespace zelt::platform
