// Everything a procedure body uses: the runtime's public surface, formula arithmetic (Val,
// OV_TRY, OV_LET), the shared checks and rounding, the constants and tables, and the numeric
// and sequence helpers.
#pragma once

#include "engine/runtime/methods.hpp"
#include "engine/runtime/runtime.hpp"
#include "model/core/checks.hpp"
#include "model/core/constants.hpp"
#include "model/core/inhibition.hpp"
#include "model/core/numeric.hpp"
#include "model/core/sequence.hpp"
#include "model/core/services.hpp"
#include "model/core/value_expr.hpp"
