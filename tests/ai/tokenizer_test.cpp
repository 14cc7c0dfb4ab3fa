// The tokenizer description reader against the fixture's small vocabulary, ids
// worked out by hand.
#include "ai/tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include "ai/tokenizer/tokenizer_error.h"
#include "ai_fixtures.h"

namespace zelt::ai {
namespace {

using testing::fixture_tokenizer_json;
using Ids = std::vector<std::uint32_t>;

// [PAD] 0, [UNK] 1, [CLS] 2, [SEP] 3, [MASK] 4, pump 5, ##s 6, seal 7, leak 8,
// ##ing 9, valve 10, "," 11, "." 12, "!" 13, "?" 14, "(" 15, ")" 16, "-" 17,
// 水 18, cafe 19, the 20, is 21, ##ed 22, x 23, ##x 24, a 25, b 26.
Tokenizer fixture(const nlohmann::json& changes = nlohmann::json::object()) {
  nlohmann::json description = fixture_tokenizer_json();
  // A JSON merge patch goes into objects key by key, replaces arrays and plain values whole, and
  // removes a key whose patch value is null. So a change names only what differs, and
  // "post_processor": null takes the post-processor out.
  description.merge_patch(changes);
  return Tokenizer::from_json_text(description.dump());
}

struct Case {
  const char* name;
  std::string text;
  Ids ids;
};

TEST(Tokenizer, EncodesTheFixtureVocabularyAsWorkedOutByHand) {
  const std::string long_word(101, 'x');
  // 100 letters become [CLS], one x, 99 times ##x and [SEP], 102 ids in all. This is the longest
  // word still split; with 101 letters the whole word becomes one [UNK].
  Ids hundred_x = {2, 23};
  hundred_x.insert(hundred_x.end(), 99, 24);
  hundred_x.push_back(3);
  // Each expected list includes the 2 and 3 that the post-processor puts around the text, so the
  // empty text still gives two ids. "leaking valves" splits into leak 8, ##ing 9, valve 10 and ##s
  // 6.
  const Case cases[] = {
      {"accents and case", "Pümps", {2, 5, 6, 3}},
      {"accent stripped to a known word", "CAFÉ", {2, 19, 3}},
      {"continuations", "leaking valves", {2, 8, 9, 10, 6, 3}},
      {"punctuation isolated", "seal,leak.(pump)", {2, 7, 11, 8, 12, 15, 5, 16, 3}},
      {"CJK characters spaced", "pump水seal", {2, 5, 18, 7, 3}},
      {"white space of every kind", "pump\u3000seal\tleak\u00a0valve", {2, 5, 7, 8, 10, 3}},
      {"controls dropped", "pu\u0007mp\u200bs", {2, 5, 6, 3}},
      {"an unknown word", "zzz pump", {2, 1, 5, 3}},
      {"a word of 100 characters", std::string(100, 'x'), hundred_x},
      {"a word over 100 characters", long_word, {2, 1, 3}},
      {"a literal mask token", "pump [MASK] seal", {2, 5, 4, 7, 3}},
      {"a mask token touching words", "pump[MASK]seal", {2, 5, 4, 7, 3}},
      {"the empty text", "", {2, 3}},
  };
  const Tokenizer tokenizer = fixture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Encoding e = tokenizer.encode(c.text);
    EXPECT_EQ(e.ids, c.ids);
    // Without padding every id is a real token, so the mask is all ones and as long as the ids.
    EXPECT_EQ(e.attention_mask, Ids(c.ids.size(), 1));
    EXPECT_EQ(e.type_ids, Ids(c.ids.size(), 0));
  }
}

TEST(Tokenizer, TruncatesBeforeTheSpecialTokensAreAdded) {
  // The limit of 8 counts [CLS] and [SEP], which leaves room for 6 of the 8 words: the second
  // "leak valve" is dropped and [SEP] still closes the list.
  const Tokenizer tokenizer = fixture({{"truncation", {{"max_length", 8}, {"strategy", "LongestFirst"},
                                                       {"stride", 0}, {"direction", "Right"}}}});
  const Encoding e = tokenizer.encode("pump seal leak valve pump seal leak valve");
  EXPECT_EQ(e.ids, (Ids{2, 5, 7, 8, 10, 5, 7, 3}));
  const Tokenizer left = fixture({{"truncation", {{"max_length", 5}, {"direction", "Left"}}}});
  // Of the limit of 5, three places remain for words. Cutting from the left drops pump, the first
  // word, and keeps the last three.
  EXPECT_EQ(left.encode("pump seal leak valve").ids, (Ids{2, 7, 8, 10, 3}));
}

TEST(Tokenizer, FixedPaddingFillsWithPadTokensOfMaskZero) {
  const Tokenizer tokenizer =
      fixture({{"padding", {{"strategy", {{"Fixed", 16}}}, {"direction", "Right"}, {"pad_to_multiple_of", nullptr},
                            {"pad_id", 0}, {"pad_type_id", 0}, {"pad_token", "[PAD]"}}}});
  const Encoding e = tokenizer.encode("pump seal");
  Ids ids = {2, 5, 7, 3};
  // Four real tokens, [CLS] pump seal [SEP], are followed by 12 pads of id 0. The mask below is
  // built the same way, 4 ones and then 12 zeros, so that a model ignores the filling.
  ids.resize(16, 0);
  Ids mask(4, 1);
  mask.resize(16, 0);
  EXPECT_EQ(e.ids, ids);
  EXPECT_EQ(e.attention_mask, mask);
  EXPECT_EQ(e.type_ids, Ids(16, 0));
  // A batch of one is its own longest.
  const Tokenizer longest = fixture({{"padding", {{"strategy", "BatchLongest"}}}});
  // Encoding a single text therefore adds no padding.
  EXPECT_EQ(longest.encode("pump").ids, (Ids{2, 5, 3}));
}

TEST(Tokenizer, ReadsTheOtherComponentsOfTheFormat) {
  struct Variant {
    const char* name;
    const char* changes;  // merged into the fixture's description
    std::string text;
    Ids ids;
  };
  // The ids show where each component cuts. With WhitespaceSplit "pump," stays one word, and as
  // the vocabulary has no "##," all of it becomes [UNK]. Merging x with the previous piece gives
  // sealx, which is seal 7 and ##x 24; merging it with the next gives xleak, which is [UNK] for
  // want of a ##leak.
  const Variant variants[] = {
      {"bert post-processor",
       R"({"post_processor": {"type": "BertProcessing", "sep": ["[SEP]", 3], "cls": ["[CLS]", 2]}})", "pump",
       {2, 5, 3}},
      {"no post-processor", R"({"post_processor": null})", "pump", {5}},
      {"sequence of normalisers",
       R"({"normalizer": {"type": "Sequence", "normalizers": [{"type": "NFD"}, {"type": "StripAccents"},
           {"type": "Lowercase"}, {"type": "Strip", "strip_left": true, "strip_right": true}]}})",
       "  PÜMP  ", {2, 5, 3}},
      {"compatibility form", R"({"normalizer": {"type": "NFKC"}})", "ｐｕｍｐ", {2, 5, 3}},
      {"replace by regex",
       R"({"normalizer": {"type": "Replace", "pattern": {"Regex": "[0-9]+"}, "content": " seal "}})",
       "pump42leak", {2, 5, 7, 8, 3}},
      {"whitespace pre-tokeniser", R"({"pre_tokenizer": {"type": "Whitespace"}})", "pump,seal", {2, 5, 11, 7, 3}},
      {"whitespace split keeps punctuation", R"({"pre_tokenizer": {"type": "WhitespaceSplit"}})", "pump, seal",
       {2, 1, 7, 3}},
      {"split isolating a regex",
       R"({"pre_tokenizer": {"type": "Sequence", "pretokenizers": [{"type": "WhitespaceSplit"},
           {"type": "Split", "pattern": {"Regex": "-"}, "behavior": "Isolated", "invert": false}]}})",
       "pump-seal leak", {2, 5, 17, 7, 8, 3}},
      {"split removing a string",
       R"({"pre_tokenizer": {"type": "Split", "pattern": {"String": "-"}, "behavior": "Removed"}})", "pump-seal",
       {2, 5, 7, 3}},
      {"split merging with the previous piece",
       R"({"pre_tokenizer": {"type": "Split", "pattern": {"String": "x"}, "behavior": "MergedWithPrevious"}})",
       "sealxleak", {2, 7, 24, 8, 3}},
      {"split merging with the next piece",
       R"({"pre_tokenizer": {"type": "Split", "pattern": {"String": "x"}, "behavior": "MergedWithNext"}})",
       "sealxleak", {2, 7, 1, 3}},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    // Parsing the change first keeps its nulls, which the merge then reads as removals.
    EXPECT_EQ(fixture(nlohmann::json::parse(v.changes)).encode(v.text).ids, v.ids);
  }
}

