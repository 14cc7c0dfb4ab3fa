// The embedding engine with the tiny models: where it finds its model, what it
// keeps, what it answers, and the sentence of each failure.
#include "ai/embedding_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "ai/engine_messages.h"
#include "ai/ort/intra_op_threads.h"
#include "ai/ort/ort_session.h"
#include "ai_fixtures.h"
#include "core/error.h"

namespace zelt::ai {
namespace {

using testing::ai_model_folder;
using testing::copy_model_folder;
using testing::read_floats;
using testing::search_inputs;
using testing::TestCore;
using testing::use_engine;

// Runs a call that has to fail and returns its message. Other exception types are not caught and
// fail the test by themselves. If nothing is thrown, the failure is recorded and the empty string
// makes the caller's comparison fail as well.
std::string ai_error(TestCore& core, const std::vector<std::string>& texts) {
  try {
    (void)embed_texts(*core.core, texts);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Ai);
    return e.message();
  }
  ADD_FAILURE() << "no failure";
  return "";
}

double length(const EmbeddingVector& v) {
  double sum = 0;
  // Each float is widened before the multiplication, so rounding in the sum stays far below the
  // 1e-5 that the tests allow.
  for (float x : v) sum += double{x} * x;
  return std::sqrt(sum);
}

TEST(ModelFolderSearch, TakesTheFirstCandidateHoldingAModel) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;
    std::vector<std::string> models;  // folders below the test root that hold model.onnx
    std::string expected;             // below the test root
    bool warns;
  };
  // Read together, the rows give the order of the search: the variable, then models and
  // resources/models below the working folder, the person's data folder, the folder beside the
  // executable, and last the share folder. In the last row no folder holds a model, and the answer
  // is still a path, the working folder's models, together with the warning.
  const Case cases[] = {
      {"the variable wins over every other place", "given", {"given", "cwd/models", "bin/models"}, "given", false},
      {"a variable without a model is passed over silently", "empty", {"cwd/models"}, "cwd/models", false},
      {"a relative variable is below the working folder", "rel", {"cwd/rel", "cwd/models"}, "cwd/rel", false},
      {"an empty variable names the working folder", "", {"cwd", "cwd/models"}, "cwd/", false},
      {"the working folder's models", std::nullopt, {"cwd/models", "cwd/resources/models"}, "cwd/models", false},
      {"the checkout's resources/models", std::nullopt, {"cwd/resources/models", "data/zelt/models"},
       "cwd/resources/models", false},
      {"the person's own folder, before the installation's", std::nullopt,
       {"data/zelt/models", "bin/models", "share/zelt/models"}, "data/zelt/models", false},
      {"models beside the executable", std::nullopt, {"bin/models", "share/zelt/models"}, "bin/models", false},
      {"an installation's share/zelt/models", std::nullopt, {"share/zelt/models"}, "bin/../share/zelt/models",
       false},
      {"none: the working folder's models, with a warning", "given", {}, "cwd/models", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir root;
    // One letter is enough as content, because the search looks for the entry and does not load
    // it.
    for (const auto& folder : c.models) testing::write_text(root.path() / folder / "model.onnx", "x");
    // The executable's folder exists, so that a path through its ".." resolves.
    std::filesystem::create_directories(root.path() / "cwd");
    std::filesystem::create_directories(root.path() / "bin");
    std::filesystem::create_directories(root.path() / "empty");
    auto inputs = search_inputs(root.path(), c.variable);
    // The table gives the variable relative to the test root, and it is made absolute here. The
    // "rel" and empty rows must reach the search as they are, so a new row with a relative
    // variable has to be excluded here too.
    if (c.variable && c.variable != "rel" && !c.variable->empty())
      inputs.model_dir_variable = (root.path() / *c.variable).string();
    Logger log;
    auto capture = std::make_shared<CaptureSink>();
    log.add_sink(capture);
    // Paths compare element by element without being normalised. That is why the table expects
    // "cwd/" with its slash for the empty variable, and "bin/../share/zelt/models" with the dots
    // left in.
    EXPECT_EQ(find_model_dir(inputs, log), root.path() / c.expected);
    EXPECT_EQ(capture->contains(LogLevel::Warn, kNoModelFolderWarning), c.warns);
  }
}

