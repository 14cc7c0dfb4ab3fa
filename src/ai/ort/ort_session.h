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
  // The process's runtime from its usual places.
  OrtSessionFactory() = default;
  // A runtime from these candidates only (tests).
  explicit OrtSessionFactory(std::vector<std::filesystem::path> library_candidates)
      : library_candidates_(std::move(library_candidates)) {}

  std::unique_ptr<InferenceSession> open(const std::filesystem::path& model_path, Logger& log) override;

 private:
  std::optional<std::vector<std::filesystem::path>> library_candidates_;
};

}  // namespace zelt::ai
