/*
 * Decodes the arguments of the embedding and search calls, letting a vector element be written as
 * any JSON number and narrowing it to 32 bits. Wrapping the float in a type of its own gives it a
 * decoder and a description that the vector field picks up. Optional fields stay unset when
 * absent, which leaves the default to the command.
 */
#pragma once
// The argument records of the knowledge-node embedding commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/knowledge/float32_value.h"
#include "dispatch/decode.h"
#include "dispatch/describe.h"

namespace zelt {

// One value of a query vector, taken as a 32-bit float.
struct Float32Arg {
  float value = 0;
};

namespace decode {

template <>
struct Decoder<Float32Arg> {
  static Float32Arg decode(const Node& n) {
    switch (n.kind) {
      case Node::Kind::Float: return {ai::float32_from_double(n.float_value)};
      // A whole number such as 1 arrives as an integer node, so the Float case alone would refuse
      // it.
      case Node::Kind::Int: return {static_cast<float>(n.int_value)};
      case Node::Kind::UInt: return {static_cast<float>(n.uint_value)};
      default: invalid_type(n, "f32");
    }
  }
};
template <>
struct Describe<Float32Arg> {
  static Json describe() { return {{"kind", "number"}, {"name", "f32"}}; }
};

}  // namespace decode

struct EmbedBackfillArgs {
  std::optional<std::uint64_t> limit;
  ZELT_RECORD(EmbedBackfillArgs, ZELT_FIELD(limit))
};

struct VectorSearchArgs {
  std::vector<Float32Arg> query_embedding;
  std::optional<std::uint64_t> limit;
  std::string org_id;
  ZELT_RECORD(VectorSearchArgs, ZELT_FIELD(query_embedding), ZELT_FIELD(limit), ZELT_FIELD(org_id))
};

struct SimilarNodesArgs {
  std::string node_id;
  std::optional<std::uint64_t> limit;
  std::optional<double> min_score;
  ZELT_RECORD(SimilarNodesArgs, ZELT_FIELD(node_id), ZELT_FIELD(limit), ZELT_FIELD(min_score))
};

}  // namespace zelt
