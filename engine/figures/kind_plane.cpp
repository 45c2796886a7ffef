// Plane: a table of points (a matrix input of rows of two numbers) coloured by a class per
// row, with further point sets as squares, other two-entry vectors as stars and the line
// w.x + b = 0; or, without a table, two-entry vectors of the answer and inputs as arrows.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/core/coerce.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

// A two-entry vector from an input or, when from_answer is set, from the answer; name is the input
// name or the output symbol.
struct PlaneVector {
  std::string name;
  double x = 0;
  double y = 0;
  bool from_answer = false;
};

// A named list of points taken from the rows of a two-column table.
struct PointSet {
  std::string name;
  std::vector<std::pair<double, double>> points;
};

std::string fs4(double x) { return num::format_significant(x, 4); }

// The input's value coerced by its spec, or nullopt when the input has no info or spec, or when
// coercion fails.
std::optional<engine::TypedInput> coerced(const FigureContext& ctx, const std::string& name,
                                          const engine::InputValue& value) {
  const FigureInput* info = find_input_info(ctx, name);
  if (info == nullptr || !info->spec) return std::nullopt;
  engine::CoerceResult r = engine::coerce_input(*info->spec, value);
  if (!r.ok()) return std::nullopt;
  return std::move(r.value());
}

// Pointer into v when it holds a non-empty matrix, so callers can read front() without checking,
// and null otherwise; it is valid only while v lives.
const std::vector<std::vector<double>>* as_matrix(const std::optional<engine::TypedInput>& v) {
  if (!v || engine::tag_of(*v) != engine::TypedInputTag::Matrix) return nullptr;
  const auto& rows = std::get<std::vector<std::vector<double>>>(*v);
  return rows.empty() ? nullptr : &rows;
}

// Pointer to the vector held in v, or null when v is not a vector; it is valid only while v lives.
const std::vector<double>* as_vector(const std::optional<engine::TypedInput>& v) {
  if (!v || engine::tag_of(*v) != engine::TypedInputTag::Vector) return nullptr;
  return &std::get<std::vector<double>>(*v);
}

// Answer vectors take the unit of the output with the same symbol, and input vectors the unit in
// their input info; with no match the unit is empty.
std::string unit_of(const FigureContext& ctx, const PlaneVector& v) {
  if (v.from_answer) {
    for (const OutputEntry& e : ctx.outputs) {
      if (e.symbol == v.name) return e.unit;
    }
    return "";
  }
  const FigureInput* info = find_input_info(ctx, v.name);
  return info != nullptr ? info->unit : "";
}

// SVG path of a five-pointed star about 16 wide and 15 tall around (x, y): the five points joined
// in this order cross each other to form the star, and Z closes it.
std::string star_path(double x, double y) {
  const std::pair<double, double> points[] = {{x, y - 9}, {x + 8, y + 6}, {x - 8, y - 3}, {x + 8, y - 3}, {x - 8, y + 6}};
  std::string d;
  for (std::size_t i = 0; i < 5; ++i) {
    d += i == 0 ? "M" : " L";
    append_one_decimal(d, points[i].first);
    d += ',';
    append_one_decimal(d, points[i].second);
  }
  return d + " Z";
}

