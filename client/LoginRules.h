#pragma once
#include <string>
#include <string_view>

// Fields learned from the game's pages keep at most this many UTF-16 units.
inline constexpr std::size_t kLearnedFieldCapacity = 63;
// The page title drawn in the caption keeps at most this many units.
inline constexpr std::size_t kPageTitleCapacity = 259;

inline constexpr wchar_t kGameLoginMarker[] = L"act=gamelogin";
inline constexpr wchar_t kServerIdMarker[] = L"server_id=";
inline constexpr wchar_t kUserPageMarker[] = L"xf.html";
inline constexpr wchar_t kLoginUserElement[] = L"login_user";

// A URL that enters the game: it holds "act=gamelogin" or the login gate's
// host name. Markers are case-sensitive; an empty gate host never matches.
[[nodiscard]] bool IsLoginUrl(std::wstring_view url, std::wstring_view gateHost);

[[nodiscard]] bool IsUserPageUrl(std::wstring_view url);

// The id after the first "server_id=", up to the next "&", cut at a
// character boundary to the field's capacity. False when the marker is absent.
[[nodiscard]] bool ExtractServerId(std::wstring_view url, std::wstring* serverId);

// Whether a page may have url opened by the shell: an http or https address
// (scheme in any case) with a host, nothing before the scheme, no control
// character and no double quote, which would end the argument on the
// browser's command line. Anything else would be run by whatever handles it.
[[nodiscard]] bool IsWebAddress(std::wstring_view url);

// The user name a page shows, as the client keeps it: control characters
// (U+0000 to U+001F, U+007F) removed, so that it can split no line of
// Config.ini, then cut to the field's capacity.
[[nodiscard]] std::wstring LearnedUserName(std::wstring_view text);