TEST(Tokenizer, AddedTokenFlagsDecideWhereTheyAreFound) {
  // Builds a tokenizer whose vocabulary word a, id 25, is also an added token with all flags off
  // except those passed in.
  auto with_token = [](nlohmann::json flags) {
    nlohmann::json token = {{"id", 25}, {"content", "a"}, {"single_word", false}, {"lstrip", false},
                            {"rstrip", false}, {"normalized", false}, {"special", false}};
    // An empty {} argument arrives as JSON null, not as an object, and merging null would replace
    // the whole token. The check leaves the token as it is.
    if (flags.is_object()) token.merge_patch(flags);
    nlohmann::json d = fixture_tokenizer_json();
    // Appended directly because a merge patch would replace the array and lose the fixture's own
    // added tokens.
    d["added_tokens"].push_back(token);
    // Without a post-processor the expected ids hold only what the text itself gives, with no 2
    // and 3 around them.
    d["post_processor"] = nullptr;
    return Tokenizer::from_json_text(d.dump());
  };
  // Found inside a word unless it must stand alone.
  EXPECT_EQ(with_token({}).encode("bab").ids, (Ids{26, 25, 26}));
  // With b on both sides the a does not stand alone, so bab goes to the model whole. It starts
  // with b but has no ##ab to go on with, and becomes [UNK].
  EXPECT_EQ(with_token({{"single_word", true}}).encode("bab").ids, (Ids{1}));
  EXPECT_EQ(with_token({{"single_word", true}}).encode("b a b").ids, (Ids{26, 25, 26}));
  // A normalised token is found in the lower-cased text, a raw one is not.
  EXPECT_EQ(with_token({{"normalized", true}}).encode("bAb").ids, (Ids{26, 25, 26}));
  // The raw token is looked for before lower-casing, where the text has A and not a. The word then
  // becomes bab, which is again [UNK].
  EXPECT_EQ(with_token({}).encode("bAb").ids, (Ids{1}));
}

