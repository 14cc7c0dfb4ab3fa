#pragma once
// The XML event reader of the Office readers, over expat: start and end
// elements by local name, and text between markup as one event. It reads a
// part as it comes and keeps what it delivered before an error, which the
// readers need to keep text found ahead of a broken spot. No external entity
// or DTD is ever loaded, and expat's guard against entity amplification stays
// on, so a "billion laughs" part ends as an XML error. What a reading holds
// of a document's text can be capped, so a small part of blanks or repeated
// runs cannot fill the memory, and so can what it keeps piece by piece.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct XML_ParserStruct;

namespace zelt::documents {

class KeptCount;

// The part of an XML name after its last ":" ("a:t", "w:t" and "t" are all "t").
std::string_view xml_local_name(std::string_view name);

// A start element's attributes, valid during the event only.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
  // The value of the last attribute with this local name.
  std::optional<std::string_view> find(std::string_view local_name) const;
  // The values of every attribute with this local name, in their order.
  std::vector<std::string_view> find_all(std::string_view local_name) const;
  // Every attribute as written (its name with its prefix), in order.
  void each(const std::function<void(std::string_view name, std::string_view value)>& visit) const;

 private:
  const char** pairs_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void on_start(std::string_view /*local_name*/, const XmlAttributes& /*attributes*/) {}
  virtual void on_end(std::string_view /*local_name*/) {}
  // Character data between two pieces of markup, entities decoded; never
  // from a CDATA section, and never whitespace only unless the reader keeps
  // blank text.
  virtual void on_text(std::string_view /*text*/) {}
  // The bytes of text (and names) the handler keeps by now, counted against
  // the document's text cap after every event.
  virtual std::uint64_t kept_bytes() const { return 0; }
  // False for a handler that reads markup only: the reader then gathers no
  // text for it.
  virtual bool takes_text() const { return true; }
  // A count of the pieces the handler keeps (strings, sheets, paragraphs)
  // once it has passed its cap, checked after every event as the text is;
  // none while every count holds.
  virtual const KeptCount* passed_count() const { return nullptr; }
};

// Whether text that is only whitespace reaches the handler. Slides and
// documents skip it; workbook cells keep a blank text as stored.
enum class BlankText { Skip, Keep };

class XmlEventReader {
 public:
  explicit XmlEventReader(XmlHandler& handler, BlankText blank = BlankText::Skip);
  ~XmlEventReader();
  XmlEventReader(const XmlEventReader&) = delete;
  XmlEventReader& operator=(const XmlEventReader&) = delete;

  // Reads the next piece of the document (`last` for its end). False once the
  // document failed (error() says why) or the handler stopped the reading.
  bool feed(std::string_view piece, bool last);
  // For a handler: no more events after the current one.
  void stop();
  bool stopped() const { return stopped_; }
  // The parser's text with its place, empty while the document is well-formed.
  const std::string& error() const { return error_; }

  // From now on, what the handler keeps and what the reader holds between
  // two events (text not yet passed on, markup the parser has not finished),
  // on top of `kept_before`, may not pass `text_cap`, and one piece of markup
  // (a tag with its attributes, a comment) not `markup_cap`: the parser reads
  // an unfinished piece again with every piece fed, so a long one costs time
  // by its square. The reading then stops, and over_cap() says which cap.
  // A handler's count past its cap stops the reading too (Count), capped
  // or not, and so does an element opened inside more than
  // kDeepestNesting others (Nesting): the parser keeps every open one.
  void cap_text(std::uint64_t text_cap, std::uint64_t kept_before, std::uint64_t markup_cap);
  enum class Over { None, Text, Markup, Count, Nesting };
  Over over_cap() const { return over_; }
  // The handler's count that stopped the reading, when over_cap() is Count.
  const KeptCount* passed_count() const { return handler_.passed_count(); }
  // What the handler keeps by now.
  std::uint64_t kept_bytes() const { return handler_.kept_bytes(); }

 private:
  static void on_start_element(void* self, const char* name, const char** attributes);
  static void on_end_element(void* self, const char* name);
  static void on_character_data(void* self, const char* data, int length);
  static void on_markup(void* self);
  static void on_comment(void* self, const char* data);
  static void on_processing_instruction(void* self, const char* target, const char* data);
  static void on_cdata_start(void* self);
  static void on_cdata_end(void* self);
  static void on_other(void* self, const char* data, int length);
  void flush_text();
  // After an event: how far the parser got, and whether the cap still holds.
  void passed_event();
  void check_cap(std::uint64_t markup_held);

  XmlHandler& handler_;
  XML_ParserStruct* parser_;
  std::string pending_;
  BlankText blank_;
  bool takes_text_;
  bool in_cdata_ = false;
  bool stopped_ = false;
  std::string error_;
  // Bytes handed to the parser, and the end of the last event it reported.
  std::uint64_t fed_ = 0;
  std::uint64_t passed_ = 0;
  std::uint64_t depth_ = 0;
  bool capped_ = false;
  std::uint64_t text_cap_ = 0;
  std::uint64_t kept_before_ = 0;
  std::uint64_t markup_cap_ = 0;
  Over over_ = Over::None;
};

// Reads a whole document; the error text, or none when it was well-formed
// (or the handler stopped the reading).
std::optional<std::string> read_xml(std::string_view xml, XmlHandler& handler,
                                    BlankText blank = BlankText::Skip);

}  // namespace zelt::documents
