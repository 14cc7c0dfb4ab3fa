/*
 * Cuts a large file into numbered pieces on export and joins them again on import. The parts list
 * beside the pieces drives every read: its count says how many pieces to fetch, from 0 upwards,
 * and without a list the file is read under its own name. Listings are folded back to whole names
 * by name alone, without opening a list. Joining happens either in memory or by streaming through
 * a partial file that becomes the destination only on commit.
 */
#include "sync/tree/split_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "core/error.h"
#include "core/json_node.h"
#include "sync/tree/local_tree.h"
#include "sync/tree/tree_readers.h"
#include "sync/tree/tree_walk.h"

namespace zelt::sync {

namespace {

constexpr std::size_t kReadPiece = 1 << 20;  // reads for pieces go through 1 MiB
constexpr std::string_view kPartsSuffix = ".parts.json";
constexpr std::string_view kPieceMark = ".part-";

// Up to `want` bytes from the file, fewer at its end.
std::string read_up_to(int fd, std::uint64_t want) {
  std::string out;
  std::string buf(static_cast<std::size_t>(std::min<std::uint64_t>(want, kReadPiece)), '\0');
  // A single read may return less than asked, so the loop runs until `want` bytes are there or a
  // read gives 0. For 2.5 MiB it asks for 1 MiB, 1 MiB and then 0.5 MiB if each read is full.
  while (out.size() < want) {
    std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), want - out.size()));
    ssize_t n = ::read(fd, buf.data(), ask);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io_errno(errno);
    }
    if (n == 0) break;
    out.append(buf.data(), static_cast<std::size_t>(n));
  }
  return out;
}

// The number of pieces a parts list names; none when the list is absent or
// unreadable (the file then stands whole), 0 when it names no positive count.
std::optional<std::uint64_t> read_parts_count(const std::filesystem::path& root, std::string_view name) {
  std::string text;
  try {
    text = read_text_under(root, parts_list_path(name));
  } catch (const AppError&) {
    return std::nullopt;
  }
  // Parsing stands outside the try above, so a list that is present but malformed fails with Io
  // instead of passing for an absent one, which would send the caller to the whole file.
  json::Node list;
  try {
    list = json::parse_strict(text);
  } catch (const json::ParseError& e) {
    throw AppError::io(e.what());
  }
  const json::Node* parts = list.is_object() ? list.find("parts") : nullptr;
  if (!parts || parts->kind != json::Node::Kind::UInt || parts->uint_value == 0) return 0;
  return parts->uint_value;
}

// Streams a tree file into the partial file; gives the bytes copied.
std::uint64_t stream_into(const std::filesystem::path& root, std::string_view rel, PartialFile& out) {
  auto in = open_file_under(root, rel);
  char buf[kCopyBlock];
  std::uint64_t copied = 0;
  for (;;) {
    std::size_t n = in.read(buf, sizeof buf);
    if (n == 0) return copied;
    out.write(std::string_view(buf, n));
    copied += n;
  }
}

}  // namespace

std::string parts_list_json(std::uint64_t parts, std::uint64_t size) {
  return fmt::format(R"({{"parts":{},"size":{}}})", parts, size);
}

std::uint64_t export_file_maybe_split(ExportTarget& target, std::string_view tree_path,
                                      const std::filesystem::path& source, std::uint64_t threshold) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) throw AppError::io_errno(errno);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size <= threshold) return target.copy_file_in(tree_path, source);

  int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw AppError::io_errno(errno);
  UniqueFd file(fd);
  std::uint64_t pieces = 0;
  std::uint64_t remaining = size;
  // With a threshold of 50 and a size of 120, the pieces hold 50, 50 and 20 bytes under indexes 0,
  // 1 and 2, and `pieces` ends at 3. Each piece is held in memory whole, so the threshold also
  // bounds the memory used. An empty read ends the loop early if the file has become shorter.
  while (remaining > 0) {
    auto bytes = read_up_to(file.get(), std::min(threshold, remaining));
    if (bytes.empty()) break;
    target.write_file(piece_path(tree_path, pieces), bytes);
    ++pieces;
    remaining -= std::min<std::uint64_t>(bytes.size(), remaining);
  }
  // The count is known only once the pieces are written. It also tells the cleanup which indexes
  // are still in use.
  target.write_file(parts_list_path(tree_path), parts_list_json(pieces, size));
  target.clear_leftover_parts(tree_path, pieces);
  return size;
}

// "a.pdf.part-000", "a.pdf.part-001" and "a.pdf.parts.json" all give one "a.pdf", placed where the
// first of them stood. "a.pdf.part-12" stays as it is, having two digits. The last ".part-" in the
// name is the one tested, so an earlier one belongs to the whole name.
std::vector<std::string> collapse_part_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& name : names) {
    std::string_view whole = name;
    if (whole.size() > kPartsSuffix.size() && whole.ends_with(kPartsSuffix)) {
      whole.remove_suffix(kPartsSuffix.size());
    } else if (auto mark = whole.rfind(kPieceMark); mark != std::string_view::npos) {
      auto digits = whole.substr(mark + kPieceMark.size());
      if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        whole = whole.substr(0, mark);
    }
    if (seen.emplace(whole).second) out.emplace_back(whole);
  }
  return out;
}

std::string read_split_file(const std::filesystem::path& source_root, std::string_view name) {
  auto parts = read_parts_count(source_root, name);
  if (!parts) return read_text_under(source_root, name);
  std::string out;
  for (std::uint64_t k = 0; k < *parts; ++k) out += read_text_under(source_root, piece_path(name, k));
  return out;
}

std::uint64_t copy_split_file_to(const std::filesystem::path& source_root, std::string_view name,
                                 const std::filesystem::path& dest_root, std::string_view dest_rel) {
  PartialFile out(dest_root, dest_rel);
  std::uint64_t copied = 0;
  auto parts = read_parts_count(source_root, name);
  if (!parts) {
    copied = stream_into(source_root, name, out);
  } else {
    // Pieces are appended in index order to the same partial file; a missing one throws before the
    // commit below.
    for (std::uint64_t k = 0; k < *parts; ++k) copied += stream_into(source_root, piece_path(name, k), out);
  }
  out.commit();
  return copied;
}

}  // namespace zelt::sync
