/*
 * Turns the build folder into compressed assets plus the hashes a content-security policy needs.
 * pack_folder reads the regular files, compresses them and takes a page's inline hashes from the
 * raw bytes; after sorting by key it hashes the scripts. Inline blocks are found by a plain text
 * scan, not by an HTML parser, and sha256_source formats the hash in both cases.
 */
#include "desktop/asset_pack.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "core/base64.h"
#include "core/files.h"
#include "desktop/asset_table.h"

namespace zelt::desktop {

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The bodies of <tag ...>body</tag> blocks; for scripts only those without src.
std::vector<std::string_view> inline_blocks(std::string_view html, std::string_view tag) {
  std::vector<std::string_view> out;
  // Tags are matched in the lowered copy, while bodies are cut from html: the lengths are equal,
  // so positions agree, and a hash needs the body's exact bytes.
  std::string low = lower(html);
  std::string open = "<" + std::string(tag);
  std::string close = "</" + std::string(tag);
  std::size_t pos = 0;
  while ((pos = low.find(open, pos)) != std::string::npos) {
    std::size_t after = pos + open.size();
    // A longer tag name that merely starts alike, such as "scripts", is passed over.
    if (after < low.size() && low[after] != '>' && low[after] != ' ' && low[after] != '\t' && low[after] != '\n') {
      pos = after;
      continue;
    }
    std::size_t gt = low.find('>', after);
    if (gt == std::string::npos) break;
    std::string_view attrs = std::string_view(low).substr(after, gt - after);
    std::size_t end = low.find(close, gt + 1);
    if (end == std::string::npos) break;
    bool external = tag == "script" && attrs.find("src") != std::string_view::npos;
    // For a bare script tag at position 0 with the body "a", gt is 7 and end is 9, so one
    // character from position 8 is taken.
    if (!external) out.push_back(html.substr(gt + 1, end - gt - 1));
    pos = end + close.size();
  }
  return out;
}

}  // namespace

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
  return "'sha256-" + base64_encode(digest, size) + "'";
}

std::vector<std::string> inline_sources(std::string_view html) {
  std::vector<std::string> out;
  for (std::string_view tag : {"script", "style"})
    for (auto body : inline_blocks(html, tag)) out.push_back(sha256_source(body));
  return out;
}

bool is_script_key(std::string_view key) { return ends_with(key, ".js") || ends_with(key, ".mjs"); }
bool is_page_key(std::string_view key) { return ends_with(key, ".html"); }

AssetPack pack_folder(const std::filesystem::path& dist, int quality) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dist, ec))
    throw std::runtime_error("the front-end build folder is missing: " + dist.string());
  AssetPack pack;
  // An increment that fails sets ec and ends the loop; the check after it keeps a partly read
  // folder from passing as a whole pack.
  for (auto it = std::filesystem::recursive_directory_iterator(dist, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string key = "/" + std::filesystem::relative(it->path(), dist).generic_string();
    std::string bytes = read_file_or_throw(it->path());
    pack.assets.push_back({key, brotli_compress(bytes, quality), bytes.size()});
    if (is_page_key(key)) pack.page_sources[key] = inline_sources(bytes);
  }
  if (ec) throw std::runtime_error("the front-end build folder could not be read: " + ec.message());
  // Directory order is unspecified; sorting gives the assets, and the script hashes taken from
  // them below, a stable order.
  std::sort(pack.assets.begin(), pack.assets.end(),
            [](const PackedAsset& a, const PackedAsset& b) { return a.key < b.key; });
  // Hashing the unpacked stream covers the same bytes a reader of the stored asset gets.
  for (const auto& a : pack.assets)
    if (is_script_key(a.key)) pack.script_hashes.push_back(sha256_source(*brotli_decompress(a.stored, a.unpacked_size)));
  return pack;
}

}  // namespace zelt::desktop
