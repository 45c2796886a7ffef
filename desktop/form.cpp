/*
 * Builds the input form of a capability from the loaded model. A relation gives one number field
 * per symbol and a target to solve for. Otherwise a procedure gives its declared inputs with their
 * types and choices. Each field is prefilled from the display data's worked example and keeps that
 * value and unit, so reset_form can restore them.
 */
#include "desktop/form.hpp"

#include "desktop/display_data.hpp"
#include "desktop/text.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

// The worked example's value and unit of one field; the kind's unit where the example gives none.
void prefill(FormField& field, const CapData* cap) {
  // The kind's unit is the default, e.g. an example entry ("3", "") sets the value to 3 and keeps
  // the kind's unit.
  field.unit = field.unit_hint;
  if (cap) {
    auto it = cap->example.find(field.symbol);
    if (it != cap->example.end()) {
      field.value = it->second.first;
      if (!it->second.second.empty()) field.unit = it->second.second;
    }
  }
  field.example_value = field.value;
  field.example_unit = field.unit;
}

}  // namespace

std::string kind_unit(std::string_view kind) {
  const engine::QuantityKind* k = cmb::get_model().find_kind(kind);
  return k ? k->unit : std::string();
}

bool has_unit(const FormField& field) { return !field.unit_hint.empty() && field.unit_hint != "1"; }

std::optional<CapabilityForm> build_form(std::string_view key) {
  const engine::ModelPack& model = cmb::get_model();
  const CapData* cap = find_cap_data(cmb::kModelId, key);
  CapabilityForm form;
  form.key = std::string(key);
  form.model_id = cmb::kModelId;
  if (const auto* rel = engine::find_procedure(model.relations, key)) {
    for (const auto& sym : rel->symbols) {
      FormField f;
      f.symbol = sym.name;
      f.meaning = sym.desc.empty() ? underscores_to_spaces(sym.name) : sym.desc;
      f.unit_hint = kind_unit(sym.kind);
      f.type = "number";
      // A symbol that has a default value may be left empty.
      f.required = !sym.default_value.has_value();
      prefill(f, cap);
      form.fields.push_back(std::move(f));
    }
    std::string target = rel->lhs;
    // The display data's target replaces the relation's left-hand side only when it names one of
    // the relation's symbols.
    if (cap && cap->target) {
      for (const auto& sym : rel->symbols) {
        if (sym.name == *cap->target) target = *cap->target;
      }
    }
    form.target = target;
    form.default_target = target;
    form.solvable = true;
    return form;
  }
  const auto* proc = engine::find_procedure(model.procedures, key);
  if (!proc) return std::nullopt;
  for (const auto& in : proc->inputs) {
    FormField f;
    f.symbol = in.symbol;
    f.meaning = in.meaning;
    f.unit_hint = kind_unit(in.kind);
    f.type = in.type.empty() ? "number" : in.type;
    f.choices = in.choices;
    f.required = in.required;
    prefill(f, cap);
    form.fields.push_back(std::move(f));
  }
  return form;
}

void reset_form(CapabilityForm& form) {
  for (FormField& f : form.fields) {
    f.value = f.example_value;
    f.unit = f.example_unit;
  }
  form.target = form.default_target;
}

}  // namespace desktop
