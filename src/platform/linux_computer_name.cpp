/*
 * Reads the names this computer may go by from three sources: a machine-info file, an environment
 * variable and the system's host name. The file's text passes through a line parser, which hands
 * the value of each matching assignment to unquote. A name that cannot be read comes back as an
 * empty string, whereas an unset variable gives nullopt and so stays distinct from an empty one.
 */
#include "platform/linux_computer_name.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "core/files.h"

namespace zelt::platform {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One value of an environment-file assignment, without its quotes.
std::string unquote(std::string_view v) {
  std::string out;
  std::size_t i = 0;
  // Quoted and bare pieces join into one value: My" PC" gives My PC.
  while (i < v.size()) {
    char c = v[i];
    if (c == '\'') {
      std::size_t end = v.find('\'', i + 1);
      // An unclosed quote takes the rest of the value.
      if (end == std::string_view::npos) end = v.size();
      out.append(v.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '"') {
      ++i;
      while (i < v.size() && v[i] != '"') {
        // Within double quotes a backslash goes only before one of these four characters: "a\$b"
        // gives a$b, but "a\nb" keeps its backslash.
        if (v[i] == '\\' && i + 1 < v.size() && std::string_view("\"\\`$").find(v[i + 1]) != std::string_view::npos)
          ++i;
        out += v[i++];
      }
      ++i;
    } else if (c == '\\' && i + 1 < v.size()) {
      out += v[i + 1];
      i += 2;
    } else if (is_blank(c)) {
      break;  // an unquoted blank ends the value
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string pretty_hostname_from_machine_info(std::string_view text) {
  std::string found;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Moves on before any continue below, which would otherwise repeat the same line forever;
    // after the last line it passes text.size() and ends the loop.
    pos = end + 1;
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    constexpr std::string_view key = "PRETTY_HOSTNAME";
    if (line.substr(0, key.size()) != key) continue;
    std::string_view rest = line.substr(key.size());
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    // The key was compared as a prefix only, so this also turns away longer names such as
    // PRETTY_HOSTNAME_OLD=x.
    if (rest.empty() || rest.front() != '=') continue;
    rest.remove_prefix(1);
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    found = unquote(rest);  // a later assignment wins, as in a shell
  }
  return found;
}

std::string LinuxComputerNameSources::pretty_name() const {
  auto text = read_file(machine_info_);
  return text ? pretty_hostname_from_machine_info(*text) : std::string();
}

std::optional<std::string> LinuxComputerNameSources::environment(std::string_view name) const {
  // getenv needs a terminating NUL, which a string_view does not promise, hence the copy.
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string LinuxComputerNameSources::host_name() const {
  char buf[HOST_NAME_MAX + 1] = {};
  // The last byte is held back and stays zero, so the text is terminated even if the name fills
  // the rest.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

}  // namespace zelt::platform
