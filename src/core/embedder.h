#pragma once
// The seam through which every caller turns texts into vectors. Production
// installs the local model engine (src/ai); tests may install an embedder that
// answers chosen vectors or fails on demand.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/embedding_vector.h"

namespace zelt {

class Core;

namespace platform {

// Where an embedder looks for its model folder, in order, the first of those
// folders that holds a model (none: empty), and the one a person puts a model
// in (empty: none).
struct ModelFolders {
  std::vector<std::filesystem::path> looked_in;
  std::optional<std::filesystem::path> found;
  std::filesystem::path user_folder;
};

class Embedder {
 public:
  virtual ~Embedder() = default;
  // One vector per text, in order, or an AppError of kind Ai; all or nothing.
  // Runs on the calling thread and may be called from several at once.
  virtual std::vector<EmbeddingVector> embed_texts(Core& core, const std::vector<std::string>& texts) = 0;
  // An embedder that needs no model folder looks nowhere.
  virtual ModelFolders model_folders() const { return {}; }
};

}  // namespace platform

// The core's embedder from now on.
void set_embedder(Core& core, std::shared_ptr<platform::Embedder> embedder);
// Through the core's embedder; a core that has none fails with kind Ai.
std::vector<EmbeddingVector> embed_texts(Core& core, const std::vector<std::string>& texts);
// Where the core's embedder looks for its model; nowhere without one.
platform::ModelFolders model_folders(Core& core);

}  // namespace zelt
