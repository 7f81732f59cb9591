#pragma once
// Renders scenes in-process through SDL's offscreen (EGL) driver or Xvfb. Tests skip when no GL
// 3.3 context can be had on this machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/window/Platform.h"

namespace test {

struct Rgb {
  int r, g, b;
};

inline Rgb PixelAt(const engine::ImageData& img, int x, int y) {
  const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

inline float Luma(Rgb c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

class GLFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    o.depth = windowDepth;
    std::unique_ptr<engine::Window> w;
    std::unique_ptr<engine::GLRenderer> r;
    std::string err;
    if (!engine::OpenWindow(o, w, r, &err)) GTEST_SKIP() << "no OpenGL 3.3 here: " << err;
    // A scene loaded by an earlier test leaves its sky, fog and ambient light behind.
    engine::RenderSettings::Reset();
    rt = std::make_unique<engine::Runtime>();
    ws = rt->AddSystem<engine::WindowSystem>(std::move(w), std::move(r), engine::InputMap{});
  }
  bool windowDepth = true;  // a fixture that sets it false before SetUp gets a window without depth
  void TearDown() override {
    rt.reset();
    engine::Input::Get().Reset();
  }
  // Top-down orthographic camera: world +X is screen right, world +Z is screen up.
  engine::Camera* TopCamera(float size = 5.f) {
    engine::GameObject* go = rt->CreateObject("cam");
    go->transform().SetPosition({0, 10, 0});
    go->transform().SetEulerAngles({90, 0, 0});
    auto* c = go->AddComponent<engine::Camera>();
    c->orthographic = true;
    c->orthographicSize = size;
    c->clearFlags = engine::CameraClear::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }
  engine::MeshRenderer* Shape(engine::MeshShape s, engine::Color c, engine::Vec3 pos) {
    engine::GameObject* go = rt->CreateObject("shape");
    go->transform().SetPosition(pos);
    auto* mr = go->AddComponent<engine::MeshRenderer>(s);
    mr->material.color = c;
    return mr;
  }
  // Runs `frames` frames and returns what the window showed on the last one.
  engine::ImageData Capture(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt->Step(1.f / 60.f);
    engine::ImageData img;
    Vec2i size = drawable();
    EXPECT_TRUE(ws->renderer().ReadPixels(size.x, size.y, img));
    return img;
  }
  struct Vec2i {
    int x, y;
  };
  Vec2i drawable() const {
    auto s = ws->window().drawableSize();
    return {int(s.x), int(s.y)};
  }

  std::unique_ptr<engine::Runtime> rt;
  engine::WindowSystem* ws = nullptr;
};

}  // namespace test
