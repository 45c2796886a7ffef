#include "engine/core/request.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/json_number.hpp"
#include "engine/base/num_text.hpp"
#include "engine/core/coerce_detail.hpp"
#include "engine/core/number_read.hpp"
#include "engine/core/procedure.hpp"

namespace engine {

ComputeRequest read_compute_request(const json::Value& request) {
  ComputeRequest out;
  if (const json::Value* key = request.get("key"); key && key->is_string()) out.key = key->as_string();
  if (const json::Value* target = request.get("target"); target && target->is_string()) {
    out.target = target->as_string();
  }
  const json::Value* inputs = request.get("inputs");
  if (!inputs) return out;
  if (inputs->is_object()) {
    for (const json::Member& m : inputs->as_object().members()) out.inputs.emplace_back(m.first, json_to_input(m.second));
  } else if (inputs->is_array()) {
    for (const json::Value& element : inputs->as_array()) {
      std::string name;
      json::Value value;
      if (element.is_array()) {
        const json::Array& items = element.as_array();
        if (!items.empty() && items[0].is_string()) name = items[0].as_string();
        if (items.size() >= 2) value = items[1];
      }
      out.inputs.emplace_back(std::move(name), json_to_input(value));
    }
  }
  return out;
}

namespace {

// A reader of the plain request texts that callers send: it hands the request's parts to its
// sink straight from the text, with no document in between. It declines (and the caller reads
// the text in full) at anything it does not expect, at any error and wherever the sink
// declines, so that every refusal and every unusual text keeps the full reader's meaning and
// messages. The sink takes key(text), target(text) and input(name, value), each true to go on.
// Why it exists: compute_request_text, which the compute-request tool (a request a line) and
// the compute benchmarks drive, mostly gets such texts, and for a short body the document the
// full reader builds and walks costs more than the compute itself. The window, the self-test
// and the figures read their requests in full.
template <class Sink>
class PlainRequestReader {
 public:
  PlainRequestReader(std::string_view text, Sink& sink) : text_(text), sink_(sink) {}

  bool read() {
    bool seen_key = false;
    bool seen_inputs = false;
    bool seen_target = false;
    skip_space();
    if (!take('{')) return false;
    skip_space();
    if (!take('}')) {
      for (;;) {
        std::string_view name;
        if (!plain_string(name) || !colon()) return false;
        if (name == "key" || name == "target") {
          const bool is_key = name == "key";
          bool& seen = is_key ? seen_key : seen_target;
          if (seen) return false;
          seen = true;
          // A null target, as the desktop and the documented questions write it, is no target.
          if (!is_key && text_.substr(pos_).starts_with("null")) {
            pos_ += 4;
          } else {
            std::string_view value;
            if (!plain_string(value)) return false;
            if (!(is_key ? sink_.key(value) : sink_.target(value))) return false;
          }
        } else if (name == "inputs") {
          if (seen_inputs || !read_inputs()) return false;
          seen_inputs = true;
        } else {
          return false;
        }
        skip_space();
        if (take('}')) break;
        if (!take(',')) return false;
        skip_space();
      }
    }
    skip_space();
    return pos_ == text_.size();
  }

 private:
  static constexpr std::size_t kMostInputs = 32;  // more is no plain request

  bool read_inputs() {
    if (!take('{')) return false;
    skip_space();
    if (take('}')) return true;
    for (std::size_t count = 0;; ++count) {
      std::string_view name;
      if (!plain_string(name) || !colon() || count == kMostInputs) return false;
      if (!read_input(name)) return false;
      skip_space();
      if (take('}')) return true;
      if (!take(',')) return false;
      skip_space();
    }
  }

