// The runtime value: a one-byte tag and either an immediate (None, Bool, Int, Float) or a pointer
// to a shared payload with a non-atomic reference count. Values never leave their thread.
// Containers are shared on copy, never copied implicitly; List, Dict and Set carry a borrow state
// that an operation holds for its own length only.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/errors.hpp"

namespace py {

// Tag order is part of the contract (repr, comparison and arithmetic rules refer to it).
enum class Tag : std::uint8_t {
  None,
  Bool,
  Int,
  BigInt,
  Float,
  Complex,
  Fraction,
  Str,
  List,
  Tuple,
  Dict,
  Set,
  Function,
  Pattern,
  Match,
  Sym,
  Poly,
  Mpf,
};
inline constexpr int kTagCount = 18;

// Every heap payload starts with its count. Non-atomic on purpose: values stay on one thread.
struct Box {
  std::size_t refs = 1;
};

struct StrBox;
struct ComplexBox;
struct ListBox;
struct TupleBox;
struct DictBox;
struct SetBox;
struct FunctionBox;
struct BigIntBox;    // bigint.hpp (GMP stays out of this header)
struct FractionBox;  // bigint.hpp
struct ExtBox;       // ext.hpp: payloads of Pattern, Match, Sym, Poly and Mpf

void release_box(Tag tag, Box* box) noexcept;  // frees a payload whose count reached zero

class PyValue {
 public:
  PyValue() noexcept : tag_(Tag::None) { u_.i = 0; }
  PyValue(const PyValue& o) noexcept : tag_(o.tag_), u_(o.u_) {
    if (boxed(tag_)) ++u_.box->refs;
  }
  PyValue(PyValue&& o) noexcept : tag_(o.tag_), u_(o.u_) { o.tag_ = Tag::None; }
  PyValue& operator=(const PyValue& o) noexcept {
    PyValue t(o);
    swap(t);
    return *this;
  }
  PyValue& operator=(PyValue&& o) noexcept {
    PyValue t(std::move(o));
    swap(t);
    return *this;
  }
  ~PyValue() {
    if (boxed(tag_) && --u_.box->refs == 0) release_box(tag_, u_.box);
  }
  void swap(PyValue& o) noexcept {
    std::swap(tag_, o.tag_);
    std::swap(u_, o.u_);
  }

  static PyValue none() noexcept { return PyValue(); }
  static PyValue boolean(bool b) noexcept {
    PyValue v;
    v.tag_ = Tag::Bool;
    v.u_.i = b ? 1 : 0;
    return v;
  }
  static PyValue from_int(std::int64_t i) noexcept {
    PyValue v;
    v.tag_ = Tag::Int;
    v.u_.i = i;
    return v;
  }
  static PyValue from_float(double f) noexcept {
    PyValue v;
    v.tag_ = Tag::Float;
    v.u_.f = f;
    return v;
  }
  // Takes over a freshly made payload (count 1) of the kind `tag`.
  static PyValue adopt(Tag tag, Box* box) noexcept {
    PyValue v;
    v.tag_ = tag;
    v.u_.box = box;
    return v;
  }

  Tag tag() const noexcept { return tag_; }
  bool is(Tag t) const noexcept { return tag_ == t; }
  bool is_none() const noexcept { return tag_ == Tag::None; }
  bool is_bool() const noexcept { return tag_ == Tag::Bool; }
  bool is_int() const noexcept { return tag_ == Tag::Int; }
  bool is_float() const noexcept { return tag_ == Tag::Float; }
  bool is_str() const noexcept { return tag_ == Tag::Str; }
  bool is_list() const noexcept { return tag_ == Tag::List; }
  bool is_tuple() const noexcept { return tag_ == Tag::Tuple; }
  bool is_dict() const noexcept { return tag_ == Tag::Dict; }
  bool is_set() const noexcept { return tag_ == Tag::Set; }
  // Bool or Int: the operand class "small integer".
  bool is_small_int() const noexcept { return tag_ == Tag::Int || tag_ == Tag::Bool; }

