/*
 * Formats the engine's failure sentences and holds its log target; the functions only build text,
 * and the caller wraps it in an AppError, as embed_texts does with tokenization_failed.
 */
#pragma once
// The sentences of the embedding engine, each with the cause's own text in its
// place. Every failure of the engine is an AppError of kind Ai with one of them.
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace zelt::ai {

inline constexpr std::string_view kAiLogTarget = "zelt_desktop_lib::ai";

inline constexpr std::string_view kNoModelFolderWarning = "Could not find models/ directory — embedding will fail";

// Here and below the views are copied into the returned string, so a cause may be a temporary or
// an exception's what().
inline std::string session_builder_failed(std::string_view cause) {
  return fmt::format("ONNX session builder failed: {}", cause);
}
inline std::string optimization_level_failed(std::string_view cause) {
  return fmt::format("ONNX optimization level failed: {}", cause);
}
// Path first, then cause: both are string views, so swapped arguments would compile and give a
// wrong sentence. The same holds for tokenizer_load_failed.
inline std::string model_load_failed(std::string_view model_path, std::string_view cause) {
  return fmt::format("Could not load the embedding model at {}: {}", model_path, cause);
}
// Takes the path alone and has no cause to quote.
inline std::string model_file_missing(std::string_view model_path) {
  return fmt::format("File at `{}` does not exist", model_path);
}
inline std::string tokenizer_load_failed(std::string_view tokenizer_path, std::string_view cause) {
  return fmt::format("Could not load the tokenizer at {}: {}", tokenizer_path, cause);
}
inline std::string tokenization_failed(std::string_view cause) { return fmt::format("Tokenization error: {}", cause); }
inline std::string tensor_failed(std::string_view cause) { return fmt::format("Tensor error: {}", cause); }
inline std::string model_lock_failed(std::string_view cause) { return fmt::format("Model lock error: {}", cause); }
inline std::string inference_failed(std::string_view cause) { return fmt::format("ONNX inference error: {}", cause); }
inline std::string output_extraction_failed(std::string_view cause) {
  return fmt::format("Output extraction error: {}", cause);
}

}  // namespace zelt::ai
