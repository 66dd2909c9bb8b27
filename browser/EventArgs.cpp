/*
 * Reads event arguments that arrive as VARIANTs. Each reader first unwraps one VT_BYREF|VT_VARIANT
 * level, then accepts its type both by value and by reference. A type mismatch gives null, or 0
 * for numbers.
 */
#include "EventArgs.h"

namespace eventargs {
namespace {
// Only one level is unwrapped, and a by-reference variant with a null pointer is read as it
// stands.
const VARIANT& Unwrap(const VARIANT& argument) {
  if (argument.vt == (VT_BYREF | VT_VARIANT) && argument.pvarVal) return *argument.pvarVal;
  return argument;
}
}  // namespace

const wchar_t* Text(const VARIANT& argument) {
  const VARIANT& v = Unwrap(argument);
  // A null BSTR comes back as empty text, so null always means "not a string argument".
  if (v.vt == VT_BSTR) return v.bstrVal ? v.bstrVal : L"";
  if (v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal) return *v.pbstrVal ? *v.pbstrVal : L"";
  return nullptr;
}

IDispatch* Dispatch(const VARIANT& argument) {
  const VARIANT& v = Unwrap(argument);
  if (v.vt == VT_DISPATCH) return v.pdispVal;
  if (v.vt == (VT_BYREF | VT_DISPATCH) && v.ppdispVal) return *v.ppdispVal;
  return nullptr;
}

VARIANT_BOOL* BoolOut(const VARIANT& argument) {
  const VARIANT& v = Unwrap(argument);
  // Out-parameters are only accepted by reference, because callers write through them.
  return v.vt == (VT_BYREF | VT_BOOL) ? v.pboolVal : nullptr;
}

IDispatch** DispatchOut(const VARIANT& argument) {
  const VARIANT& v = Unwrap(argument);
  return v.vt == (VT_BYREF | VT_DISPATCH) ? v.ppdispVal : nullptr;
}

// Signed values are cast, so -1 becomes 0xFFFFFFFF, and any other type yields 0.
DWORD Number(const VARIANT& argument) {
  const VARIANT& v = Unwrap(argument);
  switch (v.vt) {
    case VT_I4:
      return static_cast<DWORD>(v.lVal);
    case VT_UI4:
      return v.ulVal;
    case VT_INT:
      return static_cast<DWORD>(v.intVal);
    case VT_UINT:
      return v.uintVal;
    default:
      return 0;
  }
}

}  // namespace eventargs
