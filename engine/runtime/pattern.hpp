// The payload of a Pattern value: a compiled regular expression (the regular-expression module).
// That module defines CompiledPattern as a subclass of ExtBox (ext.hpp), overriding what its kind answers,
// and makes values with PyValue::adopt(Tag::Pattern, new CompiledPattern{...}).
#pragma once

#include "engine/runtime/ext.hpp"

namespace py {

struct CompiledPattern;

}  // namespace py
