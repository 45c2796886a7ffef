// What compute and figure workers hand to the user interface: whole messages on one channel
// (many senders, one receiver), each tagged with the request number it answers.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace desktop {

// One answer value as the result card shows it.
struct OutputRow {
  std::string symbol;
  std::string meaning;
  std::string value;       // shown text
  std::string full_value;  // every digit, for the clipboard
  std::string unit;
};

// The result shown under a capability's form.
struct ComputeResult {
  std::string outcome;  // status code: "SOLVED", "INVALID_INPUT", "INTERNAL_ERROR", ...
  std::string message;
  std::vector<OutputRow> rows;
  std::string equation;
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double elapsed_ms = 0.0;
  bool solved = false;
};

// A figure's RGBA pixels (rows top to bottom, 4 bytes a pixel), shared between rasters.
struct RasterImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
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
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(message));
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
  std::deque<ResultMessage> queue_;
};

using ResultsSender = std::shared_ptr<ResultsChannel>;

}  // namespace desktop
