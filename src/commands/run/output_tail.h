#pragma once
// The end of one output stream, kept in bounded memory while the stream is
// read, and the text the assistant gets of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt::run {

inline constexpr std::size_t kStdoutTailBytes = 20'480;
inline constexpr std::size_t kStderrTailBytes = 8'192;

// Counts every byte and keeps the last `size` of them; between reads it holds
// fewer than 2 × size + one chunk, so the front is dropped only now and then.
class OutputTail {
 public:
  explicit OutputTail(std::size_t size) : size_(size) {}
  void add(std::string_view chunk);
  std::uint64_t total() const { return total_; }
  std::size_t size() const { return size_; }
  // The last `size` bytes (cut on a byte boundary).
  std::string last_bytes() const;

 private:
  std::size_t size_;
  std::uint64_t total_ = 0;
  std::string kept_;
};

// The tail as text (ill-formed UTF-8 replaced by U+FFFD). When the stream was
// longer than the tail, every character before the first ASCII one goes (a
// character the cut split among them) and a line naming the total comes first.
std::string format_output_tail(std::string_view tail, std::uint64_t total, std::size_t size);
// The same for a finished stream.
std::string format_output_tail(const OutputTail& tail);

}  // namespace zelt::run
