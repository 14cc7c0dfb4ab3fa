#pragma once
// Release packages for tests: tar.gz archives built entry by entry (unsafe ones
// included), minisign key pairs and signatures made with the `minisign` tool,
// and snapshots of folder trees to prove that nothing changed.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::testing {

struct PackageEntry {
  enum class Kind { File, Folder, Link, HardLink, Fifo };
  Kind kind = Kind::File;
  std::string path;
  std::string data;  // file content, or the link's target
  int mode = 0644;
};

PackageEntry file_entry(std::string path, std::string content, int mode = 0644);
PackageEntry folder_entry(std::string path);
PackageEntry link_entry(std::string path, std::string target);

// A gzip-compressed tar of the entries, in order.
std::string make_tar_gz(const std::vector<PackageEntry>& entries);
// A package holding an executable bin/zelt with this content and a data file.
std::string make_release_package(std::string_view program_content);

// A key pair made by `minisign -G -W` in a folder of its own.
class MinisignKeyPair {
 public:
  explicit MinisignKeyPair(const std::filesystem::path& folder);
  // Base64 of the public-key file, as the configuration holds it.
  std::string configured_pubkey() const;
  // The signature file's text for these bytes (`minisign -S`, or `-l` for the legacy form).
  std::string sign(std::string_view bytes, bool legacy = false, std::string_view trusted_comment = "") const;
  // The signature of a release package signed as its file "zelt-<version>-<this target>.tar.gz".
  std::string sign_release(std::string_view bytes, const std::string& version, bool legacy = false) const;
  // The key files, as `minisign -G` wrote them.
  std::filesystem::path secret_key_file() const { return folder_ / "key.sec"; }
  std::filesystem::path public_key_file() const { return folder_ / "key.pub"; }

 private:
  std::string sign_as(std::string_view bytes, const std::string& file_name, bool legacy,
                      std::string_view trusted_comment) const;
  std::filesystem::path folder_;
  std::string public_file_;
};

// Every entry below `root` with its kind, permission bits and content (or link target).
std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root);

// An installation of version `version` with bin/zelt holding `program_content`:
// <root>/versions/<version>/..., <root>/current -> versions/<version>.
void make_installation(const std::filesystem::path& root, const std::string& version,
                       std::string_view program_content);

}  // namespace zelt::testing
