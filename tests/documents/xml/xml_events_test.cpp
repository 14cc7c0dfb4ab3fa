/*
 * Drives the XML event reader with short documents and compares the events its handler receives,
 * in order. Recorder turns the callbacks into strings and joined puts them on one line, so a case
 * is a pair of XML and expected events. Some tests use read_xml, which takes a whole document and
 * returns an error if there was one; others feed an XmlEventReader piece by piece, ending with a
 * last feed flagged true. The later tests cover stopping early, entity expansion, external
 * entities and the caps on text, markup and nesting.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "documents/xml/xml_events.h"
#include "support/test_core.h"

namespace zelt {
namespace {

// Every event as a line: "<name", ">name" or "'text'".
class Recorder : public documents::XmlHandler {
 public:
  // Of the attributes only Id is recorded, so <R Id="second"/> starts as "<R Id=second"; others
  // leave no trace in the expected events.
  void on_start(std::string_view name, const documents::XmlAttributes& attributes) override {
    std::string line = "<" + std::string(name);
    if (const auto id = attributes.find("Id")) line += " Id=" + std::string(*id);
    events.push_back(line);
  }
  void on_end(std::string_view name) override { events.push_back(">" + std::string(name)); }
  void on_text(std::string_view text) override { events.push_back("'" + std::string(text) + "'"); }
  std::vector<std::string> events;
};

std::string joined(const std::vector<std::string>& events) {
  std::string out;
  for (const auto& e : events) out += (out.empty() ? "" : " ") + e;
  return out;
}

TEST(XmlEventsTest, NamesTextAndEntitiesArriveAsTheReadersNeedThem) {
  struct Case {
    const char* xml;
    const char* events;
  };
  // Names lose everything up to their last colon, so "x:y:z" arrives as "z". Entities are resolved
  // within one text, while comments, processing instructions and child elements split it in two.
  // Text made up of blanks alone is dropped, but blanks around other text stay. CDATA content is
  // not passed on, so "a", CDATA "b", "c" gives 'a' and 'c'.
  const Case cases[] = {
      {"<a:p><a:t>Hi</a:t></a:p>", "<p <t 'Hi' >t >p"},
      {"<x:y:z>v</x:y:z>", "<z 'v' >z"},
      {"<t>A &amp; B &#x263A; &lt;</t>", "<t 'A & B \xe2\x98\xba <' >t"},
      {"<t> \t\r\n </t>", "<t >t"},
      {"<t><![CDATA[hidden]]></t>", "<t >t"},
      {"<t>a<![CDATA[b]]>c</t>", "<t 'a' 'c' >t"},
      {"<t>a<!-- note -->b</t>", "<t 'a' 'b' >t"},
      {"<t>a<?pi x?>b</t>", "<t 'a' 'b' >t"},
      {"<t>  spaced  </t>", "<t '  spaced  ' >t"},
      {"<t>one<b/>two</t>", "<t 'one' <b >b 'two' >t"},
  };
  for (const auto& c : cases) {
    Recorder r;
    EXPECT_EQ(documents::read_xml(c.xml, r), std::nullopt) << c.xml;
    EXPECT_EQ(joined(r.events), c.events) << c.xml;
  }
}

// Keep affects blank text alone: the CDATA section, which also holds a blank, still gives no
// event.
TEST(XmlEventsTest, AReaderThatKeepsBlankTextPassesItOn) {
  Recorder r;
  EXPECT_EQ(documents::read_xml("<si> <t> </t><t>a b</t><![CDATA[ ]]></si>", r, documents::BlankText::Keep), std::nullopt);
  EXPECT_EQ(joined(r.events), "<si ' ' <t ' ' >t <t 'a b' >t >si");
}

// "Id" and "x:Id" share the local name Id, and the later one wins. The prefix x is never declared,
// which is no error here.
TEST(XmlEventsTest, TheLastOfRepeatedLocalNamesCounts) {
  Recorder r;
  EXPECT_EQ(documents::read_xml(R"(<R Id="first" x:Id="second"/>)", r), std::nullopt);
  EXPECT_EQ(joined(r.events), "<R Id=second >R");
}

// The text 'also' is delivered although the tag after it is the one that fails; its element gets
// no end event.
TEST(XmlEventsTest, AnErrorStopsTheReadingAndWhatCameBeforeStands) {
  Recorder r;
  const auto error = documents::read_xml("<a><t>kept</t><t>also</b></a>", r);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("mismatched tag"), std::string::npos) << *error;
  EXPECT_EQ(joined(r.events), "<a <t 'kept' >t <t 'also'");
}

TEST(XmlEventsTest, PiecesFedOneByOneGiveTheSameEvents) {
  const std::string xml = "<a:p><a:t>Hel&amp;lo</a:t><a:t>x</a:t></a:p>";
  Recorder r;
  documents::XmlEventReader reader(r);
  // One byte per call splits tags and "&amp;" across pieces. 'Hel&lo' must still be a single
  // event, so text has to be held back until the next markup.
  for (std::size_t i = 0; i < xml.size(); ++i) ASSERT_TRUE(reader.feed(xml.substr(i, 1), false));
  ASSERT_TRUE(reader.feed({}, true));
  EXPECT_EQ(joined(r.events), "<p <t 'Hel&lo' >t <t 'x' >t >p");
}

// Stopping from inside a callback takes effect within the same feed: neither the text "y" nor the
// end of b is delivered, though both were in the piece already handed over.
TEST(XmlEventsTest, AHandlerMayStopTheReading) {
  class StopAtB : public Recorder {
   public:
    documents::XmlEventReader* reader = nullptr;
    void on_start(std::string_view name, const documents::XmlAttributes& a) override {
      Recorder::on_start(name, a);
      if (name == "b") reader->stop();
    }
  } r;
  documents::XmlEventReader reader(r);
  // The handler and the reader refer to each other. The reader takes the handler when it is built,
  // so the pointer back can be set only afterwards, and it must be set before the first feed, as
  // on_start uses it.
  r.reader = &reader;
  // feed returns false for a stop as it does for an error; stopped() and the empty error() tell
  // the two apart.
  EXPECT_FALSE(reader.feed("<a>x<b>y</b><c/></a>", true));
  EXPECT_TRUE(reader.stopped());
  EXPECT_EQ(reader.error(), "");
  EXPECT_EQ(joined(r.events), "<a 'x' <b");
}

TEST(XmlEventsTest, EntityAmplificationEndsAsAnXmlError) {
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  xml += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  // Each level names the one below ten times, so lol9 stands for 10^9 copies of "lol", about 3 GB,
  // from a document of under 1 KB.
  for (int i = 2; i <= 9; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&lol" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  xml += "]><r><t>before</t><t>&lol9;</t></r>";
  Recorder r;
  const auto error = documents::read_xml(xml, r);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("amplification"), std::string::npos) << *error;
  // The first element is complete before the entity is met, so its four events (<r, <t, 'before',
  // >t) must have arrived.
  ASSERT_GE(r.events.size(), 4u);
  EXPECT_EQ(r.events[2], "'before'");
}

TEST(XmlEventsTest, NoExternalEntityIsEverLoaded) {
  testing::TempDir dir;
  const auto secret = dir / "secret.txt";
  write_file_atomic(secret, "SECRET-CONTENTS");
  // Tries both ways in: a general entity used in the text, and a parameter entity that is expanded
  // inside the DTD itself.
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY ext SYSTEM \"file://" + secret.string() +
                          "\"><!ENTITY % p SYSTEM \"file://" + secret.string() + "\">%p;]><t>a&ext;b</t>";
  Recorder r;
  // The result is left unchecked: the reading may fail or skip the entities, as long as the file's
  // content reaches no event.
  documents::read_xml(xml, r);
  for (const auto& e : r.events) EXPECT_EQ(e.find("SECRET"), std::string::npos) << e;
}

// A capped reader counts what its handler keeps and what it holds itself
// between two events (text not yet passed on, markup the parser has not
// finished), fed in small pieces as a zip entry inflates; one piece of
// markup has a cap of its own, and so have the elements open inside one
// another.
TEST(XmlEventsTest, ACappedReaderStopsOnceWhatItHoldsPassesTheCap) {
  // Keeps every text, and a line break for every paragraph.
  class Keeper : public documents::XmlHandler {
   public:
    void on_start(std::string_view name, const documents::XmlAttributes&) override {
      // A paragraph counts as one byte, so 2,000 empty ones pass a cap of 1,000 without any text.
      if (name == "p") ++kept_;
    }
    void on_text(std::string_view text) override { kept_ += text.size(); }
    std::uint64_t kept_bytes() const override { return kept_; }

   private:
    std::uint64_t kept_ = 0;
  };
  const auto repeated = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  using Over = documents::XmlEventReader::Over;
  struct Case {
    const char* story;
    std::string xml;
    std::uint64_t kept_before;
    Over over;
  };
  const std::string blanks(4000, ' ');
  // The text cap is 1,000 bytes and includes what earlier parts kept: 998 + 2 just fits, 998 + 3
  // does not. One piece of markup may take 500 bytes, so the tag with a 400-byte value passes;
  // 2,000 small tags pass as well, since finished markup is not added up. Nesting allows 10,000
  // open elements, and 20,000 siblings are fine because each closes before the next opens.
  const Case cases[] = {
      {"blanks inside a run, never passed on", "<t>" + blanks + "</t>", 0, Over::Text},
      {"a few blanks", "<t>" + std::string(900, ' ') + "</t>", 0, Over::None},
      {"text the handler keeps", "<r>" + repeated("<t>abcdefghij</t>", 200) + "</r>", 0, Over::Text},
      {"empty paragraphs the handler counts", "<r>" + repeated("<p/>", 2000) + "</r>", 0, Over::Text},
      {"one long attribute", "<a x=\"" + std::string(4000, 'x') + "\"/>", 0, Over::Markup},
      {"one long comment", "<a><!--" + std::string(4000, 'c') + "--></a>", 0, Over::Markup},
      {"an attribute under the markup cap", "<a x=\"" + std::string(400, 'x') + "\"/>", 0, Over::None},
      {"markup that only passes through", "<r>" + repeated("<a/>", 2000) + "</r>", 0, Over::None},
      {"text kept by earlier parts", "<t>abc</t>", 998, Over::Text},
      {"text kept by earlier parts, within the cap", "<t>ab</t>", 998, Over::None},
      {"elements inside 10,000 others", repeated("<a>", 10'001) + repeated("</a>", 10'001), 0, Over::Nesting},
      {"elements inside 9,999 others", repeated("<a>", 10'000) + repeated("</a>", 10'000), 0, Over::None},
      {"elements one after another", "<r>" + repeated("<a></a>", 20'000) + "</r>", 0, Over::None},
  };
  for (const auto& c : cases) {
    Keeper keeper;
    documents::XmlEventReader reader(keeper);
    // The arguments are the text cap, the bytes already kept before this part, and the cap for one
    // piece of markup. The nesting limit is not passed in.
    reader.cap_text(1000, c.kept_before, 500);
    // Pieces of 64 bytes let a cap trip partway through the document, and the loop ends as soon as
    // it does.
    for (std::size_t at = 0; at < c.xml.size() && !reader.stopped(); at += 64)
      reader.feed(std::string_view(c.xml).substr(at, 64), false);
    // Also runs on a reader that has already stopped, which must keep its first verdict and report
    // no XML error for the unfinished document.
    reader.feed({}, true);
    EXPECT_EQ(reader.over_cap(), c.over) << c.story;
    EXPECT_EQ(reader.stopped(), c.over != Over::None) << c.story;
    EXPECT_EQ(reader.error(), "") << c.story;
  }
}

}  // namespace
}  // namespace zelt
