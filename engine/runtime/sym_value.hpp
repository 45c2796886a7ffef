// The payload of a Sym value: a symbolic expression Expr (the symbolic algebra).
// That module defines SymPayload as a subclass of ExtBox (ext.hpp), overriding what its kind answers,
// and makes values with PyValue::adopt(Tag::Sym, new SymPayload{...}).
#pragma once

#include "engine/runtime/ext.hpp"

namespace py {

struct SymPayload;

}  // namespace py