TEST(ModelFolderSearch, AnEntryOfAnyKindNamedModelCounts) {
  testing::TempDir root;
  // The entry is a directory here and is still accepted, so a model of the wrong kind shows up
  // when it is loaded, not during the search.
  std::filesystem::create_directories(root.path() / "cwd" / "models" / "model.onnx");
  Logger log;
  EXPECT_EQ(find_model_dir(search_inputs(root.path()), log), root.path() / "cwd" / "models");
}

TEST(EmbeddingEngine, WithoutAModelEveryCallFailsOnLoadingFromTheWorkingFolder) {
  TestCore core;
  use_engine(core, search_inputs(core.root->path()));
  const std::string model = (core.root->path() / "cwd" / "models" / "model.onnx").string();
  const std::string expected = model_load_failed(model, model_file_missing(model));
  // Even an empty list of texts loads the model first, so it fails in the same way as a real one.
  EXPECT_EQ(ai_error(core, {}), expected);
  EXPECT_EQ(ai_error(core, {"pump"}), expected);
  // The sentence is written out once in full, because the expected value above comes from the
  // message helpers and would follow a change in them.
  EXPECT_EQ(expected, "Could not load the embedding model at " + model + ": File at `" + model + "` does not exist");
  EXPECT_TRUE(core.log->contains(LogLevel::Warn, kNoModelFolderWarning));
}

TEST(EmbeddingEngine, AModelInstalledAfterAFailedCallIsPickedUp) {
  TestCore core;
  const auto folder = core.root->path() / "model";
  // The variable names a folder that does not exist yet. The first call fails, and the engine must
  // keep neither that failure nor the fallback folder, or the model copied in next would go
  // unnoticed.
  use_engine(core, search_inputs(core.root->path(), folder.string()));
  (void)ai_error(core, {"pump"});
  copy_model_folder("tiny384", folder);
  const auto vectors = embed_texts(*core.core, {"pump"});
  ASSERT_EQ(vectors.size(), 1u);
  EXPECT_NEAR(length(vectors[0]), 1.0, 1e-5);
  EXPECT_TRUE(core.log->contains(LogLevel::Info, "Loading ONNX embedding model from " + (folder / "model.onnx").string()));
  EXPECT_TRUE(core.log->contains(LogLevel::Info, "Loading tokenizer from " + (folder / "tokenizer.json").string()));
}