  // Immediate payloads; valid only for the matching tag.
  bool bool_value() const noexcept {
    assert(is_bool());
    return u_.i != 0;
  }
  std::int64_t int_value() const noexcept {  // Int, and Bool as 0 or 1
    assert(is_small_int());
    return u_.i;
  }
  double float_value() const noexcept {
    assert(is_float());
    return u_.f;
  }

  // Shared payloads; valid only for the matching tag.
  Box* box() const noexcept { return u_.box; }
  inline const BigIntBox& bigint_box() const noexcept;      // bigint.hpp
  inline const FractionBox& fraction_box() const noexcept;  // bigint.hpp
  inline const std::string& str() const noexcept;
  inline ComplexBox& complex_box() const noexcept;
  inline ListBox& list() const noexcept;
  inline TupleBox& tuple() const noexcept;
  inline DictBox& dict() const noexcept;
  inline SetBox& set() const noexcept;
  inline const FunctionBox& function() const noexcept;
  inline ExtBox* ext() const noexcept;  // Pattern .. Mpf; defined in ext.hpp (a checked upcast)

  // Whether two values hold the very same payload (identity of shared kinds).
  bool same_payload(const PyValue& o) const noexcept {
    return tag_ == o.tag_ && boxed(tag_) && u_.box == o.u_.box;
  }

  static constexpr bool boxed(Tag t) noexcept {
    return ((1u << static_cast<unsigned>(t)) & kBoxedMask) != 0;
  }

 private:
  static constexpr unsigned kBoxedMask = ~((1u << static_cast<unsigned>(Tag::None)) |
                                           (1u << static_cast<unsigned>(Tag::Bool)) |
                                           (1u << static_cast<unsigned>(Tag::Int)) |
                                           (1u << static_cast<unsigned>(Tag::Float)));
  Tag tag_;
  union {
    std::int64_t i;
    double f;
    Box* box;
  } u_;

  // The payload of the boxed kind t; the cast is unchecked in the Release build, where every
  // caller has tested the tag.
  template <class B>
  B& payload(Tag t) const noexcept {
    assert(tag_ == t);
    return *static_cast<B*>(u_.box);
  }
};

static_assert(sizeof(PyValue) == 16);

using PyPair = std::pair<PyValue, PyValue>;

// A callable value: a shared closure called with the argument slice; calling it changes nothing
// it captured.
using PyFunction = std::function<PyResult(std::span<const PyValue>)>;

// --- Payloads ---------------------------------------------------------------------------------

struct StrBox : Box {
  std::string text;  // valid UTF-8; never changed once the value is made
  // Whether every byte is below 0x80 (then code points are bytes): 1 yes, 0 no, -1 not yet
  // looked at. Found on first need and kept, since the text never changes.
  mutable std::int8_t ascii = -1;
};
struct ComplexBox : Box {
  double re = 0.0;
  double im = 0.0;
};
// Borrow state of a mutable container: 0 free, n > 0 readers, -1 one writer.
struct ListBox : Box {
  std::int32_t borrow = 0;
  std::vector<PyValue> items;
};
struct TupleBox : Box {
  std::vector<PyValue> items;
};
struct DictBox : Box {
  std::int32_t borrow = 0;
  std::vector<PyPair> items;  // insertion order; each key once under value_eq
  // Positions of the Str keys by hash, made on a lookup and kept by set_item and the dict
  // methods (subscript.hpp); empty when not made. Code that changes the keys of `items` any
  // other way clears it.
  std::vector<std::uint32_t> str_index;
};
struct SetBox : Box {
  std::int32_t borrow = 0;
  std::vector<PyValue> items;  // insertion order; each element once under value_eq
};
struct FunctionBox : Box {
  PyFunction fn;
};

inline const std::string& PyValue::str() const noexcept { return payload<StrBox>(Tag::Str).text; }
// Whether a Str's text is all ASCII, so that positions are byte offsets. Valid only for a Str.
bool str_ascii_scan(const StrBox& box) noexcept;
inline bool str_is_ascii(const PyValue& v) noexcept {
  const auto& box = *static_cast<const StrBox*>(v.box());
  if (box.ascii < 0) [[unlikely]] return str_ascii_scan(box);
  return box.ascii != 0;
}
// Equality of two texts (Str == Str), byte for byte.
inline bool str_equal(const PyValue& a, const PyValue& b) noexcept {
  if (a.box() == b.box()) return true;
  const std::string& x = a.str();
  const std::string& y = b.str();
  if (x.size() != y.size()) return false;
  if (x.size() > 16) return x.compare(y) == 0;
  for (std::size_t i = 0; i < x.size(); ++i) {  // short keys: no library call
    if (x[i] != y[i]) return false;
  }
  return true;
}
inline ComplexBox& PyValue::complex_box() const noexcept { return payload<ComplexBox>(Tag::Complex); }
inline ListBox& PyValue::list() const noexcept { return payload<ListBox>(Tag::List); }
inline TupleBox& PyValue::tuple() const noexcept { return payload<TupleBox>(Tag::Tuple); }
inline DictBox& PyValue::dict() const noexcept { return payload<DictBox>(Tag::Dict); }
inline SetBox& PyValue::set() const noexcept { return payload<SetBox>(Tag::Set); }
inline const FunctionBox& PyValue::function() const noexcept { return payload<FunctionBox>(Tag::Function); }

// --- Borrows ----------------------------------------------------------------------------------

// A reader borrow for the length of one operation. Readers nest; the runtime never reads a
// container while the same operation writes it (it copies first), so a reader never meets a writer.
class ReadBorrow {
 public:
  explicit ReadBorrow(std::int32_t& state) noexcept : state_(state) { ++state_; }
  ~ReadBorrow() { --state_; }
  ReadBorrow(const ReadBorrow&) = delete;
  ReadBorrow& operator=(const ReadBorrow&) = delete;

