// Values: payload release, constructors, truth value, float view, iteration, integer argument.
#include "engine/runtime/value.hpp"

#include <utility>

#include "engine/base/sanitizers.hpp"
#include "engine/base/unicode.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/ext.hpp"

#if defined(OV_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace py {
namespace {

// Released payloads of the kinds a run makes and drops by the dozen (short Strs, Lists, Tuples,
// Dicts) are kept on per-thread free lists and handed out again: the general allocator is several
// times slower than taking one back. A kept List, Tuple or Dict keeps its emptied buffer when that
// is small, so a fresh one of a few items needs no allocation at all. A list is linked through
// `refs`; it is emptied when the thread ends, and payloads released after that are deleted.

// Under AddressSanitizer a pooled payload is poisoned but for the link in `refs`, so a use after
// its release is still reported while the pooled path itself runs in the sanitizer pass.
template <class B>
void poison_pooled(B* box, bool poisoned) noexcept {
#if defined(OV_ADDRESS_SANITIZER)
  char* rest = reinterpret_cast<char*>(box) + sizeof(Box);
  const std::size_t size = sizeof(B) - sizeof(Box);
  if (poisoned) {
    ASAN_POISON_MEMORY_REGION(rest, size);
  } else {
    ASAN_UNPOISON_MEMORY_REGION(rest, size);
  }
#else
  (void)box;
  (void)poisoned;
#endif
}

template <class B, std::size_t Max>
struct BoxPool {
  constinit static thread_local B* head;
  constinit static thread_local std::size_t size;
  constinit static thread_local bool open;    // the emptying at thread end is set up
  constinit static thread_local bool closed;  // the thread is ending

  static B* next(B* box) noexcept { return reinterpret_cast<B*>(box->refs); }

  struct Drain {
    Drain() noexcept { open = true; }
    ~Drain() {
      closed = true;
      while (head != nullptr) {
        B* box = head;
        head = next(box);
        poison_pooled(box, false);
        delete box;
      }
      size = 0;
    }
  };

  static void open_pool() {
    thread_local Drain drain;
    (void)drain;
  }

  // Whether a released payload may be kept.
  static bool has_room() noexcept { return open && !closed && size < Max; }

  static void keep(B* box) noexcept {
    box->refs = reinterpret_cast<std::size_t>(head);
    head = box;
    ++size;
    poison_pooled(box, true);
  }

  // A kept payload with its count at 1 (its other fields as they were kept), or a new one.
  static B* take() {
    B* box = head;
    if (box == nullptr) {
      if (!open && !closed) [[unlikely]] open_pool();
      return new B;
    }
    head = next(box);
    --size;
    poison_pooled(box, false);
    box->refs = 1;
    return box;
  }
};
template <class B, std::size_t Max>
constinit thread_local B* BoxPool<B, Max>::head = nullptr;
template <class B, std::size_t Max>
constinit thread_local std::size_t BoxPool<B, Max>::size = 0;
template <class B, std::size_t Max>
constinit thread_local bool BoxPool<B, Max>::open = false;
template <class B, std::size_t Max>
constinit thread_local bool BoxPool<B, Max>::closed = false;

using StrPool = BoxPool<StrBox, 4096>;
using ListPool = BoxPool<ListBox, 256>;
using TuplePool = BoxPool<TupleBox, 256>;
using DictPool = BoxPool<DictBox, 256>;

// The most items whose buffer a kept List, Tuple or Dict holds on to.
constexpr std::size_t kKeptRoom = 32;

void release_str(StrBox* box) noexcept {
  const std::size_t kInlineCapacity = std::string().capacity();  // not constexpr in clang
  if (StrPool::has_room() && box->text.capacity() <= kInlineCapacity) {
    StrPool::keep(box);
    return;
  }
  delete box;
}

StrBox* new_str_box() {
  StrBox* box = StrPool::take();
  box->ascii = -1;
  return box;
}

// Releases the items (which may release further payloads), then keeps the payload if there is
// room, with its buffer if that is small.
template <class Pool, class B>
void release_sequence(B* box) noexcept {
  if (!Pool::has_room()) {
    delete box;
    return;
  }
  if (box->items.capacity() > kKeptRoom) {
    std::exchange(box->items, {});
  } else {
    box->items.clear();
  }
  // Releasing the items may have filled the pool.
  if (!Pool::has_room()) {
    delete box;
    return;
  }
  if constexpr (requires { box->borrow; }) box->borrow = 0;
  // The index of a Dict's text keys describes keys it no longer has.
  if constexpr (requires { box->str_index; }) std::exchange(box->str_index, {});
  Pool::keep(box);
}

// An empty payload from the pool with room for n items.
template <class Pool>
auto* new_sequence_box(std::size_t n) {
  auto* box = Pool::take();
  box->items.reserve(n);
  return box;
}

}  // namespace

