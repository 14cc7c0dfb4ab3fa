/*
 * Builds a BIFF stream from the inside out: the put helpers append little-endian integers, the
 * record builders lay out one record's data with them, and biff_record puts the type and length in
 * front. biff_workbook_stream joins such records into globals and sheets and works out where each
 * sheet starts, and write_ole2 stores the finished bytes as one stream of a compound file. Cell
 * values and raw records are written as given, so a test can also build malformed ones.
 */
#include "support/xls_fixtures.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <bit>
#include <mutex>
#include <stdexcept>

namespace zelt::testing {

namespace {

// Low byte first, whatever the machine's own order: 0x0809 becomes 09 08.
void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v & 0xffffffff));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

std::string cell(std::uint16_t row, std::uint16_t column) {
  std::string out;
  put16(out, row);
  put16(out, column);
  put16(out, 15);  // the default cell format
  return out;
}

std::string bof(std::uint16_t version, std::uint16_t kind) {
  std::string data;
  put16(data, version);
  put16(data, kind);
  put16(data, 0x0DBB);
  put16(data, 0x07CC);
  put32(data, 0);
  put32(data, 0x06);
  return biff_record(0x0809, data);
}

}  // namespace

// The length field has 16 bits and counts the data without the 4-byte header, so data must stay
// below 65536 bytes for the two to agree.
std::string biff_record(std::uint16_t type, std::string_view data) {
  std::string out;
  put16(out, type);
  put16(out, static_cast<std::uint16_t>(data.size()));
  out += data;
  return out;
}

std::string biff_number(std::uint16_t row, std::uint16_t column, double value) {
  std::string data = cell(row, column);
  put64(data, std::bit_cast<std::uint64_t>(value));
  return biff_record(0x0203, data);
}

std::string biff_rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk) {
  std::string data = cell(row, column);
  put32(data, rk);
  return biff_record(0x027E, data);
}

std::string biff_mulrk(std::uint16_t row, std::uint16_t first_column, const std::vector<std::uint32_t>& rks) {
  std::string data;
  put16(data, row);
  put16(data, first_column);
  for (auto rk : rks) {
    put16(data, 15);
    put32(data, rk);
  }
  // The record ends with its last column, inclusive: three values from column 2 end at 4.
  put16(data, static_cast<std::uint16_t>(first_column + rks.size() - 1));
  return biff_record(0x00BD, data);
}

std::string biff_label_sst(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
  std::string data = cell(row, column);
  put32(data, index);
  return biff_record(0x00FD, data);
}

std::string biff_label(std::uint16_t row, std::uint16_t column, std::string_view latin1) {
  std::string data = cell(row, column);
  put16(data, static_cast<std::uint16_t>(latin1.size()));
  // A zero flag byte marks the characters as one byte each, so the length above counts both bytes
  // and characters.
  data += '\0';
  data += latin1;
  return biff_record(0x0204, data);
}

std::string biff_boolerr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool is_error) {
  std::string data = cell(row, column);
  data += static_cast<char>(value);
  data += static_cast<char>(is_error ? 1 : 0);
  return biff_record(0x0205, data);
}

// The result fills a fixed field, so any length other than eight bytes would shift the fields
// after it.
std::string biff_formula(std::uint16_t row, std::uint16_t column, std::string_view result) {
  std::string data = cell(row, column);
  data += result;
  put16(data, 0);  // flags
  put32(data, 0);
  put16(data, 0);  // an empty formula
  return biff_record(0x0006, data);
}

std::string biff_formula_number(std::uint16_t row, std::uint16_t column, double value) {
  std::string result;
  put64(result, std::bit_cast<std::uint64_t>(value));
  return biff_formula(row, column, result);
}

std::string biff_string(std::string_view latin1) {
  std::string data;
  put16(data, static_cast<std::uint16_t>(latin1.size()));
  data += '\0';
  data += latin1;
  return biff_record(0x0207, data);
}

std::string biff_sst(const std::vector<std::string>& latin1) {
  std::string data;
  put32(data, static_cast<std::uint32_t>(latin1.size()));
  put32(data, static_cast<std::uint32_t>(latin1.size()));
  for (const auto& s : latin1) {
    put16(data, static_cast<std::uint16_t>(s.size()));
    data += '\0';
    data += s;
  }
  return biff_record(0x00FC, data);
}

std::string biff_workbook_stream(const std::vector<XlsSheet>& sheets, std::string_view globals, std::uint16_t version) {
  const auto bound_sheet = [](std::uint32_t offset, const std::string& name) {
    std::string data;
    put32(data, offset);
    data += '\0';  // visible
    data += '\0';  // a worksheet
    data += static_cast<char>(name.size());
    data += '\0';
    data += name;
    return biff_record(0x0085, data);
  };
  // Sheet offsets count from the start of the stream, so the size of the globals must be known
  // before the first BOUNDSHEET8 is written. The 4 is the closing EOF, a header without data. A
  // BOUNDSHEET8's size depends only on the name, so offset 0 serves for measuring. One sheet "A"
  // and no extra globals give 20 + 0 + 4 + 13 = 37, where its BOF begins.
  std::size_t globals_size = bof(version, 0x0005).size() + globals.size() + 4;
  for (const auto& s : sheets) globals_size += bound_sheet(0, s.name).size();
  std::string head = bof(version, 0x0005);
  std::string tail;
  std::size_t offset = globals_size;
  for (const auto& s : sheets) {
    head += bound_sheet(static_cast<std::uint32_t>(offset), s.name);
    const std::string body = bof(version, 0x0010) + s.records + biff_record(0x000A, "");
    tail += body;
    offset += body.size();
  }
  return head + std::string(globals) + biff_record(0x000A, "") + tail;
}

void write_ole2(const std::filesystem::path& file, std::string_view stream, std::string_view stream_name) {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
  GError* error = nullptr;
  GsfOutput* output = gsf_output_stdio_new(file.c_str(), &error);
  if (!output) throw std::runtime_error("cannot create the compound file");
  GsfOutfile* container = gsf_outfile_msole_new(output);
  // The container holds its own reference to the output, so this one can go now.
  g_object_unref(output);
  const std::string name(stream_name);
  GsfOutput* child = gsf_outfile_new_child(container, name.c_str(), FALSE);
  gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
  // The child is closed before its container, whose own close writes the compound file's directory
  // and allocation tables.
  gsf_output_close(child);
  g_object_unref(child);
  gsf_output_close(GSF_OUTPUT(container));
  g_object_unref(container);
}

}  // namespace zelt::testing
