/*
 * Keeps a shared list as an asset, with linear searches by equality and index checks that throw.
 */
#pragma once
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/Assets.h"

namespace BaseArchitecture::Variables {

// An ordered set under Add (no duplicates), a plain list under InsertAtIndex.
// Authored fields: "list", "ResetToDefaultOnPlay" (true empties the list when loaded).
template <class T>
class Array : public engine::DataAsset {
 public:
  std::vector<T> list;
  bool ResetToDefaultOnPlay = true;

  int Count() const { return int(list.size()); }
  void Clear() { list.clear(); }
  bool Add(const T& t) {
    if (std::find(list.begin(), list.end(), t) != list.end()) return false;
    list.push_back(t);
    return true;
  }
  void InsertAtIndex(int index, const T& t) {
    // An index equal to Count is valid and appends: with two elements, 2 is accepted and 3 throws.
    if (index < 0 || index > Count()) throw std::out_of_range("Array index out of range");
    list.insert(list.begin() + index, t);
  }
  // Only the first match goes; copies put in by InsertAtIndex remain, and later elements move down
  // one index.
  bool Remove(const T& t) {
    auto it = std::find(list.begin(), list.end(), t);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }
  // Here Count itself is out of range, as there is no element to refer to. The reference may
  // dangle once the list is changed.
  T& operator[](int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("Array index out of range");
    return list[size_t(index)];
  }

  void Deserialize(const engine::AssetReader& r) override {
    r.Read("list", list);
    r.Read("ResetToDefaultOnPlay", ResetToDefaultOnPlay);
  }
  void OnLoad() override {
    if (ResetToDefaultOnPlay) list.clear();
  }
};

class ArrayInt : public Array<int> {};

}  // namespace BaseArchitecture::Variables
