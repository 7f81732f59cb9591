#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace CustomUtilities {

// The bare class name of T ("GameManager", not "ns::GameManager"), as scene objects are named.
template <class T>
const std::string& ClassNameOf() {
  static const std::string name = [] {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string full = status == 0 && d ? std::string(d.get()) : std::string(typeid(T).name());
    // Drop namespace qualifiers outside any template argument list.
    size_t cut = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i) {
      if (full[i] == '<') ++depth;
      else if (full[i] == '>') --depth;
      else if (depth == 0 && full[i] == ':' && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
  }();
  return name;
}

}  // namespace CustomUtilities