  // One input under name: a number or a plain string as read_compute_request would turn it;
  // any other value through the JSON reader.
  bool read_input(std::string_view name) {
    if constexpr (requires(std::vector<double>& numbers) { sink_.numbers(name, numbers); }) {
      if (pos_ < text_.size() && text_[pos_] == '[') {
        std::vector<double> numbers;
        switch (number_list(numbers, sink_.most_entries(name))) {
          case ListRead::Numbers: return sink_.numbers(name, numbers);
          case ListRead::TooLong: return sink_.too_long(name, entries_);
          case ListRead::Other: break;
        }
      }
    }
    if (pos_ < text_.size() && text_[pos_] == '"') {
      const std::size_t start = pos_;
      std::string_view text;
      if (plain_string(text)) return sink_.input(name, InputValue::text(std::string(text)));
      pos_ = start;
    } else if (const json::NumberScan scan = json::scan_json_number(text_.substr(pos_)); scan.ok) {
      const std::string_view number = text_.substr(pos_, scan.length);
      pos_ += scan.length;
      return sink_.input(name, number_input(number, scan.whole));
    }
    json::Value value;
    if (!json::parse_json_value_at(text_, pos_, 2, value)) return false;
    // A list, an object, null or a boolean is kept as it was read, not copied.
    const bool kept_as_json = !value.is_string() && !value.is_number();
    return sink_.input(name, kept_as_json ? InputValue::json(std::move(value)) : json_to_input(value));
  }

  enum class ListRead { Numbers, TooLong, Other };

  // "[" plain numbers "]", each read as read_compute_request and then coerce_input read it,
  // all finite: Numbers, their values. A list of more than most entries of any kind: TooLong,
  // with their count in entries_ and the reader past the list; past the most, entries are only
  // counted, never kept, so that an overlong list costs no memory. Other, at the place it
  // started, for any other value and for a list that does not parse.
  ListRead number_list(std::vector<double>& numbers, std::size_t most) {
    const std::size_t start = pos_;
    ++pos_;
    skip_space();
    if (take(']')) return ListRead::Numbers;
    numbers.reserve(8);
    bool plain = true;
    std::size_t count = 0;
    for (;;) {
      ++count;
      const json::NumberScan scan = json::scan_json_number(text_.substr(pos_));
      if (scan.ok && plain && count <= most) {
        const InputValue item = number_input(text_.substr(pos_, scan.length), scan.whole);
        const double x = item.kind() == InputValue::Kind::Int ? static_cast<double>(item.as_int()) : item.as_float();
        plain = std::isfinite(x);
        if (plain) numbers.push_back(x);
        pos_ += scan.length;
      } else if (scan.ok) {
        pos_ += scan.length;
      } else {
        plain = false;
        json::Value skipped;
        if (!json::parse_json_value_at(text_, pos_, 3, skipped)) break;
      }
      if (count > most && !numbers.empty()) std::vector<double>().swap(numbers);
      skip_space();
      if (take(']')) {
        if (count > most) {
          entries_ = count;
          return ListRead::TooLong;
        }
        if (plain) return ListRead::Numbers;
        break;
      }
      if (!take(',')) break;
      skip_space();
    }
    pos_ = start;
    numbers.clear();
    return ListRead::Other;
  }

  // Int when the number is whole and in range, else Float (NaN for one that reads as infinite).
  static InputValue number_input(std::string_view number, bool whole) {
    if (whole) {
      if (auto i = parse_decimal_int64(number)) return InputValue::integer(*i);
    }
    const double d = json::number_text_to_double(number);
    return InputValue::real(std::isfinite(d) ? d : std::nan(""));
  }

  // A string of printable ASCII without escapes: its letters as they stand in the text.
  bool plain_string(std::string_view& out) {
    if (!take('"')) return false;
    const std::size_t start = pos_;
    pos_ += json::plain_ascii_run(text_.substr(pos_));
    if (pos_ == text_.size() || text_[pos_] != '"') return false;
    out = text_.substr(start, pos_ - start);
    ++pos_;
    return true;
  }

  bool colon() {
    skip_space();
    if (!take(':')) return false;
    skip_space();
    return true;
  }

  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++pos_;
    }
  }

  std::string_view text_;
  Sink& sink_;
  std::size_t pos_ = 0;
  std::size_t entries_ = 0;  // the count of the last overlong list
};

