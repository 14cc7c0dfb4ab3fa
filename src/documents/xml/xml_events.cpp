#include "documents/xml/xml_events.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <new>

#include <fmt/format.h>

#include "documents/units/kept_count.h"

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

void XmlAttributes::each(const std::function<void(std::string_view, std::string_view)>& visit) const {
  for (const char** pair = pairs_; pair && pair[0]; pair += 2) visit(pair[0], pair[1]);
}

XmlEventReader::XmlEventReader(XmlHandler& handler, BlankText blank)
    : handler_(handler), blank_(blank), takes_text_(handler.takes_text()) {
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
  // Only to see how far the parser got through markup no other handler
  // reports; entities are still expanded as without it.
  XML_SetDefaultHandlerExpand(parser_, &on_other);
  // No handler for external entities is set, so none is ever fetched.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlEventReader::~XmlEventReader() { XML_ParserFree(parser_); }

bool XmlEventReader::feed(std::string_view piece, bool last) {
  if (stopped_ || !error_.empty()) return false;
  do {
    const std::size_t take = piece.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : piece.size();
    const bool final_piece = last && take == piece.size();
    fed_ += take;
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
    // What the parser keeps of markup it has not finished (a tag with its
    // attributes, a comment) counts with the text, and alone has its own cap.
    check_cap(fed_ - std::min(fed_, passed_));
    if (stopped_) return false;
  } while (!piece.empty());
  return !stopped_;
}

void XmlEventReader::cap_text(std::uint64_t text_cap, std::uint64_t kept_before, std::uint64_t markup_cap) {
  capped_ = true;
  text_cap_ = text_cap;
  kept_before_ = kept_before;
  markup_cap_ = markup_cap;
}

void XmlEventReader::passed_event() {
  const XML_Index at = XML_GetCurrentByteIndex(parser_);
  if (at >= 0) {
    const auto end = static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_));
    passed_ = std::max(passed_, end);
  }
  // Inside a piece the parser has not yet reached its end, so only once it
  // returns does the rest count as markup it holds.
  check_cap(0);
}

void XmlEventReader::check_cap(std::uint64_t markup_held) {
  if (stopped_) return;
  if (handler_.passed_count() || depth_ > kDeepestNesting) {
    over_ = handler_.passed_count() ? Over::Count : Over::Nesting;
    stop();
    return;
  }
  if (!capped_) return;
  if (markup_held > markup_cap_)
    over_ = Over::Markup;
  else if (kept_before_ + handler_.kept_bytes() + pending_.size() + markup_held > text_cap_)
    over_ = Over::Text;
  else
    return;
  stop();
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
  ++reader.depth_;
  if (!reader.stopped_) reader.handler_.on_start(xml_local_name(name), XmlAttributes(attributes));
  reader.passed_event();
}

void XmlEventReader::on_end_element(void* self, const char* name) {
  auto& reader = *static_cast<XmlEventReader*>(self);
  reader.flush_text();
  if (reader.depth_ > 0) --reader.depth_;
  if (!reader.stopped_) reader.handler_.on_end(xml_local_name(name));
  reader.passed_event();
}

void XmlEventReader::on_character_data(void* self, const char* data, int length) {
  auto& reader = *static_cast<XmlEventReader*>(self);
  if (!reader.in_cdata_ && reader.takes_text_) reader.pending_.append(data, static_cast<std::size_t>(length));
  reader.passed_event();
}

void XmlEventReader::on_markup(void* self) {
  auto& reader = *static_cast<XmlEventReader*>(self);
  reader.flush_text();
  reader.passed_event();
}

void XmlEventReader::on_other(void* self, const char*, int) { static_cast<XmlEventReader*>(self)->passed_event(); }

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
