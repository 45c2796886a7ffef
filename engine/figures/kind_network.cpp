// Network: the edges of an "edges" input, or the edges the answer lists, as a graph; nodes on
// a circle or at coordinates a matrix input gives; nodes the answer names filled, nodes other
// inputs name ringed, weights on the edges and one value per node under it.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/coerce.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

// More edges than this drop the figure; an edges output is also read only up to this many items.
constexpr std::size_t kMaxEdges = 60;
constexpr std::size_t kMaxNodes = 32;
// Above this many edges no weights are written, either on the drawing or in the caption.
constexpr std::size_t kMaxLabelledEdges = 30;

using Edge = engine::Edge;

// A string is kept as it is; any other JSON value is turned into its JSON text.
std::string item_text(const json::Value& v) { return v.is_string() ? v.as_string() : json::to_json(v); }

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Node-name text: a string as it is, and a number only when as_int64 yields a value; anything else
// gives nullopt.
std::optional<std::string> integer_text(const json::Value& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_number()) {
    if (const auto i = v.as_int64()) return num::int_to_text(*i);
  }
  return std::nullopt;
}

// Node positions come from a matrix input of two-column rows, with each node name read as an
// unsigned decimal row index: nodes "0" and "2" take rows 0 and 2. An input is used only when
// every node maps to a row, and a later matching input replaces an earlier one.
std::optional<std::vector<std::pair<double, double>>> coordinates(const FigureContext& ctx,
                                                                  const std::vector<std::string>& nodes) {
  std::optional<std::vector<std::pair<double, double>>> found;
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || info->type != "matrix" || !info->spec) continue;
    const engine::CoerceResult r = engine::coerce_input(*info->spec, value);
    if (!r.ok() || engine::tag_of(r.value()) != engine::TypedInputTag::Matrix) continue;
    const auto& rows = std::get<std::vector<std::vector<double>>>(r.value());
    if (rows.empty() || rows.front().size() != 2) continue;
    std::vector<std::pair<double, double>> positions;
    for (const std::string& node : nodes) {
      const auto k = unsigned_decimal(node);
      if (!k || *k >= rows.size() || rows[*k].size() < 2) break;
      positions.emplace_back(rows[*k][0], rows[*k][1]);
    }
    if (positions.size() == nodes.size()) found = std::move(positions);
  }
  return found;
}

