/*
 * Builds page elements and the body from script data and answers the host's element calls, logging
 * each one under the name Who gives. The two texts start from the script's values, and setting
 * either one sets both. Attributes are kept as text in a map that setAttribute writes and
 * getAttribute reads.
 */
#include "HtmlElement.h"

#include "CallLog.h"
#include "ComText.h"

ComPtr<HtmlElement> HtmlElement::Make(const ScriptElement& element) {
  ComPtr<HtmlElement> e = ComPtr<HtmlElement>::Attach(new HtmlElement());
  e->id_ = element.id;
  // A page that gives only one of the two texts shows it as both.
  e->text_ = element.text ? *element.text : element.html.value_or(std::wstring());
  e->html_ = element.html ? *element.html : element.text.value_or(std::wstring());
  for (const auto& [name, value] : element.attributes) e->attributes_[name] = value;
  return e;
}

ComPtr<HtmlElement> HtmlElement::MakeBody(const std::wstring& html) {
  ComPtr<HtmlElement> e = ComPtr<HtmlElement>::Attach(new HtmlElement());
  e->isBody_ = true;
  e->html_ = html;
  e->text_ = html;
  return e;
}

std::wstring HtmlElement::Who() const {
  // Names the element in log lines: body, or id="x" for the element with id x.
  return isBody_ ? std::wstring(L"body") : L"id=" + Quoted(id_.c_str());
}

HRESULT HtmlElement::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement)
    *out = static_cast<IHTMLElement*>(this);
  else if (isBody_ && iid == IID_IHTMLBodyElement)
    *out = static_cast<IHTMLBodyElement*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT HtmlElement::setAttribute(BSTR name, VARIANT value, LONG flags) {
  // A value that cannot become text is stored as an empty string, and flags are ignored. The call
  // is logged before the null-name check, so a rejected call still shows in the log.
  std::wstring text = VariantText(value);
  LogCall("IHTMLElement::setAttribute", Who() + L" name=" + Quoted(name) + L" value=" +
                                            Quoted(text.c_str()) + L" flags=" +
                                            std::to_wstring(flags));
  if (!name) return E_INVALIDARG;
  attributes_[FromBstr(name)] = text;
  return S_OK;
}

HRESULT HtmlElement::getAttribute(BSTR name, LONG flags, VARIANT* value) {
  LogCall("IHTMLElement::getAttribute",
          Who() + L" name=" + Quoted(name) + L" flags=" + std::to_wstring(flags));
  if (!value) return E_POINTER;
  VariantInit(value);
  // A null name looks up the empty string.
  auto it = attributes_.find(FromBstr(name));
  if (it == attributes_.end()) {
    value->vt = VT_NULL;  // what the control answers for a missing attribute
    return S_OK;
  }
  value->vt = VT_BSTR;
  return OutBstr(it->second, &value->bstrVal);
}

HRESULT HtmlElement::get_id(BSTR* p) {
  LogCall("IHTMLElement::get_id", Who());
  return OutBstr(id_, p);
}

HRESULT HtmlElement::get_tagName(BSTR* p) {
  LogCall("IHTMLElement::get_tagName", Who());
  return OutBstr(isBody_ ? L"BODY" : L"DIV", p);
}

HRESULT HtmlElement::get_innerText(BSTR* p) {
  LogCall("IHTMLElement::get_innerText", Who());
  return OutBstr(text_, p);
}

HRESULT HtmlElement::put_innerText(BSTR v) {
  LogCall("IHTMLElement::put_innerText", Who() + L" " + Quoted(v));
  // No markup is parsed: putting "<b>x</b>" through either innerText or innerHTML makes both texts
  // "<b>x</b>".
  text_ = html_ = FromBstr(v);
  return S_OK;
}

HRESULT HtmlElement::get_innerHTML(BSTR* p) {
  LogCall("IHTMLElement::get_innerHTML", Who());
  return OutBstr(html_, p);
}

HRESULT HtmlElement::put_innerHTML(BSTR v) {
  LogCall("IHTMLElement::put_innerHTML", Who() + L" " + Quoted(v));
  text_ = html_ = FromBstr(v);
  return S_OK;
}

HRESULT HtmlElement::click() {
  // The click is only logged; nothing else happens.
  LogCall("IHTMLElement::click", Who());
  return S_OK;
}

HRESULT HtmlElement::put_scroll(BSTR v) {
  LogCall("IHTMLBodyElement::put_scroll", Quoted(v));
  scroll_ = FromBstr(v);
  return S_OK;
}

HRESULT HtmlElement::get_scroll(BSTR* p) {
  LogCall("IHTMLBodyElement::get_scroll");
  return OutBstr(scroll_, p);
}
