/*
 * Keeps a shared key-to-value table in memory, with separate calls for adding, replacing and
 * strict lookup.
 */
#pragma once
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Assets.h"

namespace BaseArchitecture::Variables {

// A map that exists only while running: every load starts it empty.
template <class K, class V>
class RuntimeDictionary : public engine::DataAsset {
 public:
  std::unordered_map<K, V> KeyValuePairs;

  void Clear() { KeyValuePairs.clear(); }
  // An existing key keeps its old value and the call returns false; AddOrUpdate is the one that
  // replaces.
  bool Add(const K& key, const V& value) { return KeyValuePairs.emplace(key, value).second; }
  void AddOrUpdate(const K& key, const V& value) {
    auto it = KeyValuePairs.find(key);
    if (it != KeyValuePairs.end())
      it->second = value;
    else
      Add(key, value);
  }
  bool Remove(const K& key) { return KeyValuePairs.erase(key) > 0; }
  // Unlike the standard map's operator, a missing key throws instead of being inserted with a
  // default value.
  V& operator[](const K& key) {
    auto it = KeyValuePairs.find(key);
    if (it == KeyValuePairs.end()) throw std::out_of_range("RuntimeDictionary: key not found");
    return it->second;
  }
  void OnLoad() override { KeyValuePairs = {}; }
};

class RuntimeDictionaryIntInt : public RuntimeDictionary<int, int> {};

}  // namespace BaseArchitecture::Variables
