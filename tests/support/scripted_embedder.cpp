/*
 * Answers embedding requests from a table that the test fills. Each request is recorded and
 * numbered first, then the test's hook runs, and then the answer is looked up. One mutex guards
 * the table, the failing numbers and the record, and it is released around the hook, so a hook may
 * call set_vector or fail_call and still change the answer to the call it interrupts.
 */
#include "support/scripted_embedder.h"

#include <algorithm>

#include "core/error.h"

namespace zelt::testing {

std::vector<EmbeddingVector> ScriptedEmbedder::embed_texts(Core&, const std::vector<std::string>& texts) {
  std::size_t number = 0;
  {
    std::lock_guard lock(mutex_);
    // Counting and recording under one lock gives concurrent calls distinct numbers.
    number = calls_.size();
    calls_.push_back(texts);
  }
  if (on_call) on_call(texts);
  std::lock_guard lock(mutex_);
  if (failing_.contains(number)) throw AppError::ai("The scripted embedder was told to fail");
  std::vector<EmbeddingVector> out;
  for (const auto& text : texts) {
    const auto it = vectors_.find(text);
    out.push_back(it == vectors_.end() ? EmbeddingVector{} : it->second);
  }
  return out;
}

EmbeddingVector ScriptedEmbedder::vector(std::initializer_list<float> leading) {
  EmbeddingVector v{};
  // Values beyond the vector's size are dropped.
  std::copy_n(leading.begin(), std::min(leading.size(), v.size()), v.begin());
  return v;
}

void ScriptedEmbedder::set_vector(const std::string& text, const EmbeddingVector& v) {
  std::lock_guard lock(mutex_);
  vectors_.insert_or_assign(text, v);
}

void ScriptedEmbedder::fail_call(std::size_t number) {
  std::lock_guard lock(mutex_);
  failing_.insert(number);
}

std::vector<std::vector<std::string>> ScriptedEmbedder::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::shared_ptr<ScriptedEmbedder> install_scripted_embedder(Core& core) {
  auto fake = std::make_shared<ScriptedEmbedder>();
  set_embedder(core, fake);
  return fake;
}

}  // namespace zelt::testing
