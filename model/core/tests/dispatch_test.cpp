/*
 * Tests the Dispatcher against a small table of test rows, then the model's real rows and
 * registration. A dispatch looks up an id byte for byte and gives no answer if the row is unknown
 * or has no body. It also gives no answer when a required input is missing. Otherwise it fills the
 * arguments in row order, using defaults or None, and calls the body. A refusal comes back as
 * Refused and a dict as Solved. t_calls records every call so each test can see which bodies ran
 * and with what arguments.
 */
#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "model/core/dispatch.hpp"
#include "model/core/model.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;
using py::PyResult;
using py::PyValue;

// Each body call appends the repr of its arguments, per thread.
thread_local std::vector<std::string> t_calls;

// Joins the argument reprs with ", ", giving for example "0.5, 'dsDNA'".
std::string args_text(std::initializer_list<const PyValue*> args) {
  std::string s;
  for (const PyValue* a : args) s += (s.empty() ? "" : ", ") + py::value_repr(*a);
  return s;
}

PyResult seq_body(PyValue seq) {
  t_calls.push_back(args_text({&seq}));
  // A non-str or a seq shorter than 2 is refused. The refusal test expects this message unchanged.
  if (!seq.is_str() || seq.str().size() < 2) return py::value_error("the primer needs at least 2 bases");
  return py::make_dict({{S("length"), I(static_cast<std::int64_t>(seq.str().size()))}});
}
PyResult four_body(PyValue a, PyValue b, PyValue c, PyValue d) {
  t_calls.push_back(args_text({&a, &b, &c, &d}));
  return py::make_dict({});
}
PyResult five_body(PyValue a, PyValue b, PyValue c, PyValue d, PyValue e) {
  t_calls.push_back(args_text({&a, &b, &c, &d, &e}));
  return py::make_dict({});
}

// Each row has required inputs, optional inputs with or without a default, and one pending row
// that has no body.
constexpr ProcRow kRows[] = {
    proc<&seq_body>("cmb_tm_basic", "seq"),
    proc<&four_body>("cmb_fick_flux", "D", "C1", "C2", "dx"),
    proc<&five_body>("cmb_nucleic_acid_a260", "A260", "molecule", optional("dilution", 1.0),
                     optional("l", 0.01), optional("V")),
    proc<&four_body>("cmb_absorbance_ratios", "A260", "A280", optional("A230"), optional("A320", 0.0)),
    pending("cmb_gc_content", "seq"),
};

class Dispatch : public ::testing::Test {
 protected:
  // t_calls is cleared before each test, so counts start from zero.
  void SetUp() override { t_calls.clear(); }
  const Dispatcher dispatcher_{std::span<const ProcRow>(kRows)};
};

engine::InputMap map_of(std::initializer_list<std::pair<const char*, engine::TypedInput>> entries) {
  engine::InputMap m;
  for (const auto& [k, v] : entries) engine::insert_typed_input(m, k, v);
  return m;
}

bool no_answer(const engine::NativeResult& r) { return std::holds_alternative<engine::NoNativeAnswer>(r); }

TEST_F(Dispatch, IdsAreMatchedExactlyByLengthAndBytes) {
  const engine::InputMap in = map_of({{"seq", std::string("ACGT")}});
  // Empty ids, wrong lengths (11, 31, 33, 35), a different case and a trailing space all miss.
  for (std::string id : {std::string(), std::string(11, 'c'), std::string(35, 'c'), std::string(31, 'c'),
                         std::string(33, 'c'), std::string("CMB_TM_BASIC"), std::string("cmb_tm_basic "),
                         std::string("cmb_tm_basiC")}) {
    EXPECT_TRUE(no_answer(dispatcher_.dispatch(id, in))) << id;
  }
  EXPECT_TRUE(t_calls.empty());
  EXPECT_FALSE(no_answer(dispatcher_.dispatch("cmb_tm_basic", in)));
  // A row without its body answers nothing.
  EXPECT_TRUE(no_answer(dispatcher_.dispatch("cmb_gc_content", in)));
}

TEST_F(Dispatch, MissingRequiredInputsCallNoBody) {
  EXPECT_TRUE(no_answer(dispatcher_.dispatch("cmb_tm_basic", {})));
  // C2 is missing, so no body runs.
  EXPECT_TRUE(no_answer(dispatcher_.dispatch("cmb_fick_flux", map_of({{"D", 1.0}, {"C1", 2.0}, {"dx", 3.0}}))));
  EXPECT_TRUE(t_calls.empty());
}

