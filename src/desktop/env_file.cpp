/*
 * Finds the nearest acceptable .env file in a folder or above it, parses it, and adds its
 * assignments to an environment. load_env_file_from_working_dir supplies the folder and the
 * process environment; load_env_file joins the search, the read and the parse, in which parse_line
 * and parse_value handle one line at a time. A refused line ends the parse but keeps the
 * assignments before it. For the process this belongs before other threads start, since setenv
 * must not race with getenv.
 */
#include "desktop/env_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/files.h"

namespace zelt::desktop {

bool ProcessEnvironment::has(const std::string& name) const { return std::getenv(name.c_str()) != nullptr; }

// The last argument 0 tells setenv to leave an existing variable alone, so nothing is overridden
// even without a call to has first.
void ProcessEnvironment::set(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 0);
}

namespace {

// Carriage return counts as blank, so lines ending in CRLF parse like those ending in LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool is_name_start(char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '.'; }

// What may follow a closing quote: blanks, then nothing or a comment.
bool only_comment_left(std::string_view rest) {
  rest = trim(rest);
  return rest.empty() || rest.front() == '#';
}

// None means the value is malformed, while an empty string is a valid value, as NAME= gives.
std::optional<std::string> parse_value(std::string_view v) {
  v = trim(v);
  if (v.empty()) return std::string();
  if (v.front() == '\'') {
    auto end = v.find('\'', 1);
    if (end == std::string_view::npos || !only_comment_left(v.substr(end + 1))) return std::nullopt;
    return std::string(v.substr(1, end - 1));
  }
  if (v.front() == '"') {
    std::string out;
    for (std::size_t i = 1; i < v.size(); ++i) {
      char c = v[i];
      if (c == '"') {
        if (!only_comment_left(v.substr(i + 1))) return std::nullopt;
        return out;
      }
      if (c == '\\') {
        // The index moves on to the escaped character, so an escaped quote does not close the
        // value.
        if (++i >= v.size()) return std::nullopt;
        switch (v[i]) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '$': out += '$'; break;
          default: return std::nullopt;
        }
        continue;
      }
      out += c;
    }
    return std::nullopt;  // no closing quote
  }
  // A bare value ends at a comment that follows a blank.
  std::size_t end = v.size();
  // The # needs a blank before it: a#b stays whole, while "a b # c" is cut at index 4 and trimmed
  // to "a b".
  for (std::size_t i = 1; i < v.size(); ++i)
    if (v[i] == '#' && is_blank(v[i - 1])) {
      end = i;
      break;
    }
  std::string_view bare = trim(v.substr(0, end));
  // A stray quote in a bare value, as in it's, refuses the line rather than keeping the quote.
  if (bare.find_first_of("'\"") != std::string_view::npos) return std::nullopt;
  return std::string(bare);
}

std::optional<EnvAssignment> parse_line(std::string_view line) {
  line = trim(line);
  if (line.rfind("export ", 0) == 0) line = trim(line.substr(7));
  if (line.empty() || !is_name_start(line.front())) return std::nullopt;
  std::size_t i = 1;
  while (i < line.size() && is_name_char(line[i])) ++i;
  std::string name(line.substr(0, i));
  std::string_view rest = trim(line.substr(i));
  if (rest.empty() || rest.front() != '=') return std::nullopt;
  auto value = parse_value(rest.substr(1));
  if (!value) return std::nullopt;
  return EnvAssignment{std::move(name), std::move(*value)};
}

}  // namespace

std::vector<EnvAssignment> parse_env_text(std::string_view text) {
  std::vector<EnvAssignment> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Without the npos test, nl + 1 would wrap to 0 and the last line would be read again for
    // ever.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    auto assignment = parse_line(content);
    if (!assignment) break;
    out.push_back(std::move(*assignment));
  }
  return out;
}

// Only the write bits of group and others count: mode 0644 passes, 0664 does not.
bool is_trusted_env_file(const struct stat& st) {
  const bool own = st.st_uid == ::geteuid() || st.st_uid == 0;
  return own && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Climbs from start to the root, for /a/b trying /a/b, /a and /. A refused candidate does not end
// the search, but a look-up error such as a denied permission does.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start) {
  std::filesystem::path dir = start;
  while (true) {
    std::filesystem::path candidate = dir / ".env";
    struct stat st {};
    // lstat: a link would let a shared folder point at a file the user owns.
    if (::lstat(candidate.c_str(), &st) == 0) {
      // A file someone else could have written or replaced (a shared folder
      // such as /tmp) must not set the variables of this process and the
      // programs it starts.
      struct stat folder {};
      const bool folder_private = ::stat(dir.c_str(), &folder) == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
      if (S_ISREG(st.st_mode) && is_trusted_env_file(st) && folder_private) return candidate;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      return std::nullopt;
    }
    if (!dir.has_relative_path()) return std::nullopt;  // the root was looked at
    dir = dir.parent_path();
  }
}

void load_env_file(const std::filesystem::path& start, Environment& env) {
  auto file = find_env_file(start);
  if (!file) return;
  auto text = read_file(*file);
  if (!text) return;
  // The test runs for each assignment in turn, so when a name occurs twice in the file the process
  // keeps the first value.
  for (const auto& a : parse_env_text(*text))
    if (!env.has(a.name)) env.set(a.name, a.value);
}

void load_env_file_from_working_dir() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (ec) return;
  ProcessEnvironment env;
  load_env_file(cwd, env);
}

}  // namespace zelt::desktop
