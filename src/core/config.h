#pragma once
// The application's fixed configuration. The deployment values (hosted
// service's domain, update feed, updater key) come from the build's settings,
// the version and the updater's values through the build stamp.
#include <chrono>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/build_stamp.h"

#ifndef ZELT_HOSTED_DOMAIN
#define ZELT_HOSTED_DOMAIN "example.com"
#endif

namespace zelt {

struct UpdaterConfig {
  // The default update feed (one https address of latest.json); may be empty.
  std::vector<std::string> endpoints;
  // The key every release package must be signed with: Base64 of a minisign
  // public-key file (comment line and key line). Public, not a secret. Without
  // one, nothing is installed.
  std::string pubkey;
  // The folder of the installed release packages; empty: found from the running
  // program (<root>/versions/<name>/bin/zelt).
  std::filesystem::path install_dir;
};

// The feed and key this build was made with (deployment values, see docs/updates.md).
UpdaterConfig built_in_updater_config();

// The build tree's PDF library folder when the stamp names one (a build made
// with its development resources), else nothing: a release never loads code
// from the folder it was built in.
std::vector<std::filesystem::path> built_in_pdfium_folders();

// The git hosts the sync talks to. The production values are fixed here; tests
// and zeltctl point them at servers on this computer. The application itself
// reads no option or variable for them, so a release build never sends its
// GitHub token anywhere else. An address with an explicit port (127.0.0.1:PORT)
// matches a remote's host only together with that port.
struct HostsConfig {
  // The GitHub web address: its repositories share one sign-in, which the
  // keychain keeps under this address.
  std::string github_web = "https://github.com/";
  std::string github_api = "https://api.github.com";
  // The public GitLab server.
  std::string gitlab = "https://gitlab.com";
  // The mail domain of the synthetic author addresses of sync commits: under
  // the reserved .invalid top-level domain, so that no real mailbox exists.
  std::string author_mail_domain = "sync.zelt.invalid";
  // A certificate-authority file trusted for these hosts as well (tests); empty: none.
  std::filesystem::path ca_file;
  // Limits of git's own connections (libgit2 has none): connecting, and a read
  // or a write that moves no byte. Tests shorten them.
  std::chrono::milliseconds git_connect_limit{30'000};
  std::chrono::milliseconds git_idle_limit{120'000};
};

// Where the PDF library is looked for after the application's own resources:
// folders that hold "libpdfium.so" (in development builds the build tree's
// copy), then the system's library search under `system_library`. Tests set
// both to reach or avoid the library.
struct PdfiumConfig {
  std::vector<std::filesystem::path> folders = built_in_pdfium_folders();
  std::string system_library = "libpdfium.so";
};

// Where the Python runtime's files come from and the digests that prove them.
struct PythonRuntimeConfig {
  // The https address under which the runtime's files are published (its path
  // is "/pyodide/v314.0.7/full/"); a file's address is this followed by its name.
  std::string download_base;
  // SHA-256 (64 lowercase hexadecimal digits) of the five core files, in their
  // install order: pyodide-lock.json, pyodide.mjs, pyodide.asm.mjs,
  // pyodide.asm.wasm, python_stdlib.zip. The lock file in turn pins every package.
  std::array<std::string, 5> core_sha256;
  // The application's resource folder, which may carry its own copy of the
  // runtime; empty when it is unknown.
  std::filesystem::path resource_dir;
};

// How long the calculations window may take: its page's start, the answer to
// a probe of a ready window, and the life of a prepared window no run takes.
// Tests shorten them.
struct CalculationTimes {
  std::chrono::milliseconds start{45'000};
  std::chrono::milliseconds probe{3'000};
  std::chrono::milliseconds idle{240'000};
};

// The download base this build was made with and the digests of the pinned runtime.
PythonRuntimeConfig built_in_python_runtime_config();

// The time limits of requests to the user's own model server. Tests shorten
// them; the application keeps these.
struct ModelServerLimits {
  std::chrono::milliseconds connect{10'000};
  // The longest silence while waiting for an answer or its next piece.
  std::chrono::milliseconds read{20'000};
  // The same while a streamed answer is being written.
  std::chrono::milliseconds stream_read{600'000};
};

struct AppConfig {
  std::string identifier = "dev.zelt.desktop";
  std::string product_name = "Zelt";
  std::string version = build_stamp().version;
  // The hosted service's domain: its https and wss subdomains are the only
  // outside hosts the page may reach.
  std::string hosted_domain = ZELT_HOSTED_DOMAIN;
  UpdaterConfig updater = built_in_updater_config();
  HostsConfig hosts;
  ModelServerLimits model_server;
  PythonRuntimeConfig python = built_in_python_runtime_config();
  CalculationTimes calculations;
  PdfiumConfig pdfium;
  // The shell that runs the assistant's workspace commands (with "-lc"); empty:
  // the user's login shell when /etc/shells lists it, else /bin/bash, else
  // /bin/sh. Tests pin /bin/sh.
  std::filesystem::path command_shell;
};

}  // namespace zelt
