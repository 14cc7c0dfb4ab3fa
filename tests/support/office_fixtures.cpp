/*
 * Writes zip files through libzip, from bytes in memory or from entries generated while the
 * archive is being closed, and builds the small XML parts that go into them. The padded, zeros and
 * deck writers all come down to write_repeated_zip, whose callback draws each entry from a
 * Repeated object. Sources are read only at close, so whatever they point to has to live until
 * then. Failures are thrown as exceptions after the open archive is discarded.
 */
#include "support/office_fixtures.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/files.h"

namespace zelt::testing {

namespace fs = std::filesystem;

namespace {

// An entry's bytes made as libzip asks for them (its head, the item
// repeated, its tail), a block of items at a time, so a 300 MiB entry never
// sits in memory.
class Repeated {
 public:
  // Sizes a block to about 64 KiB of whole items: a 1-byte item gives 65536 per block, a 100-byte
  // item 655, and one longer than 64 KiB a single item. An empty item counts as one byte here, to
  // avoid dividing by zero. Plain items share one block built now; numbered ones differ each time
  // and are built in refill.
  explicit Repeated(const RepeatedPart& part) : part_(part) {
    const std::uint64_t item = std::max<std::uint64_t>(1, part.item.size());
    numbered_ = part.item.find("{n}") != std::string::npos;
    per_block_ = std::max<std::uint64_t>(1, (64 * 1024) / item);
    if (!numbered_)
      for (std::uint64_t i = 0; i < per_block_; ++i) block_ += part.item;
  }
  // Has to equal what read delivers in total. Numbered items are each built to be measured,
  // because the number's width changes: "{n}" is one byte for 9 and two for 10.
  std::uint64_t size() const {
    if (!numbered_) return part_.head.size() + part_.item.size() * part_.count + part_.tail.size();
    std::uint64_t bytes = part_.head.size() + part_.tail.size();
    for (std::uint64_t n = 0; n < part_.count; ++n) bytes += numbered(n).size();
    return bytes;
  }
  // Starts again from the head, so the entry can be read more than once.
  void open() {
    phase_ = 0;
    next_ = 0;
    fill(part_.head);
  }
  // Up to `len` bytes; 0 at the end.
  std::uint64_t read(char* out, std::uint64_t len) {
    std::uint64_t given = 0;
    while (given < len) {
      // The buffer is replaced only when used up, so a read may end in the middle of an item and
      // the next one goes on from there.
      if (at_ == buffer_.size() && !refill()) break;
      const std::uint64_t k = std::min<std::uint64_t>(len - given, buffer_.size() - at_);
      std::memcpy(out + given, buffer_.data() + at_, k);
      at_ += k;
      given += k;
    }
    return given;
  }

 private:
  std::string numbered(std::uint64_t n) const {
    std::string item = part_.item;
    // Each search resumes where the last number went in, so repeated placeholders are all
    // replaced: "{n}-{n}" becomes "12-12" for 12.
    for (auto at = item.find("{n}"); at != std::string::npos; at = item.find("{n}", at))
      item.replace(at, 3, std::to_string(n));
    return item;
  }
  void fill(std::string bytes) {
    buffer_ = std::move(bytes);
    at_ = 0;
  }
  // Loads the next stretch once the buffer is spent: phase 0 means the head was in it, 1 that
  // items are being given, 2 that the tail was loaded. With a 1-byte item and a count of 150000
  // the blocks hold 65536, 65536 and 18928 items. False means the end.
  bool refill() {
    if (phase_ == 0) phase_ = 1;
    if (phase_ == 1) {
      if (next_ < part_.count) {
        const std::uint64_t k = std::min(per_block_, part_.count - next_);
        if (numbered_) {
          std::string block;
          for (std::uint64_t i = 0; i < k; ++i) block += numbered(next_ + i);
          fill(std::move(block));
        } else {
          fill(k == per_block_ ? block_ : block_.substr(0, k * part_.item.size()));
        }
        next_ += k;
        return true;
      }
      phase_ = 2;
      fill(part_.tail);
      // An empty tail ends the entry at once.
      return !buffer_.empty();
    }
    return false;
  }

