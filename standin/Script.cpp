#include "Script.h"

#include <charconv>
#include <climits>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// UTF-16 where wchar_t is 16 bits wide (Windows), one unit per code point elsewhere.
void AppendCodePoint(std::wstring& out, std::uint32_t cp) {
  // Example: U+1F600 becomes 0xF600 after the subtraction, giving the pair D83D DE00.
  if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(cp));
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A trailing '\r' is trimmed too, so CRLF line ends read like LF ones.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word; the rest keeps its inner blanks.
std::string_view NextWord(std::string_view& s) {
  s = Trim(s);
  size_t end = s.find_first_of(" \t");
  std::string_view word = s.substr(0, end);
  s = end == std::string_view::npos ? std::string_view() : Trim(s.substr(end));
  return word;
}

template <typename T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  int base = 10;
  // A 0x prefix switches to hex only when digits follow it: a bare "0x" is read in base 10, stops
  // after the 0 and fails.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // The whole word must be a number: "12ms" parses 12 but leaves text behind and is refused, as is
  // an out-of-range value.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A refused delay leaves the old value in place.
bool ParseDelay(std::string_view s, int& out) {
  int ms = 0;
  if (!ParseNumber(s, ms) || ms < 0) return false;
  out = ms;
  return true;
}

// Texts are the rest of the line; \n, \r, \t, \0 and \\ stand for what they say.
std::wstring Text(std::string_view s) {
  static constexpr std::string_view kEscaped = "nrt0\\";
  static constexpr std::string_view kMeant{"\n\r\t\0\\", 5};
  std::string unescaped;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash before any other character, or at the end, is kept as written: a\q stays a,
    // backslash, q.
    if (s[i] == '\\' && i + 1 < s.size()) {
      const size_t which = kEscaped.find(s[i + 1]);
      if (which != std::string_view::npos) {
        unescaped.push_back(kMeant[which]);
        ++i;
        continue;
      }
    }
    unescaped.push_back(s[i]);
  }
  // Escapes are undone on the bytes first, so \0 becomes an embedded null in the result.
  return Utf8ToWide(unescaped);
}

