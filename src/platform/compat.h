#pragma once
// Standard-library pieces some toolchains lack, in one place: the WebAssembly toolchain (emscripten
// 3.1.6, an older libc++) has no floating-point to_chars / from_chars, no std::bit_cast and only
// <experimental/coroutine>. Each piece uses the standard one where the feature test finds it and
// our own fallback otherwise; nothing here is added to namespace std.
//
// The fallback float texts are the same shortest round-trip texts the desktop's library writes
// (fixed or scientific, whichever is shorter; "1e+20", "1.5e-05"); a test compares them.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <type_traits>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#define SPOTON_COROUTINE_NS std
#else
#include <experimental/coroutine>
#define SPOTON_COROUTINE_NS std::experimental
#endif

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define SPOTON_HAS_FLOAT_CHARCONV 1
#elif defined(__GLIBCXX__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE >= 11
#define SPOTON_HAS_FLOAT_CHARCONV 1
#else
#define SPOTON_HAS_FLOAT_CHARCONV 0
#endif

namespace engine::compat {

// ---- coroutines -------------------------------------------------------------------------------
template <class P = void>
using coroutine_handle = SPOTON_COROUTINE_NS::coroutine_handle<P>;
using suspend_always = SPOTON_COROUTINE_NS::suspend_always;
using suspend_never = SPOTON_COROUTINE_NS::suspend_never;

// ---- bit_cast ---------------------------------------------------------------------------------
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

// ---- floating-point text ------------------------------------------------------------------------
// Our own versions, always built (the test compares them with the standard ones where those exist).
std::to_chars_result shortestToChars(char* first, char* last, float value);
std::to_chars_result shortestToChars(char* first, char* last, double value);
std::from_chars_result parseFloat(const char* first, const char* last, float& value);
std::from_chars_result parseFloat(const char* first, const char* last, double& value);

// to_chars / from_chars for every arithmetic type: the standard ones where they exist.
template <class T>
std::to_chars_result to_chars(char* first, char* last, T value) {
  if constexpr (std::is_floating_point_v<T>) {
#if SPOTON_HAS_FLOAT_CHARCONV
    return std::to_chars(first, last, value);
#else
    return shortestToChars(first, last, value);
#endif
  } else {
    return std::to_chars(first, last, value);
  }
}

template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
  if constexpr (std::is_floating_point_v<T>) {
#if SPOTON_HAS_FLOAT_CHARCONV
    return std::from_chars(first, last, value);
#else
    return parseFloat(first, last, value);
#endif
  } else {
    return std::from_chars(first, last, value);
  }
}

}  // namespace engine::compat
