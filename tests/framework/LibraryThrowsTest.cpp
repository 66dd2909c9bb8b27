#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

// The standard library's own error reports still throw, and what they throw
// is a std::exception with the library's message, caught by catch (...)
// as the browser's event handler does.
struct LibraryErrorCase {
  const char* name;
  std::function<void()> fault;
  const char* messagePart;
};

TEST(LibraryThrowsTest, LibraryErrorsReachTheHandler) {
  const LibraryErrorCase cases[] = {
      {"string grown past its maximum",
       [] {
         std::string text;
         text.reserve(text.max_size() + 1);
       },
       "basic_string"},
      {"wide substring past the end", [] { static_cast<void>(std::wstring(L"ab").substr(3)); },
       "basic_string::substr: __pos (which is 3) > this->size() (which is 2)"},
      {"index past the end", [] { static_cast<void>(std::string("ab").at(2)); },
       "(which is 2) >= this->size() (which is 2)"},
      {"vector index past the end", [] { static_cast<void>(std::vector<int>(20).at(123)); },
       "__n (which is 123) >= this->size() (which is 20)"},
      {"vector grown past its maximum",
       [] {
         std::vector<int> values;
         values.reserve(values.max_size() + 1);
       },
       "vector"},
  };
  for (const LibraryErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    try {
      c.fault();
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
      message = "not a std::exception";
    }
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
  }
}

}  // namespace
