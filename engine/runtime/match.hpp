// The payload of a Match value: a regular-expression match (the regular-expression module).
// That module defines PyMatch as a subclass of ExtBox (ext.hpp), overriding what its kind answers,
// and makes values with PyValue::adopt(Tag::Match, new PyMatch{...}).
#pragma once

#include "engine/runtime/ext.hpp"

namespace py {

struct PyMatch;

}  // namespace py
