#pragma once
// Why a tokenizer description could not be read, or a text not encoded.
#include <stdexcept>

namespace zelt::ai {

class TokenizerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelt::ai
