#pragma once
// The local embedding engine: the model folder found on every call (a machine
// without one is told so once per core), the ONNX session and the tokenizer
// loaded once per core and kept (a failed load is tried again by the next
// call), and the texts run one at a time through the model under its lock.
#include <memory>
#include <string>
#include <vector>

#include "ai/inference_session.h"
#include "ai/model_dir.h"
#include "core/embedder.h"

namespace zelt::ai {

class EmbeddingEngine : public platform::Embedder {
 public:
  explicit EmbeddingEngine(ModelSearchInputs inputs, std::shared_ptr<SessionFactory> sessions = nullptr);

  std::vector<EmbeddingVector> embed_texts(Core& core, const std::vector<std::string>& texts) override;
  platform::ModelFolders model_folders() const override;

 private:
  ModelSearchInputs inputs_;
  std::shared_ptr<SessionFactory> sessions_;
};

}  // namespace zelt::ai
