#pragma once
// What the engine needs of a loaded model, apart from how the runtime is
// reached: inputs bound over the caller's buffers, one run, its first output.
// Each step throws AppError (kind Ai) with the engine's sentence for it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "core/log.h"

namespace zelt::ai {

// Bound inputs; the buffers they were made over must outlive them.
class SessionInputs {
 public:
  virtual ~SessionInputs() = default;
};

// The outputs of one run, released with this object.
class SessionOutputs {
 public:
  virtual ~SessionOutputs() = default;
  // The first output's values, read in place: a 32-bit float tensor, with as
  // many values as the product of its dimensions (none when one is negative).
  virtual std::span<const float> first_float_output() const = 0;
};

class InferenceSession {
 public:
  virtual ~InferenceSession() = default;
  // Three int64 tensors of shape [1, n] over the buffers: token ids, attention
  // mask, token type ids. Throws the tensor error.
  virtual std::unique_ptr<SessionInputs> bind_inputs(std::span<std::int64_t> ids, std::span<std::int64_t> mask,
                                                     std::span<std::int64_t> type_ids) = 0;
  // Runs the inputs named input_ids, attention_mask and token_type_ids, asking
  // for all outputs. Throws the inference error.
  virtual std::unique_ptr<SessionOutputs> run(SessionInputs& inputs) = 0;
};

class SessionFactory {
 public:
  virtual ~SessionFactory() = default;
  // The session of the model file. Throws the builder, optimisation-level or
  // model-load error.
  virtual std::unique_ptr<InferenceSession> open(const std::filesystem::path& model_path, Logger& log) = 0;
};

}  // namespace zelt::ai