bool str_ascii_scan(const StrBox& box) noexcept {
  bool ascii = true;
  for (const char c : box.text) ascii &= static_cast<unsigned char>(c) < 0x80;
  box.ascii = ascii ? 1 : 0;
  return ascii;
}

void release_box(Tag tag, Box* box) noexcept {
  switch (tag) {
    case Tag::BigInt: delete static_cast<BigIntBox*>(box); return;
    case Tag::Complex: delete static_cast<ComplexBox*>(box); return;
    case Tag::Fraction: delete static_cast<FractionBox*>(box); return;
    case Tag::Str: release_str(static_cast<StrBox*>(box)); return;
    case Tag::List: release_sequence<ListPool>(static_cast<ListBox*>(box)); return;
    case Tag::Tuple: release_sequence<TuplePool>(static_cast<TupleBox*>(box)); return;
    case Tag::Dict: release_sequence<DictPool>(static_cast<DictBox*>(box)); return;
    case Tag::Set: delete static_cast<SetBox*>(box); return;
    case Tag::Function: delete static_cast<FunctionBox*>(box); return;
    case Tag::Pattern:
    case Tag::Match:
    case Tag::Sym:
    case Tag::Poly:
    case Tag::Mpf: delete static_cast<ExtBox*>(box); return;
    case Tag::None:
    case Tag::Bool:
    case Tag::Int:
    case Tag::Float: return;
  }
}

PyValue make_str(std::string_view text) {
  StrBox* box = new_str_box();
  box->text.assign(text);
  return PyValue::adopt(Tag::Str, box);
}

PyValue make_str(std::string&& text) {
  StrBox* box = new_str_box();
  box->text = std::move(text);
  return PyValue::adopt(Tag::Str, box);
}

// A vector made by the caller takes the place of a kept buffer (freed with the vector).
PyValue make_list(std::vector<PyValue> items) {
  auto* box = ListPool::take();
  box->items.swap(items);
  return PyValue::adopt(Tag::List, box);
}

PyValue make_tuple(std::vector<PyValue> items) {
  auto* box = TuplePool::take();
  box->items.swap(items);
  return PyValue::adopt(Tag::Tuple, box);
}

PyValue make_dict(std::vector<PyPair> pairs) {
  auto* box = DictPool::take();
  box->items.swap(pairs);
  return PyValue::adopt(Tag::Dict, box);
}

PyValue make_empty_list(std::size_t room) { return PyValue::adopt(Tag::List, new_sequence_box<ListPool>(room)); }
PyValue make_empty_tuple(std::size_t room) { return PyValue::adopt(Tag::Tuple, new_sequence_box<TuplePool>(room)); }
PyValue make_empty_dict(std::size_t room) { return PyValue::adopt(Tag::Dict, new_sequence_box<DictPool>(room)); }

PyValue make_set(std::vector<PyValue> items) {
  auto* box = new SetBox;
  box->items = std::move(items);
  return PyValue::adopt(Tag::Set, box);
}

PyValue make_float_list(std::span<const double> xs) {
  PyValue list = make_empty_list(xs.size());
  auto& items = list.list().items;
  for (double x : xs) items.push_back(PyValue::from_float(x));
  return list;
}

