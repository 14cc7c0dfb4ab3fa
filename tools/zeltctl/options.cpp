/*
 * Reads the options in front of the request and stores them in an Options value, mostly in its
 * config. Reading stops at the first word that is no option, and rest tells where the request's
 * words begin. Addresses and the checksum are checked before they are stored; a bad or missing
 * value sets error and ends the loop.
 */
#include "zeltctl/options.h"

#include <string_view>

#include "core/url.h"

namespace zelt::ctl {

namespace {

bool is_https_address(std::string_view text) {
  auto url = parse_url(text);
  return url && url->scheme == "https" && url->host && !url->host->empty();
}

// The runtime's download base: https, or plain http to this computer.
bool is_runtime_base(std::string_view text) {
  auto url = parse_url(text);
  return url && url->host && !url->host->empty() &&
         (url->scheme == "https" || (url->scheme == "http" && is_loopback_address(text)));
}

// Each name here needs a branch in parse_options, or its value would be skipped without effect.
bool takes_a_value(std::string_view name) {
  for (std::string_view option : {"--data-dir", "--install-dir", "--update-key", "--ca-file", "--github-web",
                                  "--github-api", "--gitlab", "--runtime-base", "--runtime-lock-sha256"})
    if (name == option) return true;
  return false;
}

// Capital A to F are refused, not converted.
bool is_sha256_hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--web-view") {
      o.web_view = true;
      continue;
    }
    // Not an error here: the word may be the request's first, and read_request judges it.
    if (!takes_a_value(name)) break;
    if (i + 1 >= argc) {
      o.error = std::string(name) + " needs a value";
      break;
    }
    const char* value = argv[i + 1];
    // Set only by the three options that share the https check after the chain.
    std::string* address = nullptr;
    if (name == "--data-dir") o.data_dir = value;
    else if (name == "--install-dir") o.config.updater.install_dir = value;
    else if (name == "--update-key") o.config.updater.pubkey = value;
    else if (name == "--ca-file") o.config.hosts.ca_file = value;
    else if (name == "--github-web") address = &o.config.hosts.github_web;
    else if (name == "--github-api") address = &o.config.hosts.github_api;
    else if (name == "--gitlab") address = &o.config.hosts.gitlab;
    else if (name == "--runtime-base") {
      if (!is_runtime_base(value)) {
        o.error = "--runtime-base needs an https address (or http on this computer)";
        break;
      }
      o.config.python.download_base = value;
    } else if (name == "--runtime-lock-sha256") {
      if (!is_sha256_hex(value)) {
        o.error = "--runtime-lock-sha256 needs 64 lowercase hexadecimal digits";
        break;
      }
      o.config.python.core_sha256[0] = value;
    }
    if (address) {
      if (!is_https_address(value)) {
        o.error = std::string(name) + " needs an https address";
        break;
      }
      *address = value;
    }
    // Steps over the value; the loop's own step passes the name.
    ++i;
  }
  // For "zeltctl --web-view --data-dir d call x" this is 4, the index of "call".
  o.rest = i;
  return o;
}

}  // namespace zelt::ctl
