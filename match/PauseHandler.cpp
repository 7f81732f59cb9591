#include "match/PauseHandler.h"

#include "BlastaraVersion.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "frontend/SettingsHandler.h"

std::string PauseHandler::ApplicationVersion() { return BLASTARA_VERSION; }

const std::vector<std::string>& PauseHandler::InputsWhilePaused() {
  static const std::vector<std::string> names{"Pause", "Submit"};
  return names;
}

void PauseHandler::OnEnable() {
  openedFrame_ = engine::Time::frameCount();
  if (auto* t = buildVersion.get()) t->text = "v" + ApplicationVersion();
  FreezeMatch();
}

// Also when the popup goes with its scene (the way to the main menu): nothing stays frozen.
void PauseHandler::OnDisable() { ThawMatch(); }

void PauseHandler::FreezeMatch() {
  if (frozen_) return;
  frozen_ = true;
  timeScaleBefore_ = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  auto& in = engine::Input::Get();
  in.BlockActions(this, InputsWhilePaused());
  // A finger resting on the stick or the look pad lets go: the popup has the screen now, and
  // the hand starts afresh after Resume.
  in.CancelAllPointers();
  if (auto* sound = SoundManager::Instance) sound->PauseEffects();
}

void PauseHandler::ThawMatch() {
  if (!frozen_) return;
  frozen_ = false;
  engine::Time::SetTimeScale(timeScaleBefore_);
  engine::Input::Get().UnblockActions(this);
  if (auto* sound = SoundManager::Instance) sound->ResumeEffects();
}

void PauseHandler::Update() {
  // The key press that opened the popup must not close it again in the same frame.
  if (engine::Time::frameCount() == openedFrame_) return;
  if (settings_.get()) return;
  if (engine::Input::Get().GetButtonDown("Pause")) Resume();
}

void PauseHandler::Resume() {
  if (closing_) return;
  closing_ = true;
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
  runtime().Destroy(&gameObject());
}

void PauseHandler::ShowConfirmPopUp() {
  if (auto* c = confirmationPopup.get()) c->SetActive(true);
}

void PauseHandler::Settings() {
  if (settings_.get()) return;
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
  auto* popups = PopupsManager::Instance;
  engine::GameObject* go = popups ? popups->ShowPopup(PopupName::Settings) : nullptr;
  if (!go) return;
  settings_ = go;
  if (auto* h = go->GetComponent<SettingsHandler>()) h->inMatch = true;
}

void PauseHandler::MainMenu() {
  if (auto* sound = SoundManager::Instance) {
    sound->ButtonClickSound();
    sound->DropPausedEffects();  // they belong to the match being left
  }
  runtime().scenes().LoadScene("MainMenu");
}
