/*
 * Runs the popup that edits the player's name: Start fills the field from the inventory manager,
 * OnValueChanged keeps the counter current, and Submit or Escape ends it through OnNameChange or
 * CloseEditName. Only OnNameChange stores a name, once Validate has passed the typed text. Both
 * ways out end in Leave, and closing_ keeps them from running twice. Validating, trimming and
 * counting all step through the text with NextCodePoint, so they agree on what one character is.
 */
#include "frontend/EditNameHandler.h"

#include <algorithm>
#include <cstdint>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "progression/PlayerInventory.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsHandler.h"

namespace {

// Reads one code point at `i`; false (and one byte consumed) for anything that is not
// well-formed UTF-8: stray continuation bytes, overlong forms, surrogates, past U+10FFFF.
bool NextCodePoint(std::string_view s, size_t& i, uint32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
  // 11110xxx is 4. A continuation byte such as 0x80 fits none of them and gets 0.
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return false;
  }
  // The length bits are masked off, then each continuation byte adds six bits: C3 A9 starts as 3
  // and becomes 3 * 64 + 0x29 = 0xE9.
  cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // The smallest code point that needs each length, indexed by len. C0 80 decodes to 0, which is
  // below 0x80, so it is refused as overlong.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  bool ok = cp >= kLeast[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  // A refused sequence moves on by one byte only, so reading can pick up again at the next valid
  // lead byte.
  i += ok ? len : 1;
  return ok;
}

constexpr float kRepeatDelay = 0.45f, kRepeatEvery = 0.05f;

bool IsSpace(uint32_t cp) {
  return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}
bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

void Click() {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
}

}  // namespace

size_t EditNameHandler::CodePoints(std::string_view s) {
  size_t n = 0;
  // Each call moves i by at least one byte, so the loop ends on broken text too.
  for (size_t i = 0; i < s.size(); ++n) {
    uint32_t cp;
    NextCodePoint(s, i, cp);
  }
  return n;
}

std::string EditNameHandler::Trim(std::string_view s) {
  // These start crossed, so a text of nothing but spaces leaves first past last and gives an empty
  // string. For " Al " the A sets first to 1 and the l sets last to 3, which keeps two bytes from
  // index 1.
  size_t first = s.size(), last = 0;
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    uint32_t cp = 0;
    bool ok = NextCodePoint(s, i, cp);
    // An unreadable byte is not a space, so it stays in the result.
    if (ok && IsSpace(cp)) continue;
    first = std::min(first, at);
    last = i;
  }
  return first < last ? std::string(s.substr(first, last - first)) : std::string();
}

EditNameHandler::NameProblem EditNameHandler::Validate(std::string_view name) {
  if (name.empty()) return NameProblem::Empty;
  for (size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    if (!NextCodePoint(name, i, cp)) return NameProblem::BrokenText;
    // A tab is refused here: IsSpace does not list it, so Trim would keep it.
    if (IsControl(cp)) return NameProblem::ControlCharacter;
  }
  std::string trimmed = Trim(name);
  if (trimmed.empty()) return NameProblem::OnlySpaces;
  // The limit applies to the trimmed name, the form OnNameChange stores, so spaces around a
  // 20-character name do no harm.
  if (CodePoints(trimmed) > PlayerInventory::kMaxNameLength) return NameProblem::TooLong;
  return NameProblem::None;
}

std::string_view EditNameHandler::Message(NameProblem p) {
  static_assert(PlayerInventory::kMaxNameLength == 20, "the too-long message names the limit");
  switch (p) {
    case NameProblem::None: return {};
    case NameProblem::Empty: return "Type a name first";
    case NameProblem::OnlySpaces: return "A name needs more than spaces";
    case NameProblem::TooLong: return "A name has at most 20 characters";
    case NameProblem::ControlCharacter: return "A name cannot hold control characters";
    case NameProblem::BrokenText: return "That name holds text that cannot be read";
  }
  return {};
}

