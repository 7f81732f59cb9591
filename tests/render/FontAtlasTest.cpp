#include <epoxy/gl.h>

#include <imgui.h>

#include <cstdlib>
#include <set>

#include "tests/render/GLFixture.h"

#include "engine/imgui/ImGuiLayer.h"
#include "engine/ui/UiSystem.h"

using namespace engine;
using test::PixelAt;
using test::Rgb;

namespace {

std::set<void*> FontFiles(const ImFontAtlas& atlas) {
  std::set<void*> files;
  for (const ImFontConfig& c : atlas.ConfigData) files.insert(c.FontData);
  return files;
}

// Every size reads the same bytes of its face, and those bytes outlive an atlas that goes with
// its context: the next context's fonts build from them.
TEST(FontAtlas, SizesShareOneCopyOfEachFaceAcrossContexts) {
  ui::Fonts::Load();
  if (ui::Fonts::usingFallback()) GTEST_SKIP() << "the DejaVu faces are not installed";
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_GE(atlas->ConfigData.Size, 4);
  for (const ImFontConfig& c : atlas->ConfigData) EXPECT_FALSE(c.FontDataOwnedByAtlas) << c.Name;
  std::set<void*> before = FontFiles(*atlas);
  EXPECT_EQ(before.size(), 2u);

  imgui::Shutdown();
  ui::Fonts::Load();
  atlas = ImGui::GetIO().Fonts;
  EXPECT_EQ(FontFiles(*atlas), before);
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  atlas->GetTexDataAsAlpha8(&px, &w, &h);
  ASSERT_TRUE(atlas->IsBuilt());
  for (bool bold : {false, true}) {
    const ImFontGlyph* g = ui::Fonts::Pick(24, bold)->FindGlyphNoFallback('A');
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->X1 - g->X0, 5.f);
  }
}

class FontAtlasGL : public test::GLFixture {
 protected:
  GLuint AtlasTexture() const { return GLuint(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID)); }
  GLint Level0(GLenum what) const {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, AtlasTexture());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &v);
    return v;
  }
  // Bright and dark pixels over where the glyph is drawn; every bright one must be grey-white.
  void CountGlyph(const ImageData& img, int& bright, int& dark) {
    bright = dark = 0;
    Vec2 win = ws->window().size();
    float sx = img.width / win.x, sy = img.height / win.y;
    for (int y = int(12 * sy); y < int(88 * sy); ++y)
      for (int x = int(12 * sx); x < int(68 * sx); ++x) {
        Rgb c = PixelAt(img, x, y);
        if (c.r > 200) {
          ++bright;
          EXPECT_LT(std::abs(c.r - c.g) + std::abs(c.g - c.b), 12) << x << "," << y;
        } else if (c.r < 60) {
          ++dark;
        }
      }
  }
};

// One 8-bit channel on the GPU, drawn as white with that coverage: a glyph has both ink and
// gaps, and solid shapes (which sample the atlas's white texel) keep their colour.
TEST_F(FontAtlasGL, OneChannelAtlasDrawsWhiteGlyphsAndIsUploadedAgainAfterARebuild) {
  ui::Fonts::Load();
  if (ui::Fonts::usingFallback()) GTEST_SKIP() << "the DejaVu faces are not installed";
  ImFont* font = ui::Fonts::Pick(80, true);
  int id = imgui::AddDrawer(0, [font] {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddText(font, 80, ImVec2(10, 5), IM_COL32_WHITE, "H");
    dl->AddRectFilled(ImVec2(100, 20), ImVec2(140, 60), IM_COL32(255, 0, 255, 255));
  });
  auto img = Capture();
  EXPECT_EQ(Level0(GL_TEXTURE_INTERNAL_FORMAT), GL_R8);
  GLint swizzle[4] = {};
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  EXPECT_EQ(swizzle[0], GL_ONE);
  EXPECT_EQ(swizzle[1], GL_ONE);
  EXPECT_EQ(swizzle[2], GL_ONE);
  EXPECT_EQ(swizzle[3], GL_RED);
  int bright = 0, dark = 0;
  CountGlyph(img, bright, dark);
  EXPECT_GT(bright, 300);
  EXPECT_GT(dark, 300);
  Vec2 win = ws->window().size();
  Rgb rect = PixelAt(img, int(120 * img.width / win.x), int(40 * img.height / win.y));
  EXPECT_GT(rect.r, 240);
  EXPECT_LT(rect.g, 20);
  EXPECT_GT(rect.b, 240);

  // A face added later invalidates the atlas; the next frame builds and uploads it again.
  ImFontConfig cfg;
  static const ImWchar kJustA[] = {'A', 'A', 0};
  cfg.GlyphRanges = kJustA;
  ImGui::GetIO().Fonts->AddFontDefault(&cfg);
  ASSERT_FALSE(ImGui::GetIO().Fonts->IsBuilt());
  auto again = Capture();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  EXPECT_TRUE(atlas->IsBuilt());
  EXPECT_EQ(Level0(GL_TEXTURE_INTERNAL_FORMAT), GL_R8);
  EXPECT_EQ(Level0(GL_TEXTURE_WIDTH), atlas->TexWidth);
  EXPECT_EQ(Level0(GL_TEXTURE_HEIGHT), atlas->TexHeight);
  int bright2 = 0, dark2 = 0;
  CountGlyph(again, bright2, dark2);
  EXPECT_NEAR(bright2, bright, bright / 50 + 2);
  imgui::RemoveDrawer(id);
}

}  // namespace
