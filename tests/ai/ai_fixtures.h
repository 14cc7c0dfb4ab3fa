#pragma once
// The tiny embedding models the build makes, the fixture tokenizer, and cores
// whose engine looks for its model where a test says.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/embedding_engine.h"
#include "core/embedder.h"
#include "support/build_paths.h"
#include "support/test_core.h"

namespace zelt::testing {

inline std::filesystem::path ai_model_folder(const std::string& name) {
  return std::filesystem::path(zelt::testing::ai_fixtures_dir()) / name;
}

inline std::filesystem::path fixture_tokenizer_path() {
  return std::filesystem::path(zelt::testing::ai_fixture_sources_dir()) / "tokenizer.json";
}

inline nlohmann::json fixture_tokenizer_json() {
  std::ifstream in(fixture_tokenizer_path());
  return nlohmann::json::parse(in);
}

// The float32 values of one of the matrices the model maker writes beside a
// model (E.bin, T.bin), for tests that work out the model's answer by hand.
inline std::vector<float> read_floats(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

inline void write_text(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A copy of one of the built model folders.
inline std::filesystem::path copy_model_folder(const std::string& name, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  std::filesystem::copy(ai_model_folder(name), to,
                        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  return to;
}

// Search inputs with the variable (when given) and a working folder,
// executable and the person's own model folder inside the test's own folder.
inline ai::ModelSearchInputs search_inputs(const std::filesystem::path& root,
                                           std::optional<std::string> variable = std::nullopt) {
  return ai::ModelSearchInputs{std::move(variable), root / "cwd", root / "bin" / "zelt", root / "data" / "zelt" / "models"};
}

// The core's engine from now on looks where the inputs say.
inline void use_engine(TestCore& core, ai::ModelSearchInputs inputs) {
  set_embedder(*core.core, std::make_shared<ai::EmbeddingEngine>(std::move(inputs)));
}

}  // namespace zelt::testing
