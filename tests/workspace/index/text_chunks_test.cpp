// Notes cut into chunks under their headings, and HTML read as text first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/index/html_text.h"
#include "workspace/index/markdown_chunks.h"

namespace zelt::workspace {
namespace {

// The result holds piece.size() * times bytes, and zero times gives the empty string. Sizes here
// are bytes, so one "é" adds two.
std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// One row of the table below: the story is printed when the row fails, and the chunks, each a
// heading and its text, must match in number, order and content.
struct ChunkCase {
  std::string story;
  std::string text;
  std::vector<Chunk> chunks;
};

TEST(MarkdownChunks, CutsUnderHeadingsBySize) {
  // The size rows count line ends too. 998 letters and their line end make 999 bytes, so the blank
  // line after them stays inside; with 999 letters the count is 1,000 and the chunk ends there. In
  // the fence row the marker line takes 4 bytes, 995 letters and a line end bring it to 1,000. In
  // the "é" row the character fills bytes 1,000 and 1,001, so the first part has 1,001 bytes, and
  // the 1,500 letters left stay in one chunk.
  const std::vector<ChunkCase> cases = {
      {"two headings, the second with closing number signs",
       "# A\ntext\n## B ##\nmore",
       {{"A", "text"}, {"B", "more"}}},
      {"text before the first heading has no heading", "intro\n# H\nbody", {{"", "intro"}, {"H", "body"}}},
      {"a number sign before a letter, seven number signs and number signs alone are text",
       "#x\n####### seven\n######\n# H\nafter",
       {{"", "#x\n####### seven\n######"}, {"H", "after"}}},
      {"a heading inside a backtick fence is text", "```\n# inside\n```", {{"", "```\n# inside\n```"}}},
      {"a heading inside a tilde fence is text, and the other marker also closes it",
       "  ~~~\n# in\n```\n# out\nx",
       {{"", "~~~\n# in\n```"}, {"out", "x"}}},
      {"a number sign and a blank alone give the empty heading", "# A\na\n# \nb", {{"A", "a"}, {"", "b"}}},
      {"blank lines below 1,000 bytes stay inside the chunk", "aaa\n\n\nbbb", {{"", "aaa\n\n\nbbb"}}},
      {"a blank line at 999 bytes does not end the chunk",
       repeat("a", 998) + "\n\nb",
       {{"", repeat("a", 998) + "\n\nb"}}},
      {"a blank line at 1,000 bytes ends the chunk", repeat("a", 999) + "\n\nb", {{"", repeat("a", 999)}, {"", "b"}}},
      {"a blank line at 1,000 bytes ends the chunk inside a fence too",
       "```\n" + repeat("a", 995) + "\n \nb\n```",
       {{"", "```\n" + repeat("a", 995)}, {"", "b\n```"}}},
      {"5,000 letters give five chunks of 1,000",
       repeat("x", 5000),
       {{"", repeat("x", 1000)},
        {"", repeat("x", 1000)},
        {"", repeat("x", 1000)},
        {"", repeat("x", 1000)},
        {"", repeat("x", 1000)}}},
      {"a character across byte 1,000 stays whole in the first part",
       repeat("a", 999) + "é" + repeat("b", 1500),
       {{"", repeat("a", 999) + "é"}, {"", repeat("b", 1500)}}},
      {"chunks of white space only are dropped", "# A\n   \n\t\n# B\ntext", {{"B", "text"}}},
      {"a line break before a line end is dropped", "# A\r\ntext\r\n", {{"A", "text"}}},
      {"nothing gives nothing", "", {}},
  };
  // EXPECT lets the remaining rows run after a failure.
  for (const auto& c : cases) EXPECT_EQ(chunk_markdown(c.text), c.chunks) << c.story;
}

TEST(MarkdownChunks, NoChunkIsLongerThan2000Bytes) {
  // Two shapes without any blank line to cut at: a single line of 15,000 bytes, then 900 lines of
  // 5 bytes each.
  const auto chunks = chunk_markdown(repeat("word ", 3000) + "\n" + repeat("line\n", 900));
  // Without this an empty result would pass, as the loop below would check nothing.
  ASSERT_FALSE(chunks.empty());
  for (const auto& chunk : chunks) EXPECT_LE(chunk.text.size(), 2000u);
}

TEST(HtmlToText, KeepsHeadingsAndTextWithoutMarkup) {
  struct Case {
    std::string story;
    std::string html;
    std::string text;
  };
  // Decoding happens once: "&amp;lt;" becomes "&lt;" and must not go on to become "<", or text
  // that shows markup would turn into markup. In the script row the removed style leaves one space
  // between A and B, while the space from the script in front is trimmed. A script without any
  // closing tag loses only its tag, so its content stays as text.
  const std::vector<Case> cases = {
      {"a heading with an attribute and bold markup, entities decoded once",
       "<h2 class=\"x\">Pump <b>seals</b></h2><p>Use&nbsp;a &amp;lt;new&amp;gt; seal</p>",
       "## Pump seals\nUse a &lt;new&gt; seal"},
      {"the heading level comes from the opening tag", "<H3 id=a>T</h1>rest", "### T\nrest"},
      {"a heading's inner line breaks stay", "<h1>one\ntwo</h1>", "# one\ntwo"},
      {"scripts and styles go, whichever tag closes them", "<script>alert(1)</script>A<style>x{}</SCRIPT >B", "A B"},
      {"the head goes", "<html><head><title>T</title></head><body>Body</body></html>", "Body"},
      {"no blank line survives", "<p>a</p>\n\n\n<p>b</p>\n \n", "a\nb"},
      {"list items and line breaks", "<ul><li>one</li><li class=x>two</li></ul>x<br/>y<BR>z", "- one\n- two\nx\ny\nz"},
      {"the other entities", "&quot;q&quot; &#39;s&#39; &gt; &lt; &amp;", "\"q\" 's' > < &"},
      {"Unicode white space collapses", "a\u00A0\u2003b \t c", "a b c"},
      {"an unclosed script is left to the tag rule", "<script>never closed", "never closed"},
  };
  for (const auto& c : cases) EXPECT_EQ(html_to_text(c.html), c.text) << c.story;
}

TEST(HtmlToText, TagsReadUnicodeWhiteSpaceAndWordBoundaries) {
  struct Case {
    std::string story;
    std::string html;
    std::string text;
  };
  // The white space here takes several bytes in UTF-8, so a test of single ASCII characters would
  // miss it. The last three rows guard the other side: a letter beyond ASCII right after "li",
  // "h2" or "script" continues the name, so the tag is dropped like an unknown one and its content
  // stays.
  const std::vector<Case> cases = {
      {"a heading whose tags hold a no-break space and an em space", "<h2\u00A0class=x>Pumps</h2\u2003>Seal",
       "## Pumps\nSeal"},
      {"a closing heading tag with a narrow no-break space", "<h1>T</h1\u202F>rest", "# T\nrest"},
      {"a line break with a no-break space", "a<br\u00A0/>b<BR\u3000>c", "a\nb\nc"},
      {"a block end with an em space", "<p>a</p\u2003><div>b</div\u0085>c", "a\nb\nc"},
      {"a list item with a no-break space before its attribute", "<ul><li\u00A0class=x>one</li></ul>", "- one"},
      {"a script closed with a no-break space goes", "<script>alert(1)</script\u00A0>After", "After"},
      {"a script opened with an em space before its attribute", "<script\u2003src=x></script>After", "After"},
      {"a tag whose name goes on in a letter beyond ASCII is no list item", "x<li\u00E9>y", "x y"},
      {"nor a heading", "<h2\u00FC>T</h2>rest", "T rest"},
      {"nor a script", "<script\u0430>kept</script>", "kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(html_to_text(c.html), c.text) << c.story;
}

TEST(HtmlToText, ConvertedHtmlChunksUnderItsHeadings) {
  // Runs both steps in a row: the "## " line written by the conversion is what the chunker reads
  // as the heading.
  const auto chunks =
      chunk_markdown(html_to_text("<h2 class=\"x\">Pump <b>seals</b></h2><p>Use&nbsp;a &amp;lt;new&amp;gt; seal</p>"));
  // The parentheses around the vector are needed, since the macro would otherwise split its
  // arguments at the commas inside the braces.
  EXPECT_EQ(chunks, (std::vector<Chunk>{{"Pump seals", "Use a &lt;new&gt; seal"}}));

  // The same page written with non-ASCII white space inside its tags chunks alike.
  EXPECT_EQ(chunk_markdown(html_to_text("<h2\u00A0class=\"x\">Pump <b>seals</b></h2\u2003><p>Use&nbsp;a "
                                        "&amp;lt;new&amp;gt; seal</p\u00A0>")),
            chunks);
}

}  // namespace
}  // namespace zelt::workspace
