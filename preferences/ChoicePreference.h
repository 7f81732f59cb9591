#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>

// An integer preference that holds one of a few values (a choice on a settings screen). A stored
// value that is not one of them, or not an integer at all, reads as the default with one log
// line naming the key and what it held; the store keeps what it held until a choice is written.
class ChoicePreference {
 public:
  static constexpr size_t kMaxChoices = 8;
  constexpr ChoicePreference(const char* key, int defaultValue, std::initializer_list<int> list)
      : key(key), defaultValue(defaultValue) {
    for (int c : list)
      if (count < kMaxChoices) choices[count++] = c;
  }
  int Get() const;
  // False (and nothing written) for a value that is not one of the choices.
  bool Set(int value) const;
  bool Accepts(int value) const;

  const char* const key;
  const int defaultValue;
  std::array<int, kMaxChoices> choices{};
  size_t count = 0;
};