 private:
  std::int32_t& state_;
};

// A writer borrow; `ok()` is false when the container is borrowed already (then nothing may
// change and the operation fails with container_busy()).
class WriteBorrow {
 public:
  explicit WriteBorrow(std::int32_t& state) noexcept : state_(state), ok_(state == 0) {
    if (ok_) state_ = -1;
  }
  ~WriteBorrow() {
    if (ok_) state_ = 0;
  }
  WriteBorrow(const WriteBorrow&) = delete;
  WriteBorrow& operator=(const WriteBorrow&) = delete;
  bool ok() const noexcept { return ok_; }

 private:
  std::int32_t& state_;
  bool ok_;
};

// --- Constructors -----------------------------------------------------------------------------

PyValue make_str(std::string_view text);
PyValue make_str(std::string&& text);
inline PyValue make_str(const char* text) { return make_str(std::string_view(text)); }
PyValue make_list(std::vector<PyValue> items);
PyValue make_tuple(std::vector<PyValue> items);
PyValue make_dict(std::vector<PyPair> pairs);   // pairs as given; no search for repeats
PyValue make_set(std::vector<PyValue> items);   // caller vouches the elements are distinct
// Empty containers with room for `room` items, to be filled in place before anyone else sees them.
PyValue make_empty_list(std::size_t room);
PyValue make_empty_tuple(std::size_t room);
PyValue make_empty_dict(std::size_t room);
PyValue make_float_list(std::span<const double> xs);
PyValue make_complex(double re, double im);
PyValue make_function(PyFunction fn);

inline PyValue clone_value(const PyValue& v) { return v; }

// --- Shared conversions -----------------------------------------------------------------------

bool truthy(const PyValue& v);
const char* type_name(Tag t);
inline const char* type_name(const PyValue& v) { return type_name(v.tag()); }

// The double that float() and the float arithmetic paths use.
Expected<double> to_float(const PyValue& v);
// A number seen as a complex number (real, imaginary); nothing for non-numbers or failures.
std::optional<std::pair<double, double>> complex_parts(const PyValue& v);
// The elements a for loop sees, copied into a fresh vector (a snapshot).
Expected<std::vector<PyValue>> iterate_values(const PyValue& v);
// The integer argument of repetition, indexing and methods.
Expected<std::int64_t> require_int(const PyValue& v);

}  // namespace py