void EditNameHandler::Start() {
  // Raised with false while the popup is open; Leave raises it with true again, so the two belong
  // together.
  if (menuCharacterToggle) menuCharacterToggle->Raise(false);
  if (auto* field = playerName.get()) {
    const std::string stored = playerInventoryManager ? playerInventoryManager->GetName() : std::string();
    // A name kept from an older build may be longer than the field takes today: it shows whole.
    field->characterLimit = int(std::max(PlayerInventory::kMaxNameLength, CodePoints(stored)));
    field->SetTextWithoutNotify(stored);
    // The listener holds a handle instead of a bare this, so a text change after the popup is gone
    // is ignored.
    engine::Ref<EditNameHandler> self(this);
    field->onValueChanged.AddListener([self](const std::string& text) {
      if (auto* h = self.get()) h->OnValueChanged(text);
    });
    // The field was filled without a notification, so the counter gets its first value from this
    // direct call.
    OnValueChanged(field->text());
    // Ready to type at once, without a first tap on the field.
    field->ActivateInputField();
  }
  AnalyticsHandler::LogDesignEvent("UserProfile:Open");
}

void EditNameHandler::Update() {
  if (closing_) return;
  const engine::Input& in = engine::Input::Get();
  if (in.GetButtonDown("Submit")) return OnNameChange();
  if (in.GetKeyDown("Escape")) return CloseEditName();
  // The key layer reports a held key once; a held Backspace goes on deleting, as text fields do.
  auto* field = playerName.get();
  // Letting go of the key or losing focus resets the hold, so the next one waits the full delay
  // again.
  if (!field || !field->isFocused() || !in.GetKey("Backspace")) {
    backspaceHeld_ = 0;
    return;
  }
  backspaceHeld_ += engine::Time::unscaledDeltaTime();
  if (backspaceHeld_ < kRepeatDelay) {
    nextRepeat_ = kRepeatDelay;
    return;
  }
  // Catches up after a long frame: going from 0.44 to 0.56 seconds held deletes three times, for
  // 0.45, 0.50 and 0.55.
  while (backspaceHeld_ >= nextRepeat_) {
    field->Backspace();
    nextRepeat_ += kRepeatEvery;
  }
}

void EditNameHandler::OnValueChanged(const std::string& text) {
  // Counts the trimmed text, as Validate does, so the number shown is the one the limit is checked
  // against. An edit also clears an earlier refusal.
  if (auto* t = counter.get())
    t->text = std::to_string(CodePoints(Trim(text))) + "/" + std::to_string(PlayerInventory::kMaxNameLength);
  if (auto* m = message.get()) m->text.clear();
}

void EditNameHandler::Refuse(NameProblem p) {
  engine::Log::Debugf("[EditName] name refused: {}", Message(p));
  if (auto* m = message.get()) m->text = std::string(Message(p));
}

void EditNameHandler::OnNameChange() {
  if (closing_) return;
  Click();
  auto* field = playerName.get();
  const std::string typed = field ? field->text() : std::string();
  // A refusal leaves closing_ false and the popup open, so the player can correct the text and
  // submit again.
  if (NameProblem p = Validate(typed); p != NameProblem::None) {
    Refuse(p);
    return;
  }
  // Stored before the event goes out, so a listener that reads the name back, as
  // MainMenuHandler::ShowName does, finds the new one.
  if (playerInventoryManager) playerInventoryManager->UpdateName(Trim(typed));
  if (onPlayerNameShow) onPlayerNameShow->Invoke();
  AnalyticsHandler::LogDesignEvent("UserProfile:NameChanged");
  Leave();
}

void EditNameHandler::CloseEditName() {
  if (closing_) return;
  Click();
  AnalyticsHandler::LogDesignEvent("UserProfile:Closed");
  Leave();
}

void EditNameHandler::Leave() {
  // Set before the other steps, so that nothing they trigger can submit or close a second time.
  closing_ = true;
  if (auto* field = playerName.get()) field->DeactivateInputField();
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  runtime().Destroy(&gameObject());
}
