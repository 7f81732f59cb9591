/*
 * Holds the process's one texture provider; the default hands out ids and stores no pixels.
 */
#include "engine/core/Textures.h"

namespace engine {
namespace {
class HeadlessTextures : public TextureProvider {
 public:
  uint64_t Create(const ImageData&) override { return next_++; }
  void Update(uint64_t, const ImageData&) override {}
  void Destroy(uint64_t) override {}

 private:
  // Starts at 1 because 0 means no texture.
  uint64_t next_ = 1;
};
std::unique_ptr<TextureProvider>& slot() {
  // Built on first use, so Get works before any Install.
  static std::unique_ptr<TextureProvider> p = std::make_unique<HeadlessTextures>();
  return p;
}
}  // namespace

TextureProvider& TextureProvider::Get() { return *slot(); }
void TextureProvider::Install(std::unique_ptr<TextureProvider> p) {
  slot() = p ? std::move(p) : std::make_unique<HeadlessTextures>();
}

}  // namespace engine
