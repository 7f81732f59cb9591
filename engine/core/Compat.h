#pragma once
// The few C++20 library pieces an older standard library (emscripten's libc++ 13) lacks, in one
// place. Where the library has them these are the standard's own names, so the desktop build
// compiles exactly what it did before.
#include <atomic>
#include <cmath>
#include <limits>
#include <charconv>
#include <memory>
#include <system_error>
#include <type_traits>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ 13 has coroutines only under std::experimental; the compiler looks for them in std
// first, so naming them there is all the code needs.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#if defined(__cpp_lib_jthread)
#include <stop_token>
#include <thread>
#endif
#if !defined(__cpp_lib_to_chars) || __cpp_lib_to_chars < 201611L
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#endif
#if !defined(__cpp_lib_atomic_shared_ptr)
#include <mutex>
#endif

namespace engine::compat {

// Whether anything can run beside the main thread (a browser build without threads cannot).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

// --- std::atomic<std::shared_ptr<T>> -------------------------------------------------------------
#if defined(__cpp_lib_atomic_shared_ptr)
template <class T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
// The members the code uses, on the shared_ptr atomic free functions C++11 has.
template <class T>
class AtomicSharedPtr {
 public:
  AtomicSharedPtr() = default;
  AtomicSharedPtr(std::shared_ptr<T> p) : p_(std::move(p)) {}
  AtomicSharedPtr(const AtomicSharedPtr&) = delete;
  AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;
  std::shared_ptr<T> load() const { return std::atomic_load(&p_); }
  void store(std::shared_ptr<T> p) { std::atomic_store(&p_, std::move(p)); }
  bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
    return std::atomic_compare_exchange_weak(&p_, &expected, std::move(desired));
  }
  bool compare_exchange_strong(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
    return std::atomic_compare_exchange_strong(&p_, &expected, std::move(desired));
  }

 private:
  std::shared_ptr<T> p_;
};
#endif

// --- std::jthread ------------------------------------------------------------------------------
#if defined(__cpp_lib_jthread)
using std::jthread;
using std::stop_token;
#else
// Enough of a stop token for a worker that polls it. Without threads nothing may start one:
// callers check kThreads first.
class stop_token {
 public:
  stop_token() = default;
  explicit stop_token(std::shared_ptr<std::atomic<bool>> s) : s_(std::move(s)) {}
  bool stop_requested() const noexcept { return s_ && s_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> s_;
};
class jthread {
 public:
  jthread() = default;
  jthread(jthread&&) = default;
  jthread& operator=(jthread&& o) noexcept {
    if (this != &o) {
      stop();
      s_ = std::move(o.s_);
    }
    return *this;
  }
  template <class F>
  explicit jthread(F&&) {
    static_assert(!kThreads || !sizeof(F), "this jthread stand-in cannot start a thread");
  }
  ~jthread() { stop(); }

 private:
  void stop() {
    if (s_) s_->store(true);
  }
  std::shared_ptr<std::atomic<bool>> s_;
};
#endif

// --- std::from_chars -------------------------------------------------------------------------
// Integers go to the standard's own; floating point through strtod where the library has no
// from_chars for it, with from_chars' rules: no leading space or '+', no hexadecimal.
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value, int base = 10)
  requires std::is_integral_v<T>
{
  return std::from_chars(first, last, value, base);
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value,
                                  std::chars_format fmt = std::chars_format::general)
  requires std::is_floating_point_v<T>
{
  return std::from_chars(first, last, value, fmt);
}
#else
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value,
                                  std::chars_format = std::chars_format::general)
  requires std::is_floating_point_v<T>
{
  if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
    return {first, std::errc::invalid_argument};
  std::string s(first, last);
  // "0x..." reads as the 0 before the x, as from_chars does outside chars_format::hex.
  size_t lead = s[0] == '-' ? 1 : 0;
  if (s.size() > lead + 1 && s[lead] == '0' && (s[lead + 1] == 'x' || s[lead + 1] == 'X')) s.resize(lead + 1);
  errno = 0;
  char* end = nullptr;
  long double v = std::strtold(s.c_str(), &end);
  if (end == s.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - s.c_str());
  if (errno == ERANGE || (std::isfinite(v) && (v > std::numeric_limits<T>::max() || v < -std::numeric_limits<T>::max())))
    return {stop, std::errc::result_out_of_range};
  value = static_cast<T>(v);
  return {stop, std::errc()};
}
#endif

}  // namespace engine::compat