  // A reference, not a copy: the caller's part must outlive this object.
  const RepeatedPart& part_;
  bool numbered_ = false;
  std::uint64_t per_block_ = 1;
  int phase_ = 0;
  std::uint64_t next_ = 0;
  std::string block_;
  std::string buffer_;
  std::uint64_t at_ = 0;
};

// Serves libzip's source commands from the Repeated object in `state`. FREE deletes nothing,
// because write_repeated_zip owns that object.
zip_int64_t repeated_callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto& repeated = *static_cast<Repeated*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: repeated.open(); return 0;
    case ZIP_SOURCE_READ: return static_cast<zip_int64_t>(repeated.read(static_cast<char*>(data), len));
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      // Known before any byte is made; the valid bit below tells libzip that the field is filled
      // in.
      st->size = repeated.size();
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

// Stores the value low byte first, as zip headers do: 0x01020304 becomes 04 03 02 01.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  if (at + 4 > bytes.size()) throw std::runtime_error("the zip is shorter than its headers");
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint32_t get_u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and spoil the higher
  // bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Works through the text once, so the ampersands it puts in are not escaped again.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

zip_t* create_zip(const fs::path& file) {
  int error = 0;
  // ZIP_TRUNCATE drops the contents of a file that is already there, so no old entries remain.
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("the zip could not be created");
  return zip;
}

void close_zip(zip_t* zip) {
  if (zip_close(zip) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(zip);
    throw std::runtime_error("the zip could not be written");
  }
}

}  // namespace

void write_zip(const fs::path& file, const std::vector<ZipPart>& parts) {
  zip_t* zip = create_zip(file);
  // libzip reads the parts' bytes only at zip_close; `parts` outlives it.
  for (const auto& part : parts) {
    // The final 0 tells libzip not to free the bytes, which stay with `parts`.
    zip_source_t* source = zip_source_buffer(zip, part.bytes.data(), part.bytes.size(), 0);
    if (!source || zip_file_add(zip, part.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add takes over the source only when it succeeds; after a failure it is still ours
      // to free.
      if (source) zip_source_free(source);
      zip_discard(zip);
      throw std::runtime_error("a zip part could not be added");
    }
  }
  close_zip(zip);
}

void write_padded_zip(const fs::path& file, const std::vector<PaddedPart>& parts) {
  std::vector<RepeatedPart> repeated;
  for (const auto& part : parts)
    repeated.push_back(RepeatedPart{part.name, part.head, std::string(1, part.fill), part.fill_size, part.tail});
  write_repeated_zip(file, repeated);
}

void write_repeated_zip(const fs::path& file, const std::vector<RepeatedPart>& parts, int level) {
  zip_t* zip = create_zip(file);
  // libzip reads the sources only at zip_close.
  std::vector<std::unique_ptr<Repeated>> sources;
  for (const auto& part : parts) {
    // Held by pointer because libzip keeps the raw address: growing the vector moves the pointers,
    // not the objects.
    sources.push_back(std::make_unique<Repeated>(part));
    zip_source_t* source = zip_source_function(zip, &repeated_callback, sources.back().get());
    const zip_int64_t index = source ? zip_file_add(zip, part.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) < 0) {
      // A source that was added belongs to the archive, so when only setting the compression
      // failed, zip_discard frees it.
      if (source && index < 0) zip_source_free(source);
      zip_discard(zip);
      throw std::runtime_error("a repeated entry could not be added");
    }
  }
  close_zip(zip);
}

void write_zeros_zip(const fs::path& file, const std::string& name, std::uint64_t size,
                     std::optional<std::uint32_t> declared_size) {
  write_padded_zip(file, {PaddedPart{name, "", '\0', size, ""}});
  if (!declared_size) return;

  // One entry: its local header opens the file, the central directory's
  // offset stands in the end record (the last 22 bytes, no comment).
  std::string bytes = read_file_or_throw(file);
  if (bytes.size() < 22 || get_u32(bytes, 0) != 0x04034b50) throw std::runtime_error("unexpected zip layout");
  const std::size_t end_record = bytes.size() - 22;
  if (get_u32(bytes, end_record) != 0x06054b50) throw std::runtime_error("unexpected zip end record");
  // The end record holds the central directory's offset 16 bytes in.
  const std::size_t central = get_u32(bytes, end_record + 16);
  if (get_u32(bytes, central) != 0x02014b50) throw std::runtime_error("unexpected central directory");
  // The uncompressed size stands 22 bytes into the local header and 24 into the central one. Only
  // these fields change: the data still inflates to `size` bytes.
  put_u32(bytes, 22, *declared_size);
  put_u32(bytes, central + 24, *declared_size);
  write_file_atomic(file, bytes);
}

void write_one_run_deck(const fs::path& file, int slides, std::uint64_t run_size, char fill) {
  // Builds an ordinary slide around one "@" and cuts it there, giving the head and tail for the
  // padding. The surrounding XML has no "@" of its own, so the first one found is the marker.
  // `fill` goes in unescaped.
  const std::string xml = slide_xml({"@"});
  const auto at = xml.find('@');
  std::vector<PaddedPart> parts;
  for (int n = 1; n <= slides; ++n) {
    const std::string name = "ppt/slides/slide" + std::to_string(n) + ".xml";
    parts.push_back(PaddedPart{name, xml.substr(0, at), fill, run_size, xml.substr(at + 1)});
  }
  write_padded_zip(file, parts);
}

std::string slide_xml(const std::vector<std::string>& paragraphs, const std::vector<std::string>& pictures) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
      R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
      R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)";
  xml += "<p:sp><p:txBody><a:bodyPr/>";
  for (const auto& paragraph : paragraphs) {
    xml += "<a:p>";
    // An empty paragraph still gets its <a:p>, so the paragraph count matches the input.
    if (!paragraph.empty()) xml += "<a:r><a:rPr lang=\"en-US\"/><a:t>" + escape(paragraph) + "</a:t></a:r>";
    xml += "</a:p>";
  }
  xml += "</p:txBody></p:sp>";
  for (const auto& id : pictures)
    xml += "<p:pic><p:blipFill><a:blip r:embed=\"" + escape(id) + "\"/></p:blipFill></p:pic>";
  xml += "</p:spTree></p:cSld></p:sld>";
  return xml;
}

std::string relationships_xml(const std::vector<Relationship>& relationships) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const auto& r : relationships) {
    xml += "<Relationship Id=\"" + escape(r.id) + "\" Type=\"" + escape(r.type) + "\" Target=\"" + escape(r.target) + "\"";
    // The attribute is left out entirely when unset, which differs from writing it empty.
    if (r.target_mode) xml += " TargetMode=\"" + escape(*r.target_mode) + "\"";
    xml += "/>";
  }
  xml += "</Relationships>";
  return xml;
}

std::string document_xml(const std::vector<std::string>& runs) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p>)";
  // All runs share one paragraph. xml:space keeps blanks at a run's edges, so text split between
  // runs joins up as given.
  for (const auto& run : runs) xml += "<w:r><w:t xml:space=\"preserve\">" + run + "</w:t></w:r>";
  xml += "</w:p></w:body></w:document>";
  return xml;
}

}  // namespace zelt::testing
