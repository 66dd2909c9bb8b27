/*
 * Text checks on the URLs and names the game's pages produce: login detection, server id
 * extraction, the test for addresses the shell may open, and cleaning of learned names. Each
 * function works on string views and returns a verdict or a new string.
 */
#include "LoginRules.h"

#include "ProfileValues.h"

bool IsLoginUrl(std::wstring_view url, std::wstring_view gateHost) {
  if (url.find(kGameLoginMarker) != std::wstring_view::npos) return true;
  return !gateHost.empty() && url.find(gateHost) != std::wstring_view::npos;
}

bool IsUserPageUrl(std::wstring_view url) {
  return url.find(kUserPageMarker) != std::wstring_view::npos;
}

bool ExtractServerId(std::wstring_view url, std::wstring* serverId) {
  const std::size_t at = url.find(kServerIdMarker);
  if (at == std::wstring_view::npos) return false;
  // The id starts just past the marker; with no "&" after it, find gives npos and substr keeps the
  // rest, e.g. "a?server_id=12&x=1" gives "12".
  std::wstring_view rest = url.substr(at + std::wstring_view(kServerIdMarker).size());
  rest = rest.substr(0, rest.find(L'&'));
  *serverId = TruncateAtCharacter(rest, kLearnedFieldCapacity);
  return true;
}

namespace {

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

wchar_t Lower(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Only ASCII letters are folded, so lower must already be lower case.
bool EqualsIgnoringCase(std::wstring_view text, std::wstring_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(std::wstring_view url) {
  for (wchar_t c : url) {
    if (IsControl(c) || c == L'"') return false;
  }
  const std::size_t colon = url.find(L':');
  if (colon == std::wstring_view::npos) return false;
  const std::wstring_view scheme = url.substr(0, colon);
  if (!EqualsIgnoringCase(scheme, L"http") && !EqualsIgnoringCase(scheme, L"https")) return false;
  std::wstring_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != L"//") return false;
  rest.remove_prefix(2);
  std::wstring_view authority = rest.substr(0, rest.find_first_of(L"/?#\\"));
  const std::size_t at = authority.rfind(L'@');
  if (at != std::wstring_view::npos) authority.remove_prefix(at + 1);
  const std::wstring_view host = authority.substr(0, authority.find(L':'));
  return !host.empty() && host.find(L' ') == std::wstring_view::npos;
}

std::wstring LearnedUserName(std::wstring_view text) {
  std::wstring kept;
  kept.reserve(text.size());
  for (wchar_t c : text) {
    if (!IsControl(c)) kept.push_back(c);
  }
  return TruncateAtCharacter(kept, kLearnedFieldCapacity);
}
