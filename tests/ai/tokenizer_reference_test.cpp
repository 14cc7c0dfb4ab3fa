// Our tokenizer against the reference tokenizers library, on the description
// sentence-embedding models ship with a real BERT uncased WordPiece vocabulary
// (30,522 tokens): every text, real sentences and hard cases alike, must get
// exactly the reference's ids.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/tokenizer/tokenizer.h"
#include "ai_fixtures.h"
#include "support/build_paths.h"
#include "support/real_sentences.h"
#include "support/test_core.h"

namespace zelt::ai {
namespace {

namespace fs = std::filesystem;
using Ids = std::vector<std::uint32_t>;

// Encodes real sentences and hard cases with our tokenizer and compares the ids with those of the
// reference library, both reading the same tokenizer.json. The reference runs once for the whole
// batch in a Node process, with texts and ids passed through JSON files in a temporary folder.
// Names, texts and expected ids are parallel lists, so their order and length must agree.
std::string whole_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

// The reference library's ids for each text, run through Node.
std::vector<Ids> reference_ids(const fs::path& tokenizer, const std::vector<std::string>& texts,
                               const testing::TempDir& dir) {
  const auto in = dir / "texts.json";
  const auto out = dir / "ids.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Node opens it. The strict handler throws on invalid UTF-8 instead of altering a
  // text, since then the two tokenizers would be given different input.
  std::ofstream(in, std::ios::binary) << nlohmann::json(texts).dump(-1, ' ', false,
                                                                     nlohmann::json::error_handler_t::strict);
  // NODE_PATH is set for this one command only. The script takes three arguments in this order:
  // the tokenizer description, the texts to read and the file to write the ids to.
  const std::string command = fmt::format(
      "NODE_PATH={} {} {} {} {} {}", shell_quoted(testing::tokenizer_reference_modules()), shell_quoted(testing::node_program()),
      shell_quoted((fs::path(testing::ai_fixture_sources_dir()) / "reference_token_ids.js").string()),
      shell_quoted(tokenizer.string()), shell_quoted(in.string()), shell_quoted(out.string()));
  // Any status but zero throws, so a failed run ends the test here with its command rather than at
  // a missing or partial ids file.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("the reference tokenizer failed: " + command);
  return nlohmann::json::parse(whole_file_text(out)).get<std::vector<Ids>>();
}

struct HardText {
  const char* name;
  std::string text;
};

std::vector<HardText> hard_cases() {
  std::string long_text;
  // Each round adds at least six words, so 300 rounds give 1800 or more tokens, well past the 512
  // at which the encoding is cut.
  for (int i = 0; i < 300; ++i) long_text += fmt::format("the turbo pump {} seals leak ", i);
  std::string long_word(150, 'q');
  // The NUL case passes its length, 3 + 1 + 4 = 8, because a string built from the bare literal
  // would end at the NUL. The names are labels for failures, except "past 512 tokens", which the
  // test looks up.
  return {
      {"accents and case", "Crème Brûlée à la CAFÉ, naïve Zoë façade"},
      {"combining marks", "e\u0301le\u0300ve n\u0303o"},
      {"German and Turkish case", "Straße İstanbul ISTANBUL ǅemal"},
      {"ligatures and full width", "\ufb01le ｆｕｌｌ ｗｉｄｔｈ ①②"},
      {"Greek, Cyrillic, Arabic, Hebrew", "Καλημέρα Привет мир مرحبا שלום"},
      {"Devanagari and Thai", "नमस्ते दुनिया สวัสดีครับ"},
      {"CJK ideographs", "真空泵的密封圈漏气了"},
      {"Japanese kana and Hangul", "ポンプのシール 펌프 씰"},
      {"CJK beside Latin", "pump水seal 2号机"},
      {"emoji", "leak 😀 🔧🛠️ 👩‍🔬 🇩🇪"},
      {"controls", "pu\u0007mp\u0001 se\u001fal\u007f"},
      {"formats and zero widths", "a\u200bb\u200cc\u200dd\u2060e\ufeff f\u00adg"},
      {"bidirectional marks", "\u2066abc\u2069 \u200eright\u200f \u061c"},
      {"white space of every kind", "a\tb\nc\rd\u000be\u000cf\u0085g\u00a0h\u2028i\u2029j\u3000k"},
      {"NUL and replacement character", std::string("nul\0here", 8) + " \ufffd end"},
      {"private use", "\ue000 x\uf8ffy"},
      {"unassigned code points", "\ufffe x\u0378y \U0001fffe"},
      {"special tokens in the text", "[CLS] pump [SEP] seal [MASK][PAD] [UNK]"},
      {"special tokens lower-cased", "[cls] pump [mask]"},
      {"special tokens touching words", "pump[MASK]seal"},
      {"punctuation runs", "Hello!!! ...wait, (what?) \"quoted\" — ‘single’ «guillemets» ¿qué?"},
      {"numbers and units", "3.14159 1,000,000 10mTorr 2.5e-3 #42 @home $5 50% 24/7"},
      {"code and paths", "std::vector<int> x = {1, 2}; /usr/lib/x86_64-linux-gnu/libfoo.so.1"},
      {"an address", "https://example.com/a/b?c=d&e=f#g"},
      {"a word of 150 letters", long_word},
      {"past 512 tokens", long_text},
      {"only white space", " \t\n "},
      {"the empty text", ""},
      {"contractions", "don't won't it's the engineer's"},
      {"mixed scripts in one word", "abcабвαβγ"},
  };
}

struct TokenizerMismatch {
  std::string name;
  Ids ours;
  Ids reference;
};

TEST(TokenizerReference, RealTextsAndHardCasesGetExactlyTheReferenceIds) {
  const fs::path path = testing::ai_model_folder("bert-uncased") / "tokenizer.json";
  ASSERT_TRUE(fs::exists(path)) << path;
  const Tokenizer tokenizer = Tokenizer::from_json_text(whole_file_text(path));

  std::vector<std::string> names, texts;
  for (const auto& sentence : testing::real_sentences()) {
    // The first 60 bytes serve only as a label in a failure; the full sentence is what gets
    // encoded.
    names.push_back(sentence.substr(0, 60));
    texts.push_back(sentence);
  }
  // Taken before the hard cases are appended, so the closing message can count the two groups
  // apart.
  const std::size_t real = texts.size();
  // Guards against a sentence list that loaded empty or short, with which the comparison would
  // pass while checking little.
  ASSERT_GE(real, 1000u);
  for (const auto& c : hard_cases()) {
    names.push_back(c.name);
    texts.push_back(c.text);
  }

  // Must outlive the call below, which writes and reads its files in this folder.
  testing::TempDir dir;
  const auto expected = reference_ids(path, texts, dir);
  // Asserted before the loop, which indexes expected by the position of the text.
  ASSERT_EQ(expected.size(), texts.size());
  std::vector<TokenizerMismatch> mismatches;
  std::size_t tokens = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Ids ours = tokenizer.encode(texts[i]).ids;
    tokens += ours.size();
    // Mismatches are gathered rather than ending the loop, so one run shows each text that
    // differs, with both id lists.
    if (ours != expected[i]) mismatches.push_back({names[i], ours, expected[i]});
  }
  for (const auto& m : mismatches)
    ADD_FAILURE() << m.name << "\n ours:      " << nlohmann::json(m.ours).dump()
                  << "\n reference: " << nlohmann::json(m.reference).dump();
  EXPECT_EQ(mismatches.size(), 0u) << "of " << real << " real texts and " << texts.size() - real << " hard cases";
  // The long text is cut to the model's 512 tokens, special tokens included.
  for (const auto& c : hard_cases()) {
    // Compares the characters through string_view; == on two char pointers would compare
    // addresses.
    if (std::string_view(c.name) == "past 512 tokens") {
      EXPECT_EQ(tokenizer.encode(c.text).ids.size(), 512u);
    }
  }
  // A floor on the total, so that two tokenizers agreeing on nearly empty lists could not pass.
  EXPECT_GT(tokens, 20000u);
}

}  // namespace
}  // namespace zelt::ai
