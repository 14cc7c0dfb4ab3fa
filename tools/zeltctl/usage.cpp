/*
 * Holds the help text in two pieces, so that the synopsis can be shown alone or followed by the
 * details. Both functions return views of storage that lasts as long as the program, so callers
 * need not copy the text or free it.
 */
#include "zeltctl/usage.h"

#include <string>

namespace zelt::ctl {

namespace {

constexpr std::string_view kSynopsis =
    "usage: zeltctl [OPTIONS] call NAME [JSON]   run one command\n"
    "       zeltctl [OPTIONS]                    run the \"NAME JSON\" lines of standard input\n"
    "       zeltctl commands [--json]            list the commands\n"
    "       zeltctl help NAME                    a command's keys, answer and example\n"
    "       zeltctl --help | --version\n";

// Starts with a newline to leave a blank line after the synopsis. The answer format described here
// is written by Session::call, and the statuses 0 and 1 come from Session::run_lines, so a change
// there has to be made here too. The longest option, --runtime-lock-sha256 HEX, sets the column
// where the descriptions start.
constexpr std::string_view kDetails =
    "\n"
    "Every command answers on one line of standard output: \"ok <compact JSON>\" or\n"
    "\"err <JSON string>\", after a line \"channel <id> <compact JSON>\" for each\n"
    "message it streams. The exit status is 0 when every answer was ok, 1 when one\n"
    "was err, and 2 for a usage error.\n"
    "\n"
    "Each zeltctl process prepares the data directory as the program's start does,\n"
    "which also removes attachment files that have no row. What a command keeps in\n"
    "memory (the signed-in person of git_sync_set_context, a GitHub sign-in under\n"
    "way, an update checked for) lasts only as long as its process: give such\n"
    "commands as lines of one process. A command's \"Session\" line in its entry\n"
    "says whether it needs one.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR             the application-data directory (default\n"
    "                             $XDG_DATA_HOME/dev.zelt.desktop)\n"
    "  --web-view                 run the shell inside zeltctl, so that commands that\n"
    "                             open hidden web views work (needs a display: xvfb-run)\n"
    "  --install-dir DIR          the installation the update commands update\n"
    "  --update-key BASE64        the minisign public-key file packages must be signed with\n"
    "  --github-web URL           GitHub's web address (https; for test servers)\n"
    "  --github-api URL           GitHub's API address (https)\n"
    "  --gitlab URL               the public GitLab server (https)\n"
    "  --ca-file FILE             a certificate authority to trust for those servers too\n"
    "  --runtime-base URL         where the Python runtime is downloaded from (https, or\n"
    "                             http on this computer)\n"
    "  --runtime-lock-sha256 HEX  the digest the runtime's lock file must have\n"
    "\n"
    "Every command with its keys, answer, failures and an example: docs/commands.md,\n"
    "or zeltctl help NAME.\n";

}  // namespace

std::string_view usage_synopsis() { return kSynopsis; }

std::string_view usage_text() {
  // Joined once, on the first call. It has to be static: the returned view points into this string
  // and would dangle if the string were a local destroyed on return.
  static const std::string text = std::string(kSynopsis) + std::string(kDetails);
  return text;
}

}  // namespace zelt::ctl
