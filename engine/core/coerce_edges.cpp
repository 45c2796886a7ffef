// An edge list typed as text ("A-B 4, B-C 2" or "A B; B C"), read with the runtime's regular
// expressions so that the node and weight classes are Python's.
#include "engine/base/unicode.hpp"
#include "engine/core/coerce_detail.hpp"
#include "engine/runtime/match.hpp"
#include "engine/runtime/pattern.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/value.hpp"

namespace engine::coerce_detail {

namespace {

constexpr std::string_view kSeparator = R"([;,]\s*)";
// Names hold no blank, "-" or en dash; the weight may start with a minus sign.
constexpr std::string_view kDashForm =
    "\\s*([^\\s\\-\u2013]+)\\s*[-\u2013]\\s*([^\\s\\-\u2013]+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
constexpr std::string_view kSpaceForm = "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";

// Whatever fails inside the pattern services is a refusal without message.
using Rows = std::expected<std::vector<Row>, CoerceRefusal>;
std::unexpected<CoerceRefusal> silent() { return std::unexpected(CoerceRefusal{}); }

// The groups of a full match of pattern on piece that took part; none when it does not match.
std::expected<std::optional<Row>, CoerceRefusal> full_match_groups(const py::PyValue& pattern,
                                                                   const py::PyValue& piece) {
  py::PyResult m = py::re_match_op(py::pattern_of(pattern), "fullmatch", piece, 0);
  if (!m) return silent();
  if (m->is_none()) return std::optional<Row>();
  py::PyResult groups = py::match_method(py::match_of(*m), "groups", {});
  if (!groups) return silent();
  auto items = py::iterate_values(*groups);
  if (!items) return silent();
  Row row;
  for (const py::PyValue& g : *items) {
    if (g.is_str()) row.push_back(InputValue::text(g.str()));
  }
  return std::optional<Row>(std::move(row));
}

}  // namespace

Rows edge_text_rows(const InputSpec& spec, std::string_view text) {
  // The pattern matcher trusts its subject to be UTF-8; texts from elsewhere are checked here.
  if (!uni::is_valid_utf8(text)) return silent();
  py::PyResult separator = py::re_compile(kSeparator);
  py::PyResult dash = py::re_compile(kDashForm);
  py::PyResult space = py::re_compile(kSpaceForm);
  if (!separator || !dash || !space) return silent();
  py::PyResult pieces = py::re_split(py::pattern_of(*separator), uni::trim_white_space(text), 0);
  if (!pieces) return silent();
  auto items = py::iterate_values(*pieces);
  if (!items) return silent();
  std::vector<Row> rows;
  for (const py::PyValue& item : *items) {
    if (!item.is_str()) continue;  // the separator has no groups: every piece is a text
    const std::string piece = trimmed(item.str());
    if (piece.empty()) continue;
    bool matched = false;
    for (const py::PyValue* form : {&*dash, &*space}) {
      auto groups = full_match_groups(*form, item);
      if (!groups) return std::unexpected(groups.error());
      if (*groups) {
        rows.push_back(std::move(**groups));
        matched = true;
        break;
      }
    }
    if (!matched) {
      return std::unexpected(CoerceRefusal{
          message(spec.symbol, "cannot read the edge " + py::repr_text(piece) + "; write 'A-B 4' or 'A B 4'")});
    }
  }
  return rows;
}

}  // namespace engine::coerce_detail
