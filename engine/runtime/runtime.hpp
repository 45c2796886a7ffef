// The runtime's public surface in one include: values, errors, the step budget, operators,
// comparisons, printers, builtins, subscripts and the engine boundary.
#pragma once

#include "engine/runtime/arith.hpp"
#include "engine/runtime/boundary.hpp"
#include "engine/runtime/budget.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/errors.hpp"
#include "engine/runtime/ext.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/subscript.hpp"
#include "engine/runtime/value.hpp"
