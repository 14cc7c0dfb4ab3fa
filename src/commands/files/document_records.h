#pragma once
// Argument records of the document-reading, photo-document and PDF-export
// commands, decoded in the dispatcher before their bodies run (strictly:
// duplicates, missing members and wrong types fail the call; object or array
// form). Each field list is the record's key matcher.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/decode.h"

namespace zelt {

// The unit range counts for PDF pages only; null stands for absent.
struct DocReadUnitsArgs {
  std::string path;
  std::optional<std::uint32_t> unit_start;
  std::optional<std::uint32_t> unit_end;
  ZELT_RECORD(DocReadUnitsArgs, ZELT_FIELD(path), ZELT_FIELD(unit_start), ZELT_FIELD(unit_end))
};

// `page` counts from 1; without `max_width` the page is 1,200 pixels wide.
struct PdfRenderPageArgs {
  std::string path;
  std::uint32_t page = 0;
  std::optional<std::uint32_t> max_width;
  ZELT_RECORD(PdfRenderPageArgs, ZELT_FIELD(path), ZELT_FIELD(page), ZELT_FIELD(max_width))
};

// `image_ref` as the document's units gave it; without `max_width` the
// picture is at most 1,050 pixels wide.
struct RenderDocImageArgs {
  std::string path;
  std::string image_ref;
  std::optional<std::uint32_t> max_width;
  ZELT_RECORD(RenderDocImageArgs, ZELT_FIELD(path), ZELT_FIELD(image_ref), ZELT_FIELD(max_width))
};

struct FileExtractTextArgs {
  std::string path;
  ZELT_RECORD(FileExtractTextArgs, ZELT_FIELD(path))
};

struct PhotoStageArgs {
  std::string src;
  std::string staging_dir;
  std::string stem;
  ZELT_RECORD(PhotoStageArgs, ZELT_FIELD(src), ZELT_FIELD(staging_dir), ZELT_FIELD(stem))
};

// Any rotation that fits a signed 32-bit integer decodes (-90 and 45 too); the
// assembly itself refuses what it cannot turn.
struct PhotoAssemblePage {
  std::string path;
  std::int32_t rotation = 0;
  ZELT_RECORD(PhotoAssemblePage, ZELT_FIELD(path), ZELT_FIELD(rotation))
};

struct PhotoAssembleArgs {
  std::vector<PhotoAssemblePage> pages;
  std::string output_path;
  ZELT_RECORD(PhotoAssembleArgs, ZELT_FIELD(pages), ZELT_FIELD(output_path))
};

struct PhotoCleanupArgs {
  std::string staging_dir;
  ZELT_RECORD(PhotoCleanupArgs, ZELT_FIELD(staging_dir))
};

struct ExportPdfArgs {
  std::string html;
  std::string path;
  ZELT_RECORD(ExportPdfArgs, ZELT_FIELD(html), ZELT_FIELD(path))
};

}  // namespace zelt
