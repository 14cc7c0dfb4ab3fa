/*
 * Runs the photo commands against real files: staging turns a photo into an upright page and a
 * thumbnail, assembling joins staged pages into a PDF, and cleanup deletes staging folders. Each
 * test works in a PhotoDocumentsCore, whose put() and at() place and name files in the data
 * directory the commands are confined to. PDFs are checked as bytes, either against a document
 * built here or by following their offsets, and also with qpdf. Refusals are compared by their
 * exact text where it is predictable, together with the absence of side effects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/files.h"
#include "command_table/calls.h"
#include "documents/photos/photo_jpeg.h"
#include "imaging/jpeg_decode.h"
#include "imaging/jpeg_header.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/pdf_builder.h"
#include "support/pdf_fixtures.h"
#include "support/photo_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::ExifFields;

// A core whose PDFium is the build tree's copy (or none), optionally on a data
// directory of the test's choosing.
struct PhotoDocumentsCore {
  PhotoDocumentsCore() : t(config()) { create_dirs(t.data_dir); }
  // The TestCore is built first and then given a second Core on the chosen directory, sharing the
  // first one's clock, events and computer name. t.data_dir has to be changed along with it, or
  // at() and put() would point into the old directory.
  explicit PhotoDocumentsCore(const fs::path& data_dir) : t(config()) {
    CoreDeps deps;
    deps.paths = std::make_shared<platform::FixedAppPaths>(data_dir);
    deps.clock = t.clock;
    deps.events = t.events;
    deps.computer_name = t.computer_name;
    deps.config = config();
    t.core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
    t.data_dir = data_dir;
    create_dirs(data_dir);
  }
  static AppConfig config() {
    AppConfig c;
    c.pdfium.folders = {testing::build_pdfium_dir()};
    // A name that no system library has, so an installed PDFium cannot stand in when the build
    // tree has none.
    c.pdfium.system_library = "libpdfium-missing-for-tests.so";
    return c;
  }
  Answer call(const char* command, const Json& args) { return t.call(command, dump_compact(Json{{"args", args}})); }
  // Returns the error text of a call that must fail. The check is non-fatal, so an unexpected
  // success is reported with its value and the caller's loop goes on. An answer that is no string
  // comes back as JSON text.
  std::string refusal(const char* command, const Json& args) {
    const Answer a = call(command, args);
    EXPECT_FALSE(a.ok) << dump_compact(a.value);
    return a.value.is_string() ? a.value.get<std::string>() : dump_compact(a.value);
  }
  // The parts are joined without normalising, so ".." steps reach the command exactly as the test
  // wrote them.
  std::string at(const std::string& relative) const { return (t.data_dir / relative).string(); }
  // Writes a file of the data directory, its folders made first.
  void put(const std::string& relative, const std::string& bytes) const {
    create_dirs((t.data_dir / relative).parent_path());
    write_file_atomic(t.data_dir / relative, bytes);
  }
  testing::TestCore t;
};

// A staged page as photo_stage_one writes it.
std::string staged_page(std::uint32_t width, std::uint32_t height) {
  return documents::encode_photo_jpeg(testing::pattern_image(width, height, 3), documents::kPhotoPageQuality);
}

// Pages in their two-element form, [path, rotation].
Json page_list(const std::vector<std::pair<std::string, int>>& pages) {
  // Built with Json::array explicitly, because a braced list of a string and a number could
  // otherwise be read in other ways, and an empty list must still be an array.
  Json out = Json::array();
  for (const auto& [path, rotation] : pages) out.push_back(Json::array({path, rotation}));
  return out;
}

// Cuts out the first JPEG stream at or after from. The length comes from the dictionary instead of
// a search for "endstream", since JPEG data may hold any bytes. The 27 is the length of the search
// text up to the number, and the 10 is that of ">>\nstream\n". The PDF must contain such an image,
// because a failed search is not handled.
std::string image_stream(const std::string& pdf, std::size_t from = 0) {
  const std::size_t length_at = pdf.find("/Filter /DCTDecode /Length ", from);
  const std::size_t length = std::stoul(pdf.substr(length_at + 27));
  const std::size_t start = pdf.find(">>\nstream\n", length_at) + 10;
  return pdf.substr(start, length);
}

TEST(PhotoStageOneTest, APhoneJpegStagesUprightInsideTheDataDirectory) {
  PhotoDocumentsCore c;
  testing::TempDir photos;  // the photo may be anywhere
  // Orientation 6 means the stored 4032x3024 picture is shown turned by a quarter, as 3024x4032.
  // Scaled to a height of 2200 the width is 3024 * 2200 / 4032 = 1650, the size expected below.
  write_file_atomic(photos / "IMG_0001.JPG",
                    testing::jpeg_with_exif(testing::pattern_image(4032, 3024, 3),
                                            testing::exif_tiff(ExifFields{6, "2023:05:01 12:34:56"}), 80));
  const Answer a = c.call("photo_stage_one", {{"src", (photos / "IMG_0001.JPG").string()},
                                              {"staging_dir", c.at("photo-staging/s1")},
                                              {"stem", "p1"}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(dump_compact(a.value),
            dump_compact(Json{{"page_path", c.at("photo-staging/s1/p1.jpg")},
                              {"thumb_path", c.at("photo-staging/s1/p1.thumb.jpg")},
                              {"taken_at", "2023-05-01T12:34:56"},
                              {"width", 1650},
                              {"height", 2200}}));
  // The thumbnail keeps the upright shape: 320 high gives 3024 * 320 / 4032 = 240 wide.
  const auto thumb = imaging::read_jpeg_header(read_file_or_throw(c.at("photo-staging/s1/p1.thumb.jpg")));
  EXPECT_EQ(thumb.width, 240u);
  EXPECT_EQ(thumb.height, 320u);
}

TEST(PhotoStageOneTest, TheStemAndTheStagingFolderAreCheckedBeforeAnythingIsWritten) {
  PhotoDocumentsCore c;
  testing::TempDir outside;
  write_file_atomic(outside / "p.png", testing::png_file(testing::pattern_image(40, 30, 3)));
  const std::string src = (outside / "p.png").string();
  struct Case {
    std::string staging_dir;
    std::string stem;
    std::string answer;
  };
  // Stems with a separator or a parent step are refused by name. For the folder, a ".." step is
  // refused as such, an absolute path elsewhere as outside, and a relative or empty path as
  // invalid.
  const Case cases[] = {
      {c.at("photo-staging/s1"), "a/b", "Invalid filename: a/b"},
      {c.at("photo-staging/s1"), "a\\b", "Invalid filename: a\\b"},
      {c.at("photo-staging/s1"), "../x", "Invalid filename: ../x"},
      {c.at("photo-staging/s1"), "..", "Invalid filename: .."},
      {c.at("photo-staging/../../s1"), "p", "Access denied: parent traversal"},
      {(outside.path() / "photo-staging").string(), "p", "Access denied: path outside app data directory"},
      {"no-such-folder-here/photo-staging", "p", "Invalid path"},
      {"", "p", "Invalid path"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(c.refusal("photo_stage_one", {{"src", src}, {"staging_dir", k.staging_dir}, {"stem", k.stem}}), k.answer)
        << k.staging_dir << " " << k.stem;
  // Creating the staging folder is already a write, so after these refusals not even the folder
  // may exist.
  EXPECT_FALSE(fs::exists(c.at("photo-staging")));
  EXPECT_FALSE(fs::exists(outside / "photo-staging"));
  // Two points inside a name are no parent step.
  const Answer dots = c.call("photo_stage_one", {{"src", src}, {"staging_dir", c.at("photo-staging/a..b")}, {"stem", "p"}});
  ASSERT_TRUE(dots.ok) << dots.value;
  EXPECT_TRUE(fs::exists(c.at("photo-staging/a..b/p.jpg")));
}

// The photo document as it must be laid out, built here from its pieces.
std::string expected_pdf(const std::vector<std::pair<std::string, std::pair<const char*, const char*>>>& pages,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pixels) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  // Notes the offset before appending, so it points at the "n 0 obj" line. Objects must be added
  // in number order, because the table below takes offsets[k] as the place of object k + 1.
  const auto object = [&](std::size_t n, const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n", n) + body + "\nendobj\n";
  };
  std::string kids;
  // Objects 1 and 2 are the catalog and the page tree, and each page then takes three: page,
  // content, image. Page 0 has 3, 4 and 5, page 1 has 6, 7 and 8, so the kids are 3, 6, 9 and so
  // on.
  for (std::size_t i = 0; i < pages.size(); ++i) kids += fmt::format("{}{} 0 R", i ? " " : "", 3 * i + 3);
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  object(2, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto& [jpeg, size] = pages[i];
    const auto [w, h] = size;
    object(3 * i + 3, fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Contents {} 0 R /Resources << "
                                  "/XObject << /Im0 {} 0 R >> >> >>",
                                  w, h, 3 * i + 4, 3 * i + 5));
    // An image is drawn into a unit square, so the matrix scales it by the page's width and height
    // to fill the page.
    const std::string content = fmt::format("q {} 0 0 {} 0 0 cm /Im0 Do Q", w, h);
    object(3 * i + 4, fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content));
    object(3 * i + 5, fmt::format("<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceRGB "
                                  "/BitsPerComponent 8 /Filter /DCTDecode /Length {} >>\nstream\n",
                                  pixels[i].first, pixels[i].second, jpeg.size()) +
                          jpeg + "\nendstream");
  }
  // Taken before the table is appended, since startxref must give the position of the word "xref".
  const std::size_t xref = pdf.size();
  // The count includes the free entry 0, hence the plus one. Entries must be exactly 20 bytes,
  // which is why there is a space before each line break.
  pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", offsets.size() + 1);
  for (const auto offset : offsets) pdf += fmt::format("{:010} 00000 n \n", offset);
  pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", offsets.size() + 1, xref);
  return pdf;
}

TEST(PhotoAssembleTest, OnePageAtRotationZeroIsTheFileLaidOutByteForByteWithThePageUnchanged) {
  PhotoDocumentsCore c;
  const std::string page = staged_page(2200, 1650);
  c.put("photo-staging/s1/p1.jpg", page);
  const Answer a = c.call("photo_assemble", {{"pages", Json::array({Json{{"path", c.at("photo-staging/s1/p1.jpg")}, {"rotation", 0}}})},
                                             {"output_path", c.at("documents/album.pdf")}});
  ASSERT_TRUE(a.ok) << a.value;
  const std::string pdf = read_file_or_throw(c.at("documents/album.pdf"));
  // Pixels become points at 72 / 200: 2200 * 0.36 = 792 and 1650 * 0.36 = 594. The sizes are
  // passed as text so the two decimals are part of the comparison.
  EXPECT_EQ(pdf, expected_pdf({{page, {"792.00", "594.00"}}}, {{2200, 1650}}));
  EXPECT_NE(pdf.find("/MediaBox [0 0 792.00 594.00]"), std::string::npos);
  EXPECT_NE(pdf.find("stream\nq 792.00 0 0 594.00 0 0 cm /Im0 Do Q\nendstream"), std::string::npos);
  EXPECT_NE(pdf.find("/Width 2200 /Height 1650"), std::string::npos);
  // Five objects for a single page plus the free entry 0 make a size of 6.
  EXPECT_NE(pdf.find("<< /Size 6 /Root 1 0 R >>"), std::string::npos);
  // An unturned three-colour JPEG is copied in as it is, so it loses no quality from a second
  // encoding.
  EXPECT_EQ(image_stream(pdf), page);
  EXPECT_EQ(dump_compact(a.value), fmt::format(R"({{"page_count":1,"file_size":{}}})", pdf.size()));
  EXPECT_EQ(testing::qpdf_check(c.at("documents/album.pdf")), 0);
}

TEST(PhotoAssembleTest, TurnedPagesAreEncodedAnewAtTheirTurnedSize) {
  PhotoDocumentsCore c;
  const std::string page = staged_page(2200, 1650);
  c.put("photo-staging/s1/p1.jpg", page);
  struct Case {
    int rotation;
    const char* media_box;
    std::uint32_t width, height;
  };
  // A quarter turn swaps the sides of both the page box and the pixels; a half turn keeps them.
  const Case cases[] = {{90, "[0 0 594.00 792.00]", 1650, 2200},
                        {180, "[0 0 792.00 594.00]", 2200, 1650},
                        {270, "[0 0 594.00 792.00]", 1650, 2200}};
  for (const auto& k : cases) {
    const Answer a = c.call("photo_assemble", {{"pages", page_list({{c.at("photo-staging/s1/p1.jpg"), k.rotation}})},
                                               {"output_path", c.at("documents/turned.pdf")}});
    ASSERT_TRUE(a.ok) << a.value;
    const std::string pdf = read_file_or_throw(c.at("documents/turned.pdf"));
    EXPECT_NE(pdf.find(std::string("/MediaBox ") + k.media_box), std::string::npos) << k.rotation;
    EXPECT_NE(pdf.find(fmt::format("/Width {} /Height {}", k.width, k.height)), std::string::npos) << k.rotation;
    const std::string jpeg = image_stream(pdf);
    // For 180 degrees the size stays the same, so differing bytes are what shows that the picture
    // was encoded again.
    EXPECT_NE(jpeg, page);
    const auto header = imaging::read_jpeg_header(jpeg);
    EXPECT_EQ(header.width, k.width);
    EXPECT_EQ(header.height, k.height);
    EXPECT_EQ(header.components, 3);
  }
}

TEST(PhotoAssembleTest, ThreePagesAreKidsThreeSixNineAndEveryOffsetLandsOnItsObject) {
  PhotoDocumentsCore c;
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(c.at(fmt::format("photo-staging/s1/p{}.jpg", i)));
    // The middle page is narrower so its box can be told apart: 1237 * 0.36 = 445.32. The
    // different stream lengths also keep the object offsets from being evenly spaced.
    c.put(fmt::format("photo-staging/s1/p{}.jpg", i), staged_page(i == 1 ? 1237 : 2200, 1650));
  }
  // Turning the last page mixes copied and newly encoded images in one document, so its lengths
  // and offsets must come from the bytes actually written.
  const Answer a = c.call("photo_assemble", {{"pages", page_list({{paths[0], 0}, {paths[1], 0}, {paths[2], 90}})},
                                             {"output_path", c.at("documents/album.pdf")}});
  ASSERT_TRUE(a.ok) << a.value;
  const std::string pdf = read_file_or_throw(c.at("documents/album.pdf"));
  EXPECT_EQ(a.value["page_count"], 3);
  EXPECT_EQ(a.value["file_size"], pdf.size());
  EXPECT_NE(pdf.find("<< /Type /Pages /Kids [3 0 R 6 0 R 9 0 R] /Count 3 >>"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [0 0 445.32 594.00]"), std::string::npos);
  EXPECT_NE(pdf.find("<< /Size 12 /Root 1 0 R >>"), std::string::npos);
  // Searched from the end, because the table follows the image data. Twelve entries are the free
  // one, the catalog, the page tree and three objects for each of three pages.
  const std::size_t xref = pdf.rfind("xref\n0 12\n");
  ASSERT_NE(xref, std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  EXPECT_NE(pdf.find(fmt::format("startxref\n{}\n", xref)), std::string::npos);
  // Skips the ten bytes of "xref\n0 12\n" and takes the twelve entries of 20 bytes.
  const std::string entries = pdf.substr(xref + 10, 12 * 20);
  EXPECT_EQ(entries.substr(0, 20), "0000000000 65535 f \n");
  // Entry n describes object n: its first ten digits are an offset, and the text found there must
  // be that object's own header. Entry 0 is the free one, checked above.
  for (int n = 1; n < 12; ++n) {
    const std::string entry = entries.substr(n * 20, 20);
    EXPECT_EQ(entry.substr(10), " 00000 n \n");
    const std::size_t offset = std::stoul(entry.substr(0, 10));
    EXPECT_EQ(pdf.substr(offset, fmt::format("{} 0 obj\n", n).size()), fmt::format("{} 0 obj\n", n)) << n;
  }
  EXPECT_EQ(testing::qpdf_check(c.at("documents/album.pdf")), 0);
  // The document reads back page by page.
  const Answer units = c.call("doc_read_units", {{"path", c.at("documents/album.pdf")}});
  ASSERT_TRUE(units.ok) << units.value;
  EXPECT_EQ(units.value["doc_format"], "pdf");
  EXPECT_EQ(units.value["total_units"], 3);
}

TEST(PhotoAssembleTest, PagesThatAreNoThreeColourJpegAreEncodedAnewRatherThanEmbeddedBroken) {
  PhotoDocumentsCore c;
  // One channel makes a grey JPEG, which has the right file type but too few components to be
  // embedded as it is.
  imaging::Image grey = testing::pattern_image(300, 200, 1);
  const struct {
    const char* name;
    std::string bytes;
  } pages[] = {
      {"photo-staging/s1/scan.png", testing::png_file(testing::pattern_image(300, 200, 4))},
      {"photo-staging/s1/grey.jpg", testing::jpeg_file(grey)},
      {"photo-staging/s1/lossless.webp", testing::webp_file(testing::pattern_image(300, 200, 3))},
  };
  for (const auto& page : pages) {
    c.put(page.name, page.bytes);
    const Answer a = c.call("photo_assemble", {{"pages", page_list({{c.at(page.name), 0}})}, {"output_path", c.at("documents/m.pdf")}});
    ASSERT_TRUE(a.ok) << a.value;
    const std::string pdf = read_file_or_throw(c.at("documents/m.pdf"));
    const std::string jpeg = image_stream(pdf);
    const auto header = imaging::read_jpeg_header(jpeg);
    // The image object declares DeviceRGB, so the data must have three components even where the
    // source had one or four.
    EXPECT_EQ(header.components, 3) << page.name;
    EXPECT_EQ(header.width, 300u) << page.name;
    // The box follows the pixel size as for staged pages: 300 * 0.36 = 108 and 200 * 0.36 = 72.
    EXPECT_NE(pdf.find("/MediaBox [0 0 108.00 72.00]"), std::string::npos) << page.name;
    EXPECT_EQ(testing::qpdf_check(c.at("documents/m.pdf")), 0) << page.name;
  }
}

TEST(PhotoAssembleTest, RefusalsComeBeforeAnyFileIsReadOrWritten) {
  PhotoDocumentsCore c;
  testing::TempDir outside;
  c.put("photo-staging/s1/p.jpg", staged_page(40, 30));
  c.put("photo-staging/s1/text.jpg", "not a picture");
  const std::string good = c.at("photo-staging/s1/p.jpg"), out = c.at("documents/o.pdf");
  struct Case {
    Json pages;
    std::string output;
    std::string answer;
  };
  // The cases also show the order of the checks. An empty list is refused for that reason although
  // its output lies outside. Several put a good page first, so a refusal of the second must still
  // leave no output. A missing page gives a plain IO error at rotation 0, but "Bad staged page"
  // when it has to be turned.
  const Case cases[] = {
      {Json::array(), (outside.path() / "o.pdf").string(), "No photos to assemble"},
      {page_list({{good, 45}}), out, "Invalid rotation 45"},
      {page_list({{good, 0}, {good, -90}}), out, "Invalid rotation -90"},
      {page_list({{good, 0}}), (outside.path() / "o.pdf").string(), "Access denied: path outside app data directory"},
      {page_list({{good, 0}, {(outside.path() / "p.jpg").string(), 0}}), out,
       "Access denied: path outside app data directory"},
      {page_list({{good, 0}, {c.at("photo-staging/s1/../../x.jpg"), 0}}), out, "Access denied: parent traversal"},
      {page_list({{good, 0}, {c.at("photo-staging/s1/missing.jpg"), 0}}), out, "IO error: No such file or directory (os error 2)"},
      {page_list({{good, 0}, {c.at("photo-staging/s1/missing.jpg"), 90}}), out,
       "Bad staged page: No such file or directory (os error 2)"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c.refusal("photo_assemble", {{"pages", k.pages}, {"output_path", k.output}}), k.answer) << k.pages;
    // Checked after each case, so a file left behind is tied to the input that caused it.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(outside / "o.pdf"));
  }
  // Compares the prefix alone, because the rest of the message depends on how decoding failed.
  EXPECT_EQ(c.refusal("photo_assemble", {{"pages", page_list({{c.at("photo-staging/s1/text.jpg"), 90}})}, {"output_path", out}})
                .rfind("Bad staged page: ", 0),
            0u);
  // An output in folders that do not exist yet: they are made.
  const Answer a = c.call("photo_assemble", {{"pages", page_list({{good, 0}})}, {"output_path", c.at("documents/2026/trip/o.pdf")}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(fs::file_size(c.at("documents/2026/trip/o.pdf")), a.value["file_size"].get<std::uint64_t>());
}

TEST(PhotoCleanupTest, OnlyFoldersNamedPhotoStagingBelowTheDataDirectoryGo) {
  PhotoDocumentsCore c;
  c.put("photo-staging/s1/p.jpg", "x");
  c.put("documents/keep.pdf", "x");
  c.put("photo-staging/file", "x");
  // The link sits inside the staging folder but leads to the documents, so following it during
  // deletion would remove keep.pdf.
  fs::create_symlink(c.at("documents"), c.at("photo-staging/link"));
  EXPECT_EQ(c.refusal("photo_cleanup", {{"staging_dir", c.at("documents")}}), "Refusing to delete outside photo-staging");
  // The path contains a photo-staging part but leads out of it again, so it is refused for the
  // ".." step.
  EXPECT_EQ(c.refusal("photo_cleanup", {{"staging_dir", c.at("photo-staging/../documents")}}),
            "Access denied: parent traversal");
  // A plain file in the staging folder is an error, not something to delete; it is still there
  // when the whole folder goes at the end.
  EXPECT_EQ(c.refusal("photo_cleanup", {{"staging_dir", c.at("photo-staging/file")}}), "IO error: Not a directory (os error 20)");
  Answer a = c.call("photo_cleanup", {{"staging_dir", c.at("photo-staging/s1")}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_TRUE(a.value.is_null());
  EXPECT_FALSE(fs::exists(c.at("photo-staging/s1")));
  // Cleaning up twice is fine.
  a = c.call("photo_cleanup", {{"staging_dir", c.at("photo-staging/s1")}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_TRUE(a.value.is_null());
  // A link goes itself; what it points at stays.
  ASSERT_TRUE(c.call("photo_cleanup", {{"staging_dir", c.at("photo-staging/link")}}).ok);
  // Uses is_symlink because exists would follow the link and tell about its target.
  EXPECT_FALSE(fs::is_symlink(c.at("photo-staging/link")));
  EXPECT_TRUE(fs::exists(c.at("documents/keep.pdf")));
  // The staging root itself may be removed too, with the file still in it.
  ASSERT_TRUE(c.call("photo_cleanup", {{"staging_dir", c.at("photo-staging")}}).ok);
  EXPECT_FALSE(fs::exists(c.at("photo-staging")));
  EXPECT_TRUE(fs::exists(c.at("documents/keep.pdf")));
}

TEST(PhotoCleanupTest, ADataDirectoryInsideAFolderNamedPhotoStagingDoesNotOpenItsOtherFolders) {
  testing::TempDir root;
  // The data directory's own path now contains "photo-staging", so the name counts only in the
  // part below the data directory. Matching the full path would let documents, or the data
  // directory itself, be deleted.
  PhotoDocumentsCore c(root / "photo-staging" / "zelt");
  c.put("documents/keep.pdf", "x");
  c.put("photo-staging/s1/p.jpg", "x");
  EXPECT_EQ(c.refusal("photo_cleanup", {{"staging_dir", c.at("documents")}}), "Refusing to delete outside photo-staging");
  EXPECT_EQ(c.refusal("photo_cleanup", {{"staging_dir", c.t.data_dir.string()}}),
            "Refusing to delete outside photo-staging");
  EXPECT_TRUE(fs::exists(c.at("documents/keep.pdf")));
  // A real staging folder below this data directory can still be cleaned, so the outer name does
  // not block it either.
  ASSERT_TRUE(c.call("photo_cleanup", {{"staging_dir", c.at("photo-staging/s1")}}).ok);
  EXPECT_FALSE(fs::exists(c.at("photo-staging/s1")));
}

}  // namespace
}  // namespace zelt
