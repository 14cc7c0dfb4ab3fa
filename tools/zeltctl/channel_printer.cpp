/*
 * Writes each channel message as one flushed line, under the lock that also guards changing the
 * stream; without a stream it still returns true.
 */
#include "zeltctl/channel_printer.h"

namespace zelt::ctl {

bool ChannelPrinter::send_channel(std::uint64_t channel_id, std::uint64_t, const Json& message) {
  std::lock_guard lock(mutex_);
  if (out_) *out_ << "channel " << channel_id << " " << dump_compact(message) << std::endl;
  return true;
}

void ChannelPrinter::print_to(std::ostream* out) {
  std::lock_guard lock(mutex_);
  out_ = out;
}

}  // namespace zelt::ctl
