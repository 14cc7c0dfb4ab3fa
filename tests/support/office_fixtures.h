#pragma once
// Office files for the reader tests, written with libzip: only the parts the
// readers read, a few XML builders for them, and zips made to be hostile.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelt::testing {

struct ZipPart {
  std::string name;
  std::string bytes;
};

// The parts in this order, deflated.
void write_zip(const std::filesystem::path& file, const std::vector<ZipPart>& parts);

// An entry whose bytes are `head`, `fill` repeated `fill_size` times, then
// `tail`: a part of hundreds of MiB of blanks deflates to about 1 MB.
struct PaddedPart {
  std::string name;
  std::string head;
  char fill = ' ';
  std::uint64_t fill_size = 0;
  std::string tail;
};
// The parts in this order, deflated, made as they are written.
void write_padded_zip(const std::filesystem::path& file, const std::vector<PaddedPart>& parts);

// An entry whose bytes are `head`, `item` `count` times, then `tail`, each
// "{n}" in the item the repeat's number (from 0): a part of fifty million
// empty items, or of a hundred thousand distinct ids, made as it is written.
struct RepeatedPart {
  std::string name;
  std::string head;
  std::string item;
  std::uint64_t count = 0;
  std::string tail;
};
// The parts in this order, deflated at this zlib level (9 makes the file
// as small as its author could, 1 makes it fast).
void write_repeated_zip(const std::filesystem::path& file, const std::vector<RepeatedPart>& parts, int level = 1);

// One deflated entry of `size` zero bytes (a few hundred KB for 300 MiB). With
// `declared_size`, both of the entry's headers then claim that size instead.
void write_zeros_zip(const std::filesystem::path& file, const std::string& name, std::uint64_t size,
                     std::optional<std::uint32_t> declared_size = std::nullopt);

// A deck of `slides` slides, each holding one run of `run_size` copies of
// `fill`: about 1 MB on disk for every 250 MiB of slide XML.
void write_one_run_deck(const std::filesystem::path& file, int slides, std::uint64_t run_size, char fill = ' ');

// A slide or notes part: one <a:p> per paragraph, each paragraph one <a:t>
// run (an empty paragraph has none); `pictures` are the r:embed ids of <a:blip>s.
std::string slide_xml(const std::vector<std::string>& paragraphs, const std::vector<std::string>& pictures = {});

struct Relationship {
  std::string id;
  std::string target;
  std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  std::optional<std::string> target_mode;
};
std::string relationships_xml(const std::vector<Relationship>& relationships);

// A word/document.xml whose runs hold these texts as written (already XML).
std::string document_xml(const std::vector<std::string>& runs);

}  // namespace zelt::testing
