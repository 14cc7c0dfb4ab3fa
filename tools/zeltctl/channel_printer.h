#pragma once
// zeltctl's page: channel messages of the command under way are printed as
// lines "channel <id> <compact JSON>" before its answer line, so a person
// can watch a stream; events are dropped.
#include <mutex>
#include <ostream>

#include "core/seams.h"

namespace zelt::ctl {

class ChannelPrinter : public platform::EventSink {
 public:
  using EventSink::send_channel;
  void emit(std::string_view, const Json&) override {}
  bool send_channel(std::uint64_t channel_id, std::uint64_t page_load, const Json& message) override;
  // Where the lines go from now on (none: nowhere).
  void print_to(std::ostream* out);

 private:
  std::mutex mutex_;
  std::ostream* out_ = nullptr;
};

}  // namespace zelt::ctl
