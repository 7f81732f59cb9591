// Every test of the binary starts with an empty in-memory preference store and an empty
// persisted-variable registry, so nothing a test writes reaches the user's data folder or the
// next test.
#include <gtest/gtest.h>

#include "architecture/db/DBManager.h"
#include "engine/storage/Prefs.h"

namespace {

class FreshStorePerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    BaseArchitecture::Variables::DBManager::Reset();
    engine::Prefs::Exchange(engine::PrefStore::InMemory());
  }
  void OnTestEnd(const testing::TestInfo&) override {
    BaseArchitecture::Variables::DBManager::Reset();
    engine::Prefs::Exchange(engine::PrefStore::InMemory());
  }
};

const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshStorePerTest);
  return true;
}();

}  // namespace