std::optional<FigureDraft> vectors_form(const FigureContext& ctx, std::vector<PlaneVector> vectors) {
  // Only vectors with the same unit as the first answer vector are kept. With no answer vector the
  // reference unit is empty, but the figure is then dropped below anyway.
  const auto first_answer = std::find_if(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.from_answer; });
  const std::string reference = first_answer != vectors.end() ? unit_of(ctx, *first_answer) : "";
  std::erase_if(vectors, [&](const PlaneVector& v) { return unit_of(ctx, v) != reference; });
  std::vector<std::string> zero;
  std::vector<PlaneVector> drawn;
  for (PlaneVector& v : vectors) {
    // Zero vectors have no direction to draw and are only named in the caption.
    if (v.x == 0 && v.y == 0) {
      zero.push_back(v.name);
    } else {
      drawn.push_back(std::move(v));
    }
  }
  // Needs at least two vectors to draw, with at least one of them from the answer.
  if (drawn.size() < 2 || std::none_of(drawn.begin(), drawn.end(), [](const PlaneVector& v) { return v.from_answer; })) {
    return std::nullopt;
  }
  // The first five vectors in order are kept: input vectors, which were gathered first, then
  // answer vectors.
  if (drawn.size() > 5) drawn.resize(5);
  // Both lists start with 0, so the origin, where every arrow starts, lies inside the axes.
  std::vector<double> xs{0};
  std::vector<double> ys{0};
  for (const PlaneVector& v : drawn) {
    xs.push_back(v.x);
    ys.push_back(v.y);
  }
  const auto [ax, ay] = equal_scale_axes(xs, ys);
  FigureDraft draft;
  std::string& body = draft.body;
  plot_frame(body, ax, ay, "First entry", "Second entry", ctx.heading);
  const double ox = axis_position(ax, 0);
  const double oy = axis_position(ay, 0);
  std::string items;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const PlaneVector& v = drawn[i];
    const double px = axis_position(ax, v.x);
    const double py = axis_position(ay, v.y);
    const std::string text = v.name + " (" + fs4(v.x) + ", " + fs4(v.y) + ")";
    // The caption lists every drawn vector, including any whose position is not finite and is
    // therefore skipped below.
    items += (i ? ", " : "") + v.name + " = (" + fs4(v.x) + ", " + fs4(v.y) + ")";
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(ox) || !std::isfinite(oy)) continue;
    // Answer vectors cycle through three colour families by position; input vectors share the
    // ovp-c4 and ovp-d4 classes.
    Tag(body, "line").attr("class", v.from_answer ? family_class("ovp-c", i % 3) : "ovp-c4").one("x1", ox).one("y1", oy).one(
        "x2", px).one("y2", py).end();
    Tag(body, "circle").attr("class", v.from_answer ? family_class("ovp-d", i % 3) : "ovp-d4").one("cx", px).one("cy", py).attr(
        "r", "4.5").end();
    Tag(body, "text").attr("class", "ovp-bt").one("x", px + 7).one("y", py - 7).text(text);
  }
  draft.title = "The vectors in the plane";
  draft.caption = "Each vector drawn from the origin: " + items + " (answers drawn bold).";
  if (!zero.empty()) {
    std::string names;
    for (std::size_t i = 0; i < zero.size(); ++i) names += (i ? ", " : "") + zero[i];
    draft.caption += " Zero (not drawn): " + names + ".";
  }
  return draft;
}

}  // namespace

