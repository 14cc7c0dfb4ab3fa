#include "sync/tree/bundle_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "sync/tree/tree_walk.h"
#include "sync/tree/zip_directory.h"

namespace zelt::sync {

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kHeldFileMax = 1 << 20;
constexpr std::uint64_t kHeldTotalMax = std::uint64_t{256} << 20;

AppError archive_error(struct archive* a) {
  const char* message = archive_error_string(a);
  return AppError::io(message ? message : "The bundle could not be read.");
}

AppError refused(std::string_view why) { return AppError::io(fmt::format("The bundle was not imported: {}.", why)); }

AppError refused(std::string_view why, std::string_view name) {
  return refused(fmt::format("{} ({})", why, utf8_lossy(name)));
}

// Entry names are UTF-8; libarchive hands them out only in the character set
// of the thread's locale, so the reading thread uses a UTF-8 one meanwhile.
class Utf8ThreadLocale {
 public:
  Utf8ThreadLocale() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (utf8_) previous_ = ::uselocale(utf8_);
  }
  ~Utf8ThreadLocale() {
    if (!utf8_) return;
    ::uselocale(previous_);
    ::freelocale(utf8_);
  }
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = nullptr;
};

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct EntryPath {
  std::vector<std::string> names;  // "." and empty names dropped
  bool folder = false;             // the name ends in "/"
};

EntryPath entry_path(std::string_view name) {
  EntryPath path;
  path.folder = !name.empty() && name.back() == '/';
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '/') continue;
    auto part = name.substr(start, i - start);
    start = i + 1;
    if (!part.empty() && part != ".") path.names.emplace_back(part);
  }
  return path;
}

// The folder the last file went into, kept open: a bundle names the same few
// folders for thousands of files, one after the other.
class LastFolder {
 public:
  explicit LastFolder(int root) : root_(root) {}
  int open(std::span<const std::string> names, std::string_view entry_name) {
    auto key = join_tree_path(names);
    if (!fd_.valid() || key != key_) {
      fd_ = open_tree_folder(root_, names, WhenMissing::Create, entry_name);
      key_ = std::move(key);
    }
    return fd_.get();
  }

 private:
  int root_;
  std::string key_;
  UniqueFd fd_;
};

// Adds the data read to the unpacked total, within the limit.
void count_unpacked(std::uint64_t n, std::uint64_t& unpacked, const UnpackLimits& limits) {
  unpacked += n;
  if (unpacked > limits.max_bytes) throw refused(fmt::format("it unpacks to more than {} bytes", limits.max_bytes));
}

// Creates the file and writes `first` and then the rest of the entry's data
// into it, while the file stays within `cap`: false once it would not, with
// what was written left for the caller to remove.
bool write_entry(struct archive* a, int dir, const std::string& name, std::string_view entry_name,
                 std::string_view first, std::uint64_t cap, std::uint64_t& unpacked, const UnpackLimits& limits,
                 std::vector<char>& buf) {
  int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) throw refused("an entry is there twice", entry_name);
    throw AppError::io_errno(errno);
  }
  UniqueFd out(fd);
  if (!first.empty()) write_all(out.get(), first);
  std::uint64_t size = first.size();
  for (;;) {
    la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
    if (n < 0) throw archive_error(a);
    if (n == 0) return true;
    count_unpacked(static_cast<std::uint64_t>(n), unpacked, limits);
    size += static_cast<std::uint64_t>(n);
    if (size > cap) return false;
    write_all(out.get(), std::string_view(buf.data(), static_cast<std::size_t>(n)));
  }
}

enum class HeldRead { Whole, More, PastCap };

// Reads the entry's data into `bytes` up to kHeldFileMax and `cap`: More when
// there is more within the cap, which is left for write_entry.
HeldRead read_held(struct archive* a, std::string& bytes, std::uint64_t cap, std::uint64_t& unpacked,
                   const UnpackLimits& limits, std::vector<char>& buf) {
  while (bytes.size() <= kHeldFileMax) {
    la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
    if (n < 0) throw archive_error(a);
    if (n == 0) return HeldRead::Whole;
    count_unpacked(static_cast<std::uint64_t>(n), unpacked, limits);
    bytes.append(buf.data(), static_cast<std::size_t>(n));
    if (bytes.size() > cap) return HeldRead::PastCap;
  }
  return HeldRead::More;
}

