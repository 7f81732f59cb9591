/*
 * Runs the lobby between the menu and a match. Start draws the bots' abilities, sizes the grid,
 * draws names, fills the cards and starts the countdown, in that order because the later steps
 * read what the earlier ones set. Cards that turn over raise a shared event, which advances the
 * connected count. The lobby ends when the countdown loads the match or when the back button
 * refunds the ability and returns to the menu. Both ways out share the flags loading_ and
 * tornDown_, which keep them from running twice or over each other.
 */
#include "progression/MatchMakingHandler.h"

#include <algorithm>
#include <cmath>

#include "abilities/BotAbilitiesSO.h"
#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "bots/AiBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupName.h"
#include "frontend/PopupsManager.h"
#include "frontend/SceneLoader.h"
#include "match/LevelData.h"
#include "progression/CharactersData.h"
#include "progression/PlayerCardData.h"
#include "progression/PlayerCardsSO.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsHandler.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;

void MatchMakingSettings::Deserialize(const AssetReader& r) {
  r.Require("countDownTime", countDownTime);
  r.Require("totalCharacterNames", totalCharacterNames);
  r.Require("maxSoftness", maxSoftness);
  r.Require("minSoftness", minSoftness);
  r.Require("softnessDuration", softnessDuration);
  if (countDownTime < 0) r.Fail("countDownTime", "must not be negative");
  if (totalCharacterNames.empty()) r.Fail("totalCharacterNames", "holds no name; the lobby draws the bots' names from it");
  // Written as a negated comparison so that NaN is refused along with negative values; zero is
  // accepted and means no animation time.
  if (!(softnessDuration >= 0)) r.Fail("softnessDuration", "must not be negative");
}

// The count includes the player's own card, so 6 stands for the player and five bots. An empty
// result tells ApplyGridLayout to leave the grid untouched.
std::optional<MatchMakingHandler::GridLayout> MatchMakingHandler::GridLayoutFor(int cards) {
  switch (cards) {
    case 2: return GridLayout{1, 250, 540, 210};
    case 4: return GridLayout{1, 150, 165, 210};
    case 6: return GridLayout{2, 260, 280, 72};
    case 8: return GridLayout{2, 140, 180, 72};
    case 10: return GridLayout{2, 55, 140, 72};
    default: return std::nullopt;
  }
}

// The shuffle swaps each position with one at or after it. With a pool of 3 and a count of 5, the
// first three names are plain, and i = 3 and 4 give round 1, so the first two names return with "
// 2" added. An empty pool yields "Player 1", "Player 2" and so on.
std::vector<std::string> MatchMakingHandler::DrawNames(std::vector<std::string>& pool, int count) {
  for (size_t i = 0; i + 1 < pool.size(); ++i)
    std::swap(pool[i], pool[size_t(Random::RangeInt(int(i), int(pool.size())))]);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (pool.empty()) {
      names.push_back("Player " + std::to_string(i + 1));
      continue;
    }
    size_t round = size_t(i) / pool.size();
    const std::string& name = pool[size_t(i) % pool.size()];
    names.push_back(round == 0 ? name : name + " " + std::to_string(round + 1));
  }
  return names;
}

// Finds the strictest rule level that still leaves a candidate, then draws at random until a pick
// passes it. With 3 characters, the player on 0, last = 1 and beforeLast = 2, level 3 excludes
// everyone, so level 2 applies and 2 is drawn. An empty catalogue returns 0 and leaves the history
// as it was.
int MatchMakingHandler::CharacterDraw::Next(int characterCount, int playerCharacter) {
  if (characterCount <= 0) return 0;
  auto allowed = [&](int c, int rules) {
    // rules: 3 = all, 2 = player and last, 1 = player only, 0 = anything
    if (rules >= 1 && c == playerCharacter) return false;
    if (rules >= 2 && c == last) return false;
    if (rules >= 3 && c == beforeLast) return false;
    return true;
  };
  int rules = 3;
  for (; rules > 0; --rules) {
    bool any = false;
    for (int c = 0; c < characterCount && !any; ++c) any = allowed(c, rules);
    if (any) break;
  }
  int pick;
  // This ends because the loop above found at least one character allowed at this level, or came
  // down to level 0, which accepts anything.
  do pick = Random::RangeInt(0, characterCount);
  while (!allowed(pick, rules));
  // The older slot must take over the previous pick before that is overwritten.
  beforeLast = last;
  last = pick;
  return pick;
}

