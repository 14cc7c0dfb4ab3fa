// The "EXIF" chunk of an extended WebP file, through libwebp's demuxer.
#include <webp/demux.h>

#include "imaging/exif_block.h"

namespace zelt::imaging {

std::optional<std::string> webp_exif_block(std::string_view bytes) {
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (!demux) return std::nullopt;
  std::optional<std::string> out;
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
    std::string_view block(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size);
    // Some writers keep JPEG's "Exif\0\0" in front of the TIFF data.
    constexpr std::string_view kExifMark{"Exif\0\0", 6};
    if (block.substr(0, kExifMark.size()) == kExifMark) block.remove_prefix(kExifMark.size());
    out = std::string(block);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demux);
  return out;
}

}  // namespace zelt::imaging