class Parser {
 public:
  ParsedScript Run(std::string_view text) {
    int line = 0;
    while (!text.empty()) {
      size_t end = text.find('\n');
      std::string_view raw = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      ++line;
      // Only the first line may begin with the UTF-8 byte order mark, which is dropped.
      if (line == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
      std::string_view rest = Trim(raw);
      if (rest.empty() || rest.front() == '#') continue;
      if (const char* problem = Line(rest)) result_.problems.push_back({line, problem});
    }
    return std::move(result_);
  }

 private:
  // Returns why the line was skipped, or null.
  const char* Line(std::string_view rest) {
    std::string_view word = NextWord(rest);
    if (word == "page") {
      if (rest.empty()) return "page needs a URL pattern";
      result_.script.pages.push_back({});
      page_ = &result_.script.pages.back();
      page_->pattern = Text(rest);
      // A new page starts its waits from zero; waits after a page's last action are dropped.
      waitMs_ = 0;
      return nullptr;
    }
    if (word == "refuse") {
      if (rest == "create") {
        result_.script.refuseCreation = true;
      } else if (rest == "activeobject") {
        result_.script.refuseActiveObject = true;
      } else {
        return "refuse takes create or activeobject";
      }
      return nullptr;
    }
    if (!page_) return "a page line must come first";
    if (word == "title") {
      page_->title = Text(rest);
      return nullptr;
    }
    if (word == "body") {
      page_->body = Text(rest);
      return nullptr;
    }
    if (word == "flash") {
      if (!rest.empty()) return "flash takes nothing";
      page_->flash = true;
      return nullptr;
    }
    if (word == "frame") {
      if (rest.empty()) return "frame needs a URL";
      page_->frames.push_back(Text(rest));
      return nullptr;
    }
    if (word == "load")
      return ParseDelay(rest, page_->loadMs) ? nullptr : "load needs milliseconds";
    if (word == "hang")
      return ParseDelay(rest, page_->hangMs) ? nullptr : "hang needs milliseconds";
    if (word == "error") {
      long status = 0;
      if (!ParseNumber(rest, status)) return "error needs a status number";
      page_->errorStatus = status;
      return nullptr;
    }
    if (word == "silent") {
      if (rest == "NavigateComplete2") {
        page_->silentNavigateComplete = true;
      } else if (rest == "DocumentComplete") {
        page_->silentDocumentComplete = true;
      } else {
        return "silent takes NavigateComplete2 or DocumentComplete";
      }
      return nullptr;
    }
    if (word == "element") return Element(rest);
    if (word == "wait") {
      int ms = 0;
      if (!ParseDelay(rest, ms)) return "wait needs milliseconds";
      // Waits add up until the next action; a sum past INT_MAX is refused and the earlier sum
      // kept.
      if (ms > INT_MAX - waitMs_) return "waits add up to too long";
      waitMs_ += ms;
      return nullptr;
    }
    if (word == "newwindow") return NewWindow(rest);
    if (word == "scripterror") return ScriptErrorLine(rest);
    if (word == "navigate") {
      if (rest.empty()) return "navigate needs a URL";
      ScriptAction a;
      a.kind = ActionKind::Navigate;
      a.url = Text(rest);
      return AddAction(std::move(a));
    }
    return "unknown keyword";
  }

  // An element line is an id, then text, html or attr (which takes a name word), and the rest is
  // the value. Repeated lines for one id update the same element; attributes accumulate.
  const char* Element(std::string_view rest) {
    std::string_view id = NextWord(rest);
    std::string_view what = NextWord(rest);
    if (id.empty() || what.empty()) return "element needs an id and text, html or attr";
    if (what != "text" && what != "html" && what != "attr")
      return "element needs text, html or attr";
    std::string_view name = what == "attr" ? NextWord(rest) : std::string_view();
    if (what == "attr" && name.empty()) return "attr needs a name";
    ScriptElement& e = ElementById(Utf8ToWide(id));
    if (what == "text")
      e.text = Text(rest);
    else if (what == "html")
      e.html = Text(rest);
    else
      e.attributes.emplace_back(Utf8ToWide(name), Text(rest));
    return nullptr;
  }

  ScriptElement& ElementById(std::wstring id) {
    for (ScriptElement& e : page_->elements)
      if (e.id == id) return e;
    page_->elements.push_back({});
    page_->elements.back().id = std::move(id);
    return page_->elements.back();
  }

  const char* NewWindow(std::string_view rest) {
    ScriptAction a;
    a.kind = ActionKind::NewWindow;
    std::string_view url = NextWord(rest);
    if (url.empty()) return "newwindow needs a URL";
    // The URL is one word, so it cannot contain blanks; any remaining text must be the flags
    // number.
    if (!rest.empty() && !ParseNumber(rest, a.flags)) return "newwindow flags must be a number";
    a.url = Text(url);
    return AddAction(std::move(a));
  }

  const char* ScriptErrorLine(std::string_view rest) {
    ScriptAction a;
    a.kind = ActionKind::ScriptError;
    // All three numbers must parse; whatever follows them is the message, which may be empty.
    if (!ParseNumber(NextWord(rest), a.errorLine) ||
        !ParseNumber(NextWord(rest), a.errorCharacter) || !ParseNumber(NextWord(rest), a.errorCode))
      return "scripterror needs line, character and code numbers";
    a.message = Text(rest);
    return AddAction(std::move(a));
  }

  const char* AddAction(ScriptAction a) {
    // The action takes the accumulated wait as its delay and resets it, so each wait delays only
    // the next action.
    a.delayMs = std::exchange(waitMs_, 0);
    page_->actions.push_back(std::move(a));
    return nullptr;
  }

  ParsedScript result_;
  ScriptPage* page_ = nullptr;
  int waitMs_ = 0;
};

}  // namespace

ParsedScript ParseScript(std::string_view text) { return Parser().Run(text); }

// Greedy with one back-track point, so many stars against a long URL stay
// linear in practice instead of trying every split.
bool UrlMatches(std::wstring_view pattern, std::wstring_view url) {
  // Example: pattern a*c against abbc: the star first matches nothing, then each mismatch resumes
  // one character further until c lines up at the end.
  size_t p = 0, u = 0;
  size_t starAt = std::wstring_view::npos, resumeAt = 0;
  while (u < url.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starAt = p++;
      resumeAt = u;
    } else if (p < pattern.size() && pattern[p] == url[u]) {
      ++p;
      ++u;
    } else if (starAt != std::wstring_view::npos) {
      p = starAt + 1;
      u = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // Trailing stars were skipped above and match the empty rest, so "a*" matches "a" and "*"
  // matches an empty URL.
  return p == pattern.size();
}

const ScriptPage* FindPage(const Script& script, std::wstring_view url) {
  for (const ScriptPage& page : script.pages)
    if (UrlMatches(page.pattern, url)) return &page;
  return nullptr;
}

std::wstring Utf8ToWide(std::string_view text) {
  static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the count of continuation bytes; a stray continuation byte or a byte
    // from 0xF8 up gets 4, which is never valid.
    size_t extra = b < 0x80           ? 0
                   : (b >> 5) == 0x6  ? 1
                   : (b >> 4) == 0xE  ? 2
                   : (b >> 3) == 0x1E ? 3
                                      : 4;
    bool ok = extra < 4 && i + extra < text.size();
    std::uint32_t cp = ok ? b & (0x7F >> extra) : 0;
    for (size_t k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // !ok is tested first, so kMin is never indexed with 4. Overlong forms, values past U+10FFFF
    // and surrogate halves are rejected. A bad byte becomes U+FFFD and decoding resumes at the
    // next byte: C3 followed by ( yields U+FFFD then (.
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    AppendCodePoint(out, cp);
    i += extra + 1;
  }
  return out;
}