void MatchMakingHandler::Start() {
  if (menuCharacterToggle) menuCharacterToggle->Raise(false);
  if (botAbilitiesSo) botAbilitiesSo->DrawForNextMatch();
  // Subscribing comes before FillCards because the player's card has no delay and may turn over as
  // soon as it is filled; a later subscription could miss it in the count.
  MatchMakingEvents::ConnectedPlayers.Subscribe(
      EventHandler<void()>::Bind(this, &MatchMakingHandler::UpdateConnectedPlayersCount));
  subscribed_ = true;
  if (auto* b = backButton.get()) {
    // The listener goes through a Ref and tests it on each click instead of keeping a bare pointer
    // to this component.
    Ref<MatchMakingHandler> self(this);
    b->onClick.AddListener([self] {
      if (auto* h = self.get()) h->OnClickBackButton();
    });
  }
  int level = currentLevel ? currentLevel->GetValue() : 1;
  // The extra card is the player's. Without level data the lobby shows that card alone.
  totalCardsToShow = (levelData ? levelData->GetBotCount(level) : 0) + 1;
  ApplyGridLayout();
  characterNamesToShow = DrawNames(totalCharacterNames, totalCardsToShow - 1);
  FillCards();
  countdown_ = StartCoroutine(CountDown());
  AnalyticsHandler::LogDesignEvent("MatchMaking:Show");
}

void MatchMakingHandler::ApplyGridLayout() {
  auto* grid = playerListGridLayout.get();
  auto layout = GridLayoutFor(totalCardsToShow);
  if (!grid || !layout) return;
  grid->constraintCount = layout->constraintCount;
  grid->spacing.x = layout->spacingX;
  grid->padding.left = layout->paddingLeft;
  grid->padding.top = layout->paddingTop;
}

void MatchMakingHandler::FillCards() {
  if (playerCardsSo) {
    playerCardsSo->ResetIndexList();
    // Marks the list as belonging to the coming match, so that PlayerCardsSO::TakeDrawForMatch
    // keeps it instead of clearing it.
    playerCardsSo->drawnForNextMatch = true;
  }
  Transform* parent = playerListGridLayout ? &playerListGridLayout->transform() : &transform();
  auto icon = [&](AbilityType a) -> ui::SpritePtr {
    // Ability values count from 1 and the sprite list from 0. A value of 0 becomes index -1, for
    // which GetAbilitySprite returns null, so the card shows no icon.
    const std::string* name = playerCardsSo ? playerCardsSo->GetAbilitySprite(int(a) - 1) : nullptr;
    return name ? ui::Sprites::Get(*name) : nullptr;
  };
  auto art = [&](bool player) {
    if (!playerCardsSo) return ui::SpritePtr{};
    return PlayerCardData::CardArt(player ? playerCardsSo->playerCardImage : playerCardsSo->botCardImage);
  };
  int characters = charactersData ? charactersData->GetCharactersCount() : 0;
  auto portrait = [&](int index) {
    return index >= 0 && index < characters ? charactersData->GetCharacterSprite(index) : ui::SpritePtr{};
  };
  int playerCharacter = playerInventoryManager ? playerInventoryManager->GetCurrentCharacterIndex() : -1;
  int level = currentLevel ? currentLevel->GetValue() : 1;
  const LevelInformation* info = levelData ? levelData->GetLevel(level) : nullptr;
  int withAbility = botAbilitiesSo ? botAbilitiesSo->GetBotsWithAbilityListCount() : 0;
  CharacterDraw draw;
  const int brainCount = aiBrains ? int(aiBrains->allBrains.size()) : 0;
  // Stays 0 when the player's character is not in the catalogue, which makes BotCardLevel fall
  // back to the brain index plus one.
  const int playerLevels =
      playerCharacter >= 0 && playerCharacter < characters ? charactersData->GetCharacterTotalPowers(playerCharacter) : 0;

  playerCardsList.clear();
  for (int i = 0; i < totalCardsToShow; ++i) {
    GameObject* go = Templates::Instantiate(playerCard, parent);
    auto* card = go ? go->GetComponent<PlayerCardData>() : nullptr;
    // Every card comes from the same template, so the first failure ends the filling.
    if (!card) {
      Log::Errorf("[MatchMaking] card template '{}' has no card on it", playerCard);
      return;
    }
    playerCardsList.push_back(card);
    card->DealIn(0.06f * float(i));
    if (i == 0) {
      auto* profile = playerInventoryManager.get();
      card->SetPlayerCardData(portrait(playerCharacter), profile ? profile->GetName() : std::string(),
                              profile ? icon(profile->GetAbility()) : nullptr, art(true),
                              profile ? profile->GetCurrentCharacterPowerUpIndex() + 1 : 1, 0);
      continue;
    }
    // Card 0 is the player, so bot i reads entry i - 1 here and in the name and ability lists. A
    // level with too few entries gives brain 0.
    int brain = info && size_t(i - 1) < info->TypeOfAiToSpawn.size() ? info->TypeOfAiToSpawn[size_t(i - 1)] : 0;
    int rank = BotCardLevel(brain, brainCount, playerLevels);
    // Drawn within the countdown's length, so the bots turn over at scattered moments while it
    // runs.
    float delay = Random::RangeFloat(0, countDownTime);
    ui::SpritePtr ability = withAbility >= i ? icon(botAbilitiesSo->GetAbilityValue(i - 1)) : nullptr;
    int character = draw.Next(characters, playerCharacter);
    // Stored in card order, the order in which GetModelIndex later hands the characters to the
    // bots' bodies.
    if (playerCardsSo) playerCardsSo->AddModelIndex(character);
    card->SetPlayerCardData(portrait(character), characterNamesToShow[size_t(i - 1)], ability, art(false), rank, delay);
  }
}

