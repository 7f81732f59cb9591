#pragma once
#include <unordered_map>
#include <vector>

namespace CustomUtilities {

// A hash map that stores itself as two parallel lists for serializers that only know lists.
template <class K, class V>
class SerializedDictionary : public std::unordered_map<K, V> {
 public:
  std::vector<K> keyData;
  std::vector<V> valueData;

  void OnBeforeSerialize() {
    keyData.clear();
    valueData.clear();
    for (auto& [k, v] : *this) {
      keyData.push_back(k);
      valueData.push_back(v);
    }
  }
  // Pairs up to the shorter list; a repeated key ends with its last value.
  void OnAfterDeserialize() {
    this->clear();
    for (size_t i = 0; i < keyData.size() && i < valueData.size(); ++i) (*this)[keyData[i]] = valueData[i];
  }
};

}  // namespace CustomUtilities
