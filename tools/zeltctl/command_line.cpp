/*
 * Turns the words after the options into one Request. The first word chooses the branch, each
 * branch takes the words it knows, and extra_word then refuses whatever is left over. Failures are
 * not thrown: they come back as a Request whose error is set, and the first one found ends the
 * reading.
 */
#include "zeltctl/command_line.h"

#include <string_view>

#include "command_table/command_table.h"

namespace zelt::ctl {

namespace {

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// The action keeps its default, Lines, so a caller must look at error before acting on the
// request.
Request refused(std::string sentence) {
  Request r;
  r.error = std::move(sentence);
  return r;
}

// The usage error of a word after all that the request takes, if there is one.
std::optional<std::string> extra_word(int argc, const char* const* argv, int next, std::string_view after) {
  if (next >= argc) return std::nullopt;
  return "unexpected word " + quoted(argv[next]) + " after " + std::string(after);
}

Request unknown_word(std::string_view word) {
  if (word.starts_with("-")) return refused("unknown option " + quoted(word));
  // A command's name without "call" in front gets a hint with the full form to type.
  if (find_command(word))
    return refused("unknown word " + quoted(word) + "; to run that command: zeltctl call " + std::string(word) +
                   " JSON");
  return refused("unknown word " + quoted(word) + " (zeltctl knows call, commands, help and its options)");
}

}  // namespace

Request read_request(int argc, const char* const* argv, int first) {
  Request r;
  // No words at all means reading lines from standard input.
  if (first >= argc) return r;
  const std::string_view word = argv[first];
  int next = first + 1;
  if (word == "call") {
    if (next >= argc) return refused("call needs a command name: zeltctl call NAME [JSON]");
    r.action = Request::Action::Call;
    r.name = argv[next++];
    // The JSON must be a single word of argv; without it the payload stays "{}".
    if (next < argc) r.payload = argv[next++];
    if (auto extra = extra_word(argc, argv, next, "the call's JSON")) return refused(*extra);
    return r;
  }
  if (word == "commands") {
    r.action = Request::Action::ListCommands;
    if (next < argc && std::string_view(argv[next]) == "--json") {
      r.json = true;
      ++next;
    }
    if (auto extra = extra_word(argc, argv, next, "commands")) return refused(*extra);
    return r;
  }
  if (word == "help" || word == "--help" || word == "-h") {
    r.action = Request::Action::Help;
    // Only the plain word takes a name: "help a" asks about a, while "--help a" is refused for the
    // unexpected word.
    if (word == "help" && next < argc) r.name = argv[next++];
    if (auto extra = extra_word(argc, argv, next, r.name.empty() ? std::string(word) : "help " + r.name))
      return refused(*extra);
    return r;
  }
  if (word == "--version") {
    r.action = Request::Action::Version;
    if (auto extra = extra_word(argc, argv, next, "--version")) return refused(*extra);
    return r;
  }
  return unknown_word(word);
}

}  // namespace zelt::ctl
