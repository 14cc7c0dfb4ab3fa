/*
 * Collects a word file's footnotes, endnotes, headers and footers into one text of marked
 * sections. The document part's relationships lead to the parts: notes are found by relationship
 * type, headers and footers by the ids the caller passes. append_section then reads the parts of
 * one kind, drops blank and repeated texts, and writes the mark only when something is left.
 */
#include "documents/office/word_margin_text.h"

#include <map>
#include <set>
#include <string_view>

#include "core/utf8_text.h"
#include "documents/office/distinct_names.h"
#include "documents/office/part_relationships.h"
#include "documents/office/word_text.h"

namespace zelt::documents {

namespace {

constexpr std::string_view kDocumentRelationships = "word/_rels/document.xml.rels";

// The parts named by these ids, in their order, each once.
std::vector<std::string> parts_of(const PartRelationships& relationships, const std::vector<std::string>& ids) {
  // The first relationship with an id names its part.
  std::map<std::string_view, std::string_view> by_id;
  // The map holds views into relationships, which has to outlive it.
  for (const auto& r : relationships.relationships) by_id.emplace(r.id, r.part_name);
  DistinctNames parts;
  for (const auto& id : ids)
    if (const auto found = by_id.find(id); found != by_id.end()) parts.add(found->second);
  return parts.take();
}

// Comparing just the end of the type finds a part whatever prefix stands before it; transitional
// and strict files write different ones.
std::vector<std::string> parts_of_type(const PartRelationships& relationships, std::string_view type_end) {
  DistinctNames parts;
  for (const auto& r : relationships.relationships)
    if (r.type.ends_with(type_end)) parts.add(r.part_name);
  return parts.take();
}

void append_section(std::string& out, DocumentZip& zip, std::string_view mark, const std::vector<std::string>& parts,
                    WordPartKind kind) {
  std::vector<std::string> texts;
  std::set<std::string, std::less<>> seen;
  for (const auto& part : parts) {
    PartWordText read = read_part_word_text(zip, part, kind);
    if (!read.read.ok() || trim_white_space(read.text).empty()) continue;
    // Ending the text first makes a text with and without its last line break equal for the set
    // below, and keeps the next text off its last line.
    if (read.text.back() != '\n') read.text += '\n';
    if (seen.insert(read.text).second) texts.push_back(std::move(read.text));
  }
  if (texts.empty()) return;
  out += mark;
  out += '\n';
  for (const auto& text : texts) out += text;
}

}  // namespace

std::string word_margin_text(DocumentZip& zip, const std::vector<std::string>& header_ids,
                             const std::vector<std::string>& footer_ids) {
  const PartRelationships relationships = read_part_relationships(zip, kDocumentRelationships, "word");
  // Without relationships no id or type leads to a part.
  if (!relationships.read()) return {};
  std::string out;
  append_section(out, zip, "[Footnotes]", parts_of_type(relationships, "/footnotes"), WordPartKind::Notes);
  append_section(out, zip, "[Endnotes]", parts_of_type(relationships, "/endnotes"), WordPartKind::Notes);
  append_section(out, zip, "[Header]", parts_of(relationships, header_ids), WordPartKind::Body);
  append_section(out, zip, "[Footer]", parts_of(relationships, footer_ids), WordPartKind::Body);
  return out;
}

}  // namespace zelt::documents