// Builds the request as read_compute_request builds it; a repeated name declines.
struct RequestSink {
  ComputeRequest request;
  bool key(std::string_view key) {
    request.key = key;
    return true;
  }
  bool target(std::string_view target) {
    request.target = std::string(target);
    return true;
  }
  bool input(std::string_view name, InputValue value) {
    RequestInputs& inputs = request.inputs;
    for (const auto& input : inputs) {
      if (input.first == name) return false;
    }
    if (inputs.empty()) inputs.reserve(8);
    inputs.emplace_back(std::string(name), std::move(value));
    return true;
  }
};

// Reads each input into the procedure that the key, given first, names; declines at a refusal,
// a repeated name, an input before the key and a key that names no procedure. A target means
// nothing to a procedure.
struct ProcedureSink {
  const ModelPack& model;
  const ProcedureSpec* spec = nullptr;
  InputReading reading{};
  bool key(std::string_view key) {
    spec = find_procedure(model, key);
    return spec != nullptr;
  }
  bool target(std::string_view) { return true; }
  // Every input read goes into the map: one that does not grow it was there already.
  bool input(std::string_view name, const InputValue& value) {
    const std::size_t before = reading.map.size();
    return spec != nullptr && !overlong_before(name) && !read_request_input(model, *spec, name, value, reading) &&
           reading.map.size() > before;
  }
  bool numbers(std::string_view name, std::vector<double>& numbers) {
    const std::size_t before = reading.map.size();
    return spec != nullptr && !overlong_before(name) && read_request_numbers(*spec, name, numbers, reading) &&
           reading.map.size() > before;
  }
  // The most entries a list under name may have before coercion refuses it for its length,
  // whatever its entries are: a vector input of a native procedure with a longest length.
  std::size_t most_entries(std::string_view name) const {
    if (spec == nullptr || !spec->native) return SIZE_MAX;
    for (const InputSpec& in : spec->inputs) {
      if (in.symbol == name) return in.type == "vector" && in.max_length ? *in.max_length : SIZE_MAX;
    }
    return SIZE_MAX;
  }
  // A list past that length is refused as coercion refuses it, the first such list of the text
  // as the full reading would; the reading goes on, since only a text read to its end without a
  // decline keeps that meaning (a later value under the same name replaces the list there).
  bool too_long(std::string_view name, std::size_t entries) {
    if (overlong_before(name)) return false;
    overlong.push_back(name);
    for (const InputSpec& in : spec->inputs) {
      if (in.symbol == name && !refusal) {
        refusal = error_answer(status::kInvalidInput, *coerce_detail::length_refusal(in, entries) + ".");
      }
    }
    return true;
  }
  bool overlong_before(std::string_view name) const {
    return std::find(overlong.begin(), overlong.end(), name) != overlong.end();
  }
  std::optional<Answer> refusal = std::nullopt;
  std::vector<std::string_view> overlong = {};  // names of the lists refused for their length, in the text
};

// The primary value is mostly one of the rows, already written as text: that text, else none.
std::optional<std::string_view> primary_value_text(const Answer& a) {
  const double x = *a.value;
  for (const OutputRow& row : a.values) {
    if (!row.value.is_number()) continue;
    const std::optional<double> written = row.value.written_double();
    if (written && *written == x && std::signbit(*written) == std::signbit(x)) return row.value.number_text();
  }
  return std::nullopt;
}

// The reply's members in order, given to a sink that either adds up the most room each piece
// can take or writes it: one description of the layout serves both passes.
template <class Sink>
void put_reply(Sink& out, const Answer& a, std::optional<std::string_view> primary_text) {
  out.raw("{\"outcome\":");
  out.text(a.outcome);
  out.text_member("message", a.message);
  out.key("value");
  if (!a.value) {
    out.raw("null");
  } else if (primary_text) {
    out.raw(*primary_text);
  } else {
    out.number_or_null(*a.value);
  }
  out.key("unit");
  if (a.unit) {
    out.text(*a.unit);
  } else {
    out.raw("null");
  }
  if (a.solved_for) out.text_member("solved_for", *a.solved_for);
  if (!a.si.empty()) {
    out.key("si");
    out.raw("[");
    for (std::size_t i = 0; i < a.si.size(); ++i) {
      out.raw(i ? ",[" : "[");
      out.text(a.si[i].first);
      out.raw(",");
      out.number_or_null(a.si[i].second);
      out.raw("]");
    }
    out.raw("]");
  }
  if (!a.values.empty()) {
    out.key("values");
    out.raw("[");
    for (std::size_t i = 0; i < a.values.size(); ++i) {
      out.raw(i ? ",[" : "[");
      out.text(a.values[i].name);
      out.raw(",");
      out.value(a.values[i].value);
      out.raw(",");
      out.text(a.values[i].unit);
      out.raw("]");
    }
    out.raw("]");
  }
  if (a.target) out.text_member("target", *a.target);
  if (!a.phrase.empty()) out.text_member("phrase", a.phrase.get());
  if (!a.assumptions.empty()) {
    out.key("assumptions");
    out.raw("[");
    for (std::size_t i = 0; i < a.assumptions.size(); ++i) {
      if (i) out.raw(",");
      out.text(a.assumptions[i]);
    }
    out.raw("]");
  }
  if (!a.name.empty()) out.text_member("name", a.name.get());
  if (!a.equation.empty()) out.text_member("equation", a.equation.get());
  out.raw("}");
}

