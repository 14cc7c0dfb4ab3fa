#include "documents/xml/xml_events.h"

#include <expat.h>

#include <climits>
#include <new>

#include <fmt/format.h>

namespace zelt::documents {

namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool whitespace_only(std::string_view text) {
  for (char c : text)
    if (!is_xml_space(c)) return false;
  return true;
}

}  // namespace

std::string_view xml_local_name(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string_view> XmlAttributes::find(std::string_view local_name) const {
  std::optional<std::string_view> value;
  for (const char** pair = pairs_; pair && pair[0]; pair += 2)
    if (xml_local_name(pair[0]) == local_name) value = pair[1];
  return value;
}

std::vector<std::string_view> XmlAttributes::find_all(std::string_view local_name) const {
  std::vector<std::string_view> values;
  for (const char** pair = pairs_; pair && pair[0]; pair += 2)
    if (xml_local_name(pair[0]) == local_name) values.emplace_back(pair[1]);
  return values;
}

XmlEventReader::XmlEventReader(XmlHandler& handler, BlankText blank) : handler_(handler), blank_(blank) {
  // Without namespace processing, so names arrive with their prefixes as
  // written; the text is UTF-8 whatever its declaration says.
  parser_ = XML_ParserCreate("UTF-8");
  if (!parser_) throw std::bad_alloc();
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &on_start_element, &on_end_element);
  XML_SetCharacterDataHandler(parser_, &on_character_data);
  XML_SetCommentHandler(parser_, &on_comment);
  XML_SetProcessingInstructionHandler(parser_, &on_processing_instruction);
  XML_SetCdataSectionHandler(parser_, &on_cdata_start, &on_cdata_end);
  // No handler for external entities is set, so none is ever fetched.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlEventReader::~XmlEventReader() { XML_ParserFree(parser_); }

bool XmlEventReader::feed(std::string_view piece, bool last) {
  if (stopped_ || !error_.empty()) return false;
  do {
    const std::size_t take = piece.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : piece.size();
    const bool final_piece = last && take == piece.size();
    if (XML_Parse(parser_, piece.data(), static_cast<int>(take), final_piece) != XML_STATUS_OK) {
      if (stopped_) return false;
      // Text read before the broken spot still counts, as it would have
      // before the next piece of markup.
      flush_text();
      error_ = fmt::format("{} at line {}, column {}", XML_ErrorString(XML_GetErrorCode(parser_)),
                           XML_GetCurrentLineNumber(parser_), XML_GetCurrentColumnNumber(parser_) + 1);
      return false;
    }
    piece.remove_prefix(take);
  } while (!piece.empty());
  return !stopped_;
}

void XmlEventReader::stop() {
  if (stopped_) return;
  stopped_ = true;
  XML_StopParser(parser_, XML_FALSE);
}

void XmlEventReader::flush_text() {
  if (pending_.empty()) return;
  if ((blank_ == BlankText::Keep || !whitespace_only(pending_)) && !stopped_) handler_.on_text(pending_);
  pending_.clear();
}

void XmlEventReader::on_start_element(void* self, const char* name, const char** attributes) {
  auto& reader = *static_cast<XmlEventReader*>(self);
  reader.flush_text();
  if (!reader.stopped_) reader.handler_.on_start(xml_local_name(name), XmlAttributes(attributes));
}

void XmlEventReader::on_end_element(void* self, const char* name) {
  auto& reader = *static_cast<XmlEventReader*>(self);
  reader.flush_text();
  if (!reader.stopped_) reader.handler_.on_end(xml_local_name(name));
}

void XmlEventReader::on_character_data(void* self, const char* data, int length) {
  auto& reader = *static_cast<XmlEventReader*>(self);
  if (!reader.in_cdata_) reader.pending_.append(data, static_cast<std::size_t>(length));
}

void XmlEventReader::on_markup(void* self) { static_cast<XmlEventReader*>(self)->flush_text(); }

void XmlEventReader::on_comment(void* self, const char*) { on_markup(self); }

void XmlEventReader::on_processing_instruction(void* self, const char*, const char*) { on_markup(self); }

void XmlEventReader::on_cdata_start(void* self) {
  on_markup(self);
  static_cast<XmlEventReader*>(self)->in_cdata_ = true;
}

void XmlEventReader::on_cdata_end(void* self) { static_cast<XmlEventReader*>(self)->in_cdata_ = false; }

std::optional<std::string> read_xml(std::string_view xml, XmlHandler& handler, BlankText blank) {
  XmlEventReader reader(handler, blank);
  if (reader.feed(xml, true) || reader.error().empty()) return std::nullopt;
  return reader.error();
}

}  // namespace zelt::documents
