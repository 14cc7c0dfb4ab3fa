#pragma once
// An embedder for tests: each text gets the vector the test chose for it (a
// zero vector for any other), chosen calls fail, every call is recorded, and a
// hook runs before each answer on the caller's thread (a test may hold a call
// there, or change the database in between).
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/embedder.h"

namespace zelt::testing {

class ScriptedEmbedder : public platform::Embedder {
 public:
  std::vector<EmbeddingVector> embed_texts(Core& core, const std::vector<std::string>& texts) override;

  // A vector whose first values are these and whose others are 0.
  static EmbeddingVector vector(std::initializer_list<float> leading);

  void set_vector(const std::string& text, const EmbeddingVector& v);
  // The call with this number (0 for the first call ever made) fails with kind Ai.
  void fail_call(std::size_t number);
  // The texts of every call so far, in order.
  std::vector<std::vector<std::string>> calls() const;

  // Runs before each call answers (or fails); set it before the calls start.
  std::function<void(const std::vector<std::string>& texts)> on_call;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, EmbeddingVector> vectors_;
  std::set<std::size_t> failing_;
  std::vector<std::vector<std::string>> calls_;
};

// Installs a new scripted embedder as the core's embedder and gives it to the test.
std::shared_ptr<ScriptedEmbedder> install_scripted_embedder(Core& core);

}  // namespace zelt::testing
