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

}  // namespace

void set_embedder(Core& core, std::shared_ptr<platform::Embedder> embedder) {
  auto& slot = core.state<EmbedderSlot>();
  std::lock_guard lock(slot.mutex);
  slot.embedder = std::move(embedder);
}

std::vector<EmbeddingVector> embed_texts(Core& core, const std::vector<std::string>& texts) {
  std::shared_ptr<platform::Embedder> embedder;
  {
    auto& slot = core.state<EmbedderSlot>();
    std::lock_guard lock(slot.mutex);
    embedder = slot.embedder;
  }
  if (!embedder) throw AppError::ai("No embedding engine is set up in this process");
  return embedder->embed_texts(core, texts);
}

}  // namespace zelt
