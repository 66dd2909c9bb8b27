/*
 * Declares the element object. Make builds a page element and MakeBody builds the body, and
 * isBody_ decides the element's interfaces, tag name and log name.
 */
#pragma once
#include <map>
#include <string>

#include "ComOwners.h"
#include "DispatchStub.h"
#include "Module.h"
#include "NotImplStubs.h"
#include "Script.h"

// An element of a scripted page: its texts and attributes as the script
// gave them, changed by the host's setAttribute. The body element also
// answers IHTMLBodyElement.
class HtmlElement final : public DispatchStub<NotImplHtmlElement>,
                          public DispatchStub<NotImplHtmlBodyElement>,
                          public RefCounted {
 public:
  static ComPtr<HtmlElement> Make(const ScriptElement& element);
  static ComPtr<HtmlElement> MakeBody(const std::wstring& html);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value, LONG flags) override;
  HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, LONG flags, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE get_id(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_tagName(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_innerText(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE put_innerText(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_innerHTML(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE put_innerHTML(BSTR v) override;
  HRESULT STDMETHODCALLTYPE click() override;

  HRESULT STDMETHODCALLTYPE put_scroll(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_scroll(BSTR* p) override;

 private:
  // The constructor is private, so elements come only from Make or MakeBody, with a ComPtr owning
  // them.
  HtmlElement() = default;
  [[nodiscard]] std::wstring Who() const;

  // Set only by MakeBody.
  bool isBody_ = false;
  std::wstring id_;
  // innerText and innerHTML are stored apart, but every put sets both.
  std::wstring text_;
  std::wstring html_;
  // get_scroll answers this until put_scroll changes it.
  std::wstring scroll_ = L"auto";
  // Attribute names match exactly, case included.
  std::map<std::wstring, std::wstring> attributes_;
};
