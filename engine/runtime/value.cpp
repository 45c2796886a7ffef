// Values: payload release, constructors, truth value, float view, iteration, integer argument.
#include "engine/runtime/value.hpp"

#include "engine/base/unicode.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/ext.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace py {
namespace {

// Released Str payloads whose text fits in the string's own buffer are kept on a per-thread free
// list and handed out again: loops over texts make and drop a one-letter Str per letter, and the
// general allocator is several times slower for that. The list is linked through `refs`.
// A thread's list is emptied when the thread ends; Strs released after that are deleted.
constexpr std::size_t kStrPoolMax = 4096;

// Under AddressSanitizer a pooled Str is poisoned but for the link in `refs`, so a use after
// its release is still reported while the pooled path itself runs in the sanitizer pass.
#if defined(__SANITIZE_ADDRESS__)
void poison_pooled(StrBox* box, bool poisoned) noexcept {
  char* rest = reinterpret_cast<char*>(box) + sizeof(Box);
  const std::size_t size = sizeof(StrBox) - sizeof(Box);
  if (poisoned) {
    ASAN_POISON_MEMORY_REGION(rest, size);
  } else {
    ASAN_UNPOISON_MEMORY_REGION(rest, size);
  }
}
#else
void poison_pooled(StrBox*, bool) noexcept {}
#endif
constinit thread_local StrBox* t_str_pool = nullptr;
constinit thread_local std::size_t t_str_pool_size = 0;
constinit thread_local bool t_str_pool_open = false;    // the emptying at thread end is set up
constinit thread_local bool t_str_pool_closed = false;  // the thread is ending

StrBox* pool_next(StrBox* box) noexcept { return reinterpret_cast<StrBox*>(box->refs); }

struct StrPoolDrain {
  StrPoolDrain() noexcept { t_str_pool_open = true; }
  ~StrPoolDrain() {
    t_str_pool_closed = true;
    while (t_str_pool != nullptr) {
      StrBox* box = t_str_pool;
      t_str_pool = pool_next(box);
      poison_pooled(box, false);
      delete box;
    }
    t_str_pool_size = 0;
  }
};

void open_str_pool() {
  thread_local StrPoolDrain drain;
  (void)drain;
}

void release_str(StrBox* box) noexcept {
  const std::size_t kInlineCapacity = std::string().capacity();  // not constexpr in clang
  if (t_str_pool_open && !t_str_pool_closed && t_str_pool_size < kStrPoolMax &&
      box->text.capacity() <= kInlineCapacity) {
    box->refs = reinterpret_cast<std::size_t>(t_str_pool);
    t_str_pool = box;
    ++t_str_pool_size;
    poison_pooled(box, true);
    return;
  }
  delete box;
}

StrBox* new_str_box() {
  StrBox* box = t_str_pool;
  if (box == nullptr) {
    if (!t_str_pool_open && !t_str_pool_closed) [[unlikely]] open_str_pool();
    return new StrBox;
  }
  t_str_pool = pool_next(box);
  --t_str_pool_size;
  poison_pooled(box, false);
  box->refs = 1;
  box->ascii = -1;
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
    case Tag::List: delete static_cast<ListBox*>(box); return;
    case Tag::Tuple: delete static_cast<TupleBox*>(box); return;
    case Tag::Dict: delete static_cast<DictBox*>(box); return;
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

PyValue make_list(std::vector<PyValue> items) {
  auto* box = new ListBox;
  box->items = std::move(items);
  return PyValue::adopt(Tag::List, box);
}

PyValue make_tuple(std::vector<PyValue> items) {
  auto* box = new TupleBox;
  box->items = std::move(items);
  return PyValue::adopt(Tag::Tuple, box);
}

PyValue make_dict(std::vector<PyPair> pairs) {
  auto* box = new DictBox;
  box->items = std::move(pairs);
  return PyValue::adopt(Tag::Dict, box);
}

PyValue make_set(std::vector<PyValue> items) {
  auto* box = new SetBox;
  box->items = std::move(items);
  return PyValue::adopt(Tag::Set, box);
}

PyValue make_float_list(std::span<const double> xs) {
  std::vector<PyValue> items;
  items.reserve(xs.size());
  for (double x : xs) items.push_back(PyValue::from_float(x));
  return make_list(std::move(items));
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