// The most room each piece of the reply can take.
struct ReplyRoom {
  std::size_t size = 0;
  void raw(std::string_view text) { size += text.size(); }
  void key(std::string_view key) { size += key.size() + 4; }
  void text(std::string_view text) { size += json::json_string_size_bound(text); }
  void text_member(std::string_view key, std::string_view text) {
    this->key(key);
    this->text(text);
  }
  void number_or_null(double) { size += num::kJsonNumberMax; }
  void value(const json::Value& v) { size += json::json_size_bound(v); }
};

// Writes the pieces into room made for them by ReplyRoom.
struct ReplyWriter {
  char* at;
  void raw(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
  // ,"key": -- the reply's keys are plain ASCII names, written with no escaping pass.
  void key(std::string_view key) {
    at[0] = ',';
    at[1] = '"';
    std::memcpy(at + 2, key.data(), key.size());
    at[key.size() + 2] = '"';
    at[key.size() + 3] = ':';
    at += key.size() + 4;
  }
  void text(std::string_view text) { at = json::write_json_string(at, text); }
  void text_member(std::string_view key, std::string_view text) {
    this->key(key);
    this->text(text);
  }
  void number_or_null(double x) {
    if (std::isfinite(x)) {
      at = num::write_json_number(at, x);
    } else {
      raw("null");
    }
  }
  void value(const json::Value& v) { at = json::write_json(at, v); }
};

}  // namespace

std::optional<ComputeRequest> read_plain_compute_request(std::string_view text) {
  RequestSink sink;
  if (!PlainRequestReader(text, sink).read()) return std::nullopt;
  return std::move(sink.request);
}

std::optional<std::string> compute_plain_procedure_request(const ModelPack& model, std::string_view text) {
  ProcedureSink sink{model};
  if (!PlainRequestReader(text, sink).read() || sink.spec == nullptr) return std::nullopt;
  if (sink.refusal) return write_compute_reply(*sink.refusal);
  return write_compute_reply(run_procedure(model, *sink.spec, sink.reading));
}

void append_compute_reply(std::string& out, const Answer& a) {
  const std::optional<std::string_view> primary_text = a.value ? primary_value_text(a) : std::nullopt;
  ReplyRoom room;
  put_reply(room, a, primary_text);
  // Written first into room that needs no clearing (a string's would be), then copied once.
  char local[4096];
  std::unique_ptr<char[]> large;
  if (room.size > sizeof local) large = std::make_unique_for_overwrite<char[]>(room.size);
  char* const start = large ? large.get() : local;
  ReplyWriter writer{start};
  put_reply(writer, a, primary_text);
  out.append(start, writer.at);
}

std::string write_compute_reply(const Answer& answer) {
  std::string out;
  append_compute_reply(out, answer);
  return out;
}

std::string unreadable_request_reply(std::string_view parse_error) {
  std::string out = "{\"outcome\":";
  json::write_json_string(out, status::kUnrecognizedFormat);
  out += ",\"message\":";
  json::write_json_string(out, "not a JSON request: " + std::string(parse_error));
  out += '}';
  return out;
}

}  // namespace engine
