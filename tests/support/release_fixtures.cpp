/*
 * Makes what an updater test needs: archives in memory, real signatures over them, and an
 * installed version on disk. The archives come from libarchive, while keys and signatures come
 * from the minisign program, which must be on the PATH. A key pair works in its own folder, where
 * each signing writes the bytes and their signature as files before the signature is read back.
 * Tree snapshots taken before and after an action can be compared as plain maps.
 */
#include "support/release_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "core/base64.h"
#include "core/files.h"
#include "platform/updater/release_feed.h"
#include "platform/updater/self_updater.h"

namespace zelt::testing {

namespace fs = std::filesystem;

PackageEntry file_entry(std::string path, std::string content, int mode) {
  return {PackageEntry::Kind::File, std::move(path), std::move(content), mode};
}
PackageEntry folder_entry(std::string path) { return {PackageEntry::Kind::Folder, std::move(path), "", 0755}; }
PackageEntry link_entry(std::string path, std::string target) {
  return {PackageEntry::Kind::Link, std::move(path), std::move(target), 0777};
}

// Paths, modes and targets go to libarchive as given, with no check here, so a test can ask for an
// entry such as "../x".
std::string make_tar_gz(const std::vector<PackageEntry>& entries) {
  std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
  archive_write_add_filter_gzip(a.get());
  archive_write_set_format_pax_restricted(a.get());
  std::string out;
  archive_write_open(
      a.get(), &out, nullptr,
      [](archive*, void* user, const void* buf, size_t n) -> la_ssize_t {
        static_cast<std::string*>(user)->append(static_cast<const char*>(buf), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, static_cast<mode_t>(e.mode));
    // A fixed time keeps the entries independent of the clock.
    archive_entry_set_mtime(entry, 1700000000, 0);
    switch (e.kind) {
      case PackageEntry::Kind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The tar header carries the size, so it must be set before the header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        break;
      case PackageEntry::Kind::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
      case PackageEntry::Kind::Link:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.data.c_str());
        break;
      case PackageEntry::Kind::HardLink:
        // A hard link is a regular file entry without content whose target is the path of another
        // entry in the archive.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.data.c_str());
        break;
      case PackageEntry::Kind::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
    }
    if (archive_write_header(a.get(), entry) != ARCHIVE_OK)
      throw std::runtime_error(std::string("tar entry refused: ") + archive_error_string(a.get()));
    if (e.kind == PackageEntry::Kind::File && !e.data.empty())
      archive_write_data(a.get(), e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  // Closing writes out what the gzip filter still holds and the end of the archive. Without it
  // `out` would be cut short.
  archive_write_close(a.get());
  return out;
}

// Each folder comes before its content. The link's target counts from share/, so "../bin/zelt" is
// the program.
std::string make_release_package(std::string_view program_content) {
  return make_tar_gz({folder_entry("bin"), file_entry("bin/zelt", std::string(program_content), 0755),
                      folder_entry("share"), file_entry("share/notes.txt", "release notes\n"),
                      link_entry("share/program", "../bin/zelt")});
}

namespace {

// Input from /dev/null keeps a command from waiting for an answer. The redirections are appended
// to the end, so pass one single command.
void run(const std::string& command) {
  if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("command failed: " + command);
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

MinisignKeyPair::MinisignKeyPair(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_);
  // -W makes a key without a password, so signing needs no prompt. -f overwrites, so a second pair
  // in the same folder replaces the first one's keys.
  run("minisign -G -W -f -p " + quoted(folder_ / "key.pub") + " -s " + quoted(folder_ / "key.sec"));
  public_file_ = read_file_or_throw(folder_ / "key.pub");
}

std::string MinisignKeyPair::configured_pubkey() const { return base64_encode(public_file_); }

std::string MinisignKeyPair::sign(std::string_view bytes, bool legacy, std::string_view trusted_comment) const {
  // The counter is shared by all key pairs, so that calls, even from several threads, get their
  // own files: signed-0, signed-1 and so on.
  static std::atomic<int> counter{0};
  return sign_as(bytes, "signed-" + std::to_string(counter++), legacy, trusted_comment);
}

// The file name matters: without a trusted comment of its own, minisign writes one that names the
// signed file. Signing the same version again replaces the earlier files in the folder.
std::string MinisignKeyPair::sign_release(std::string_view bytes, const std::string& version, bool legacy) const {
  return sign_as(bytes, platform::release_package_name(version, platform::release_target()), legacy, "");
}

std::string MinisignKeyPair::sign_as(std::string_view bytes, const std::string& file_name, bool legacy,
                                     std::string_view trusted_comment) const {
  fs::path file = folder_ / file_name;
  write_file_atomic(file, bytes);
  fs::path sig = file;
  sig += ".minisig";
  // -l signs the bytes themselves, where the present form signs a hash of them.
  std::string cmd = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(folder_ / "key.sec") +
                    " -m " + quoted(file) + " -x " + quoted(sig);
  if (!trusted_comment.empty()) cmd += " -t '" + std::string(trusted_comment) + "'";
  run(cmd);
  return read_file_or_throw(sig);
}

// Unlike tree_listing, this reads the files and throws when the root is absent. Times are left
// out, so a rewrite with equal content and mode does not show.
std::map<std::string, std::string> snapshot_tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto& p = it->path();
    std::string rel = p.lexically_relative(root).string();
    struct stat st {};
    ::lstat(p.c_str(), &st);
    // The mode is written in decimal: 0644 becomes "420" and 0755 becomes "493".
    std::string mode = std::to_string(st.st_mode & 07777);
    // Links are tested first because is_directory follows them and would report a link to a folder
    // as a folder.
    if (it->is_symlink()) out[rel] = "link " + fs::read_symlink(p).string();
    else if (it->is_directory()) out[rel] = "folder " + mode;
    else out[rel] = "file " + mode + " " + read_file_or_throw(p);
  }
  return out;
}

void make_installation(const fs::path& root, const std::string& version, std::string_view program_content) {
  fs::path dir = root / "versions" / version;
  fs::create_directories(dir / "bin");
  write_file_atomic(dir / "bin" / "zelt", program_content);
  fs::permissions(dir / "bin" / "zelt", fs::perms(0755));
  // The target is relative to the link's own folder, so the installation can be moved whole. An
  // existing "current" makes this throw, so each root takes one call.
  fs::create_symlink("versions/" + version, root / "current");
}

}  // namespace zelt::testing
