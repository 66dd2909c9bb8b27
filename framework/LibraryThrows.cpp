// The standard library reports its own errors (a string grown past its
// maximum, an index out of range, no memory) through these functions. Its
// versions build std::logic_error and the like, whose message member is the
// old reference-counted string: linking them brings that whole second string
// implementation and its error classes, about 50 KB of code. These throw a
// std::exception with the same message and no string object; a program here
// that catches one catches everything (catch (...)) or nothing, so what
// reaches a handler is unchanged.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {
class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* what) noexcept { Append(what); }
  // The library's formats use only %s, %zu and %%.
  LibraryError(const char* format, va_list args) noexcept {
    for (const char* p = format; *p; ++p) {
      if (p[0] == '%' && p[1] == 's') {
        Append(va_arg(args, const char*));
        ++p;
      } else if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
        AppendNumber(va_arg(args, std::size_t));
        p += 2;
      } else {
        if (p[0] == '%' && p[1] == '%') ++p;
        AppendChar(*p);
      }
    }
  }
  const char* what() const noexcept override { return text_; }

 private:
  void AppendChar(char c) noexcept {
    if (length_ + 1 < sizeof text_) text_[length_++] = c;
  }
  void Append(const char* text) noexcept {
    while (text && *text) AppendChar(*text++);
  }
  void AppendNumber(std::size_t n) noexcept {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n);
    while (count) AppendChar(digits[--count]);
  }

  char text_[256] = {};
  std::size_t length_ = 0;
};
}  // namespace

namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* what) { throw LibraryError(what); }
void __throw_domain_error(const char* what) { throw LibraryError(what); }
void __throw_invalid_argument(const char* what) { throw LibraryError(what); }
void __throw_length_error(const char* what) { throw LibraryError(what); }
void __throw_out_of_range(const char* what) { throw LibraryError(what); }
void __throw_out_of_range_fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LibraryError error(format, args);
  va_end(args);
  throw error;
}
void __throw_runtime_error(const char* what) { throw LibraryError(what); }
void __throw_range_error(const char* what) { throw LibraryError(what); }
void __throw_overflow_error(const char* what) { throw LibraryError(what); }
void __throw_underflow_error(const char* what) { throw LibraryError(what); }
}  // namespace std
