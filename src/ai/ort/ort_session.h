#pragma once
// Sessions of ONNX Runtime through our own binding: every status read and
// released, every object released on every path.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ai/inference_session.h"

namespace zelt::ai {

class OrtSessionFactory : public SessionFactory {
 public:
  // The process's runtime from its usual places, with the threads the cores allow.
  OrtSessionFactory() = default;
  // A runtime from these candidates only (tests).
  explicit OrtSessionFactory(std::vector<std::filesystem::path> library_candidates)
      : library_candidates_(std::move(library_candidates)) {}
  // Runs with exactly this many intra-op threads (tests and benchmarks).
  static std::shared_ptr<OrtSessionFactory> with_threads(int intra_op_threads);

  // The threads each session runs a text with.
  int intra_op_threads() const;

  std::unique_ptr<InferenceSession> open(const std::filesystem::path& model_path, Logger& log) override;

 private:
  std::optional<std::vector<std::filesystem::path>> library_candidates_;
  std::optional<int> intra_op_threads_;
};

}  // namespace zelt::ai
