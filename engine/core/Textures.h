#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// RGBA8 pixels, rows top to bottom.
struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Turns pixel data into something the active backend can draw. Headless runs keep a counter (no
// GPU memory); the renderer installs a GL implementation. Id 0 means "no texture".
class TextureProvider {
 public:
  virtual ~TextureProvider() = default;
  virtual uint64_t Create(const ImageData& image) = 0;
  virtual void Update(uint64_t id, const ImageData& image) = 0;
  virtual void Destroy(uint64_t id) = 0;

  static TextureProvider& Get();
  // The renderer installs its provider at start-up; null restores the headless one.
  static void Install(std::unique_ptr<TextureProvider> p);
};

}  // namespace engine