std::optional<FigureDraft> plane_figure(const FigureContext& ctx) {
  std::optional<PointSet> table;
  std::vector<PlaneVector> vectors;
  for (const auto& [name, value] : ctx.inputs) {
    const auto v = coerced(ctx, name, value);
    // The first matrix input with two columns and 3 to 400 rows becomes the table of points; other
    // matrices may still become squares below.
    if (const auto* rows = as_matrix(v)) {
      if (!table && rows->front().size() == 2 && rows->size() >= 3 && rows->size() <= 400) {
        PointSet t{name, {}};
        for (const auto& r : *rows) t.points.emplace_back(r[0], r[1]);
        table = std::move(t);
      }
    } else if (const auto* vec = as_vector(v)) {
      // Every two-entry vector input is kept, whether it later serves as w, a star or an arrow.
      if (vec->size() == 2) vectors.push_back(PlaneVector{name, (*vec)[0], (*vec)[1], false});
    }
  }
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    // Any input of type edges drops the plane figure altogether.
    if (info != nullptr && info->type == "edges") return std::nullopt;
  }
  if (!table) {
    for (const OutputEntry& e : ctx.outputs) {
      // Without a table, each answer array of exactly two finite numbers joins the vectors, and
      // the arrow form is drawn instead.
      if (!e.value.is_array() || e.value.as_array().empty() || e.value.as_array().size() > 400) continue;
      const auto numbers = finite_numbers(e.value.as_array());
      if (numbers && numbers->size() == 2) vectors.push_back(PlaneVector{e.symbol, (*numbers)[0], (*numbers)[1], true});
    }
    return vectors_form(ctx, std::move(vectors));
  }

  const std::size_t n = table->points.size();
  std::optional<std::pair<std::string, std::vector<std::string>>> labels;
  // Colour labels come from the first output array holding one number or string per row, with
  // numbers shown at 4 significant figures; failing that, they come from the first input vector of
  // that length.
  for (const OutputEntry& e : ctx.outputs) {
    if (!e.value.is_array() || e.value.as_array().size() != n) continue;
    const json::Array& items = e.value.as_array();
    if (!std::all_of(items.begin(), items.end(), [](const json::Value& v) { return v.is_number() || v.is_string(); })) continue;
    std::vector<std::string> texts;
    for (const json::Value& item : items) texts.push_back(item.is_string() ? item.as_string() : fs4(finite_number(item).value_or(0)));
    labels = std::pair{e.symbol, std::move(texts)};
    break;
  }
  if (!labels) {
    for (const auto& [name, value] : ctx.inputs) {
      const auto typed = coerced(ctx, name, value);
      const auto* vec = as_vector(typed);
      if (vec == nullptr || vec->size() != n) continue;
      std::vector<std::string> texts;
      for (double x : *vec) texts.push_back(fs4(x));
      labels = std::pair{name, std::move(texts)};
      break;
    }
  }
  std::vector<PointSet> sets;
  for (const OutputEntry& e : ctx.outputs) {
    // Squares come from every output table of two-column rows, limited to 40 rows by
    // points_from_rows, and then from every other two-column matrix input of at most 20 rows.
    const auto rows = points_from_rows(e.value);
    if (!rows || rows->front().size() != 2) continue;
    PointSet s{e.symbol, {}};
    for (const auto& r : *rows) s.points.emplace_back(r[0], r[1]);
    sets.push_back(std::move(s));
  }
  for (const auto& [name, value] : ctx.inputs) {
    if (name == table->name) continue;
    const auto typed = coerced(ctx, name, value);
    const auto* rows = as_matrix(typed);
    if (rows == nullptr || rows->front().size() != 2 || rows->size() > 20) continue;
    PointSet s{name, {}};
    for (const auto& r : *rows) s.points.emplace_back(r[0], r[1]);
    sets.push_back(std::move(s));
  }
  // The line needs an input vector named w and an input named b whose text starts with a number.
  const auto w = std::find_if(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.name == "w"; });
  std::optional<double> b;
  for (const auto& [name, value] : ctx.inputs) {
    if (name != "b") continue;
    if (const auto text = scalar_text(value)) {
      if (const auto number = leading_number(*text)) b = number->first;
    }
    break;
  }
  // Every two-entry vector input other than w becomes a star; the pointers stay valid because
  // vectors is not changed after this point.
  std::vector<const PlaneVector*> stars;
  for (const PlaneVector& v : vectors) {
    if (v.name != "w") stars.push_back(&v);
  }

  // The axes cover the table, the squares and the stars; the line is not included and is cut to
  // the axis range instead.
  std::vector<double> xs;
  std::vector<double> ys;
  auto add = [&](double x, double y) {
    xs.push_back(x);
    ys.push_back(y);
  };
  for (const auto& [x, y] : table->points) add(x, y);
  for (const PointSet& s : sets) {
    for (const auto& [x, y] : s.points) add(x, y);
  }
  for (const PlaneVector* s : stars) add(s->x, s->y);
  const auto [ax, ay] = equal_scale_axes(xs, ys);
  auto finite = [](double a, double c) { return std::isfinite(a) && std::isfinite(c); };

  // Distinct labels in first-seen order; a point's colour family is its label's position in this
  // list, and without labels every point uses family 0.
  std::vector<std::string> distinct;
  if (labels) {
    for (const std::string& l : labels->second) {
      if (std::find(distinct.begin(), distinct.end(), l) == distinct.end()) distinct.push_back(l);
    }
  }
  FigureDraft draft;
  std::string& body = draft.body;
  plot_frame(body, ax, ay, "First column", "Second column", ctx.heading);
  // Everything up to the closing group is clipped to the rectangle from (96, 44) to (504, 278).
  body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
          "<g clip-path=\"url(#CLIPID)\">";
  bool line_drawn = false;
  if (w != vectors.end() && b) {
    const double w1 = w->x;
    const double w2 = w->y;
    std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> ends;
    // Solves w1 x + w2 y + b = 0 at the left and right axis ends: w = (1, 1) and b = -2 over x
    // from 0 to 4 give (0, 2) and (4, -2). With w2 near zero the line is vertical at x = -b / w1,
    // and with both near zero nothing is drawn.
    if (std::fabs(w2) > 1e-300) {
      ends = {{ax.min, -(w1 * ax.min + *b) / w2}, {ax.max, -(w1 * ax.max + *b) / w2}};
    } else if (std::fabs(w1) > 1e-300) {
      ends = {{-*b / w1, ay.min}, {-*b / w1, ay.max}};
    }
    if (ends) {
      const double x1 = axis_position(ax, ends->first.first);
      const double y1 = axis_position(ay, ends->first.second);
      const double x2 = axis_position(ax, ends->second.first);
      const double y2 = axis_position(ay, ends->second.second);
      if (finite(x1, y1) && finite(x2, y2)) {
        Tag(body, "line").attr("class", "ovp-c4").attr("stroke-dasharray", "6 4").one("x1", x1).one("y1", y1).one("x2", x2).one(
            "y2", y2).end();
        line_drawn = true;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double px = axis_position(ax, table->points[i].first);
    const double py = axis_position(ay, table->points[i].second);
    if (!finite(px, py)) continue;
    std::size_t k = 0;
    if (labels) k = static_cast<std::size_t>(std::find(distinct.begin(), distinct.end(), labels->second[i]) - distinct.begin());
    Tag(body, "circle").attr("class", family_class("ovp-d", k)).one("cx", px).one("cy", py).attr("r", "5").end();
  }
  for (const PointSet& s : sets) {
    // At most 40 squares per set are drawn, though the caption gives the full count.
    for (std::size_t i = 0; i < s.points.size() && i < 40; ++i) {
      const double px = axis_position(ax, s.points[i].first);
      const double py = axis_position(ay, s.points[i].second);
      if (!finite(px, py)) continue;
      Tag(body, "rect").attr("class", "ovp-k").one("x", px - 6).one("y", py - 6).attr("width", "12").attr("height", "12").end();
    }
  }
  for (const PlaneVector* s : stars) {
    const double px = axis_position(ax, s->x);
    const double py = axis_position(ay, s->y);
    if (finite(px, py)) Tag(body, "path").attr("class", "ovp-m").attr("d", star_path(px, py)).end();
  }
  body += "</g>";
  // A legend appears only when there are one to four distinct labels.
  if (labels && !distinct.empty() && distinct.size() <= 4) {
    std::vector<LegendEntry> entries;
    for (std::size_t k = 0; k < distinct.size(); ++k) entries.push_back({labels->first + " " + distinct[k], family_class("ovp-d", k)});
    legend(body, entries);
  }
  draft.title = "The points of " + table->name + " in the plane";
  std::string& cap = draft.caption;
  cap = "The " + num::int_to_text(static_cast<std::int64_t>(n)) + " rows of " + table->name +
        " as points (first column across, second up)";
  if (labels) cap += ", coloured by " + labels->first;
  cap += ".";
  for (const PointSet& s : sets) {
    cap += " Squares: " + s.name + " (" + num::int_to_text(static_cast<std::int64_t>(s.points.size())) + " points).";
  }
  for (const PlaneVector* s : stars) cap += " Star: " + s->name + " = (" + fs4(s->x) + ", " + fs4(s->y) + ").";
  // The sentence stands only under a line that is drawn.
  if (line_drawn) cap += " Line: where w.x + b = 0.";
  return draft;
}

}  // namespace figures
