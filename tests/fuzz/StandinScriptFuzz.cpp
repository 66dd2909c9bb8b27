/*
 * Parses the raw input as a script and checks its problems, pages, playback and text conversion.
 * Problems must carry a message and strictly rising line numbers within the text. Each page needs
 * a pattern, non-negative delays and non-empty element ids, and it must match and be found by its
 * own pattern. Each page's plan is played back with StopScripts and CancelNavigation. The first
 * two lines also test UrlMatches against a table-based reference.
 */
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "Playback.h"
#include "Script.h"

namespace {

// Wildcard matching by the textbook table, to hold the real matcher against.
bool ReferenceMatch(std::wstring_view pattern, std::wstring_view url) {
  // m[p][u] is true when the first p pattern characters match the first u URL characters; '*'
  // matches any run, including an empty one.
  std::vector<std::vector<bool>> m(pattern.size() + 1, std::vector<bool>(url.size() + 1, false));
  m[0][0] = true;
  for (std::size_t p = 1; p <= pattern.size(); ++p) {
    for (std::size_t u = 0; u <= url.size(); ++u) {
      if (pattern[p - 1] == L'*')
        m[p][u] = m[p - 1][u] || (u > 0 && m[p][u - 1]);
      else
        m[p][u] = u > 0 && m[p - 1][u - 1] && pattern[p - 1] == url[u - 1];
    }
  }
  return m[pattern.size()][url.size()];
}

std::int64_t TotalDelay(const std::vector<PlannedEvent>& events) {
  std::int64_t total = 0;
  for (const PlannedEvent& e : events) {
    FUZZ_CHECK(e.delayMs >= 0);
    total += e.delayMs;
  }
  return total;
}

std::vector<PlannedEvent> Drain(Playback& playback) {
  std::vector<PlannedEvent> events;
  while (!playback.Empty()) events.push_back(playback.Pop());
  return events;
}

void CheckPlayback(const ScriptPage& page) {
  const std::vector<PlannedEvent> plan = PlanNavigation(&page, page.pattern);
  FUZZ_CHECK(!plan.empty() && plan.front().kind == EventKind::BeforeNavigate);
  const std::int64_t total = TotalDelay(plan);

  // Dropping events hands their delay on, so nothing that stays moves earlier
  // or later, except that a dropped tail takes its delay with it.
  Playback playback;
  playback.Start(plan);
  playback.StopScripts();
  const std::vector<PlannedEvent> kept = Drain(playback);
  FUZZ_CHECK(TotalDelay(kept) <= total);
  for (const PlannedEvent& e : kept)
    FUZZ_CHECK(e.kind != EventKind::NewWindow && e.kind != EventKind::ScriptError &&
               e.kind != EventKind::Navigate);

  for (std::size_t frame = 0; frame < page.frames.size(); ++frame) {
    // Playback restarts from the full plan before each cancel, so each frame is checked on its
    // own.
    playback.Start(plan);
    playback.CancelNavigation(static_cast<int>(frame));
    for (const PlannedEvent& e : Drain(playback)) FUZZ_CHECK(e.frame != static_cast<int>(frame));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedScript parsed = ParseScript(text);

  // A text with n newlines has n + 1 lines, which bounds the problem line numbers.
  int lines = 1;
  for (char c : text) lines += c == '\n';
  int previous = 0;
  for (const ScriptProblem& p : parsed.problems) {
    FUZZ_CHECK(p.line > previous && p.line <= lines);
    FUZZ_CHECK(!p.message.empty());
    previous = p.line;
  }

  for (const ScriptPage& page : parsed.script.pages) {
    FUZZ_CHECK(!page.pattern.empty());
    FUZZ_CHECK(page.loadMs >= 0);
    for (const ScriptAction& a : page.actions) FUZZ_CHECK(a.delayMs >= 0);
    for (const ScriptElement& e : page.elements) FUZZ_CHECK(!e.id.empty());
    // A page is found by its own pattern, read as an address.
    FUZZ_CHECK(UrlMatches(page.pattern, page.pattern));
    FUZZ_CHECK(FindPage(parsed.script, page.pattern) != nullptr);
    CheckPlayback(page);
  }

  // The first line against the second: a pattern and an address.
  const std::size_t cut = text.find('\n');
  if (cut != std::string_view::npos) {
    const std::wstring pattern = Utf8ToWide(text.substr(0, cut));
    const std::wstring url = Utf8ToWide(text.substr(cut + 1, 256));
    // The table grows as pattern length times address length, so longer patterns are skipped and
    // the address is capped at 256 bytes.
    if (pattern.size() <= 64) FUZZ_CHECK(UrlMatches(pattern, url) == ReferenceMatch(pattern, url));
  }

  for (wchar_t c : Utf8ToWide(text)) {
    // A zero unit may appear only if the input held a zero byte, and no unit may exceed U+10FFFF.
    FUZZ_CHECK(c != 0 || text.find('\0') != std::string_view::npos);
    FUZZ_CHECK(static_cast<std::uint32_t>(c) <= 0x10FFFF);
  }
  return 0;
}
