/*
 * Reads and changes the hosted control's current HTML document: loading markup, reading the body's
 * HTML, and clicking, setting and reading elements by id. Each operation fetches the document
 * afresh through get_Document, so it acts on whatever page is current at the call. Text goes back
 * to callers through CopyIfFits, where sizes count characters including the terminator.
 */
#include <cwchar>

#include "ComOwners.h"
#include "WebBrowser.h"

namespace {
// Copies text with its terminator into a buffer of size characters, cleared
// first, when it fits.
bool CopyIfFits(const wchar_t* text, UINT length, wchar_t* buffer, int size) {
  // length + 1 counts the terminator, so a five-character text needs size 6 or more; a null buffer
  // or a negative size fails.
  if (!buffer || size < 0 || static_cast<UINT>(size) < length + 1) return false;
  // Zero-filling the whole buffer supplies the terminator, since only length characters are
  // copied.
  std::wmemset(buffer, L'\0', static_cast<std::size_t>(size));
  if (length > 0) std::wmemcpy(buffer, text, length);
  return true;
}
}  // namespace

ComPtr<IHTMLDocument2> CWebBrowser::GetHtmlDocument2() {
  if (!webBrowser_) return nullptr;
  ComPtr<IDispatch> document;
  if (FAILED(webBrowser_->get_Document(document.Put())) || !document) return nullptr;
  return document.As<IHTMLDocument2>(IID_IHTMLDocument2);
}

ComPtr<IHTMLDocument3> CWebBrowser::GetHtmlDocument3() {
  if (!webBrowser_) return nullptr;
  ComPtr<IDispatch> document;
  if (FAILED(webBrowser_->get_Document(document.Put())) || !document) return nullptr;
  return document.As<IHTMLDocument3>(IID_IHTMLDocument3);
}

ComPtr<IHTMLElement> CWebBrowser::GetElementById(const wchar_t* id) {
  if (!id) return nullptr;
  ComPtr<IHTMLDocument3> document = GetHtmlDocument3();
  if (!document) return nullptr;
  UniqueBstr name = CopyBstr(id);
  ComPtr<IHTMLElement> element;
  if (!name || FAILED(document->getElementById(name.Get(), element.Put()))) return nullptr;
  return element;
}

bool CWebBrowser::LoadHtmlText(const wchar_t* html) {
  if (!html || !webBrowser_) return false;
  {
    // Loading about:blank first gives the control a document to write into; the block ends both
    // variants right after the call, whose result is not checked.
    ScopedVariant blank;
    blank->vt = VT_BSTR;
    blank->bstrVal = SysAllocString(L"about:blank");
    ScopedVariant none;
    webBrowser_->Navigate2(blank.Get(), none.Get(), none.Get(), none.Get(), none.Get());
  }
  ComPtr<IHTMLDocument2> document = GetHtmlDocument2();
  if (!document) return false;
  // document.write takes its markup as a one-element SAFEARRAY of VARIANT.
  UniqueSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, 1));
  if (!array.Get()) return false;
  VARIANT* element = nullptr;
  if (FAILED(SafeArrayAccessData(array.Get(), reinterpret_cast<void**>(&element)))) return false;
  // SafeArrayDestroy frees the string with the array.
  element->vt = VT_BSTR;
  element->bstrVal = SysAllocString(html);
  SafeArrayUnaccessData(array.Get());
  if (!element->bstrVal) return false;
  if (FAILED(document->write(array.Get()))) return false;
  // close ends the write stream so the written markup is finished as a page; its result is not
  // checked.
  document->close();
  return true;
}

// A too-small buffer is left as it was and *size is not changed, unlike in GetElementValue.
bool CWebBrowser::GetBodyHtml(wchar_t* buffer, int* size) {
  if (!buffer || !size) return false;
  ComPtr<IHTMLDocument2> document = GetHtmlDocument2();
  if (!document) return false;
  ComPtr<IHTMLElement> body;
  if (FAILED(document->get_body(body.Put())) || !body) return false;
  UniqueBstr html;
  if (FAILED(body->get_innerHTML(html.Put()))) return false;
  // A text that does not fit is still a text: nothing is copied.
  CopyIfFits(html.Get(), SysStringLen(html.Get()), buffer, *size);
  return true;
}

bool CWebBrowser::ClickElementById(const wchar_t* id) {
  ComPtr<IHTMLElement> element = GetElementById(id);
  return element && SUCCEEDED(element->click());
}

bool CWebBrowser::SetElementValue(const wchar_t* id, const wchar_t* value) {
  if (!id || !value) return false;
  ComPtr<IHTMLElement> element = GetElementById(id);
  if (!element) return false;
  UniqueBstr attribute = CopyBstr(L"value");
  ScopedVariant text;
  text->vt = VT_BSTR;
  text->bstrVal = SysAllocString(value);
  if (!attribute || !text->bstrVal) return false;
  // A flag of 1 makes setAttribute match the attribute name case-sensitively.
  return SUCCEEDED(element->setAttribute(attribute.Get(), *text.Get(), 1));
}

bool CWebBrowser::GetElementValue(const wchar_t* id, wchar_t* buffer, int* size) {
  // Only size is checked here: a null buffer falls through to the failure path below, so the
  // caller still learns the needed size.
  if (!size) return false;
  ComPtr<IHTMLElement> element = GetElementById(id);
  if (!element) return false;
  UniqueBstr attribute = CopyBstr(L"value");
  ScopedVariant value;
  if (!attribute || FAILED(element->getAttribute(attribute.Get(), 0, value.Get()))) return false;
  // A missing or non-string value reads as empty text, needing just one character.
  const bool isText = value->vt == VT_BSTR && value->bstrVal;
  const UINT length = isText ? SysStringLen(value->bstrVal) : 0;
  if (CopyIfFits(isText ? value->bstrVal : L"", length, buffer, *size)) return true;
  *size = static_cast<int>(length + 1);
  return false;
}