TEST(EmbeddingEngine, TheSessionStaysWhileTheTokenizerFailsAndTheTokenizerLoadsOnRetry) {
  TestCore core;
  const auto folder = copy_model_folder("tiny384", core.root->path() / "model");
  const auto tokenizer = folder / "tokenizer.json";
  std::filesystem::remove(tokenizer);
  use_engine(core, search_inputs(core.root->path(), folder.string()));
  EXPECT_EQ(ai_error(core, {"pump"}), tokenizer_load_failed(tokenizer.string(), "No such file or directory"));
  // Cut off in the middle of an object, so the file opens but does not parse. The wording after
  // the fixed prefix comes from the parser, which is why just "parse error" is looked for.
  testing::write_text(tokenizer, "{\"model\": ");
  const std::string invalid = ai_error(core, {"pump"});
  // With an empty cause the helper gives the start of the sentence, and rfind from position 0
  // tests that the message begins with it.
  EXPECT_EQ(invalid.rfind(tokenizer_load_failed(tokenizer.string(), ""), 0), 0u) << invalid;
  EXPECT_NE(invalid.find("parse error"), std::string::npos) << invalid;

  // The broken file is still in place, and without this option copy_file would report an error
  // instead of replacing it.
  std::filesystem::copy_file(testing::fixture_tokenizer_path(), tokenizer,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(embed_texts(*core.core, {"pump seal"}).size(), 1u);
  // Three calls are made: tokenizer missing, tokenizer invalid, tokenizer valid. The loading line
  // is logged before each attempt succeeds or fails, so the tokenizer counts three, while the
  // session from the first call is kept and the model counts one.
  int model_loads = 0, tokenizer_loads = 0;
  for (const auto& line : core.log->lines()) {
    model_loads += line.message.rfind("Loading ONNX embedding model from", 0) == 0;
    tokenizer_loads += line.message.rfind("Loading tokenizer from", 0) == 0;
  }
  EXPECT_EQ(model_loads, 1);
  EXPECT_EQ(tokenizer_loads, 3);
}

TEST(EmbeddingEngine, AnswersOneUnitVectorPerTextInOrder) {
  TestCore core;
  use_engine(core, search_inputs(core.root->path(), ai_model_folder("tiny384").string()));
  EXPECT_TRUE(embed_texts(*core.core, {}).empty());
  const std::vector<std::string> texts = {"pump seal", "leak", "", "valve", "pump seal"};
  const auto vectors = embed_texts(*core.core, texts);
  ASSERT_EQ(vectors.size(), texts.size());
  for (const auto& v : vectors) EXPECT_NEAR(length(v), 1.0, 1e-5);
  // Exact equality, not a tolerance: the place in the list and the neighbouring texts must not
  // influence a vector. The single "leak" below checks the same against a separate call.
  EXPECT_EQ(vectors[0], vectors[4]);
  EXPECT_NE(vectors[0], vectors[1]);
  EXPECT_EQ(embed_texts(*core.core, {"leak"})[0], vectors[1]);
}

TEST(EmbeddingEngine, VectorsAreTheMeanOfTheModelsTokenVectorsNormalised) {
  TestCore core;
  use_engine(core, search_inputs(core.root->path(), ai_model_folder("tiny384").string()));
  // The expectation is worked out from the model's raw tables, independently of the engine.
  const auto e = read_floats(ai_model_folder("tiny384") / "E.bin");
  const auto t = read_floats(ai_model_folder("tiny384") / "T.bin");
  struct Case {
    std::string text;
    std::vector<int> ids;  // as the tokenizer tests work them out
  };
  const Case cases[] = {{"pump seal", {2, 5, 7, 3}}, {"Leaking valves!", {2, 8, 9, 10, 6, 13, 3}}, {"", {2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<double> expected(384, 0.0);
    // Each id selects a row of 384 values in the first table, so id 5 starts at 1920. The same
    // first row of the second table is added for each token. "pump seal" thus sums four rows, its
    // two words and the two special tokens around them.
    for (int id : c.ids)
      for (std::size_t d = 0; d < 384; ++d) expected[d] += double{e[id * 384 + d]} + double{t[d]};
    double norm = 0;
    for (double& x : expected) {
      // The division cancels out once the vector is normalised, so the comparison is about
      // direction.
      x /= static_cast<double>(c.ids.size());
      norm += x * x;
    }
    norm = std::sqrt(norm);
    const auto got = embed_texts(*core.core, {c.text})[0];
    for (std::size_t d = 0; d < 384; ++d) EXPECT_NEAR(got[d], expected[d] / norm, 1e-6) << d;
  }
}

TEST(EmbeddingEngine, AnAllZeroOutputOrNoTokensAtAllGiveZerosNotNaN) {
  TestCore core;
  use_engine(core, search_inputs(core.root->path(), ai_model_folder("zero_output").string()));
  // A vector of length zero cannot be normalised, since 0 divided by 0 is NaN. NaN equals nothing,
  // itself included, so this comparison would catch it.
  EXPECT_EQ(embed_texts(*core.core, {"pump seal"})[0], EmbeddingVector{});

  // Without special tokens the empty text has no token at all.
  TestCore bare;
  const auto folder = copy_model_folder("tiny384", bare.root->path() / "model");
  auto description = testing::fixture_tokenizer_json();
  // The post-processor adds the special tokens, which are all that an empty text consists of.
  // Without it the mean would run over zero tokens, and the other text in the same call must still
  // get its unit vector.
  description["post_processor"] = nullptr;
  testing::write_text(folder / "tokenizer.json", description.dump());
  use_engine(bare, search_inputs(bare.root->path(), folder.string()));
  const auto vectors = embed_texts(*bare.core, {"", "pump"});
  EXPECT_EQ(vectors[0], EmbeddingVector{});
  EXPECT_NEAR(length(vectors[1]), 1.0, 1e-5);
}

TEST(EmbeddingEngine, AFailureOnOneTextGivesOnlyTheError) {
  TestCore core;
  const auto folder = copy_model_folder("tiny384", core.root->path() / "model");
  auto description = testing::fixture_tokenizer_json();
  // The unknown token now names something outside the vocabulary, so a word such as "zzz" cannot
  // be encoded, while known words work as before.
  description["model"]["unk_token"] = "[NONE]";
  testing::write_text(folder / "tokenizer.json", description.dump());
  use_engine(core, search_inputs(core.root->path(), folder.string()));
  // The bad text stands in the middle, so vectors for the texts before it must not come back
  // either. The call after it shows that the engine stays usable.
  EXPECT_EQ(ai_error(core, {"pump", "seal", "zzz", "leak", "valve"}),
            tokenization_failed("the unknown token `[NONE]` is not in the vocabulary"));
  EXPECT_EQ(embed_texts(*core.core, {"pump", "seal"}).size(), 2u);
}

TEST(EmbeddingEngine, ModelsThatDoNotFitFailWithTheirSentence) {
  struct Case {
    const char* folder;
    std::string prefix;
    const char* cause;
  };
  // The prefix tells the stage that failed: running the model, reading its output, or loading the
  // file. The "4 tokens" are those of "pump seal" with its two special tokens.
  const Case cases[] = {
      {"two_inputs", "ONNX inference error: ", "3 inputs were provided, but the model only accepts 2."},
      {"dim8", "Output extraction error: ", "fewer than 4 tokens of 384"},
      {"int32_output", "Output extraction error: ", "not 32-bit floats"},
      {"not_onnx", "Could not load the embedding model at ", "not_onnx/model.onnx: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TestCore core;
    use_engine(core, search_inputs(core.root->path(), ai_model_folder(c.folder).string()));
    const std::string message = ai_error(core, {"pump seal"});
    EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;
  }
}

TEST(EmbeddingEngine, EightThreadsAtOnceGetWhatOneThreadGets) {
  TestCore core;
  use_engine(core, search_inputs(core.root->path(), ai_model_folder("tiny384").string()));
  const std::vector<std::string> texts = {"pump seal", "leak", "valve", "pressure drop", "chamber", "水"};
  // This call also loads the model, so the threads below compete in answering and not in the first
  // load.
  const auto alone = embed_texts(*core.core, texts);
  // Sized before the threads start, because each thread holds a reference to its own element and
  // growing the vector would invalidate it.
  std::vector<std::vector<EmbeddingVector>> results(8);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&core, &texts, &r] {
      // An exception that leaves this function would end the whole test program, not just fail the
      // test.
      for (int round = 0; round < 5; ++round) r = embed_texts(*core.core, texts);
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, alone);
}

TEST(EmbeddingEngine, RunsOnHalfTheCoresAndTheVectorsStayThoseOfOneThread) {
  struct Case {
    unsigned cores;
    int threads;
  };
  // Half the cores, rounded down, but at least 1 and at most 8: 1 core gives 0 and is raised to 1,
  // 3 give 1, and 64 would give 32 and are held at 8.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{8, 4}, Case{12, 6}, Case{16, 8},
                       Case{64, 8}})
    EXPECT_EQ(intra_op_threads_for(c.cores), c.threads) << c.cores;
  EXPECT_EQ(OrtSessionFactory().intra_op_threads(), intra_op_threads_for(usable_cores()));

  // A real encoder layer over texts long enough to be split between threads (the longest 452 tokens).
  std::string long_text;
  // Each round adds nine tokens, so fifty rounds and the two special tokens make the 452.
  for (int i = 0; i < 50; ++i) long_text += "the pump seal is leaking, a valve ";
  const std::vector<std::string> texts = {long_text, "pump seal", "", "Leaking valves!"};
  std::vector<std::vector<EmbeddingVector>> by_threads;
  // One thread comes first, so the first entry of by_threads is the reference for the second. Each
  // count gets its own core and engine, so no session is shared between them.
  for (int threads : {1, 4}) {
    TestCore core;
    set_embedder(*core.core, std::make_shared<EmbeddingEngine>(
                                 search_inputs(core.root->path(), ai_model_folder("encoder384").string()),
                                 OrtSessionFactory::with_threads(threads)));
    by_threads.push_back(embed_texts(*core.core, texts));
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NEAR(length(by_threads[0][i]), 1.0, 1e-5);
    // Compared with a tolerance, because floating-point sums that are split between threads may
    // round differently.
    for (std::size_t d = 0; d < kEmbeddingDimensions; ++d)
      EXPECT_NEAR(by_threads[1][i][d], by_threads[0][i][d], 1e-5) << i << " " << d;
  }
}

TEST(EmbeddingEngine, EachCoreLoadsItsOwnModel) {
  TestCore first, second;
  use_engine(first, search_inputs(first.root->path(), ai_model_folder("tiny384").string()));
  // The second core has no model in reach. The first one answers before it, so an engine shared
  // between cores would let this call succeed.
  use_engine(second, search_inputs(second.root->path()));
  EXPECT_EQ(embed_texts(*first.core, {"pump"}).size(), 1u);
  EXPECT_EQ(ai_error(second, {"pump"}).rfind("Could not load the embedding model at ", 0), 0u);
}

}  // namespace
}  // namespace zelt::ai