TEST(Tokenizer, RefusesWhatItCannotReadWithAReason) {
  struct Refusal {
    const char* name;
    std::string description;
    const char* reason;
  };
  // Gives the changed description as text rather than a tokenizer, so that the refusal happens
  // inside the try below.
  auto changed = [](nlohmann::json changes) {
    nlohmann::json d = fixture_tokenizer_json();
    d.merge_patch(changes);
    return d.dump();
  };
  // Each reason is only a part of the expected message, so the wording around it may change. The
  // model case patches just the type and leaves the vocabulary in place, so the type alone must
  // cause the refusal.
  const Refusal refusals[] = {
      {"unknown normaliser", changed({{"normalizer", {{"type", "Precompiled"}}}}), "unknown normalizer type `Precompiled`"},
      {"unknown pre-tokeniser", changed({{"pre_tokenizer", {{"type", "Metaspace"}}}}),
       "unknown pre_tokenizer type `Metaspace`"},
      {"another model", changed({{"model", {{"type", "BPE"}}}}), "model type `BPE` is not supported"},
      {"unknown post-processor", changed({{"post_processor", {{"type", "ByteLevel"}}}}),
       "unknown post_processor type `ByteLevel`"},
      {"bad regex", changed({{"pre_tokenizer", {{"type", "Split"}, {"pattern", {{"Regex", "("}}}}}}),
       "invalid regular expression"},
      {"invalid JSON", "{\"model\": ", "parse error"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    try {
      (void)Tokenizer::from_json_text(r.description);
      // Reached only when the description was read without an exception.
      ADD_FAILURE() << "accepted";
    } catch (const TokenizerError& e) {
      // Only TokenizerError is caught. Another type, such as the JSON library's own parse error,
      // would leave the loop and fail the test, so the reader has to turn such errors into its
      // own.
      EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zelt::ai