// Integer division keeps the result between 1 and playerLevels. With 3 brains and 10 levels,
// brains 0, 1 and 2 show 1, 4 and 7. The clamp brings a brain outside the table to its nearest
// end.
int MatchMakingHandler::BotCardLevel(int brain, int brainCount, int playerLevels) {
  if (brainCount <= 0 || playerLevels <= 0) return std::max(1, brain + 1);
  brain = std::clamp(brain, 0, brainCount - 1);
  return 1 + brain * playerLevels / brainCount;
}

void MatchMakingHandler::UpdateConnectedPlayersCount() {
  if (auto* sound = SoundManager::Instance) sound->PlaySound(connectedPlayerSound, transform().position());
  ++connectedPlayersCount;
  if (auto* t = connectingPlayers.get())
    t->text = "Connected Players... " + std::to_string(connectedPlayersCount) + "/" + std::to_string(totalCardsToShow);
}

Routine MatchMakingHandler::CountDown() {
  float t = countDownTime;
  while (t > 0) {
    // Rounded up, so a started second still counts: 2.5 shows 3s, 2s and 1s, and the match loads
    // after three waits.
    if (auto* text = countdownText.get()) text->text = std::to_string(int(std::ceil(t))) + "s";
    co_await WaitForSeconds{1.f};
    t -= 1.f;
  }
  if (auto* text = countdownText.get()) text->text = "0s";
  OnPlayButtonClick();
}

void MatchMakingHandler::OnPlayButtonClick() {
  if (loading_) return;
  loading_ = true;
  LoadSceneWithLoadingScreen(runtime(), std::string(LoadSceneText(LoadScene::Blastara)));
}

void MatchMakingHandler::OnClickBackButton() {
  // Once the match is loading or the lobby has been torn down, a click must not refund or reopen
  // the menu.
  if (tornDown_ || loading_) return;
  if (cacheAbilityCurrency && playerInventoryManager) {
    int paid = cacheAbilityCurrency->Value;
    // The size of the amount picks the currency: 9 goes back as gems, 10 as coins. The cached
    // amount is then zeroed so that it cannot be paid back again.
    if (paid <= 9) playerInventoryManager->UpdateGems(paid, CurrencyPlacement::UnequipAbility);
    else playerInventoryManager->UpdateCoins(paid, CurrencyPlacement::UnequipAbility);
    cacheAbilityCurrency->SetValue(0);
  }
  // This lobby's draw is for a match that will not come.
  if (botAbilitiesSo) botAbilitiesSo->drawnForNextMatch = false;
  if (playerCardsSo) playerCardsSo->drawnForNextMatch = false;
  if (onMenuTutorial) onMenuTutorial->Invoke();
  if (auto* popups = PopupsManager::Instance) popups->ShowPopup(PopupName::MainMenu);
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
  AnalyticsHandler::LogDesignEvent("MatchMaking:Back");
  // Destroying the object leads to OnDestroy, which calls TearDown again; tornDown_ turns that
  // second call into a no-op.
  TearDown();
  runtime().Destroy(&gameObject());
}

void MatchMakingHandler::OnDestroy() { TearDown(); }

void MatchMakingHandler::TearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  StopCoroutine(countdown_);
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  // The event list is static and outlives this component, so a handler left in it would be called
  // on a destroyed lobby.
  if (subscribed_)
    MatchMakingEvents::ConnectedPlayers.Unsubscribe(
        EventHandler<void()>::Bind(this, &MatchMakingHandler::UpdateConnectedPlayersCount));
  subscribed_ = false;
}
