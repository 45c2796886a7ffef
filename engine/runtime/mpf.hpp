// The payload of a Mpf value: a big binary float (the big-float module).
// That module defines MpfPayload as a subclass of ExtBox (ext.hpp), overriding what its kind answers,
// and makes values with PyValue::adopt(Tag::Mpf, new MpfPayload{...}).
#pragma once

#include "engine/runtime/ext.hpp"

namespace py {

struct MpfPayload;

}  // namespace py
