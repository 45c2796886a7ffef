/*
 * Tests the documented-question reader, which indexes a recorded form (question text, outcome,
 * key, inputs and optional checks) into a DocumentedQuestion and then matches that record against
 * new question texts. Each binding of the record is either a slot, tied to one token position and
 * a slot kind, or a fixed JSON value. J, index_form and match parse the fixtures, index them
 * against an empty pack, and tokenize and trim a question before matching. bindings_text,
 * flags_text and values_text turn records and results into one-line strings for comparison. The
 * last suite runs every form of the shipped pack through the same index-then-match path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/reader/documented.hpp"
#include "engine/reader/form_index.hpp"
#include "engine/reader/tests/reader_support.hpp"
#include "engine/reader/values.hpp"

namespace reader {
namespace {

using testing::kinds_and_texts;

// A parse failure records a non-fatal failure naming the text and returns a default Value, so a
// broken fixture fails its test without aborting the run.
json::Value J(std::string_view text) {
  auto v = json::parse_json_text(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

// Every call indexes against one static empty pack, built on first use. The result is optional so
// tests can assert that malformed forms are rejected.
std::optional<DocumentedQuestion> index_form(std::string_view form) {
  static const engine::ModelPack plain;
  return index_documented_questions(plain, J(form));
}

// Prints only the fields the tests check: the integer flag, the unit and its negation, the element
// index and the bracketed flag. For example, a negated kJ unit text prints as "UnitText(kJ,neg)".
std::string slot_text(const SlotKind& kind) {
  struct Namer {
    std::string operator()(const PlainNumber& s) const { return s.integer ? "PlainNumber(int)" : "PlainNumber"; }
    std::string operator()(const Percent&) const { return "Percent"; }
    std::string operator()(const UnitText& s) const { return "UnitText(" + s.unit + (s.negated ? ",neg)" : ")"); }
    std::string operator()(const ScaledUnit& s) const { return "ScaledUnit(" + s.unit + ")"; }
    std::string operator()(const ListElement& s) const { return "ListElement(" + std::to_string(s.index) + ")"; }
    std::string operator()(const WholeList&) const { return "WholeList"; }
    std::string operator()(const ListText& s) const { return s.bracketed ? "ListText([)" : "ListText"; }
  };
  return std::visit(Namer{}, kind);
}

// "name=Slot@pos" or "name=json" per binding.
std::string bindings_text(const DocumentedQuestion& d) {
  std::string out;
  for (const FormBinding& b : d.bindings) {
    if (!out.empty()) out += ' ';
    out += b.name + "=";
    // A slot prints as kind@token position; a fixed binding prints its value as compact JSON. For
    // example, kBinding gives T=UnitText(K)@11 but Kd="10 (nmol/L)".
    if (const Slot* s = b.slot()) {
      out += slot_text(s->kind) + "@" + std::to_string(s->position);
    } else {
      out += json::to_json(std::get<json::Value>(b.value));
    }
  }
  return out;
}

std::string flags_text(const DocumentedQuestion& d) {
  std::string out;
  // Prints one character per question token, 1 where unit_flags is set. In kBinding's 13 tokens,
  // only position 12 (the K after 298.15) is 1.
  for (const bool f : d.unit_flags) out += f ? '1' : '0';
  return out;
}

// Pairs come out in the order the match returns them. An i suffix marks values held as Int, so "n
// = 12.0" read by an integer slot shows n=12i.
std::string values_text(const std::optional<NamedValues>& values) {
  if (!values) return "no match";
  std::string out;
  for (const auto& [name, value] : *values) {
    if (!out.empty()) out += ' ';
    out += name + "=" + json::to_json(input_value_json(value));
    if (value.kind() == engine::InputValue::Kind::Int) out += "i";
  }
  return out;
}

std::optional<NamedValues> match(const DocumentedQuestion& d, std::string_view question) {
  // These are the same tokenize-then-trim calls the shipped-pack test uses, so request words and
  // end marks are gone before token positions are compared.
  return match_documented_question(d, trimmed_tokens(tokenize_question(question)));
}

// A check that changes one number of the question text and the value it writes.
std::string check(std::string q, std::string inputs) {
  // Builds one entry of a form's checks array by plain concatenation, so q must hold no quote or
  // backslash.
  return "{\"q\": \"" + q + "\", \"inputs\": " + inputs + "}";
}

// Each of the three checks changes exactly one number and its input. This confirms PlainNumber
// slots at 5, 9 and 13 in the 14 tokens Absorbance ratios : A260 = 0.9 , A280 = 0.5 , A230 = 0.42.
const char* kAbsorbance = R"J({"q": "Absorbance ratios: A260 = 0.9, A280 = 0.5, A230 = 0.42", "outcome": "SOLVED",
  "key": "cmb_absorbance_ratios", "inputs": {"A230": 0.42, "A260": 0.9, "A280": 0.5},
  "checks": [
    {"q": "Absorbance ratios: A260 = 1.33, A280 = 0.5, A230 = 0.42", "inputs": {"A230": 0.42, "A260": 1.33, "A280": 0.5}},
    {"q": "Absorbance ratios: A260 = 0.9, A280 = 0.79, A230 = 0.42", "inputs": {"A230": 0.42, "A260": 0.9, "A280": 0.79}},
    {"q": "Absorbance ratios: A260 = 0.9, A280 = 0.5, A230 = 0.675", "inputs": {"A230": 0.675, "A260": 0.9, "A280": 0.5}}]})J";

// The second check changes only T, which becomes a UnitText slot at token 11. Kd stays a fixed
// value even though the first check changes it.
const char* kBinding = R"J({"q": "Binding free energy: Kd = 10 nM, T = 298.15 K", "outcome": "SOLVED",
  "key": "cmb_binding_free_energy", "inputs": {"Kd": "10 (nmol/L)", "T": "298.15 K"},
  "checks": [
    {"q": "Binding free energy: Kd = 11 nM, T = 298.15 K", "inputs": {"Kd": "11 (nmol/L)", "T": "298.15 K"}},
    {"q": "Binding free energy: Kd = 10 nM, T = 408.566 K", "inputs": {"Kd": "10 (nmol/L)", "T": "408.566 K"}}]})J";

// Request phrases such as "Please calculate" and "Can you tell me" are dropped, along with end
// marks. "the" after "What is" survives, and so do a bare "calculate" and "calculating".
TEST(Trimming, RequestWordsAndEndMarks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Please calculate the melting temperature?", "W:melting W:temperature"},
      {"What is the", "W:the"},
      {"calculate", "W:calculate"},
      {"Km?!", "W:Km"},
      {"Can you tell me the Km", "W:Km"},
      {"calculating the Km", "W:calculating W:the W:Km"},
      {"?", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(kinds_and_texts(trimmed_tokens(tokenize_question(text))), expected) << text;
  }
}

TEST(Trimming, ListsClose) {
  // Numbers compare within a tolerance. Lengths must be equal, a string never equals a number, and
  // nested lists, empty ones included, are compared member by member.
  EXPECT_TRUE(lists_close(J("[1, 2]"), J("[1.0000000001, 2]")));
  EXPECT_FALSE(lists_close(J("[1, 2]"), J("[1, 2, 3]")));
  EXPECT_FALSE(lists_close(J("\"1\""), J("1")));
  EXPECT_TRUE(lists_close(J("[[1], []]"), J("[[1.0], []]")));
}

TEST(FormIndex, OutcomesOtherThanSolvedKeepOnlyTheirTokens) {
  // A form whose outcome is not SOLVED, or is missing, still indexes. It keeps its tokens and
  // outcome but gets no key, bindings or target.
  for (const char* form : {R"J({"q": "Plate count: V = 1 mL", "outcome": "NEEDS_INPUT", "key": "k", "inputs": {}})J",
                           R"J({"q": "x = 1", "outcome": "INVALID_INPUT", "target": "y"})J",
                           R"J({"q": "x = 1, zz = 1", "outcome": "UNRECOGNIZED_FORMAT"})J", R"J({"q": "x = 1"})J"}) {
    const auto d = index_form(form);
    ASSERT_TRUE(d.has_value()) << form;
    EXPECT_TRUE(d->key.empty());
    EXPECT_TRUE(d->bindings.empty());
    EXPECT_FALSE(d->target.has_value());
    // The ternary covers the form with no outcome, which must record an empty outcome.
    EXPECT_EQ(d->outcome, J(form).get("outcome") ? J(form).get("outcome")->as_string() : "");
  }
  // These are rejected: a SOLVED form with a missing or empty key or with array inputs, and any
  // form whose q is not a string or is absent.
  for (const char* form : {R"J({"q": "x = 1", "outcome": "SOLVED", "inputs": {"x": 1}})J",
                           R"J({"q": "x = 1", "outcome": "SOLVED", "key": "", "inputs": {"x": 1}})J",
                           R"J({"q": "x = 1", "outcome": "SOLVED", "key": "k", "inputs": [1]})J",
                           R"J({"q": 5, "outcome": "NEEDS_INPUT"})J", R"J({"outcome": "NEEDS_INPUT"})J"}) {
    EXPECT_FALSE(index_form(form).has_value()) << form;
  }
}

TEST(FormIndex, SlotsConfirmedByChecks) {
  const auto abs = index_form(kAbsorbance);
  ASSERT_TRUE(abs);
  EXPECT_EQ(bindings_text(*abs), "A230=PlainNumber@13 A260=PlainNumber@5 A280=PlainNumber@9");
  EXPECT_EQ(flags_text(*abs), std::string(14, '0'));
  EXPECT_EQ(abs->key, "cmb_absorbance_ratios");

  const auto bind = index_form(kBinding);
  ASSERT_TRUE(bind);
  EXPECT_EQ(bindings_text(*bind), "Kd=\"10 (nmol/L)\" T=UnitText(K)@11");
  EXPECT_EQ(flags_text(*bind), "0000000000001");
}

TEST(FormIndex, AmbiguousAndUncheckedSlots) {
  const char* twice = R"J({"q": "Buffer: pH0 = 7.21, pKa = 7.21", "outcome": "SOLVED", "key": "k",
    "inputs": {"pH0": 7.21, "pKa": 7.21}})J";
  // 7.21 appears twice and both inputs hold it, so neither name can be tied to a single token and
  // both stay fixed.
  EXPECT_EQ(bindings_text(*index_form(twice)), "pH0=7.21 pKa=7.21");
  const char* unchecked = R"J({"q": "Mix: n = 4, f = 25 %, L = 2 km, w = (1, 2, 3)", "outcome": "SOLVED", "key": "k",
    "inputs": {"n": 4, "f": 0.25, "L": 2000, "w": [1, 2, 3]}})J";
  const auto d = index_form(unchecked);
  // Trace over the 19 tokens: 4 is read as an integer, 25 % as 0.25, 2 km as 2000 through the
  // unit, and the group as the whole list. Only km at position 14 gets a unit flag.
  EXPECT_EQ(bindings_text(*d), "n=PlainNumber(int)@4 f=Percent@8 L=ScaledUnit(km)@13 w=WholeList@18");
  EXPECT_EQ(flags_text(*d), "0000000000000010000");
  // An explicit empty checks array leaves n fixed. The form above has no checks member at all and
  // still gets slots.
  const char* no_checks = R"J({"q": "Mix: n = 4", "outcome": "SOLVED", "key": "k", "inputs": {"n": 4}, "checks": []})J";
  EXPECT_EQ(bindings_text(*index_form(no_checks)), "n=4");
  const char* percent_as_number = R"J({"q": "f = 25 %", "outcome": "SOLVED", "key": "k", "inputs": {"f": 25}})J";
  // When the recorded value is 25 rather than 0.25, the % is not applied and the 25 is read as a
  // plain integer.
  EXPECT_EQ(bindings_text(*index_form(percent_as_number)), "f=PlainNumber(int)@2");
  // The 3 of 10^3 is no candidate and no repetition of the other 3.
  const char* power = R"J({"q": "k = 10^3 s, n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})J";
  EXPECT_EQ(bindings_text(*index_form(power)), "n=PlainNumber(int)@9");
}

TEST(FormIndex, ListCandidates) {
  // The group (1, 2, 3) is token 2, and the recorded value picks the kind. An array gives
  // WholeList and a bracketed string gives ListText([); a bare string gives ListText. The value 2
  // gives member 1 (counting from zero). [1, 2] matches no reading and stays fixed.
  const auto kinds = [](const char* value) {
    const std::string form = std::string(R"J({"q": "w = (1, 2, 3)", "outcome": "SOLVED", "key": "k", "inputs": {"w": )J") +
                             value + "}}";
    return bindings_text(*index_form(form));
  };
  EXPECT_EQ(kinds("[1, 2, 3]"), "w=WholeList@2");
  EXPECT_EQ(kinds("\"[1, 2, 3]\""), "w=ListText([)@2");
  EXPECT_EQ(kinds("\"1, 2, 3\""), "w=ListText@2");
  EXPECT_EQ(kinds("2"), "w=ListElement(1)@2");
  EXPECT_EQ(kinds("[1, 2]"), "w=[1,2]");
}

TEST(FormIndex, ChecksThatConfirmNothing) {
  // The tokens are Run : a = 1.5 , b = 2.5, so confirm_a changes only token 4 and confirm_b only
  // token 8.
  const std::string base = R"J({"q": "Run: a = 1.5, b = 2.5", "outcome": "SOLVED", "key": "k", "inputs": {"a": 1.5, "b": 2.5}, "checks": [)J";
  const std::string confirm_a = check("Run: a = 2.155, b = 2.5", R"J({"a": 2.155, "b": 2.5})J");
  const std::string confirm_b = check("Run: a = 1.5, b = 3.5", R"J({"a": 1.5, "b": 3.5})J");
  const auto with = [&](const std::vector<std::string>& checks) {
    std::string form = base;
    // Checks are joined with commas; the "]}" appended below closes both the array and the form.
    for (std::size_t i = 0; i < checks.size(); ++i) form += (i ? "," : "") + checks[i];
    return bindings_text(*index_form(form + "]}"));
  };
  EXPECT_EQ(with({confirm_a, confirm_b}), "a=PlainNumber@4 b=PlainNumber@8");
  // Two tokens changed; or the changed token holds no slot.
  EXPECT_EQ(with({check("Run: a = 2.155, b = 3.5", R"J({"a": 2.155, "b": 3.5})J")}), "a=1.5 b=2.5");
  EXPECT_EQ(with({check("Walk: a = 1.5, b = 2.5", R"J({"a": 1.5, "b": 2.5})J")}), "a=1.5 b=2.5");
  // One token changed, two values changed: the slot is refuted, even after a confirmation.
  const std::string two_values = check("Run: a = 2.155, b = 2.5", R"J({"a": 2.155, "b": 3})J");
  EXPECT_EQ(with({confirm_a, two_values, confirm_b}), "a=1.5 b=PlainNumber@8");
  // A check whose value disagrees with what the slot reads refutes it.
  EXPECT_EQ(with({check("Run: a = 2.155, b = 2.5", R"J({"a": 2.5, "b": 2.5})J")}), "a=1.5 b=2.5");
  // Only the first 32 checks count.
  std::vector<std::string> many(32, check("Walk: a = 1.5, b = 2.5", R"J({"a": 1.5, "b": 2.5})J"));
  // 32 non-confirming checks fill the limit, so confirm_a as the 33rd is ignored and a stays 1.5.
  many.push_back(confirm_a);
  EXPECT_EQ(with(many), "a=1.5 b=2.5");
  many.pop_back();
  // After pop_back there are 32 checks again. Making the 32nd one confirm_a brings it inside the
  // limit, so a becomes a slot.
  many.back() = confirm_a;
  EXPECT_EQ(with(many), "a=PlainNumber@4 b=2.5");
}

TEST(Matching, ReadsSlotsAndComparesTheRest) {
  const auto abs = *index_form(kAbsorbance);
  // Lowercase "absorbance" and "a260" still match, and a leading request phrase and "?" are
  // trimmed away.
  EXPECT_EQ(values_text(match(abs, "absorbance ratios: a260 = 1.2, A280 = 0.6, A230 = 0.5")),
            "A230=0.5 A260=1.2 A280=0.6");
  EXPECT_EQ(values_text(match(abs, "What is the Absorbance ratios: A260 = 1.2, A280 = 0.6, A230 = 0.5?")),
            "A230=0.5 A260=1.2 A280=0.6");
  // These do not match: the all-capitals text, a missing pair, an extra token, and a word where a
  // slot expects a number.
  EXPECT_EQ(values_text(match(abs, "ABSORBANCE RATIOS: A260 = 1.2, A280 = 0.6, A230 = 0.5")), "no match");
  EXPECT_EQ(values_text(match(abs, "Absorbance ratios: A260 = 1.2, A280 = 0.6")), "no match");
  EXPECT_EQ(values_text(match(abs, "Absorbance ratios: A260 = 1.2, A280 = 0.6, A230 = 0.5, x")), "no match");
  EXPECT_EQ(values_text(match(abs, "Absorbance ratios: A260 = x, A280 = 0.6, A230 = 0.5")), "no match");

  const auto bind = *index_form(kBinding);
  // T's slot reads the number with its unit as text, but fixed Kd must read 10 nM and the symbol
  // Kd must keep its case. The unit k does not match K.
  EXPECT_EQ(values_text(match(bind, "Binding free energy: Kd = 10 nM, T = 310 K")), "Kd=\"10 (nmol/L)\" T=\"310 K\"");
  EXPECT_EQ(values_text(match(bind, "Binding free energy: Kd = 10 nM, T = 310 k")), "no match");
  EXPECT_EQ(values_text(match(bind, "Binding free energy: Kd = 20 nM, T = 310 K")), "no match");
  EXPECT_EQ(values_text(match(bind, "Binding free energy: kd = 10 nM, T = 310 K")), "no match");
}

TEST(Matching, SlotKinds) {
  const auto integer = *index_form(R"J({"q": "n = 12", "outcome": "SOLVED", "key": "k", "inputs": {"n": 12}})J");
  // The integer slot accepts 12.0 as an integer. 12.5 is rejected, and so is 1e16.
  EXPECT_EQ(values_text(match(integer, "n = 12")), "n=12i");
  EXPECT_EQ(values_text(match(integer, "n = 12.0")), "n=12i");
  EXPECT_EQ(values_text(match(integer, "n = 12.5")), "no match");
  EXPECT_EQ(values_text(match(integer, "n = 1e16")), "no match");
  const auto percent = *index_form(R"J({"q": "f = 25 %", "outcome": "SOLVED", "key": "k", "inputs": {"f": 0.25}})J");
  EXPECT_EQ(values_text(match(percent, "f = 30 %")), "f=0.3");
  const auto scaled = *index_form(R"J({"q": "L = 2 km", "outcome": "SOLVED", "key": "k", "inputs": {"L": 2000}})J");
  // A scaled slot multiplies by the unit's factor and yields a real (3 km gives 3000.0); a
  // different unit is rejected.
  EXPECT_EQ(values_text(match(scaled, "L = 3 km")), "L=3000.0");
  EXPECT_EQ(values_text(match(scaled, "L = 3 kg")), "no match");
  const auto whole = *index_form(R"J({"q": "w = (1, 2, 3)", "outcome": "SOLVED", "key": "k", "inputs": {"w": [1, 2, 3]}})J");
  // The whole-list slot takes a flat list of another length but not a nested list.
  EXPECT_EQ(values_text(match(whole, "w = (4, 5)")), "w=[4,5]");
  EXPECT_EQ(values_text(match(whole, "w = [[1, 2], [3, 4]]")), "no match");
  const auto text = *index_form(R"J({"q": "w = [1, 2, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"w": "1, 2, 3"}})J");
  // An unbracketed ListText slot keeps the text between the brackets, spaces included.
  EXPECT_EQ(values_text(match(text, "w = [ 4, 5 ]")), "w=\" 4, 5 \"");
  const auto element = *index_form(R"J({"q": "w = (1, 2, 3)", "outcome": "SOLVED", "key": "k", "inputs": {"w": 2}})J");
  // An element slot reads member 1. The other members must equal the recorded ones and the length
  // must match.
  EXPECT_EQ(values_text(match(element, "w = (1, 7, 3)")), "w=7i");
  EXPECT_EQ(values_text(match(element, "w = (1, 7, 4)")), "no match");
  EXPECT_EQ(values_text(match(element, "w = (1, 7)")), "no match");
  // A group without a slot agrees with the same list written with other spaces only.
  const auto fixed = *index_form(R"J({"q": "w = [1, 2, 3], n = 5", "outcome": "SOLVED", "key": "k", "inputs": {"n": 5}})J");
  // The fixed group is compared after white space is stripped, so [1,2,3] agrees, but parentheses
  // in place of brackets do not.
  EXPECT_EQ(values_text(match(fixed, "w = [1,2,3], n = 6")), "n=6i");
  EXPECT_EQ(values_text(match(fixed, "w = (1, 2, 3), n = 6")), "no match");
}

TEST(Matching, NegatedUnitText) {
  // The record is built by hand to get a negated UnitText slot, which flips the sign of the number
  // it reads. So -5 gives "5 kJ", while +5 gives "-5 kJ" and 7 gives "-7 kJ".
  DocumentedQuestion d;
  d.tokens = tokenize_question("dG = 5 kJ");
  d.unit_flags.assign(d.tokens.size(), false);
  d.bindings.push_back({"dG", Slot{UnitText{"kJ", true}, 2}});
  EXPECT_EQ(values_text(match(d, "dG = -5 kJ")), "dG=\"5 kJ\"");
  EXPECT_EQ(values_text(match(d, "dG = +5 kJ")), "dG=\"-5 kJ\"");
  EXPECT_EQ(values_text(match(d, "dG = 7 kJ")), "dG=\"-7 kJ\"");
}

TEST(Matching, SymbolsValuesAndSpaces) {
  // Only the first token of each text is tested. Kd, T, pKa and NaCl count as symbols; A260, plain
  // words and numbers do not.
  const auto like = [](std::string_view text) { return is_symbol_like(tokenize_question(text)[0]); };
  EXPECT_TRUE(like("Kd"));
  EXPECT_TRUE(like("T"));
  EXPECT_TRUE(like("pKa"));
  EXPECT_TRUE(like("NaCl"));
  EXPECT_FALSE(like("A260"));
  EXPECT_FALSE(like("Absorbance"));
  EXPECT_FALSE(like("ratios"));
  EXPECT_FALSE(like("the"));
  EXPECT_FALSE(like("12"));
  EXPECT_EQ(json::to_json(input_value_json(engine::InputValue::real(2.5))), "2.5");
  EXPECT_EQ(json::to_json(input_value_json(engine::InputValue::integer(7))), "7");
  EXPECT_EQ(json::to_json(input_value_json(engine::InputValue::text("310 K"))), "\"310 K\"");
  // A non-finite real has no JSON number, so it is written as null.
  EXPECT_EQ(json::to_json(input_value_json(engine::InputValue::real(HUGE_VAL))), "null");
  // Spaces, tabs and the no-break space U+00A0 are all removed.
  EXPECT_EQ(strip_white_space("[1,\u00A02 ,\t3]"), "[1,2,3]");
}

}  // namespace
}  // namespace reader

namespace reader {
namespace {

// Every form of the shipped pack is accepted and read back from its own question text; a
// solved one gives its recorded inputs.
TEST(FormIndexShipped, EveryFormMatchesItsOwnQuestion) {
  const engine::ModelPack& pack = testing::shipped_pack();
  ASSERT_FALSE(pack.forms.empty());
  std::size_t slots = 0;
  // Each form is indexed against the pack and matched against its own q. Forms that are not SOLVED
  // only have to match.
  for (const json::Value& form : pack.forms) {
    const std::string& q = form.get("q")->as_string();
    const auto record = index_documented_questions(pack, form);
    ASSERT_TRUE(record.has_value()) << q;
    const auto values = match_documented_question(*record, trimmed_tokens(tokenize_question(q)));
    ASSERT_TRUE(values.has_value()) << q;
    if (record->outcome != "SOLVED") continue;
    const json::Object& inputs = form.get("inputs")->as_object();
    // A solved form's values must come back in the order of its inputs object, with the same
    // names, and each must agree with the recorded value.
    ASSERT_EQ(values->size(), inputs.size()) << q;
    for (std::size_t i = 0; i < values->size(); ++i) {
      const auto& [name, value] = (*values)[i];
      EXPECT_EQ(name, inputs.members()[i].first) << q;
      EXPECT_TRUE(values_agree(input_value_json(value), inputs.members()[i].second, false)) << q << ": " << name;
      // This counts bindings that became slots rather than fixed values.
      slots += record->bindings[i].slot() != nullptr;
    }
  }
  // Slots must outnumber half the forms; with 100 forms that means at least 51 slots.
  EXPECT_GT(slots, pack.forms.size() / 2);
}

}  // namespace
}  // namespace reader