// Splits on commas, semicolons and spaces and drops empty pieces: "1, 3;4" gives 1, 3 and 4.
std::vector<std::string> name_pieces(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ';' || text[i] == ' ') {
      const std::string_view piece = uni::trim_white_space(text.substr(start, i - start));
      if (!piece.empty()) out.emplace_back(piece);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

std::optional<FigureDraft> network_figure(const FigureContext& ctx) {
  std::vector<Edge> edges;
  bool from_input = false;
  std::string source;
  // The first input of type edges that coerces becomes the source; if it holds no edges, the
  // answer's edge outputs are tried instead.
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || info->type != "edges" || !info->spec) continue;
    const engine::CoerceResult r = engine::coerce_input(*info->spec, value);
    if (!r.ok() || engine::tag_of(r.value()) != engine::TypedInputTag::Edges) continue;
    source = name;
    edges = std::get<std::vector<Edge>>(r.value());
    from_input = !edges.empty();
    break;
  }
  if (!from_input) {
    // Every array output whose symbol contains "edge" adds up to 60 pairs, taking the first two
    // entries of each item. An item that is not an array of at least two entries drops the figure.
    // The last such output names the source.
    for (const OutputEntry& e : ctx.outputs) {
      if (e.symbol.find("edge") == std::string::npos || !e.value.is_array()) continue;
      const json::Array& items = e.value.as_array();
      for (std::size_t i = 0; i < items.size() && i < kMaxEdges; ++i) {
        if (!items[i].is_array() || items[i].as_array().size() < 2) return std::nullopt;
        // Edges taken from the answer carry no weight.
        edges.push_back(Edge{item_text(items[i].as_array()[0]), item_text(items[i].as_array()[1]), std::nullopt});
      }
      source = e.symbol;
    }
  }
  // The 60-edge limit also covers edges from an input and the total from several outputs.
  if (edges.empty() || edges.size() > kMaxEdges) return std::nullopt;
  std::vector<std::string> nodes;
  // Nodes are listed in order of first appearance, from-end before to-end, and this order fixes
  // their places on the circle.
  for (const Edge& edge : edges) {
    for (const std::string* end : {&edge.from, &edge.to}) {
      if (!contains(nodes, *end)) nodes.push_back(*end);
    }
  }
  if (nodes.size() > kMaxNodes) return std::nullopt;
  const auto data = coordinates(ctx, nodes);

  std::vector<std::string> filled;
  std::optional<std::pair<std::string, std::vector<std::string>>> node_values;
  for (const OutputEntry& e : ctx.outputs) {
    const json::Value& v = e.value;
    if (v.is_array()) {
      const json::Array& items = v.as_array();
      if (items.empty() || items.size() > 64) continue;
      std::vector<std::optional<std::string>> texts;
      for (const json::Value& item : items) texts.push_back(integer_text(item));
      // all_name holds when every item reads as the name of a known node.
      const bool all_name = std::all_of(texts.begin(), texts.end(), [&](const auto& t) { return t && contains(nodes, *t); });
      const auto numbers = finite_numbers(items);
      // The first array of finite numbers with one entry per node, not made wholly of node names,
      // becomes the values written under the nodes at 3 significant figures. A shorter array that
      // names only nodes marks those nodes filled instead.
      if (!node_values && items.size() == nodes.size() && numbers && !all_name) {
        std::vector<std::string> values;
        for (double x : *numbers) values.push_back(num::format_significant(x, 3));
        node_values = std::pair{e.symbol, std::move(values)};
      } else if (items.size() < nodes.size() && all_name) {
        for (const auto& t : texts) {
          if (!contains(filled, *t)) filled.push_back(*t);
        }
      }
      continue;
    }
    // A single string or whole number naming a node fills that node only when the output's symbol
    // contains one of these words.
    const std::optional<std::string> t = v.is_string() || v.is_number() ? integer_text(v) : std::nullopt;
    if (!t || !contains(nodes, *t)) continue;
    for (std::string_view word : {"best", "most", "node", "nearest", "farthest"}) {
      if (e.symbol.find(word) != std::string::npos) {
        filled.push_back(*t);
        break;
      }
    }
  }

  std::vector<std::string> ringed;
  for (const auto& [name, value] : ctx.inputs) {
    // The input that supplied the edges is not searched for node names.
    if (name == source) continue;
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr) continue;
    const std::string text = scalar_text(value).value_or("");
    std::vector<std::string> pieces;
    // Text, integer and vector inputs can name several nodes; a number input names at most one,
    // using its trimmed text.
    if (info->type == "text" || info->type == "integer" || info->type == "vector") {
      pieces = name_pieces(text);
      if (pieces.empty()) continue;
    } else if (info->type == "number") {
      pieces.emplace_back(uni::trim_white_space(text));
    } else {
      continue;
    }
    // An input that names as many pieces as the graph has nodes, or that has any piece that is not
    // a node, rings nothing.
    if (pieces.size() >= nodes.size() || !std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) {
          return contains(nodes, p);
        })) {
      continue;
    }
    for (const std::string& p : pieces) {
      if (!contains(ringed, p)) ringed.push_back(p);
    }
  }

  std::vector<std::pair<double, double>> at;
  const double n = static_cast<double>(nodes.size());
  if (!data) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // Without coordinates, the nodes go round an ellipse centred at (300, 165), starting at the
      // top because the angle begins at -90 degrees. With 4 nodes they sit at (300, 56), (436.25,
      // 165), (300, 274) and (163.75, 165).
      const double a = static_cast<double>(i) * 6.283185307179586 / n - 1.5707963267948966;
      at.emplace_back(300 + 136.25 * std::cos(a), 165 + 109 * std::sin(a));
    }
  } else {
    std::vector<double> xs;
    std::vector<double> ys;
    for (const auto& [x, y] : *data) {
      xs.push_back(x);
      ys.push_back(y);
    }
    // Coordinates go through equal_scale_axes, so both directions share one scale.
    const auto [ax, ay] = equal_scale_axes(xs, ys);
    for (const auto& [x, y] : *data) at.emplace_back(axis_position(ax, x), axis_position(ay, y));
  }
  // Every edge end was put into nodes, so the search always finds it, and at, which holds one
  // entry per node, gives the matching position.
  auto position = [&](const std::string& name) {
    return at[static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), name) - nodes.begin())];
  };
  auto finite = [](const std::pair<double, double>& p) { return std::isfinite(p.first) && std::isfinite(p.second); };

  FigureDraft draft;
  std::string& body = draft.body;
  figure_heading(body, ctx.heading);
  // Weights are mentioned in the caption only under the same condition that writes them on the
  // edges.
  const bool weights_drawn = edges.size() <= kMaxLabelledEdges &&
                             std::any_of(edges.begin(), edges.end(), [](const Edge& e) { return e.weight.has_value(); });
  // Edges are drawn before the nodes, so node circles and labels paint over the line ends.
  for (const Edge& e : edges) {
    const auto p = position(e.from);
    const auto q = position(e.to);
    if (!finite(p) || !finite(q)) continue;
    Tag(body, "line").attr("class", "ovp-k").one("x1", p.first).one("y1", p.second).one("x2", q.first).one("y2", q.second).end();
    if (edges.size() <= kMaxLabelledEdges && e.weight) {
      Tag(body, "text")
          .attr("class", "ovp-vt")
          .one("x", (p.first + q.first) / 2 + 4)
          .one("y", (p.second + q.second) / 2 - 4)
          .attr("text-anchor", "middle")
          .text(num::format_significant(*e.weight, 4));
    }
  }
  // Circles are smaller once there are more than 16 nodes; the ring around a named node has a
  // radius 5 larger.
  const double r = nodes.size() <= 16 ? 13 : 9;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto [x, y] = at[i];
    if (!finite(at[i])) continue;
    if (contains(ringed, nodes[i])) Tag(body, "circle").attr("class", "ovp-k").one("cx", x).one("cy", y).one("r", r + 5).end();
    Tag(body, "circle").attr("class", contains(filled, nodes[i]) ? "ovp-d" : "ovp-d4").one("cx", x).one("cy", y).plain("r", r).end();
    // Node names pass through ellipsize with a limit of 4 and are centred inside the circle.
    Tag(body, "text").attr("class", "ovp-bt").one("x", x).one("y", y + 4.5).attr("text-anchor", "middle").text(ellipsize(nodes[i], 4));
    // node_values holds one entry per node, so index i matches the node being drawn.
    if (node_values) {
      Tag(body, "text").attr("class", "ovp-vt").one("x", x).one("y", y + r + 15).attr("text-anchor", "middle").text(
          node_values->second[i]);
    }
  }
  const std::string count_nodes = num::int_to_text(static_cast<std::int64_t>(nodes.size()));
  const std::string count_edges = num::int_to_text(static_cast<std::int64_t>(edges.size()));
  // The title names the source input with its node and edge counts, or the computed output that
  // listed the edges.
  draft.title = from_input ? "The network of " + source + " (" + count_nodes + " nodes, " + count_edges + " edges)"
                           : "The computed " + source + " as a graph";
  std::string& cap = draft.caption;
  cap = "The " + count_edges + " edges as given" + (weights_drawn ? " (weights written on them)" : "") + ", drawn " +
        (data ? "at the given coordinates" : "with the nodes on a circle") + ".";
  auto joined = [](const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out;
  };
  if (!filled.empty()) cap += " Filled: nodes named by the answer (" + joined(filled) + ").";
  if (!ringed.empty()) cap += " Ringed: nodes named in the inputs (" + joined(ringed) + ").";
  if (node_values) cap += " Under each node: its " + node_values->first + ".";
  return draft;
}

}  // namespace figures
