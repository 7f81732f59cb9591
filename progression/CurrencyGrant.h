#pragma once
// Pays coins and gems into the profile together with other preference writes (what the payment
// is for: a claimed day, say) as one commit of the store, or not at all: when the store cannot
// save, every value goes back to what it was and Commit answers false, so the player can be told
// and a later save never writes the half that was undone.
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PlayerInventoryManager;

class CurrencyGrant {
 public:
  explicit CurrencyGrant(PlayerInventoryManager& profile) : profile_(profile) {}

  CurrencyGrant& Coins(int amount) {
    coins_ += amount;
    return *this;
  }
  CurrencyGrant& Gems(int amount) {
    gems_ += amount;
    return *this;
  }
  // A text preference written in the same commit.
  CurrencyGrant& AlsoWrite(std::string key, std::string text) {
    writes_.emplace_back(std::move(key), std::move(text));
    return *this;
  }

  // True once the whole change is stored; raises the profile's currency event then. False (logged)
  // when it could not be saved: balances and the other keys are as before.
  bool Commit();

 private:
  PlayerInventoryManager& profile_;
  int coins_ = 0, gems_ = 0;
  std::vector<std::pair<std::string, std::string>> writes_;
};
