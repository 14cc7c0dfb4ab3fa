/*
 * Copies one named stream out of a compound file into memory. The file input, the container and
 * the stream are opened in turn, each from the one before, and each is held by an owner that drops
 * its reference on every way out, thrown errors included. Failures of the first two steps carry
 * the library's own message where it gives one.
 */
#include "documents/workbook/xls/ole2_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "documents/workbook/workbook_error.h"

namespace zelt::documents {

namespace {

struct ObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, ObjectUnref>;

// Takes ownership of the error, so the message is copied before the error is freed.
std::string take_error(GError* error, std::string_view fallback) {
  if (!error) return std::string(fallback);
  std::string text = error->message ? error->message : std::string(fallback);
  g_error_free(error);
  return text;
}

void init_gsf_once() {
  // The flag makes concurrent first callers wait until the one initialisation is done.
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

}  // namespace

std::optional<std::string> read_ole2_stream(const std::filesystem::path& file, std::string_view name) {
  init_gsf_once();
  GError* error = nullptr;
  Owned<GsfInput> input(gsf_input_stdio_new(file.c_str(), &error));
  if (!input) throw WorkbookError(take_error(error, "the file cannot be opened"));
  Owned<GsfInfile> container(gsf_infile_msole_new(input.get(), &error));
  if (!container) throw WorkbookError(take_error(error, "the file is no OLE2 compound file"));
  // A string_view need not end in a null byte, which the C call relies on.
  const std::string key(name);
  Owned<GsfInput> stream(gsf_infile_child_by_name(container.get(), key.c_str()));
  if (!stream) return std::nullopt;

  const gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0) throw WorkbookError(fmt::format("the {} stream cannot be read", name));
  // Checked before the buffer is allocated, so an oversized stream costs no memory.
  if (static_cast<std::uint64_t>(size) > kOle2StreamCap)
    throw WorkbookError(fmt::format("the {} stream holds more than {} MiB", name, kOle2StreamCap >> 20));
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The last piece is whatever remains: 150 KiB is read as 64, 64 and 22. An empty stream skips
    // the loop and returns an empty string, which differs from none.
    const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 64 * 1024);
    if (!gsf_input_read(stream.get(), piece, reinterpret_cast<guint8*>(bytes.data() + done)))
      throw WorkbookError(fmt::format("the {} stream ends early", name));
    done += piece;
  }
  return bytes;
}

}  // namespace zelt::documents