// A name the file system would refuse fails here as it would there.
void check_name_length(const std::string& name) {
  if (name.size() > NAME_MAX) throw AppError::io_errno(ENAMETOOLONG);
}

// The held folders `names`, made as open_tree_folder makes them on disk: a file
// on the way fails as the system does.
HeldFolder& hold_folders(HeldFolder& root, std::span<const std::string> names) {
  HeldFolder* current = &root;
  for (const auto& name : names) {
    check_name_length(name);
    auto [it, added] = current->entries.try_emplace(name);
    if (added)
      it->second.folder = std::make_unique<HeldFolder>();
    else if (!it->second.folder)
      throw AppError::io_errno(ENOTDIR);
    current = it->second.folder.get();
  }
  return *current;
}

// Files the import copies from disk (documents, figures, attachments,
// workspace files) are written there.
bool goes_to_disk(const EntryPath& path) { return path.names.front() == "files" || path.names.front() == "workspace"; }

std::optional<PartCap> part_cap(const EntryPath& path, const UnpackLimits& limits) {
  if (path.names.empty() || goes_to_disk(path)) return std::nullopt;
  const std::string& top = path.names.front();
  if (top == "records") return PartCap{"record file", limits.max_record_bytes};
  if (top == "tombstones") return PartCap{"tombstone", limits.max_metadata_bytes};
  if (top == "members") return PartCap{"member file", limits.max_metadata_bytes};
  if (path.names.size() == 1 && top == "manifest.json") return PartCap{"manifest", limits.max_metadata_bytes};
  return PartCap{"metadata file", limits.max_metadata_bytes};
}

}  // namespace

std::optional<PartCap> bundle_part_cap(std::string_view entry_name, const UnpackLimits& limits) {
  return part_cap(entry_path(entry_name), limits);
}

std::optional<std::string> unsafe_entry_name(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return "an entry name holds a NUL character";
  if (name.empty()) return "an entry has no name";
  if (name.front() == '/') return "an entry name is absolute";
  if (name.find('\\') != std::string_view::npos) return "an entry name holds a backslash";
  if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') return "an entry name starts with a drive";
  const auto path = entry_path(name);
  for (const auto& part : path.names)
    if (part == "..") return "an entry name climbs out of the bundle";
  if (path.names.empty()) return "an entry has no name";
  return std::nullopt;
}

