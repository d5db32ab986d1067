// Late-bound calls on automation objects: members found by name, arguments given in their natural
// order, failures turned into the text the object (or the system) gives for them.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <initializer_list>
#include <utility>

#include "core/text.h"

namespace cx::platform::win32 {

// An owned VARIANT.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  explicit Variant(uview text);
  explicit Variant(int32_t n);
  explicit Variant(bool b);
  ~Variant() { VariantClear(&v); }
  Variant(Variant&& o) noexcept : v(o.v) { VariantInit(&o.v); }
  Variant& operator=(Variant&& o) noexcept;
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

// The value as text the way the platform converts a variant to text: empty for empty and null values,
// True/False for Booleans, numbers and dates in the user's locale. False when it has no text form.
bool variantText(const VARIANT& value, ustr& text);

// An owned IDispatch reference.
class Dispatch {
 public:
  Dispatch() = default;
  explicit Dispatch(IDispatch* p) : p_(p) {}  // takes over the reference
  ~Dispatch() { reset(); }
  Dispatch(Dispatch&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Dispatch& operator=(Dispatch&& o) noexcept;
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;
  void reset();
  explicit operator bool() const { return p_ != nullptr; }
  IDispatch* get() const { return p_; }

  // A property read or method call (both flags, as script hosts call members); args in natural order.
  // Named arguments come after the positional ones, their names in `names`. False with the failure's
  // text in `error`.
  bool call(const wchar_t* member, std::initializer_list<const VARIANT*> args, Variant* result, ustr& error,
            std::initializer_list<const wchar_t*> names = {}) const;
  // A call whose result must be an object.
  bool object(const wchar_t* member, std::initializer_list<const VARIANT*> args, Dispatch& out, ustr& error) const;
  bool put(const wchar_t* member, const VARIANT& value, ustr& error) const;
  // The result code of the last call through this reference (S_OK after a success), for callers that
  // report failures by their code.
  HRESULT lastResult() const { return last_; }

 private:
  bool invoke(const wchar_t* member, WORD flags, const VARIANT* const* args, size_t count,
              const wchar_t* const* names, size_t named, Variant* result, ustr& error) const;
  IDispatch* p_ = nullptr;
  mutable HRESULT last_ = S_OK;
};

// Creates an automation object from its registered name (the calling thread joins a single-threaded
// apartment first). False with the failure's text.
bool createObject(const wchar_t* progId, Dispatch& out, ustr& error);

}  // namespace cx::platform::win32
