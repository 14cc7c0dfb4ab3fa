// Photo documents as the user waits on them: photo_stage_one of a 12-megapixel
// phone photo (4032 × 3024, EXIF orientation 6) as JPEG and as HEIC, beside
// decoding the same file alone; and photo_assemble of 50 staged pages at
// rotation 0 (embedded as they are) and at rotation 90 (decoded, turned and
// encoded anew), beside the plain write of a file of the same size.
// Counters: milliseconds of the fastest run and the ratio to the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "core/files.h"
#include "command_table/calls.h"
#include "documents/photos/photo_jpeg.h"
#include "imaging/heif_decode.h"
#include "imaging/jpeg_decode.h"
#include "support/photo_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/test_core.h"

#include "bench_timing.h"

namespace zelt {
namespace {

using bench::seconds_of_run;
using bench::call_ok;

namespace fs = std::filesystem;

void BM_PhotoStageOne(benchmark::State& state) {
  testing::TestCore t;
  create_dirs(t.data_dir);
  testing::TempDir photos;
  // The fixtures are built before the loop, and both files come from the same pixels and the same
  // EXIF block, so the JPEG and HEIC figures differ by format and not by content.
  const auto picture = testing::pattern_image(4032, 3024, 3);
  const std::string exif = testing::exif_tiff(testing::ExifFields{6, "2023:05:01 12:34:56"});
  const std::string jpeg = testing::jpeg_with_exif(picture, exif, 85);
  write_file_atomic(photos / "photo.jpg", jpeg);
  write_file_atomic(photos / "photo.heic", testing::heic_file(picture, 6, exif));
  // Each call stages under the same directory and stem, so later runs, of either format, meet
  // whatever an earlier one left there.
  const auto stage = [&](const char* file) {
    return call_ok(t, "photo_stage_one", {{"src", (photos / file).string()},
                                       {"staging_dir", (t.data_dir / "photo-staging" / "s1").string()},
                                       {"stem", "p"}});
  };
  double jpeg_stage = std::numeric_limits<double>::max(), jpeg_decode = jpeg_stage, heic_stage = jpeg_stage,
         heic_decode = jpeg_stage;
  for (auto _ : state) {
    jpeg_stage = std::min(jpeg_stage, seconds_of_run(state, [&] { return stage("photo.jpg"); }));
    // Decodes from the bytes in memory, while the stage command starts from the file, so the JPEG
    // ratio also holds the cost of reading it. The width is still 4032 because this decoder leaves
    // the EXIF orientation unapplied.
    jpeg_decode = std::min(jpeg_decode, seconds_of_run(state, [&] { return imaging::decode_jpeg(jpeg).width == 4032; }));
    heic_stage = std::min(heic_stage, seconds_of_run(state, [&] { return stage("photo.heic"); }));
    heic_decode = std::min(heic_decode, seconds_of_run(state, [&] {
                             // This baseline reads the file itself. The expected width is 3024,
                             // the height of the source picture, because the HEIC decoder hands
                             // the image back already turned.
                             return imaging::decode_heif_file(photos / "photo.heic").image.width == 3024;
                           }));
  }
  state.counters["jpeg_12mp_stage_ms"] = jpeg_stage * 1000;
  state.counters["jpeg_12mp_decode_ms"] = jpeg_decode * 1000;
  // Time over time, so lower is better and 1 would mean that staging costs no more than the
  // decode. The ratios in the office benchmark run the other way.
  state.counters["jpeg_12mp_vs_decode"] = jpeg_stage / jpeg_decode;
  state.counters["heic_12mp_stage_ms"] = heic_stage * 1000;
  state.counters["heic_12mp_decode_ms"] = heic_decode * 1000;
  state.counters["heic_12mp_vs_decode"] = heic_stage / heic_decode;
}
BENCHMARK(BM_PhotoStageOne)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PhotoAssemble(benchmark::State& state) {
  testing::TestCore t;
  const fs::path staging = t.data_dir / "photo-staging" / "s1";
  create_dirs(staging);
  // Both lists name the same 50 files and differ only in the rotation beside each path, so the gap
  // between the two timings comes from the turning.
  Json upright = Json::array(), turned = Json::array();
  for (int i = 0; i < 50; ++i) {
    const fs::path page = staging / fmt::format("p{}.jpg", i);
    // The pages are encoded by the photo code's own encoder at its page quality, before any timing
    // starts.
    write_file_atomic(page, documents::encode_photo_jpeg(testing::pattern_image(2200, 1650, 3, 8),
                                                         documents::kPhotoPageQuality));
    upright.push_back({page.string(), 0});
    turned.push_back({page.string(), 90});
  }
  const std::string output = (t.data_dir / "documents" / "album.pdf").string();
  double rotation_0 = std::numeric_limits<double>::max(), rotation_90 = rotation_0, plain_write = rotation_0;
  for (auto _ : state) {
    rotation_0 = std::min(rotation_0, seconds_of_run(state, [&] {
                            return call_ok(t, "photo_assemble", {{"pages", upright}, {"output_path", output}});
                          }));
    // Has to stay between the two assemblies, since both write album.pdf: read later, it would
    // give the baseline the size of the rotated album. It's also outside seconds_of_run, so
    // reading isn't counted as part of the plain write.
    const std::string bytes = read_file_or_throw(output);
    plain_write = std::min(plain_write, seconds_of_run(state, [&] {
                             // Goes to a file of its own, so album.pdf is left alone. The lambda
                             // returns true to report success as the other timed calls do.
                             write_file_truncating(t.data_dir / "plain.bin", bytes, FinalLink::Follow);
                             return true;
                           }));
    rotation_90 = std::min(rotation_90, seconds_of_run(state, [&] {
                             return call_ok(t, "photo_assemble", {{"pages", turned}, {"output_path", output}});
                           }));
  }
  state.counters["assemble_50_rot0_ms"] = rotation_0 * 1000;
  state.counters["assemble_50_rot90_ms"] = rotation_90 * 1000;
  state.counters["plain_write_ms"] = plain_write * 1000;
  state.counters["rot0_vs_plain_write"] = rotation_0 / plain_write;
  // Compares the two assemblies with each other, so it shows what decoding, turning and encoding
  // 50 pages adds over embedding them.
  state.counters["rot90_vs_rot0"] = rotation_90 / rotation_0;
}
BENCHMARK(BM_PhotoAssemble)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