TEST_F(Dispatch, DefaultsFillOptionalInputsInRowOrder) {
  (void)dispatcher_.dispatch("cmb_nucleic_acid_a260",
                             map_of({{"molecule", std::string("dsDNA")}, {"A260", 0.5}, {"extra", 9.0}}));
  (void)dispatcher_.dispatch("cmb_absorbance_ratios", map_of({{"A280", 0.5}, {"A260", 1.0}}));
  (void)dispatcher_.dispatch("cmb_fick_flux",
                             map_of({{"dx", 4.0}, {"C2", 3.0}, {"C1", std::int64_t{2}}, {"D", 1.0}}));
  // Each body ran twice: the first run and the wrapper's check.
  ASSERT_EQ(t_calls.size(), 6u);
  // dilution and l take their defaults, V takes None, and the extra input is ignored.
  EXPECT_EQ(t_calls[0], "0.5, 'dsDNA', 1.0, 0.01, None");
  EXPECT_EQ(t_calls[1], t_calls[0]);
  // A230 has no default and becomes None; A320 defaults to 0.0. A260 comes first although it was
  // given second.
  EXPECT_EQ(t_calls[2], "1.0, 0.5, None, 0.0");
  // The integer C1 reaches the body as Int 2, not 2.0.
  EXPECT_EQ(t_calls[4], "1.0, 2, 3.0, 4.0");
}

TEST_F(Dispatch, RefusalPassesUnchanged) {
  auto r = dispatcher_.dispatch("cmb_tm_basic", map_of({{"seq", std::string("A")}}));
  ASSERT_TRUE(std::holds_alternative<engine::Refused>(r));
  EXPECT_EQ(std::get<engine::Refused>(r).message, "the primer needs at least 2 bases");
  // Only one call is recorded: a refused run is not repeated.
  EXPECT_EQ(t_calls.size(), 1u);
  r = dispatcher_.dispatch("cmb_tm_basic", map_of({{"seq", std::string("ACGT")}}));
  ASSERT_TRUE(std::holds_alternative<engine::Solved>(r));
  const auto& s = std::get<engine::Solved>(r);
  ASSERT_EQ(s.outputs.size(), 1u);
  EXPECT_EQ(s.outputs[0].name, "length");
  // A Solved answer has one output per dict key and a residual of 0.
  EXPECT_EQ(s.residual, 0.0);
}

TEST(InputLookup, ExactSymbol) {
  const engine::InputMap in = map_of({{"Na", 0.05}});
  EXPECT_NE(input_lookup(in, "Na"), nullptr);
  // The lookup is case-sensitive, and an empty map gives nullptr.
  EXPECT_EQ(input_lookup(in, "na"), nullptr);
  EXPECT_EQ(input_lookup({}, "Na"), nullptr);
}

// The model's own rows: 94 capabilities, each once, ids of 12 to 34 bytes but none of 31 or 33,
// with the same inputs, order and required flags as the model pack.
TEST(ModelRows, MatchThePack) {
  const auto rows = model_dispatcher().rows();
  // The model has 94 rows, each id unique; the set's size confirms no duplicates.
  ASSERT_EQ(rows.size(), 94u);
  std::set<std::string_view> ids;
  std::size_t longest_bucket = 0;
  std::map<std::size_t, std::size_t> per_length;
  for (const ProcRow* row : rows) {
    ids.insert(row->id);
    EXPECT_NE(row->id.size(), 31u);
    EXPECT_NE(row->id.size(), 33u);
    // Counts ids per byte length and keeps the size of the largest group.
    longest_bucket = std::max(longest_bucket, ++per_length[row->id.size()]);
  }
  EXPECT_EQ(ids.size(), 94u);
  EXPECT_EQ(longest_bucket, 11u);  // the ids of 22 bytes

  const engine::ModelPack& pack = get_model();
  ASSERT_EQ(pack.procedures.size(), 94u);
  for (const ProcRow* row : rows) {
    // Each row must match the pack's procedure: the same input count, symbols in order, required
    // flags, and a native entry.
    const engine::ProcedureSpec* spec = engine::find_procedure(pack.procedures, row->id);
    ASSERT_NE(spec, nullptr) << row->id;
    ASSERT_EQ(spec->inputs.size(), row->input_count) << row->id;
    for (std::size_t i = 0; i < row->input_count; ++i) {
      EXPECT_EQ(spec->inputs[i].symbol, row->inputs[i].symbol) << row->id;
      EXPECT_EQ(spec->inputs[i].required, row->inputs[i].required()) << row->id << " " << spec->inputs[i].symbol;
    }
    EXPECT_TRUE(spec->native) << row->id;
  }
}

TEST(Model, RegistersAndLoadsOnce) {
  // The registered entry's display text starts with '{'.
  const ModelEntry& entry = model_entry();
  EXPECT_EQ(entry.id, "cell_molecular_biology");
  EXPECT_FALSE(entry.display.empty());
  EXPECT_EQ(entry.display.front(), '{');
  std::atomic<const engine::ModelPack*> seen[4] = {};
  std::vector<std::thread> threads;
  // Four threads reach the accessor at once. All see the same pack, and the model loads only once.
  for (auto& slot : seen) threads.emplace_back([&slot, &entry] { slot = &entry.accessor(); });
  for (auto& t : threads) t.join();
  for (auto& slot : seen) EXPECT_EQ(slot.load(), &get_model());
  EXPECT_EQ(model_load_count(), 1u);
  EXPECT_EQ(get_model().model, "cell_molecular_biology");
  EXPECT_EQ(get_model().native, &native_dispatch);
  // An unknown id gives no answer through the model's native entry.
  EXPECT_TRUE(no_answer(get_model().native("cmb_no_such_capability", {})));
}

}  // namespace
}  // namespace cmb
