// The complex roots figure's body after its frame, written out in full.
#include <gtest/gtest.h>

#include "engine/figures/kinds.hpp"
#include "engine/figures/tests/fake_capability.hpp"

namespace figures {
namespace {

using test::FakeCapability;
using test::num;
using test::row;

json::Value complex(double re, double im) {
  json::Object o;
  o.insert("re", num(re));
  o.insert("im", num(im));
  return o;
}

constexpr std::string_view kClip =
    R"x(<clipPath id="CLIPID"><rect x="96" y="44" width="408" height="234"/></clipPath><g clip-path="url(#CLIPID)">)x";

std::string after_frame(const std::string& body) {
  const std::size_t at = body.find("<clipPath");
  return at == std::string::npos ? std::string() : body.substr(at);
}

TEST(ComplexRootsFragments, BodyAfterTheFrame) {
  const struct {
    std::string name;
    std::vector<engine::OutputRow> outputs;
    std::uint64_t samples;  // 0: no sweep candidate
    std::string body;
    std::string caption;
  } cases[] = {
      // The unit circle widens the extent to [-1, 1]: span 2, one unit is 117 / 1.16 pixels.
      {"two roots and a radius",
       {row("z1", complex(1, 1)), row("z2", complex(1, -1)), row("radius", num(1))},
       0,
       std::string(kClip) +
           R"(<circle class="ovp-c4" stroke-dasharray="5 4" cx="300.0" cy="161.0" r="100.9"/></g>)"
           R"(<circle class="ovp-m" cx="400.9" cy="60.1" r="6"/><text class="ovp-mt" x="409.9" y="52.1">z1 = 1 + 1i</text>)"
           R"(<circle class="ovp-m" cx="400.9" cy="261.9" r="6"/><text class="ovp-mt" x="409.9" y="269.9">z2 = 1 - 1i</text>)",
       "Your inputs give z1 = 1 + 1i, z2 = 1 - 1i. Dashed: the unit circle."},
      // One root traced over a of 0.5 and 3.5 with the point (a, 1): the extent spans x 0 to
      // 3.5 (0 always counts), centred on (1.75, 0.5).
      {"a trace of two samples",
       {row("z", complex(2, 1))},
       2,
       std::string(kClip) + R"(<path class="ovp-c" d="M228.0,132.2 L400.9,132.2"/></g>)"
           R"(<circle class="ovp-m" cx="314.4" cy="132.2" r="6"/><text class="ovp-mt" x="323.4" y="124.2">z = 2 + 1i</text>)",
       "Your inputs give z = 2 + 1i. The lines trace each root as a runs from 0.5 to 3.5 (the other inputs as entered)."},
      // Five roots on the real axis: the first four only, labels stacked 16 apart.
      {"five roots",
       {row("z1", complex(1, 0)), row("z2", complex(2, 0)), row("z3", complex(3, 0)), row("z4", complex(4, 0)),
        row("z5", complex(5, 0))},
       0,
       std::string(kClip) + "</g>" +
           R"(<circle class="ovp-m" cx="249.6" cy="161.0" r="6"/><text class="ovp-mt" x="258.6" y="153.0">z1 = 1</text>)"
           R"(<circle class="ovp-m" cx="300.0" cy="161.0" r="6"/><text class="ovp-mt" x="309.0" y="169.0">z2 = 2</text>)"
           R"(<circle class="ovp-m" cx="350.4" cy="161.0" r="6"/><text class="ovp-mt" x="359.4" y="185.0">z3 = 3</text>)"
           R"(<circle class="ovp-m" cx="400.9" cy="161.0" r="6"/><text class="ovp-mt" x="409.9" y="201.0">z4 = 4</text>)",
       "Your inputs give z1 = 1, z2 = 2, z3 = 3, z4 = 4."},
      // A root that is not a pair of finite numbers is a root without a point.
      {"an unreadable root",
       {row("w", [] {
          json::Object o;
          o.insert("re", "x");
          o.insert("im", num(0));
          return json::Value(std::move(o));
        }())},
       0,
       std::string(kClip) + "</g>",
       "Your inputs give ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCapability f;
    f.input("a", "number");
    const std::vector<engine::OutputRow> outputs = c.outputs;
    f.body = [outputs](const engine::RequestInputs& in) {
      std::vector<engine::OutputRow> out = outputs;
      if (const double a = test::number_input(in, "a"); a != 2) out[0].value = complex(a, 1);
      return out;
    };
    const FigureContext ctx = f.context({{"a", engine::InputValue::real(2)}});
    SampleBudget budget = f.budget(c.samples == 0 ? 400 : c.samples);
    SweepCandidate candidate;
    candidate.symbol = "a";
    candidate.value = 2;
    const auto d = complex_roots_figure(budget, ctx, c.samples == 0 ? nullptr : &candidate);
    ASSERT_TRUE(d);
    EXPECT_EQ(after_frame(d->body), c.body);
    EXPECT_EQ(d->caption, c.caption);
  }
}

}  // namespace
}  // namespace figures
