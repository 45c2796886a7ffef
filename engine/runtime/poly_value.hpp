// The payload of a Poly value: a polynomial with exact rational coefficients (the symbolic algebra).
// That module defines PolyPayload as a subclass of ExtBox (ext.hpp), overriding what its kind answers,
// and makes values with PyValue::adopt(Tag::Poly, new PolyPayload{...}).
#pragma once

#include "engine/runtime/ext.hpp"

namespace py {

struct PolyPayload;

}  // namespace py
