/*
 * Decodes a stream through a pipeline that throws as soon as the data would pass the budget, and
 * hands the data over only when the whole stream was decoded.
 */
#include "documents/pdf/capped_stream.h"

#include <stdexcept>

#include <qpdf/Pipeline.hh>

namespace zelt::documents {

namespace {

class CappedBuffer : public Pipeline {
 public:
  CappedBuffer(std::string& out, std::size_t limit) : Pipeline("capped buffer", nullptr), out_(out), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    // out_ starts empty and stays within limit_, so this subtraction cannot wrap, as a sum with
    // len could.
    if (len > limit_ - out_.size()) {
      overflowed_ = true;
      // Stops qpdf's decoder at once instead of letting it inflate the rest.
      throw std::length_error("stream data over the limit");
    }
    out_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}
  bool overflowed() const { return overflowed_; }

 private:
  std::string& out_;
  std::size_t limit_;
  bool overflowed_ = false;
};

}  // namespace

bool read_stream_capped(QPDFObjectHandle stream, std::string& out, std::size_t& budget) {
  if (!stream.isStream()) return false;
  // Collected apart, so that a failed stream leaves out as it was.
  std::string data;
  CappedBuffer pipe(data, budget);
  bool filtered = false;
  bool ok = false;
  try {
    ok = stream.pipeStreamData(&pipe, &filtered, 0, qpdf_dl_generalized, true);
  } catch (const std::exception&) {
    ok = false;
  }
  // The flag tells the limit from other failures, which leave the budget alone.
  if (pipe.overflowed()) {
    budget = 0;
    return false;
  }
  // Data whose filters were not undone would still be encoded bytes.
  const bool has_filters = !stream.getDict().getKey("/Filter").isNull();
  if (!ok || (has_filters && !filtered)) return false;
  budget -= data.size();
  out.append(data);
  return true;
}

}  // namespace zelt::documents
