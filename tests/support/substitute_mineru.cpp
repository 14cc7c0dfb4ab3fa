/*
 * Writes a shell script that plays the extraction program, points a core's settings at it and
 * reads back what its last run left behind. The constructor lays out a bin folder, with the script
 * and its error text, and a separate folder for output. The script notes its arguments and process
 * number in bin, where last_arguments and last_group find them; each run overwrites the notes of
 * the one before.
 */
#include "support/substitute_mineru.h"

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string_view>

#include "core/files.h"
#include "documents/mineru/mineru_settings.h"

namespace zelt::testing {

namespace fs = std::filesystem;

namespace {

// The input's name without its last extension picks the case: -p /x/report.pdf gives the stem
// report, which falls through to primary and writes OUT/report/auto/report.md. The number written
// to group is the shell's own process id, which names a process group only if the caller starts
// the script as a group leader. In slow, the background sleeper outlives a kill aimed at the shell
// alone. In loud, standard output is filled before standard error, so a caller that leaves either
// pipe undrained blocks the script.
constexpr std::string_view kScript = R"SH(#!/bin/sh
state="$(dirname "$0")"
printf '%s\n' "$@" > "$state/args"
echo $$ > "$state/group"
while [ $# -gt 0 ]; do
  case "$1" in
    -p) in="$2"; shift 2 ;;
    -o) out="$2"; shift 2 ;;
    *) shift ;;
  esac
done
name=$(basename "$in")
stem=${name%.*}
primary() {
  dir="$out/$stem/auto"
  mkdir -p "$dir/images"
  printf '# %s\n\n![first](images/p1.jpg)\n\ntext ![second](images/p2.png)\n' "$stem" > "$dir/$stem.md"
  printf 'jpg' > "$dir/images/p1.jpg"
  printf 'png' > "$dir/images/p2.png"
  printf '[{"page_idx": 0}, {"page_idx":4}, {"page_idx":\t2}]' > "$dir/${stem}_content_list.json"
}
case "$stem" in
  nested*) mkdir -p "$out/x/y"; printf 'nested notes' > "$out/x/y/notes.md" ;;
  sizes*)
    mkdir -p "$out/a" "$out/b"
    printf '0123456789' > "$out/a/small.md"
    head -c 100 /dev/zero | tr '\0' 'L' > "$out/b/large.md" ;;
  deep6*) mkdir -p "$out/1/2/3/4/5/6"; printf 'six' > "$out/1/2/3/4/5/6/deep.md" ;;
  deep7*) mkdir -p "$out/1/2/3/4/5/6/7"; printf 'seven' > "$out/1/2/3/4/5/6/7/deep.md" ;;
  links*)
    dir="$out/$stem/auto"
    mkdir -p "$dir/images"
    printf '![a](images/x.jpg) ![b](images/x.jpg) ![c](images/missing.jpg) ![d](images/../../notes.png)' > "$dir/$stem.md"
    printf 'x' > "$dir/images/x.jpg"
    printf 'n' > "$out/$stem/notes.png" ;;
  listing*)
    dir="$out/$stem/auto"
    mkdir -p "$dir/images"
    printf 'no links here' > "$dir/$stem.md"
    printf 'a' > "$dir/images/a.jpg"
    printf 'b' > "$dir/images/b.PNG"
    printf 'c' > "$dir/images/c.gif"
    printf '[{"type": "text"}]' > "$dir/${stem}_content_list.json" ;;
  fail*) cat "$state/stderr.txt" >&2; exit 3 ;;
  loud*) head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; primary ;;
  slow*) sleep 60 & sleep 60; wait ;;
  badutf8*) mkdir -p "$out/$stem/auto"; printf 'bad \377 byte' > "$out/$stem/auto/$stem.md" ;;
  *) primary ;;
esac
exit 0
)SH";

}  // namespace

SubstituteMineru::SubstituteMineru() {
  create_dirs(root_ / "bin");
  create_dirs(temporary_folder());
  program_ = root_ / "bin" / "mineru";
  write_file_atomic(program_, kScript);
  fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  std::string err;
  // Each character takes three bytes, 6,000 in total, so a cut at a byte count can split one:
  // 4,000 bytes hold 1,333 characters and one stray byte.
  for (int i = 0; i < 2000; ++i) err += "\u20ac";
  write_file_atomic(root_ / "bin" / "stderr.txt", err);
}

SubstituteMineru::~SubstituteMineru() {
  // A negative number signals the whole group, sleepers included. Groups 0 and 1 are ruled out
  // because kill would then reach the test's own group or nearly every process of the user.
  if (auto group = last_group(); group && *group > 1) ::kill(-*group, SIGKILL);
}

void SubstituteMineru::install(Core& core, bool installed, std::chrono::milliseconds limit) const {
  documents::MineruSettings settings;
  // Nothing is created at this place, so a search has to go past it, and with `installed` false it
  // finds no program.
  settings.tool_places = {root_ / "nothing-here" / "mineru"};
  if (installed) settings.tool_places.push_back(program_);
  settings.time_limit = limit;
  settings.temporary_folder = temporary_folder();
  documents::set_mineru_settings(core, std::move(settings));
}

std::optional<std::vector<std::string>> SubstituteMineru::last_arguments() const {
  auto text = read_file(root_ / "bin" / "args");
  if (!text) return std::nullopt;
  std::vector<std::string> out;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

std::optional<int> SubstituteMineru::last_group() const {
  auto text = read_file(root_ / "bin" / "group");
  // The shell creates the file before echo fills it, so an empty one means the run has just begun;
  // std::stoi would throw on it.
  if (!text || text->empty()) return std::nullopt;
  return std::stoi(*text);
}

std::vector<std::string> SubstituteMineru::temporary_entries() const {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(temporary_folder())) out.push_back(entry.path().filename().string());
  return out;
}

bool SubstituteMineru::group_alive(int group) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto stat = read_file(entry.path() / "stat");
    // A process may end between the listing and this read.
    if (!stat) continue;
    // "pid (comm) state ppid pgrp ...": the name may hold blanks, so read after its last ")".
    const auto close = stat->rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat->substr(close + 1));
    char state = 0;
    int parent = 0, process_group = 0;
    rest >> state >> parent >> process_group;
    if (process_group == group && state != 'Z' && state != 'X') return true;
  }
  return false;
}

}  // namespace zelt::testing
