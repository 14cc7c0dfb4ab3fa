#pragma once
// A channel that carries one answer from the main thread to a waiting worker:
// a text (or bytes), or nothing. The first send counts; a sender that goes
// without sending closes the channel, and the waiter sees nothing.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zelt::platform {

class OneAnswer {
 public:
  void send(std::optional<std::string> value);
  void close() { send(std::nullopt); }
  // The answer when one came within `limit`; none for no answer in time, an
  // answer of nothing, or a closed channel.
  std::optional<std::string> wait_for(std::chrono::steady_clock::duration limit);
  // Whether the answer (or the channel's closing) has come.
  bool settled();

 private:
  std::mutex mutex_;
  std::condition_variable settled_cv_;
  bool settled_ = false;
  std::optional<std::string> value_;
};

// The sending end, held by a step's handler: closes the channel when it goes
// without having sent.
class AnswerSender {
 public:
  explicit AnswerSender(std::shared_ptr<OneAnswer> channel) : channel_(std::move(channel)) {}
  ~AnswerSender() {
    if (channel_) channel_->close();
  }
  AnswerSender(const AnswerSender&) = delete;
  AnswerSender& operator=(const AnswerSender&) = delete;
  void send(std::optional<std::string> value) {
    if (!channel_) return;
    channel_->send(std::move(value));
    channel_.reset();
  }

 private:
  std::shared_ptr<OneAnswer> channel_;
};

}  // namespace zelt::platform
