#include "match/PauseHandler.h"

#include "BlastaraVersion.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

std::string PauseHandler::ApplicationVersion() { return BLASTARA_VERSION; }

void PauseHandler::OnEnable() {
  openedFrame_ = engine::Time::frameCount();
  if (auto* t = buildVersion.get()) t->text = "v" + ApplicationVersion();
}

void PauseHandler::Update() {
  // The key press that opened the popup must not close it again in the same frame.
  if (engine::Time::frameCount() == openedFrame_) return;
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

void PauseHandler::MainMenu() {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
  runtime().scenes().LoadScene("MainMenu");
}
