// What compute and figure workers hand to the user interface: whole messages on one channel
// (many senders, one receiver), each tagged with the request number it answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/pixels.hpp"

namespace desktop {

// One answer value as the result card shows it.
struct OutputRow {
  std::string symbol;
  std::string meaning;
  std::string shown;  // as displayed
  std::string exact;  // every digit, for the clipboard
  std::string unit;   // empty for a plain number
};

// The result shown under a capability's form.
struct ComputeResult {
  std::string outcome;  // the status code as the reply spells it (engine::status_of reads it)
  std::string message;
  std::vector<OutputRow> rows;
  std::string equation;
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double ms = 0.0;  // engine work: reading the request, computing, writing the reply
  bool solved = false;
};

// A figure's RGBA pixels (rows top to bottom, 4 bytes a pixel), shared between rasters.
struct RasterImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelBytes rgba;
};

// A drawn figure: its texts and, when rasterising worked, its image.
struct FigureRaster {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const RasterImage> image;
};

struct Computed {
  ComputeResult result;
  std::vector<FigureRaster> figures;
  std::uint64_t request_id = 0;
  bool dark = false;
};

struct Refigured {
  std::vector<FigureRaster> figures;
  std::uint64_t request_id = 0;
  bool dark = false;
};

using ResultMessage = std::variant<Computed, Refigured>;

// Unbounded queue shared by the senders and the one receiver; sending never blocks and
// receiving never waits.
class ResultsChannel {
 public:
  void send(ResultMessage message) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(message));
      sent_ += 1;
    }
    sent_changed_.notify_all();
  }
  // Waits until `count` messages have been sent in all, or the time is up; true when they were.
  template <typename Clock, typename Duration>
  bool wait_until_sent(std::uint64_t count, std::chrono::time_point<Clock, Duration> deadline) {
    std::unique_lock lock(mutex_);
    return sent_changed_.wait_until(lock, deadline, [&] { return sent_ >= count; });
  }
  std::uint64_t sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  std::optional<ResultMessage> try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    ResultMessage m = std::move(queue_.front());
    queue_.pop_front();
    return m;
  }

 private:
  std::mutex mutex_;
  std::condition_variable sent_changed_;
  std::deque<ResultMessage> queue_;
  std::uint64_t sent_ = 0;
};

using ResultsSender = std::shared_ptr<ResultsChannel>;

}  // namespace desktop
