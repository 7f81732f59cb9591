#pragma once
// The profile name popup ("Popups/EditName"): the portrait, the name field with its character
// count, the line that says why a name was refused, SAVE and close.

namespace scenes {

namespace edit_name_paths {
constexpr const char* EditName = "Popups/EditName";
}

// Registers the name popup template (idempotent).
void RegisterEditNamePopup();

}  // namespace scenes
