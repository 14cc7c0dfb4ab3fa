#pragma once
// The front end carried by the executable: every file of the build folder as
// one brotli stream (window bits 22), looked up by its exact key ("/index.html"),
// with the policy sources of its scripts.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::desktop {

struct AssetEntry {
  std::string_view key;     // "/" + path relative to the build folder
  std::string_view stored;  // the brotli stream
  std::size_t unpacked_size = 0;
};

class AssetTable {
 public:
  AssetTable() = default;
  // `entries` in any order; the table sorts them by key.
  AssetTable(std::vector<AssetEntry> entries, std::vector<std::string> script_hashes,
             std::map<std::string, std::vector<std::string>, std::less<>> page_sources);

  // The unpacked bytes of the asset with exactly this key.
  std::optional<std::string> get(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Every entry in table order.
  const std::vector<AssetEntry>& entries() const { return entries_; }
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }
  // The script hashes followed by the page's own inline sources.
  std::vector<std::string> csp_hashes(std::string_view page) const;

 private:
  const AssetEntry* find(std::string_view key) const;

  std::vector<AssetEntry> entries_;
  std::vector<std::string> script_hashes_;
  std::map<std::string, std::vector<std::string>, std::less<>> page_sources_;
};

// One brotli stream with a 4 MiB window (window bits 22).
std::string brotli_compress(std::string_view bytes, int quality);
// None when the stream is damaged.
std::optional<std::string> brotli_decompress(std::string_view stream, std::size_t size_hint);

// The embedded front end of this executable (generated at build time).
const AssetTable& embedded_assets();

}  // namespace zelt::desktop
