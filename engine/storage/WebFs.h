#pragma once
// The data folder of the browser build lives in the page's IndexedDB: mounted and read in before
// main runs (WebFs.pre.js), written back after each flush of the preference store and when the
// page is hidden or closed, so a closed tab keeps everything that was flushed.
namespace engine::webfs {

// Starts writing the data folder back to the browser's storage; a write already under way is
// followed by one more. Does nothing where the folder is not kept there (node, desktop).
void Persist();

// Flushes the preference store and persists when the page is hidden or about to unload.
void SaveWhenPageHidden();

}  // namespace engine::webfs
