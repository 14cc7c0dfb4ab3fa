/*
 * Turns one stored document into text, choosing the way by the file's extension. Text files are
 * read directly and pictures get a fixed notice. The formats of kToolFirst go to MinerU, and when
 * that fails with an AppError, basic_extraction supplies the answer instead. Other extensions are
 * refused.
 */
#include "commands/files/file_extract_text.h"

#include <array>
#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "commands/files/app_data_files.h"
#include "commands/files/document_records.h"
#include "core/error.h"
#include "documents/app_data_path.h"
#include "documents/mineru/run_mineru.h"
#include "documents/native_open.h"
#include "documents/office/extract_pptx_text.h"
#include "documents/office/read_docx_units.h"
#include "documents/pdf/extract_pdf_text.h"
#include "documents/read_utf8_file.h"

namespace zelt::commands {

namespace {

using documents::ExtractedText;

constexpr std::array<std::string_view, 4> kToolFirst = {"pdf", "docx", "pptx", "xlsx"};
constexpr std::array<std::string_view, 5> kTextFiles = {"txt", "csv", "log", "md", "json"};
constexpr std::array<std::string_view, 7> kPictures = {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "webp"};

// Compares exactly, case included, so the lists and the extension have to be spelled alike,
// without the dot.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view ext) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

// The tool's own failure comes back as a value, so that only a failure of the
// worker itself ends the command without a fallback.
std::variant<ExtractedText, AppError> run_mineru_blocking(Core& core, const std::filesystem::path& file,
                                                          std::string_view ext) {
  // Only an AppError becomes a value; other exceptions pass on to run_blocking_work.
  try {
    return documents::run_mineru(core, file, ext).extracted;
  } catch (const AppError& e) {
    return e;
  }
}

// Reached only after the tool has failed on a kToolFirst format. An error thrown here ends the
// command, since no further fallback follows.
ExtractedText basic_extraction(const std::filesystem::path& file, std::string_view ext) {
  if (ext == "docx") return documents::extract_docx_text(file);
  if (ext == "pptx") return documents::extract_pptx_text(file);
  if (ext == "pdf") return documents::extract_pdf_text(file);
  return documents::read_utf8_file(file, ext);
}

}  // namespace

Json file_extract_text(CallContext& ctx) {
  auto args = ctx.args<FileExtractTextArgs>();
  Core& core = ctx.core();
  const auto file = documents::resolve_existing_app_data_path(core, args.path);
  const std::string ext = documents::open_extension(file);
  if (among(kTextFiles, ext)) return documents::to_json(documents::read_utf8_file(file, ext));
  // A successful answer, not an error: the notice stands in the place of the text, and the
  // picture's contents are not read.
  if (among(kPictures, ext)) return documents::to_json(ExtractedText{"OCR not yet available for Phase 1", 0, "image", {}});
  // Refused before the tool is started, so the steps below see only the four kToolFirst formats.
  if (!among(kToolFirst, ext)) throw AppError::other(fmt::format("Unsupported file format: .{}", ext));

  // The answer's image paths point into the tool's output folder, so it stays.
  auto ran = run_blocking_work(core, "MinerU task panicked", [&] { return run_mineru_blocking(core, file, ext); });
  // get_if gives null when the variant holds the AppError, which is why the std::get further down
  // cannot throw.
  if (auto* extracted = std::get_if<ExtractedText>(&ran)) {
    core.log().info(kFilesLogTarget, "MinerU extraction succeeded: {} chars, {} images", extracted->text.size(),
                    extracted->images.size());
    return documents::to_json(*extracted);
  }
  // The tool's error goes to the log alone; the page sees just the outcome of the basic
  // extraction.
  core.log().warn(kFilesLogTarget, "MinerU extraction failed ({}), falling back to basic extraction",
                  std::get<AppError>(ran).display());
  return documents::to_json(basic_extraction(file, ext));
}

}  // namespace zelt::commands
