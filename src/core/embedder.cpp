/*
 * Keeps the embedder in a slot of the core's state and passes calls on to it. Setting and fetching
 * lock the slot's mutex; the embedder's own work runs outside it.
 */
#include "core/embedder.h"

#include <mutex>

#include "core/core.h"
#include "core/error.h"

namespace zelt {

namespace {

struct EmbedderSlot {
  std::mutex mutex;
  std::shared_ptr<platform::Embedder> embedder;
};

// Returns a shared copy, so a slow embedding holds no lock and its embedder lives on even if it is
// replaced meanwhile.
std::shared_ptr<platform::Embedder> current_embedder(Core& core) {
  auto& slot = core.state<EmbedderSlot>();
  std::lock_guard lock(slot.mutex);
  return slot.embedder;
}

}  // namespace

void set_embedder(Core& core, std::shared_ptr<platform::Embedder> embedder) {
  auto& slot = core.state<EmbedderSlot>();
  std::lock_guard lock(slot.mutex);
  // The previous embedder may be destroyed here, under the lock, so its destructor must not call
  // back into these functions.
  slot.embedder = std::move(embedder);
}

std::vector<EmbeddingVector> embed_texts(Core& core, const std::vector<std::string>& texts) {
  auto embedder = current_embedder(core);
  if (!embedder) throw AppError::ai("No embedding engine is set up in this process");
  return embedder->embed_texts(core, texts);
}

platform::ModelFolders model_folders(Core& core) {
  auto embedder = current_embedder(core);
  return embedder ? embedder->model_folders() : platform::ModelFolders{};
}

}  // namespace zelt
