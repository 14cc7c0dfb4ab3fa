// The page embeds texts of its own through the dispatcher.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/ai_fixtures.h"
#include "ai/engine_messages.h"
#include "commands/files/files_fixture.h"

namespace zelt {
namespace {

using testing::TestCore;

TEST(AiEmbed, AnswersOneUnitVectorOf384NumbersPerText) {
  TestCore core;
  // No engine is put in before this point, so use_engine below decides which folders are searched.
  // The chosen folder, tiny384, comes first in that search.
  core.setup();
  testing::use_engine(core, testing::search_inputs(core.root->path(), testing::ai_model_folder("tiny384").string()));
  const Answer answer = core.call("ai_embed", R"({"args":{"texts":["a","b"]}})");
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  // The answer is an object, so size counts its members: "embeddings" and nothing else.
  ASSERT_EQ(answer.value.size(), 1u);
  const Json& embeddings = answer.value.at("embeddings");
  ASSERT_EQ(embeddings.size(), 2u);
  for (const auto& vector : embeddings) {
    ASSERT_EQ(vector.size(), 384u);
    double sum = 0;
    for (const auto& x : vector) sum += x.get<double>() * x.get<double>();
    // The squares are summed as doubles and the root compared within 1e-5, because rounding keeps
    // a normalised vector from having a length of exactly 1.
    EXPECT_NEAR(std::sqrt(sum), 1.0, 1e-5);
  }
  // Without this, an engine that gave the same unit vector for every text would pass.
  EXPECT_NE(embeddings[0], embeddings[1]);
  // No texts is a valid request: it gives an empty list, not an error.
  const Answer empty = core.call("ai_embed", R"({"args":{"texts":[]}})");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(dump_compact(empty.value), R"({"embeddings":[]})");
}

TEST(AiEmbed, FailuresReachThePageAsTheirSentence) {
  TestCore core;
  core.setup();
  // The list is empty again, but here no model can be loaded and the call fails. So the model is
  // loaded before the number of texts matters.
  const Answer missing = core.call("ai_embed", R"({"args":{"texts":[]}})");
  EXPECT_FALSE(missing.ok);
  const std::string model = (core.root->path() / "models" / "model.onnx").string();
  EXPECT_EQ(missing.value, Json("AI error: Could not load the embedding model at " + model + ": File at `" + model +
                                "` does not exist"));
  // The model is still missing, yet the complaint is about the arguments: they are parsed before
  // the model is loaded.
  const Answer wrong = core.call("ai_embed", R"({"args":{"texts":"pump"}})");
  EXPECT_FALSE(wrong.ok);
  EXPECT_NE(wrong.value.get<std::string>().find("invalid args `args` for command `ai_embed`"), std::string::npos)
      << wrong.value.dump();
}

TEST(AiModelFolders, NamesTheFoldersLookedInAndTheOneThatHoldsAModel) {
  TestCore core;
  core.setup();
  const auto root = core.root->path();
  testing::use_engine(core, testing::search_inputs(root, (root / "chosen").string()));
  // The order is part of the contract, since the lists are compared element by element. The chosen
  // folder comes first and the shared one last.
  const std::vector<std::string> looked_in = {(root / "chosen").string(),
                                              (root / "cwd" / "models").string(),
                                              (root / "cwd" / "resources" / "models").string(),
                                              (root / "data" / "zelt" / "models").string(),
                                              (root / "bin" / "models").string(),
                                              (root / "share" / "zelt" / "models").string()};
  // Finding no model is a normal answer with a null "found", so the page can still show where to
  // put one.
  const Answer none = core.call("ai_model_folders", "{}");
  ASSERT_TRUE(none.ok) << none.value.dump();
  EXPECT_EQ(none.value, (Json{{"found", nullptr},
                              {"looked_in", looked_in},
                              {"variable", "ZELT_MODEL_DIR"},
                              {"user_folder", (root / "data" / "zelt" / "models").string()}}));

  // The model goes into the fifth of the six folders after the same core has answered null. The
  // next call finds it, so an earlier "none" is not remembered.
  testing::copy_model_folder("tiny384", root / "bin" / "models");
  const Answer found = core.call("ai_model_folders", "{}");
  ASSERT_TRUE(found.ok) << found.value.dump();
  EXPECT_EQ(found.value.at("found"), Json((root / "bin" / "models").string()));
  EXPECT_TRUE(core.call("ai_embed", R"({"args":{"texts":["pump"]}})").ok);
}

TEST(AiOpenModelFolder, MakesThePersonsOwnModelFolderAndShowsIt) {
  testing_files::FilesCore files;
  const auto root = files.t.root->path();
  testing::use_engine(files.t, testing::search_inputs(root));
  // The same path that ai_model_folders reports as user_folder.
  const auto folder = root / "data" / "zelt" / "models";
  const Answer opened = files.t.call("ai_open_model_folder", "{}");
  ASSERT_TRUE(opened.ok) << opened.value.dump();
  EXPECT_EQ(opened.value, Json(folder.string()));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_EQ(files.opener->opened().size(), 1u);
  EXPECT_EQ(files.opener->opened()[0].file, folder);
  EXPECT_EQ(files.opener->opened()[0].extension, "");

  // From here the opener refuses, and its reason has to come through word for word behind the
  // folder's path.
  files.opener->fail_with = "no application is registered for inode/directory";
  EXPECT_EQ(files.t.call("ai_open_model_folder", "{}").value,
            Json("Could not open " + folder.string() + ": no application is registered for inode/directory"));
}

TEST(AiEmbed, AMachineWithoutAModelFolderIsToldSoOnceInTheLog) {
  TestCore core;
  core.setup();
  testing::use_engine(core, testing::search_inputs(core.root->path()));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(core.call("ai_embed", R"({"args":{"texts":["pump"]}})").ok);
  int warnings = 0;
  // The comparison adds 1 for a matching line and 0 for another, so three failed calls must leave
  // a sum of exactly 1.
  for (const auto& line : core.log->lines()) warnings += line.message == ai::kNoModelFolderWarning;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace zelt
