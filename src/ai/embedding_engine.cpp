/*
 * Turns texts into vectors: finds the model folder, loads session and tokenizer on first use, then
 * encodes, runs and pools each text in turn. The loaded model lives in the Core's state rather
 * than in the engine object, so engines used with one Core share it. Loading and encoding happen
 * outside the model lock, which covers just the run and the pooling. Failures of the tokenizer and
 * of the output's size leave as AppError of kind Ai.
 */
#include "ai/embedding_engine.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ai/engine_messages.h"
#include "ai/ort/ort_session.h"
#include "ai/pooling.h"
#include "ai/tokenizer/tokenizer.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "core/core.h"
#include "core/error.h"

namespace zelt::ai {

namespace {

// The engine's state in a core: both slots filled once and kept.
struct EmbeddingModel {
  // Held just to read or fill a slot, not during a load. Two first calls may therefore both load a
  // model; keep_first lets the earlier one win and hands it to both.
  std::mutex slots;
  std::shared_ptr<InferenceSession> session;
  std::shared_ptr<const Tokenizer> tokenizer;
  // Only one text is in the model at any moment.
  std::mutex model_lock;
  // Whether the missing model folder was already told in the log.
  std::atomic<bool> told_no_folder{false};

  template <class T>
  std::shared_ptr<T> read(const std::shared_ptr<T>& slot) {
    std::lock_guard lock(slots);
    return slot;
  }
  // A slot that another call filled meanwhile keeps what it has.
  template <class T>
  std::shared_ptr<T> keep_first(std::shared_ptr<T>& slot, std::shared_ptr<T> made) {
    std::lock_guard lock(slots);
    if (!slot) slot = std::move(made);
    return slot;
  }
};

std::string read_whole_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // Thrown as TokenizerError so that load_tokenizer catches unreadable and malformed files alike
  // and adds the path.
  if (!file) throw TokenizerError(std::strerror(errno));
  std::string out;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  const bool failed = std::ferror(file);
  // Saved before fclose, which may overwrite errno.
  const int err = errno;
  std::fclose(file);
  if (failed) throw TokenizerError(std::strerror(err));
  return out;
}

std::shared_ptr<const Tokenizer> load_tokenizer(const std::filesystem::path& folder, Logger& log) {
  const auto path = folder / "tokenizer.json";
  log.info(kAiLogTarget, "Loading tokenizer from {}", path.string());
  try {
    return std::make_shared<const Tokenizer>(Tokenizer::from_json_text(read_whole_file(path)));
  } catch (const TokenizerError& e) {
    throw AppError::ai(tokenizer_load_failed(path.string(), e.what()));
  }
}

// The tokenizer gives 32-bit values, while bind_inputs needs int64 buffers.
std::vector<std::int64_t> widened(const std::vector<std::uint32_t>& values) {
  return std::vector<std::int64_t>(values.begin(), values.end());
}

}  // namespace

EmbeddingEngine::EmbeddingEngine(ModelSearchInputs inputs, std::shared_ptr<SessionFactory> sessions)
    : inputs_(std::move(inputs)),
      sessions_(sessions ? std::move(sessions) : std::make_shared<OrtSessionFactory>()) {}

platform::ModelFolders EmbeddingEngine::model_folders() const {
  return platform::ModelFolders{model_dir_candidates(inputs_), first_model_dir(inputs_), inputs_.user_dir};
}

// Gives one vector per text, in the order of the texts. An error in any text throws and drops the
// vectors already made; an empty list still loads the model and gives an empty result.
std::vector<EmbeddingVector> EmbeddingEngine::embed_texts(Core& core, const std::vector<std::string>& texts) {
  Logger& log = core.log();
  auto& model = core.state<EmbeddingModel>();
  const auto folder = find_model_dir(inputs_, log, &model.told_no_folder);

  auto session = model.read(model.session);
  if (!session) {
    const auto model_path = folder / "model.onnx";
    log.info(kAiLogTarget, "Loading ONNX embedding model from {}", model_path.string());
    session = model.keep_first(model.session, std::shared_ptr<InferenceSession>(sessions_->open(model_path, log)));
  }
  auto tokenizer = model.read(model.tokenizer);
  if (!tokenizer) tokenizer = model.keep_first(model.tokenizer, load_tokenizer(folder, log));

  std::vector<EmbeddingVector> vectors;
  vectors.reserve(texts.size());
  for (const auto& text : texts) {
    Encoding encoding;
    try {
      encoding = tokenizer->encode(text);
    } catch (const TokenizerError& e) {
      throw AppError::ai(tokenization_failed(e.what()));
    }
    // The bound inputs refer to these three buffers, so they are declared first and outlive them.
    auto ids = widened(encoding.ids);
    auto mask = widened(encoding.attention_mask);
    auto type_ids = widened(encoding.type_ids);
    auto inputs = session->bind_inputs(ids, mask, type_ids);

    std::lock_guard lock(model.model_lock);
    // Declared inside the lock: the outputs are released before it.
    auto outputs = session->run(*inputs);
    const std::span<const float> values = outputs->first_float_output();
    // Pooling reads kEmbeddingDimensions floats per token, so a 7-token text needs at least 7
    // times that many; a shorter output is refused here before it could be read past its end.
    if (values.size() < ids.size() * kEmbeddingDimensions)
      throw AppError::ai(output_extraction_failed(
          fmt::format("the first output holds {} values, fewer than {} tokens of {}", values.size(), ids.size(),
                      kEmbeddingDimensions)));
    // The values are a view into the outputs, so they are pooled before this round of the loop
    // releases them.
    vectors.push_back(pool_and_normalize(values, mask));
  }
  return vectors;
}

}  // namespace zelt::ai
