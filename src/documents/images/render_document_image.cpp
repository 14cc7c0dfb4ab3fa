/*
 * Turns a picture reference into an encoded picture for the page. The reference is parsed first
 * and picks one of three sources: a PDF page, the file itself or an archive entry. The last two
 * share one path, which sniffs the kind, decodes, turns if asked, scales and encodes, while a PDF
 * page is drawn at its target width and goes straight to encoding. Library errors caught on the
 * way are rethrown as AppError.
 */
#include "documents/images/render_document_image.h"

#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/base64.h"
#include "core/error.h"
#include "core/files.h"
#include "documents/images/image_ref.h"
#include "documents/pdf/pdfium_page_render.h"
#include "documents/pdf/pdfium_page_use.h"
#include "documents/zip/document_zip.h"
#include "imaging/decode_image.h"
#include "imaging/exif_orientation.h"
#include "imaging/image_kind.h"
#include "imaging/orientation.h"
#include "imaging/resize.h"
#include "imaging/transfer_image.h"

namespace zelt::documents {

namespace {

// The size reported is that of the image passed in, so callers must scale before calling this.
DocImage doc_image(const imaging::Image& image, bool prefer_jpeg) {
  imaging::TransferImage sent = imaging::encode_transfer_image(image, prefer_jpeg);
  return DocImage{base64_encode(sent.bytes), std::move(sent.media_type), image.width, image.height};
}

// Here `page` counts from 1 while PDFium's index counts from 0. The parser has already refused 0,
// so the subtraction cannot wrap.
DocImage page_image(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                    const std::filesystem::path& file, std::uint32_t page, std::uint32_t width) {
  return with_pdfium_page(pdfium, resource_dir, file, page - 1, page, [&](const pdfium::Api& api, pdfium::FPDF_PAGE p) {
    // Drawn at the target width already: not scaled again.
    return doc_image(render_pdfium_page(api, p, width), false);
  });
}

std::string archive_entry(const std::filesystem::path& file, const std::string& name) {
  // Held in an optional so that the archive outlives the try block, which covers opening only;
  // read reports its failures through the entry's status instead.
  std::optional<DocumentZip> zip;
  try {
    zip.emplace(file);
  } catch (const ZipArchiveError& e) {
    throw AppError::other(fmt::format("Failed to open archive: {}", e.what()));
  }
  ZipEntryRead entry = zip->read(name);
  if (entry.status == ZipEntryRead::Status::Missing)
    throw AppError::other(fmt::format("Missing media {}: {}", name, entry.error));
  if (!entry.ok()) throw AppError::io(entry.error);
  return std::move(entry.bytes);
}

// How a picture's pixels are turned before they are scaled: a picture file
// as its EXIF says (a camera's portrait photo is stored on its side), a
// picture inside an Office file as it is stored.
enum class Turn { ByExif, AsStored };

DocImage picture_image(std::string_view bytes, std::uint32_t max_width, Turn turn) {
  const auto kind = imaging::sniff_image_kind(bytes);
  if (!kind) throw AppError::other("Unsupported image format (EMF/WMF and vector media are skipped)");
  imaging::Image image;
  try {
    image = imaging::decode_image(bytes, *kind);
    // The orientation is read from the encoded bytes, since that is where the EXIF data lives.
    if (turn == Turn::ByExif) image = imaging::apply_exif_orientation(std::move(image), imaging::picture_orientation(bytes));
  } catch (const imaging::ImageError& e) {
    throw AppError::other(fmt::format("Image decode failed: {}", e.what()));
  }
  try {
    // Scaling follows turning so that the limit applies to the upright width: a 4000x3000 photo
    // stored on its side becomes 3000x4000, and a limit of 1000 then gives a height of about 1333.
    image = imaging::scale_down_to_width(std::move(image), max_width, imaging::ResizeFilter::Triangle);
  } catch (const imaging::ImageError& e) {
    throw AppError::other(fmt::format("Image decode failed: {}", e.what()));
  }
  return doc_image(image, *kind == imaging::ImageKind::Jpeg);
}

}  // namespace

DocImage render_document_image(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                               const std::filesystem::path& file, const std::string& image_ref,
                               std::uint32_t max_width) {
  const ImageRef reference = parse_image_ref(image_ref);
  if (const auto* page = std::get_if<PageRef>(&reference))
    return page_image(pdfium, resource_dir, file, page->page, max_width);
  if (std::holds_alternative<SelfRef>(reference)) return picture_image(read_file_or_throw(file), max_width, Turn::ByExif);
  return picture_image(archive_entry(file, std::get<EntryRef>(reference).name), max_width, Turn::AsStored);
}

}  // namespace zelt::documents