PyValue make_complex(double re, double im) {
  auto* box = new ComplexBox;
  box->re = re;
  box->im = im;
  return PyValue::adopt(Tag::Complex, box);
}

PyValue make_function(PyFunction fn) {
  auto* box = new FunctionBox;
  box->fn = std::move(fn);
  return PyValue::adopt(Tag::Function, box);
}

bool truthy(const PyValue& v) {
  switch (v.tag()) {
    case Tag::None: return false;
    case Tag::Bool:
    case Tag::Int: return v.int_value() != 0;
    case Tag::BigInt: return true;
    case Tag::Float: return v.float_value() != 0.0;
    case Tag::Complex: return v.complex_box().re != 0.0 || v.complex_box().im != 0.0;
    case Tag::Fraction: return sgn(fraction_of(v)) != 0;
    case Tag::Str: return !v.str().empty();
    case Tag::List: {
      ReadBorrow r(v.list().borrow);
      return !v.list().items.empty();
    }
    case Tag::Tuple: return !v.tuple().items.empty();
    case Tag::Dict: {
      ReadBorrow r(v.dict().borrow);
      return !v.dict().items.empty();
    }
    case Tag::Set: {
      ReadBorrow r(v.set().borrow);
      return !v.set().items.empty();
    }
    case Tag::Function: return true;
    case Tag::Pattern:
    case Tag::Match:
    case Tag::Sym:
    case Tag::Poly:
    case Tag::Mpf: return v.ext()->truthy();
  }
  return false;
}

const char* type_name(Tag t) {
  static constexpr const char* kNames[kTagCount] = {
      "NoneType", "bool",  "int", "int",      "float",      "complex",  "Fraction", "str",  "list",
      "tuple",    "dict",  "set", "function", "re.Pattern", "re.Match", "Expr",     "Poly", "mpf"};
  return kNames[static_cast<int>(t)];
}

Expected<double> to_float(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int: return static_cast<double>(v.int_value());  // round to nearest, ties to even
    case Tag::BigInt: return bigint_to_double(bigint_of(v));
    case Tag::Float: return v.float_value();
    case Tag::Fraction: return ratio_to_double(fraction_of(v));
    case Tag::Sym:
    case Tag::Mpf: return v.ext()->to_float();
    default: return number_required();
  }
}

std::optional<std::pair<double, double>> complex_parts(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Complex: return std::pair{v.complex_box().re, v.complex_box().im};
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt:
    case Tag::Float:
    case Tag::Fraction:
    case Tag::Mpf:
    case Tag::Sym: {
      auto f = to_float(v);
      if (!f) return std::nullopt;
      return std::pair{*f, 0.0};
    }
    default: return std::nullopt;
  }
}

Expected<std::vector<PyValue>> iterate_values(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Str: {
      const std::string& s = v.str();
      std::vector<PyValue> out;
      out.reserve(s.size());
      if (str_is_ascii(v)) {
        for (const char& c : s) out.push_back(make_str(std::string_view(&c, 1)));
        return out;
      }
      std::size_t pos = 0;
      while (pos < s.size()) {
        std::size_t start = pos;
        uni::next_code_point(s, pos);
        out.push_back(make_str(std::string_view(s).substr(start, pos - start)));
      }
      return out;
    }
    case Tag::List: {
      ReadBorrow r(v.list().borrow);
      return v.list().items;
    }
    case Tag::Tuple: return v.tuple().items;
    case Tag::Set: {
      ReadBorrow r(v.set().borrow);
      return v.set().items;
    }
    case Tag::Dict: {
      ReadBorrow r(v.dict().borrow);
      std::vector<PyValue> out;
      out.reserve(v.dict().items.size());
      for (const auto& kv : v.dict().items) out.push_back(kv.first);
      return out;
    }
    default: return not_iterable();
  }
}

Expected<std::int64_t> require_int(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int: return v.int_value();
    case Tag::BigInt: return integer_beyond_64();
    default: return integer_required();
  }
}

}  // namespace py