BundleReader::BundleReader(const std::filesystem::path& bundle, UnpackLimits limits) : limits_(limits) {
  int fd = ::open(bundle.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw AppError::io_errno(errno);
  UniqueFd file(fd);
  // The names as stored, before a reader could shorten or convert them.
  for (const auto& name : read_zip_entry_names(file.get(), limits_.max_entries))
    if (auto why = unsafe_entry_name(name)) throw refused(*why, name);

  Utf8ThreadLocale locale;
  archive_ = archive_read_new();
  if (!archive_) throw AppError::io("Cannot make a zip archive reader");
  // The seekable reader takes each entry's type from the central directory,
  // where a link is marked.
  if (archive_read_support_format_zip_seekable(archive_) != ARCHIVE_OK ||
      archive_read_open_filename(archive_, bundle.c_str(), kBlock) != ARCHIVE_OK) {
    auto error = archive_error(archive_);
    archive_read_free(archive_);
    archive_ = nullptr;
    throw error;
  }
}

BundleReader::~BundleReader() {
  if (archive_) archive_read_free(archive_);
}

void BundleReader::extract_all(const std::filesystem::path& dest) { read_entries(dest, nullptr); }

SyncTree BundleReader::unpack(const std::filesystem::path& dest) {
  auto held = std::make_shared<HeldFolder>();
  read_entries(dest, held.get());
  return SyncTree(dest, std::move(held));
}

void BundleReader::read_entries(const std::filesystem::path& dest, HeldFolder* held) {
  Utf8ThreadLocale locale;
  UniqueFd root = open_tree_root(dest);
  LastFolder folders(root.get());
  std::vector<char> buf(kBlock);
  std::uint64_t entries = 0;
  std::uint64_t unpacked = 0;
  std::uint64_t held_bytes = 0;
  std::set<std::string> skipped_paths;  // a second entry of one of them is refused as a twin
  skipped_.clear();
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(archive_, &entry);
    if (rc == ARCHIVE_EOF) break;
    // A warning is a name that could not be converted; it is refused below.
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) throw archive_error(archive_);
    if (++entries > limits_.max_entries)
      throw AppError::io(
          fmt::format("The bundle was not imported: it holds more than {} entries.", limits_.max_entries));

    const char* utf8 = archive_entry_pathname_utf8(entry);
    const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
    if (!raw) throw refused("an entry name is not UTF-8");
    const std::string name = raw;
    if (auto why = unsafe_entry_name(name)) throw refused(*why, name);
    const auto path = entry_path(name);

    if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
      throw refused("it holds a link", name);
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFDIR || (path.folder && type == 0)) {
      if (held)
        hold_folders(*held, path.names);
      else
        open_tree_folder(root.get(), path.names, WhenMissing::Create, name);
      continue;
    }
    if (type != AE_IFREG) throw refused("an entry is neither a file nor a folder", name);
    if (path.folder) throw refused("a file entry is named like a folder", name);

    std::span<const std::string> parents(path.names.data(), path.names.size() - 1);
    const std::string& file_name = path.names.back();
    const std::string tree_path = join_tree_path(path.names);
    if (skipped_paths.contains(tree_path)) throw refused("an entry is there twice", name);
    const auto cap = part_cap(path, limits_);
    const std::uint64_t cap_bytes = cap ? cap->bytes : UINT64_MAX;
    // The size the entry states is judged before a byte is inflated; the bytes
    // it really gives are counted as they come, since the statement may lie.
    const bool stated_past_cap =
        cap && archive_entry_size_is_set(entry) &&
        static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)) > cap_bytes;
    HeldFolder* held_parent = nullptr;
    const auto skip = [&] {
      if (held_parent) held_parent->entries.erase(file_name);
      skipped_.push_back(SkippedPart{name, *cap});
      skipped_paths.insert(tree_path);
      if (archive_read_data_skip(archive_) != ARCHIVE_OK) throw archive_error(archive_);
    };
    std::string first;
    if (held) {
      held_parent = &hold_folders(*held, parents);
      check_name_length(file_name);
      auto [it, added] = held_parent->entries.try_emplace(file_name);
      if (!added) throw refused("an entry is there twice", name);
      if (stated_past_cap) {
        skip();
        continue;
      }
      if (!goes_to_disk(path) && held_bytes < kHeldTotalMax) {
        if (archive_entry_size_is_set(entry))
          first.reserve(static_cast<std::size_t>(std::clamp<la_int64_t>(archive_entry_size(entry), 0, kHeldFileMax)));
        const HeldRead read = read_held(archive_, first, cap_bytes, unpacked, limits_, buf);
        if (read == HeldRead::PastCap) {
          skip();
          continue;
        }
        if (read == HeldRead::Whole) {
          held_bytes += first.size();
          it->second.bytes = std::move(first);
          continue;
        }
      }
    }
    const int dir = folders.open(parents, name);
    if (!held && stated_past_cap) {
      check_name_length(file_name);
      struct stat st {};
      if (::fstatat(dir, file_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        throw refused("an entry is there twice", name);
      skip();
      continue;
    }
    if (!write_entry(archive_, dir, file_name, name, first, cap_bytes, unpacked, limits_, buf)) {
      ::unlinkat(dir, file_name.c_str(), 0);
      skip();
    }
  }
}

}  // namespace zelt::sync
