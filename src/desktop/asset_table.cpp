/*
 * Holds the embedded assets as brotli streams and unpacks one anew at every get. The constructor
 * sorts the entries by key, which the binary search in find relies on; csp_hashes joins the
 * scripts' hashes with the sources of one page. The two free functions are the matching packer and
 * unpacker: the first throws when it fails, the second returns nothing.
 */
#include "desktop/asset_table.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace zelt::desktop {

AssetTable::AssetTable(std::vector<AssetEntry> entries, std::vector<std::string> script_hashes,
                       std::map<std::string, std::vector<std::string>, std::less<>> page_sources)
    : entries_(std::move(entries)), script_hashes_(std::move(script_hashes)), page_sources_(std::move(page_sources)) {
  std::sort(entries_.begin(), entries_.end(), [](const AssetEntry& a, const AssetEntry& b) { return a.key < b.key; });
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  // lower_bound gives the first key not less than the wanted one, so a missing key lands on its
  // successor or the end; both mean not found.
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->stored, entry->unpacked_size);
}

std::vector<std::string> AssetTable::csp_hashes(std::string_view page) const {
  // The script hashes go to any page; one without an entry in page_sources_ gets just these.
  std::vector<std::string> out = script_hashes_;
  if (auto it = page_sources_.find(page); it != page_sources_.end())
    out.insert(out.end(), it->second.begin(), it->second.end());
  return out;
}

std::string brotli_compress(std::string_view bytes, int quality) {
  BrotliEncoderState* enc = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  if (!enc) throw std::runtime_error("brotli encoder could not be created");
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_QUALITY, static_cast<std::uint32_t>(quality));
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_LGWIN, 22);
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_SIZE_HINT, static_cast<std::uint32_t>(bytes.size()));
  std::string out;
  std::size_t avail_in = bytes.size();
  const std::uint8_t* next_in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::uint8_t buffer[65536];
  // All input is offered with FINISH from the first call, so the loop goes on draining output, up
  // to 64 KiB a round, until the encoder reports its end.
  while (true) {
    std::size_t avail_out = sizeof buffer;
    std::uint8_t* next_out = buffer;
    if (!BrotliEncoderCompressStream(enc, BROTLI_OPERATION_FINISH, &avail_in, &next_in, &avail_out, &next_out,
                                     nullptr)) {
      BrotliEncoderDestroyInstance(enc);
      throw std::runtime_error("brotli compression failed");
    }
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - avail_out);
    if (BrotliEncoderIsFinished(enc)) break;
  }
  BrotliEncoderDestroyInstance(enc);
  return out;
}

std::optional<std::string> brotli_decompress(std::string_view stream, std::size_t size_hint) {
  BrotliDecoderState* dec = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!dec) return std::nullopt;
  std::string out;
  // The hint just reserves room; the length of the result comes from the stream.
  out.reserve(size_hint);
  std::size_t avail_in = stream.size();
  const std::uint8_t* next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::uint8_t buffer[4096];
  BrotliDecoderResult result;
  do {
    std::size_t avail_out = sizeof buffer;
    std::uint8_t* next_out = buffer;
    result = BrotliDecoderDecompressStream(dec, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - avail_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(dec);
  // A stream cut short ends the loop asking for more input, and bytes after the stream's end leave
  // avail_in above 0; both count as failure.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

}  // namespace zelt::desktop
