// The error texts of method calls, the math module and format().
#include "engine/runtime/method_errors.hpp"

#include <string>

namespace py {
namespace {

// Concatenates the three pieces into one buffer reserved to their total size.
std::string filled(std::string_view before, std::string_view name, std::string_view after = {}) {
  std::string s;
  s.reserve(before.size() + name.size() + after.size());
  s += before;
  s += name;
  s += after;
  return s;
}

}  // namespace

Fail missing_method_argument(std::string_view method) {
  // For method "pop" the text is "pop() missing an argument".
  return type_error(filled("", method, "() missing an argument"));
}
Fail missing_argument() { return type_error("missing argument"); }
Fail method_needs_argument(std::string_view what) { return type_error(std::string(what)); }
Fail substring_not_found() { return value_error("substring not found"); }
Fail not_in_list(std::string_view item_repr) { return value_error(filled("", item_repr, " is not in list")); }
Fail list_remove_absent() { return value_error("list.remove(x): x not in list"); }
// The quotes are part of the message text.
Fail pop_from_empty_set() { return key_error("'pop from an empty set'"); }
Fail dict_update_non_dict() { return unsupported("dict.update with a non-dict"); }
Fail pattern_method_arguments(std::string_view method) { return type_error(filled("", method, "()")); }

// Each unknown-name error prefixes the name with the kind of receiver, for example "str.foo" or
// "method set.foo".
Fail unknown_str_method(std::string_view name) { return unsupported(filled("str.", name)); }
Fail unknown_method(std::string_view name) { return unsupported(filled("method .", name)); }
Fail unknown_set_method(std::string_view name) { return unsupported(filled("method set.", name)); }
Fail unknown_pattern_method(std::string_view name) { return unsupported(filled("re.", name)); }
Fail unknown_match_method(std::string_view name) { return unsupported(filled("Match.", name)); }
Fail unknown_expression_method(std::string_view name) {
  return unsupported(filled("expression method .", name));
}
Fail unknown_poly_method(std::string_view name) { return unsupported(filled("polynomial method .", name)); }
Fail unknown_irrational_poly_method(std::string_view name) {
  // For "roots" the text is "method .roots of a polynomial with irrational coefficients".
  return unsupported(filled("method .", name, " of a polynomial with irrational coefficients"));
}

Fail math_domain_error() { return value_error("math domain error"); }
Fail unknown_math_function(std::string_view name) { return unsupported(filled("math.", name)); }

Fail precision_not_allowed() { return value_error("Precision not allowed in integer format specifier"); }
// For type "x" the text is "Cannot specify ',' with 'x'.".
Fail comma_not_allowed(std::string_view type) { return value_error(filled("Cannot specify ',' with '", type, "'.")); }
Fail char_arg_out_of_range() { return value_error("%c arg not in range(0x110000)"); }
Fail format_spec_not_for_value(std::string_view spec) {
  // The spec is inserted as given, so an empty spec leaves two spaces after "format spec".
  return unsupported(filled("format spec ", spec, " for this value"));
}

}  // namespace py
