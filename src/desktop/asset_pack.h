#pragma once
// The build step that turns the front end's build folder into the embedded
// asset table: one brotli stream per file, the policy source of every script
// and the inline sources of every page.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::desktop {

struct PackedAsset {
  std::string key;     // "/" + relative path with "/" separators
  std::string stored;  // brotli stream, window bits 22
  std::size_t unpacked_size = 0;
};

struct AssetPack {
  std::vector<PackedAsset> assets;         // sorted by key
  std::vector<std::string> script_hashes;  // one per script, in key order
  std::map<std::string, std::vector<std::string>, std::less<>> page_sources;
};

// "'sha256-" + standard Base64 of the SHA-256 digest + "'".
std::string sha256_source(std::string_view bytes);
// The policy sources of a page's inline <script> and <style> blocks.
std::vector<std::string> inline_sources(std::string_view html);
bool is_script_key(std::string_view key);
bool is_page_key(std::string_view key);

// Throws std::runtime_error when the folder cannot be read.
AssetPack pack_folder(const std::filesystem::path& dist, int quality);

}  // namespace zelt::desktop
