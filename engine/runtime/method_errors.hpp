// Python's error texts for method calls, the math module and format(): one place, so the wording
// stays the same wherever a method, a math function or a format spec reports a failure.
#pragma once

#include <string_view>

#include "engine/runtime/errors.hpp"

namespace py {

// --- Method calls ---------------------------------------------------------------------------
Fail missing_method_argument(std::string_view method);  // Type "{}() missing an argument"
Fail missing_argument();                                 // Type "missing argument"
Fail method_needs_argument(std::string_view what);      // Type "{}" (join, width, zfill)
Fail substring_not_found();                              // Value "substring not found"
Fail not_in_list(std::string_view item_repr);           // Value "{} is not in list"
Fail list_remove_absent();                               // Value "list.remove(x): x not in list"
Fail pop_from_empty_set();                               // Key "'pop from an empty set'"
Fail dict_update_non_dict();                             // Unsupported "dict.update with a non-dict"
Fail pattern_method_arguments(std::string_view method);  // Type "{}()"

// Unknown methods, one text per receiver family (Unsupported).
Fail unknown_str_method(std::string_view name);         // "str.{}"
Fail unknown_method(std::string_view name);             // "method .{}"
Fail unknown_set_method(std::string_view name);         // "method set.{}"
Fail unknown_pattern_method(std::string_view name);     // "re.{}"
Fail unknown_match_method(std::string_view name);       // "Match.{}"
Fail unknown_expression_method(std::string_view name);  // "expression method .{}"
Fail unknown_poly_method(std::string_view name);        // "polynomial method .{}"
Fail unknown_irrational_poly_method(std::string_view name);
  // "method .{} of a polynomial with irrational coefficients"

// --- The math module --------------------------------------------------------------------------
Fail math_domain_error();                     // Value "math domain error"
Fail unknown_math_function(std::string_view name);  // Unsupported "math.{}"

// --- format() -----------------------------------------------------------------------------------
Fail precision_not_allowed();                 // Value "Precision not allowed in integer format specifier"
Fail comma_not_allowed(std::string_view type);  // Value "Cannot specify ',' with '{}'."
Fail char_arg_out_of_range();                 // Value "%c arg not in range(0x110000)"
Fail format_spec_not_for_value(std::string_view spec);  // Unsupported "format spec {} for this value"

}  // namespace py
