/*
 * Handles the options that end the program without opening its window. Only the first argument is
 * looked at; the result is the exit status, or none when the normal start should go on. Failures
 * are explained on standard error and give status 1.
 */
#include "shell/one_shot_options.h"

#include <cstdio>
#include <string_view>

#include "core/config.h"
#include "core/files.h"
#include "platform/curl_http_client.h"
#include "platform/updater/installation.h"
#include "platform/updater/update_now.h"
#include "shell/deep_link_entry.h"

namespace zelt::shell {

namespace {

// Returns 0 so that a caller can print and report success in one statement.
int print_line(std::FILE* to, const std::string& text) {
  std::fprintf(to, "%s\n", text.c_str());
  std::fflush(to);
  return 0;
}

constexpr const char* kUsage =
    "Usage: zelt [--data-dir DIR] [LINK]\n"
    "       zelt --version | --update | --register-desktop-entry | --help\n"
    "\n"
    "Opens Zelt's window, and the zelt: link LINK in it when one is given.\n"
    "  --data-dir DIR            keep this window's data in DIR instead of the usual folder\n"
    "  --version                 print the version and end\n"
    "  --update                  install a newer release from the update feed, then end\n"
    "  --register-desktop-entry  write the desktop entry that lists Zelt and opens zelt: links\n"
    "  --help                    print this and end";

}  // namespace

std::optional<int> run_one_shot_option(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view option = argv[1];
  const AppConfig config;
  if (option == "--help" || option == "-h") return print_line(stdout, kUsage);
  if (option == "--version") return print_line(stdout, config.product_name + " " + config.version);
  if (option == "--update") {
    platform::CurlHttpClient http;
    auto outcome = platform::update_now(http, config);
    // The outcome's sentence is printed either way; only the stream and the status depend on
    // success.
    print_line(outcome.ok ? stdout : stderr, outcome.sentence);
    return outcome.ok ? 0 : 1;
  }
  if (option == "--register-desktop-entry") {
    const auto program = platform::restart_program(config.updater);
    // Checked before writing, so that a path the entry cannot express gets its own explanation
    // rather than the general write failure below.
    if (!exec_program_text(program)) {
      print_line(stderr, "Zelt cannot write its desktop entry: the path of its program, " + path_text(program) +
                             ", holds characters that a desktop entry cannot hold (control characters, a percent sign, or "
                             "bytes that are not UTF-8).");
      return 1;
    }
    if (register_deep_link_entry(config.identifier, config.product_name, program)) return 0;
    print_line(stderr, "The desktop entry could not be written in the applications folder.");
    return 1;
  }
  // Anything else, such as a link or --data-dir, is left to the normal start, even if one of these
  // options follows it.
  return std::nullopt;
}

}  // namespace zelt::shell
