// The GL header has to come before any other GL header (the ImGui backend's included).
#include "engine/render/GLApi.h"

#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>
#if defined(__GLIBC__)
#endif

#include <backends/imgui_impl_opengl3.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// The shadow map's side at start-up; each frame then sizes it to the largest region a camera
// shadows (FramePrep picks the texels).
constexpr int kShadowSize = 256;
// 16 bits over the map's 120 m of depth resolve 2 mm, far finer than the bias; half the memory
// and the bandwidth of a 24-bit map, which llvmpipe stores in 32.
constexpr GLenum kShadowFormat = GL_DEPTH_COMPONENT16;

// Both positions leave this shader: the world one for lighting, fog and the shadow lookup, the
// untransformed one because box, crate and barrel patterns measure themselves against uHalf in the
// mesh's own units. The input locations 0, 1 and 2 must match the attribute slots set up in
// Mesh(). Normals go through uNormalMat, not uModel, so an unevenly scaled mesh keeps its normals
// at right angles to its surface.
const char* kMeshVS = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUV;
uniform mat4 uModel, uViewProj, uLightVP;
uniform mat3 uNormalMat;
out vec3 vWorld; out vec3 vNormal; out vec4 vLight; out vec3 vLocal; out vec3 vLocalN;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz; vNormal = uNormalMat * aNormal; vLight = uLightVP * w; vLocal = aPos; vLocalN = aNormal;
  gl_Position = uViewProj * w;
})";

// Compiled once per PATTERN, DISSOLVE, MODE (0 lit, 1 unlit, 2 see-through glow) and RECEIVE:
// llvmpipe runs both sides of every branch under a mask, so one shader holding all the patterns
// pays for all of them on every pixel. PATTERN -1: the small props' patterns in one shader, chosen
// by uPattern, since every compiled shader holds on to about a megabyte of the driver's memory.
const char* kMeshFS = R"(
#if PATTERN < 0
uniform int uPattern;
#else
#define uPattern PATTERN
#endif
#define uUnlit MODE
#define uReceive RECEIVE
#define uSoft SOFT
in vec3 vWorld; in vec3 vNormal; in vec4 vLight; in vec3 vLocal; in vec3 vLocalN;
out vec4 frag;
uniform vec4 uColor; uniform vec3 uEmission; uniform float uDissolve, uSmooth;
uniform int uShadowOn;
uniform vec3 uLightDir, uLightColor, uAmbient, uCamPos;
uniform sampler2DShadow uShadow; uniform float uShadowStrength, uBias, uTexel;
uniform int uFog; uniform vec3 uFogColor; uniform vec2 uFogRange;
uniform vec3 uPatColor; uniform float uPatScale; uniform vec3 uHalf;
float hash(vec3 p) { p = fract(p * 0.3183099 + 0.1); p *= 17.0; return fract(p.x * p.y * p.z * (p.x + p.y + p.z)); }
float noise(vec3 x) {
  vec3 i = floor(x); vec3 f = fract(x); f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash(i), hash(i + vec3(1,0,0)), f.x), mix(hash(i + vec3(0,1,0)), hash(i + vec3(1,1,0)), f.x), f.y),
             mix(mix(hash(i + vec3(0,0,1)), hash(i + vec3(1,0,1)), f.x), mix(hash(i + vec3(0,1,1)), hash(i + vec3(1,1,1)), f.x), f.y), f.z);
}
float h2(vec2 p) { vec3 q = fract(vec3(p.xyx) * 0.1031); q += dot(q, q.yzx + 33.33); return fract((q.x + q.y) * q.z); }
float n2(vec2 p) {
  vec2 i = floor(p); vec2 f = fract(p); f = f * f * (3.0 - 2.0 * f);
  return mix(mix(h2(i), h2(i + vec2(1, 0)), f.x), mix(h2(i + vec2(0, 1)), h2(i + vec2(1, 1)), f.x), f.y);
}
// The two axes across the face a box normal points out of, and that face's half size.
vec2 faceUV(out vec2 halfSize, out bool top) {
  vec3 a = abs(vLocalN);
  top = a.y > 0.5;
  if (top) { halfSize = uHalf.xz; return vLocal.xz; }
  if (a.x > a.z) { halfSize = uHalf.zy; return vLocal.zy; }
  halfSize = uHalf.xy; return vLocal.xy;
}
// Light on the rims of a box face, dark just inside: reads as a bevel.
float bevel(vec2 uv, vec2 hs) {
  vec2 e = hs - abs(uv);
  float d = min(e.x, e.y);
  return 1.0 + 0.22 * (1.0 - smoothstep(0.0, 0.035, d)) - 0.1 * (smoothstep(0.035, 0.05, d) - smoothstep(0.05, 0.09, d));
}
vec3 surface(vec3 c, inout float smoothK) {
  float s = uPatScale;
  if (uPattern == 1) {  // turf: mowed checker, grain and a few worn patches
    vec2 w = vWorld.xz;
    float checker = mod(floor(w.x / s) + floor(w.y / s), 2.0);
    c *= mix(0.955, 1.035, checker);
    // One noise lookup: the floor is most of the screen, and software GL pays per pixel.
    float n = n2(w * 0.9);
    c *= 0.93 + 0.1 * n;
    c = mix(c, uPatColor, smoothstep(0.72, 0.95, n) * 0.35);
  } else if (uPattern == 2) {  // stone tiles with grout
    vec2 w = vWorld.xz / s;
    vec2 f = abs(fract(w) - 0.5);
    float grout = smoothstep(0.46, 0.48, max(f.x, f.y));
    c *= 0.88 + 0.2 * h2(floor(w));
    c *= 0.94 + 0.1 * n2(vWorld.xz * 5.0);
    c = mix(c, uPatColor, grout);
  } else if (uPattern == 3) {  // rolling ground: grass and dry patches
    vec2 w = vWorld.xz / s;
    float n = n2(w) * 0.7 + n2(w * 3.1) * 0.3;
    c = mix(c, uPatColor, smoothstep(0.45, 0.75, n));
  } else if (uPattern == 4) {  // crate: dark frame, planks, a brace across each side
    vec2 hs; bool top; vec2 uv = faceUV(hs, top);
    vec2 e = hs - abs(uv);
    float frame = 1.0 - step(0.13, min(e.x, e.y));
    vec2 n = uv / max(hs, vec2(0.01));
    float brace = top ? 0.0 : 1.0 - step(0.09, abs(n.x - n.y) * min(hs.x, hs.y));
    float plank = fract((top ? uv.x : uv.y) / s);
    vec3 wood = c * (0.9 + 0.12 * n2(vec2(uv.x * 1.5, uv.y * 14.0) + floor((top ? uv.x : uv.y) / s) * 3.0));
    wood *= mix(0.78, 1.0, smoothstep(0.0, 0.05, plank) * smoothstep(1.0, 0.95, plank));
    c = mix(wood, uPatColor, max(frame, brace));
    c *= bevel(uv, hs);
    smoothK *= 0.4;
  } else if (uPattern == 5) {  // wall: courses of blocks, a pale cap, grime at the foot
    vec2 hs; bool top; vec2 uv = faceUV(hs, top);
    if (top) {
      c = mix(c, vec3(1.0), 0.1);
    } else {
      float y = (vLocal.y + uHalf.y) / (s * 0.5);
      float row = floor(y);
      float x = uv.x / s + row * 0.5;
      vec2 f = vec2(abs(fract(x) - 0.5), abs(fract(y) - 0.5));
      c *= 0.88 + 0.18 * h2(vec2(floor(x), row));
      c = mix(c, uPatColor, smoothstep(0.45, 0.48, max(f.x * 0.92, f.y)));
    }
    c *= 0.9 + 0.12 * n2(vLocal.xy * 6.0 + vLocal.zz * 6.0);
    c *= bevel(uv, hs);
    smoothK *= 0.3;
  } else if (uPattern == 6) {  // pillar: flutes, banded foot and capital
    float a = atan(vLocal.z, vLocal.x);
    float band = step(uHalf.y - 0.28, abs(vLocal.y));
    c *= band > 0.5 ? 1.0 : 0.9 + 0.12 * abs(cos(a * 6.0));
    c = mix(c, uPatColor, band * 0.8);
    c *= 0.9 + 0.14 * n2(vec2(a * 3.0, vLocal.y * 4.0));
    if (vLocalN.y > 0.5) c = mix(c, uPatColor, 0.6);
  } else if (uPattern == 7) {  // barrel: staves, two hoops and a hazard band
    float a = atan(vLocal.z, vLocal.x);
    float y = vLocal.y / max(uHalf.y, 0.01);
    c *= 0.9 + 0.1 * step(0.5, fract(a * 1.9));
    float hoop = step(abs(abs(y) - 0.62), 0.07);
    float hazard = step(abs(y), 0.16) * step(0.5, fract(a * 2.5 + y * 1.2));
    c = mix(c, vec3(0.95, 0.85, 0.2), hazard);
    c = mix(c, uPatColor, hoop);
    if (vLocalN.y > 0.5) {  // the lid: a rim and a bung
      float d = length(vLocal.xz) / max(uHalf.x, 0.01);
      c = mix(c * 0.8, uPatColor, max(step(0.84, d), 1.0 - step(0.16, abs(d - 0.45) + 0.1)));
    }
    smoothK = mix(smoothK, 0.7, hoop);
  } else if (uPattern == 8) {  // frost: crusted, glinting
    float n = noise(vLocal * 18.0);
    c = mix(c, uPatColor, smoothstep(0.45, 0.8, n));
    c += vec3(0.35) * step(0.93, noise(vLocal * 40.0));
  } else if (uPattern == 9) {  // worn metal
    c *= 0.85 + 0.2 * n2(vec2(vLocal.y * 40.0, vLocal.x * 2.0 + vLocal.z * 2.0));
    c = mix(c, uPatColor, smoothstep(0.7, 0.9, noise(vLocal * 4.0)) * 0.5);
  }
  // Props darken toward the ground they stand on.
  if (uPattern >= 4 && uPattern <= 7) c *= mix(0.62, 1.0, smoothstep(0.0, 0.45, vWorld.y));
  return c;
}
void main() {
  vec3 emis = uEmission;
#if DISSOLVE
  {
    float n = noise(vLocal * 5.0) * 0.7 + noise(vLocal * 13.0) * 0.3;
    if (n < uDissolve) discard;
    if (n < uDissolve + 0.05) emis += vec3(1.0, 0.55, 0.15) * 2.5;
  }
#endif
  if (uUnlit == 1) { frag = vec4(uColor.rgb + emis, uColor.a); return; }
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  if (uUnlit == 2) {
    // Seen through what hides it: bright at the silhouette's rim, faint inside.
    float rim = 1.0 - abs(dot(N, normalize(uCamPos - vWorld)));
    frag = vec4(uColor.rgb, uColor.a * mix(0.3, 1.0, rim * rim));
    return;
  }
  float smoothK = uSmooth;
#if PATTERN == 0
  vec3 albedo = uColor.rgb;
#else
  vec3 albedo = surface(uColor.rgb, smoothK);
#endif
  vec3 L = -uLightDir;
  float ndl = max(dot(N, L), 0.0);
  float lit = 1.0;
  if (uShadowOn == 1 && uReceive == 1 && ndl > 0.0) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
      float z = p.z - uBias * (1.0 + 2.0 * (1.0 - ndl));
      float s = 0.0;
      if (uSoft == 1) {
        // Four bilinear compare taps: a 4x4 texel footprint for the price of four lookups.
        s += texture(uShadow, vec3(p.xy + vec2(-0.75, -0.75) * uTexel, z));
        s += texture(uShadow, vec3(p.xy + vec2(0.75, -0.75) * uTexel, z));
        s += texture(uShadow, vec3(p.xy + vec2(-0.75, 0.75) * uTexel, z));
        s += texture(uShadow, vec3(p.xy + vec2(0.75, 0.75) * uTexel, z));
        s *= 0.25;
      } else {
        s = texture(uShadow, vec3(p.xy, z));
      }
      lit = mix(1.0, s, uShadowStrength);
    }
  }
  vec3 amb = uAmbient * mix(0.6, 1.0, N.y * 0.5 + 0.5);
  vec3 V = normalize(uCamPos - vWorld);
  vec3 H = normalize(L + V);
  float spec = pow(max(dot(N, H), 0.0), mix(8.0, 96.0, smoothK)) * smoothK * 0.5 * step(0.0, ndl);
  vec3 c = albedo * (amb + uLightColor * ndl * lit) + uLightColor * spec * lit * ndl + emis;
  if (uFog == 1) {
    float f = clamp((length(uCamPos - vWorld) - uFogRange.x) / max(0.01, uFogRange.y - uFogRange.x), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  frag = vec4(c, uColor.a);
})";

// Uses location 0 alone, so the vertex arrays built by Mesh() serve the shadow pass unchanged. Its
// uLightVP is the pass's raw light matrix; the viewport picks the region of the map, whereas the
// mesh shaders get a matrix with that region already folded in.
const char* kShadowVS = R"(#version 330 core
layout(location=0) in vec3 aPos;
uniform mat4 uModel, uLightVP;
void main() { gl_Position = uLightVP * uModel * vec4(aPos, 1.0); })";
// An empty main is enough: depth is written by the fixed pipeline, and the shadow framebuffer has
// no colour attachment to fill.
const char* kShadowFS = R"(#version 330 core
void main() {})";

// One oversized triangle made from gl_VertexID without a vertex buffer: ids 0, 1 and 2 give
// (-1,-1), (3,-1) and (-1,3), which covers the whole screen. With z and w both 1 it lands at depth
// 1, so it passes the LEQUAL test only where the depth buffer still holds its cleared value.
const char* kSkyVS = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec4 vNear; out vec4 vFar;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  // Homogeneous points interpolate linearly across the screen; divide per fragment.
  vNear = uInvViewProj * vec4(p, -1.0, 1.0); vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
})";
const char* kSkyFS = R"(#version 330 core
in vec4 vNear; in vec4 vFar; out vec4 frag;
uniform vec3 uTop, uHorizon;
float h2(vec2 p) { vec3 q = fract(vec3(p.xyx) * 0.1031); q += dot(q, q.yzx + 33.33); return fract((q.x + q.y) * q.z); }
float n2(vec2 p) {
  vec2 i = floor(p); vec2 f = fract(p); f = f * f * (3.0 - 2.0 * f);
  return mix(mix(h2(i), h2(i + vec2(1, 0)), f.x), mix(h2(i + vec2(0, 1)), h2(i + vec2(1, 1)), f.x), f.y);
}
void main() {
  vec3 d = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  float t = clamp(d.y, -1.0, 1.0);
  vec3 c = t >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.6)) : uHorizon * mix(1.0, 0.75, clamp(-t * 3.0, 0.0, 1.0));
  if (t > 0.02) {
    // Clouds on a far layer: thin near the horizon so the sky keeps its depth.
    vec2 q = d.xz / (t + 0.15) * 1.6;
    float n = n2(q) * 0.55 + n2(q * 2.3 + 5.0) * 0.3 + n2(q * 5.1) * 0.15;
    float cl = smoothstep(0.52, 0.78, n) * smoothstep(0.02, 0.3, t);
    c = mix(c, vec3(1.0), cl * 0.75);
  }
  c += vec3(1.0, 0.95, 0.8) * 0.12 * exp(-abs(t) * 18.0);  // haze on the horizon
  frag = vec4(c, 1.0);
})";

// The shape number is passed flat, so it reaches the fragment shader exactly as stored instead of
// being blended between corners. The four locations must match the QuadVertex attributes bound in
// Init.
const char* kQuadVS = R"(#version 330 core
layout(location=0) in vec3 aPos; layout(location=1) in vec2 aUV; layout(location=2) in vec4 aColor; layout(location=3) in float aShape;
uniform mat4 uViewProj;
out vec2 vUV; out vec4 vColor; flat out float vShape;
void main() { vUV = aUV; vColor = aColor; vShape = aShape; gl_Position = uViewProj * vec4(aPos, 1.0); })";
// The shape arrives as a float, so the tests sit halfway between whole numbers: -1 samples the
// texture, 0 leaves the quad a plain rectangle, and 1 and up cut an outline into the alpha from
// the distance to the quad's centre. The width aa follows fwidth, so the edges that use it stay
// about a pixel soft at whatever size the quad is drawn. Nearly clear fragments are discarded
// before they reach blending.
const char* kQuadFS = R"(#version 330 core
in vec2 vUV; in vec4 vColor; flat in float vShape; out vec4 frag;
uniform sampler2D uTex;
void main() {
  vec4 c = vColor;
  if (vShape < -0.5) c *= texture(uTex, vUV);
  else if (vShape > 0.5) {
    vec2 p = vUV * 2.0 - 1.0;
    float r = length(p);
    float aa = fwidth(r) + 0.01;
    if (vShape < 1.5) c.a *= 1.0 - smoothstep(0.9, 1.0, r);
    else if (vShape < 2.5) c.a *= pow(clamp(1.0 - r, 0.0, 1.0), 1.6);
    else if (vShape < 3.5) c.a *= smoothstep(0.62, 0.72, r) * (1.0 - smoothstep(0.9, 1.0, r));
    else if (vShape < 4.5) {  // triangle, point up (uv's v runs down)
      float d = max(abs(p.x) * 0.866 + p.y * 0.5, -p.y) - 0.5;
      c.a *= 1.0 - smoothstep(-aa, aa, d);
    } else if (vShape < 5.5) {  // diamond
      c.a *= 1.0 - smoothstep(0.9 - aa, 0.9 + aa, abs(p.x) + abs(p.y));
    } else if (vShape < 6.5) {  // five-pointed star
      float a = atan(p.x, -p.y);
      float k = 6.2831853 / 5.0;
      float m = abs(mod(a + k * 0.5, k) - k * 0.5) / (k * 0.5);
      float edge = mix(0.95, 0.42, m);
      c.a *= 1.0 - smoothstep(edge - aa, edge + aa, r);
    } else {  // dashed ring
      float a = atan(p.y, p.x);
      float dash = step(0.38, fract(a * 12.0 / 6.2831853));
      c.a *= dash * smoothstep(0.62, 0.72, r) * (1.0 - smoothstep(0.9, 1.0, r));
    }
  }
  if (c.a < 0.004) discard;
  frag = c;
})";

// Returns 0 on failure, with the shader object already deleted and the driver's log in err when
// the caller passed one. On success err is left untouched.
GLuint compile(GLenum type, const char* src, std::string* err) {
  GLuint s = glCreateShader(type);
#if defined(BLASTARA_GLES)
  // The shaders are written for GL 3.3 core; ES 3.0 wants its own version line and precisions.
  std::string es = src;
  // A version directive has to come before everything else in a shader, so the desktop line is cut
  // off the front before the ES one is put there. A source without that exact prefix is kept
  // whole.
  if (es.rfind("#version 330 core", 0) == 0) es.erase(0, std::char_traits<char>::length("#version 330 core"));
  es = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n" + es;
  // The string is declared at function level because src now points into it and has to stay valid
  // until glShaderSource has copied the text.
  src = es.c_str();
#endif
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Longer driver messages are cut to fit; GL ends the text with a zero within the size it is
    // given.
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (err) *err = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Links the two stages, or returns 0 with the first failure's message in err. Whatever was created
// before the failing step is deleted on the way out, so a caller has nothing to free after a 0.
GLuint program(const char* vs, const char* fs, std::string* err) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, err);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The shaders are still attached here, so this only marks them: GL frees them together with the
  // program, and the program alone has to be tracked from now on.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (err) *err = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Defines texture t's image with linear filtering, clamped at its edges; what was bound stays
// bound. The interface's images and the scene target sample alike through it, so the interface's
// shader needs no variant for a sampler state of the scene's own.
void DefineLinearTexture(GLuint t, GLenum internalFormat, int w, int h, GLenum format, const void* px) {
  // Images can be uploaded in the middle of a frame, when other code counts on its own binding, so
  // the current one is read first and put back at the end.
  GLint prev = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
  glBindTexture(GL_TEXTURE_2D, t);
  // With px null this reserves storage of the given size and leaves its contents undefined, which
  // is how the scene target uses it.
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), w, h, 0, format, GL_UNSIGNED_BYTE, px);
  // GL's default minification filter expects mipmaps. With a single level defined, the texture
  // would be incomplete and sample as black unless this is set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, GLuint(prev));
}

// GL textures for the UI toolkit's images and the render targets; ids are GL texture names, so
// they pass straight to ImGui as ImTextureID.
class GLTextures : public TextureProvider {
 public:
  // The returned id is the caller's to hand back to Destroy. The image is uploaded at once, so the
  // pixels need not outlive the call.
  uint64_t Create(const ImageData& img) override {
    GLuint t = 0;
    glGenTextures(1, &t);
    Upload(t, img);
    return t;
  }
  void Update(uint64_t id, const ImageData& img) override {
    // An id that is zero or no longer names a texture is ignored. A valid one has its whole image
    // redefined, so the new picture may differ in size while the id stays the same.
    if (id && glIsTexture(GLuint(id))) Upload(GLuint(id), img);
  }
  void Destroy(uint64_t id) override {
    GLuint t = GLuint(id);
    if (t) glDeleteTextures(1, &t);
  }

 private:
  static void Upload(GLuint t, const ImageData& img) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An empty image still becomes a 1x1 texture, so its id names something that can be bound and
    // sampled.
    int w = std::max(1, img.width), h = std::max(1, img.height);
    // The pixels are used only if there are enough for the clamped size: 2x2 needs 16 bytes. With
    // fewer, the texture gets its storage but no data, instead of GL reading past the end of the
    // vector.
    const void* px = img.rgba.size() >= size_t(w) * h * 4 ? img.rgba.data() : nullptr;
    DefineLinearTexture(t, GL_RGBA8, w, h, GL_RGBA, px);
  }
};

// The GL objects of one shape, held by value in the cache. Copying it copies names and not
// buffers, so freeMesh must run once per cached entry. count is the number of indices, and
// lastUsed is the frame that last asked for the mesh, which eviction goes by.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  uint64_t lastUsed = 0;
};

void freeMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

// Mixes the shape's kind, its dimensions and its tessellation. Two items with the same values
// share one GPU mesh, while a change in segments alone makes another entry, as the coarser shadow
// and distant meshes do.
struct ShapeHash {
  size_t operator()(const MeshShape& s) const {
    // Takes the float's bit pattern, copied with memcpy because reading it through a cast pointer
    // would break the aliasing rules. Converting the value instead would throw away the fraction,
    // and 0.5 and 0.7 would collide.
    auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return size_t(u); };
    size_t h = size_t(s.kind) * 1000003u;
    for (float f : {s.size.x, s.size.y, s.size.z, s.radius, s.height, s.tubeRadius}) h = h * 31 + bits(f);
    return h * 31 + size_t(s.segments) * 131 + size_t(s.rings);
  }
};

// Frees the framebuffer and depth buffer the renderer attached to a render texture, but not the
// colour texture, which it did not make here. Clearing glAttached as well makes the next
// BindTarget build the pair again. It runs both from there and through the
// RenderTexture::releaseGpu hook.
void releaseTarget(RenderTexture& rt) {
  if (rt.glFramebuffer) glDeleteFramebuffers(1, &rt.glFramebuffer);
  if (rt.glDepth) glDeleteRenderbuffers(1, &rt.glDepth);
  rt.glFramebuffer = rt.glDepth = 0;
  rt.glAttached = 0;
}

// Filled by position in meshUniforms, so the order here and the order there have to change
// together. A uniform that a variant's preprocessor switches removed has location -1, which
// glUniform calls silently ignore; that lets the same upload code serve every variant.
struct MeshUniforms {
  GLint model, viewProj, lightVP, normalMat, color, emission, dissolve, smooth, unlit, receive, shadowOn, lightDir,
      lightColor, ambient, camPos, shadow, shadowStrength, bias, texel, fog, fogColor, fogRange, pattern, patColor,
      patScale, half;
};
}  // namespace

// Goes up whenever Init or Shutdown swaps the texture provider. Texture ids handed out under an
// earlier number belong to a provider that has since been replaced.
static uint64_t gProviderSerial = 0;

namespace {
// Which compiled mesh shader an item needs.
constexpr int kPropPatterns = 15;

// Soft shadows are compiled in, not chosen by a uniform: llvmpipe runs both sides of a branch, so
// a uniform choice paid for the soft taps and the hard one on every shadowed pixel.
int MeshVariant(int pattern, bool dissolve, int mode, bool receive, bool soft) {
  // Unlit and glow shading never read the pattern or the shadow: one shader each.
  if (mode != 0) pattern = 0, receive = false;
  // Without received shadows the soft choice changes nothing in the shader, so it is dropped from
  // the key; otherwise the same program would be compiled twice.
  if (!receive) soft = false;
  // Patterns from Planks upward share slot 15, and so share one program that reads the real
  // pattern from a uniform.
  if (pattern >= int(SurfacePattern::Planks)) pattern = kPropPatterns;
  // The key packs the pattern into bits 0-3, dissolve into bit 4, the mode into bits 5-6, receive
  // into bit 7 and soft into bit 8. A lit pattern 1 with soft shadows is 1 + 128 + 256 = 385; an
  // unlit dissolving item is 32 + 16 = 48, whatever its pattern.
  return std::clamp(pattern, 0, 15) | (dissolve ? 16 : 0) | (std::clamp(mode, 0, 2) << 5) | (receive ? 128 : 0) |
         (soft ? 256 : 0);
}

// Plain, lit, with hard shadows: compiled at start-up, and what a variant that fails to compile
// falls back to.
constexpr int kBaseVariant = 128;

// Unpacks the key from MeshVariant into defines placed ahead of the shared body. Key 385 gives
// PATTERN 1, DISSOLVE 0, MODE 0, RECEIVE 1 and SOFT 1. The bit positions must stay in step with
// MeshVariant, and kMeshFS carries no version line of its own because it is written here.
std::string MeshFragmentSource(int variant) {
  const int pattern = (variant & 15) == kPropPatterns ? -1 : variant & 15;
  return "#version 330 core\n#define PATTERN " + std::to_string(pattern) + "\n#define DISSOLVE " +
         std::to_string((variant >> 4) & 1) + "\n#define MODE " + std::to_string((variant >> 5) & 3) +
         "\n#define RECEIVE " + std::to_string((variant >> 7) & 1) + "\n#define SOFT " +
         std::to_string((variant >> 8) & 1) + "\n" + kMeshFS;
}

// A prog of 0 marks a variant that failed to compile; UseMesh then draws with the base variant.
// Pass numbers start at 1, so the initial passSerial of 0 forces an upload at first use.
struct MeshProgram {
  GLuint prog = 0;
  MeshUniforms mu{};
  uint64_t passSerial = 0;  // the pass whose shared uniforms it holds
};

// Looks the names up once per program, since locations can differ between variants. The order
// follows the fields of MeshUniforms.
MeshUniforms meshUniforms(GLuint prog) {
  auto U = [&](const char* n) { return glGetUniformLocation(prog, n); };
  return {U("uModel"), U("uViewProj"), U("uLightVP"), U("uNormalMat"), U("uColor"), U("uEmission"), U("uDissolve"),
          U("uSmooth"), U("uUnlit"), U("uReceive"), U("uShadowOn"), U("uLightDir"), U("uLightColor"),
          U("uAmbient"), U("uCamPos"), U("uShadow"), U("uShadowStrength"), U("uBias"), U("uTexel"), U("uFog"),
          U("uFogColor"), U("uFogRange"), U("uPattern"), U("uPatColor"), U("uPatScale"), U("uHalf")};
}
}  // namespace

struct GLRenderer::Impl {
  bool ready = false;
  // meshProg is the same GL program as the kBaseVariant entry in meshProgs, which is why Shutdown
  // takes care to delete it once.
  GLuint meshProg = 0, shadowProg = 0, skyProg = 0, quadProg = 0;
  MeshUniforms mu{};
  std::unordered_map<int, MeshProgram> meshProgs;
  // Points into meshProgs, whose elements keep their addresses when the map grows. It must be set
  // to null whenever another program is put in use, or UseMesh would take its shader for still
  // bound and skip glUseProgram.
  const MeshProgram* boundMesh = nullptr;
  // Numbers the camera passes across frames. A program whose own number differs still holds
  // another pass's matrices and lights.
  uint64_t passSerial = 0;
  // The current pass's uniforms every mesh shader shares, uploaded when a shader is first bound in it.
  struct {
    Mat4 viewProj{1}, lightVP{1};
    Vec3 lightDir{0}, lightColor{0}, ambient{0}, camPos{0};
    int shadowOn = 0;
    bool soft = false;
    float strength = 0, bias = 0, texel = 1.f / kShadowSize;
  } shared;

  // Binds the variant's program, compiling it on first use, and brings its per-pass uniforms up to
  // date. CameraPass must have raised passSerial and filled `shared` first. The caller sets the
  // per-item uniforms through the returned locations, which may be those of the base variant.
  const MeshProgram& UseMesh(int variant) {
    auto it = meshProgs.find(variant);
    if (it == meshProgs.end()) {
      std::string err;
      MeshProgram p;
      p.prog = program(kMeshVS, MeshFragmentSource(variant).c_str(), &err);
      if (!p.prog) {
        Log::Errorf("mesh shader variant {} failed ({}); drawing it plain", variant, err);
        // The failure is stored too, with prog 0, so the variant is neither compiled nor logged
        // again on every later draw. The lookup below sends such an entry to the base variant,
        // which Init puts in the map before anything can be drawn.
        p = meshProgs.at(kBaseVariant);
        p.passSerial = 0;
        p.prog = 0;
      } else {
        Log::Debugf("mesh shader variant {} compiled ({} in all)", variant, meshProgs.size() + 1);
        p.mu = meshUniforms(p.prog);
        glUseProgram(p.prog);
        // The shadow map stays on texture unit 1 throughout. Sampler uniforms belong to the
        // program, so setting this once after linking is enough.
        glUniform1i(p.mu.shadow, 1);
        glUniform1f(p.mu.texel, 1.f / kShadowSize);
      }
      it = meshProgs.emplace(variant, p).first;
    }
    MeshProgram* mp = &it->second;
    if (!mp->prog) mp = &meshProgs.at(kBaseVariant);
    if (boundMesh != mp) {
      glUseProgram(mp->prog);
      boundMesh = mp;
    }
    // The shared uniforms go up once per program and pass, not per draw. A program used by twenty
    // items in a pass uploads them for the first and skips them for the other nineteen.
    if (mp->passSerial != passSerial) {
      mp->passSerial = passSerial;
      const MeshUniforms& u = mp->mu;
      glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &shared.viewProj[0][0]);
      glUniformMatrix4fv(u.lightVP, 1, GL_FALSE, &shared.lightVP[0][0]);
      glUniform3f(u.lightDir, shared.lightDir.x, shared.lightDir.y, shared.lightDir.z);
      glUniform3f(u.lightColor, shared.lightColor.x, shared.lightColor.y, shared.lightColor.z);
      glUniform3f(u.ambient, shared.ambient.x, shared.ambient.y, shared.ambient.z);
      glUniform3f(u.camPos, shared.camPos.x, shared.camPos.y, shared.camPos.z);
      glUniform1i(u.shadowOn, shared.shadowOn);
      glUniform1f(u.shadowStrength, shared.strength);
      glUniform1f(u.bias, shared.bias);
      glUniform1f(u.texel, shared.texel);
      // Fog is read straight from RenderSettings and not from `shared`, so the values have to stay
      // put while a pass is being drawn, or its shaders could disagree.
      glUniform1i(u.fog, RenderSettings::fog ? 1 : 0);
      glUniform3f(u.fogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b);
      glUniform2f(u.fogRange, RenderSettings::fogStart, RenderSettings::fogEnd);
    }
    return *mp;
  }
  GLint shModel = -1, shLightVP = -1, skyInv = -1, skyTop = -1, skyHorizon = -1, quadVP = -1, quadTex = -1;
  GLuint emptyVao = 0, quadVao = 0, quadVbo = 0, quadIbo = 0;
  // Counted in quads: the vertex buffer holds four vertices and the index buffer six indices for
  // each.
  size_t quadCapacity = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // The size the texture really has. CameraPass divides by it to find a pass's region, so it must
  // change together with the image.
  int shadowTexSize = kShadowSize;

  // Redefining the image keeps the framebuffer's attachment and drops the old storage.
  void SizeShadowMap(int side) {
    // Called once a frame, before the passes, with the largest region any of them needs. The map
    // therefore shrinks as well as grows, and the contents lost in resizing do not matter because
    // ShadowPass clears before drawing.
    if (side == shadowTexSize) return;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, kShadowFormat, side, side, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    Log::Debugf("shadow map {0}x{0}", side);
    shadowTexSize = side;
  }
  GLuint whiteTex = 0;
  std::unordered_map<MeshShape, GpuMesh, ShapeHash> meshes;
  // Kept as a member so PrepareFrame can refill the same vectors. Render also scales the window
  // passes' viewports in place here, after the lists have been filled.
  render::FrameLists lists;
  RenderStats stats;
  bool imguiReady = false;
  GLuint fontTex = 0;
  // The window's cameras draw here when the render scale is below 1 (llvmpipe's cost is mostly
  // per pixel), or always when the window has no depth buffer; then it is stretched to the window.
  float renderScale = 1;
  bool windowDepth = true;  // false: the window has no depth buffer, so its views always draw into sceneFbo
  GLuint windowFbo = 0;  // what a pass without a target binds: 0 or sceneFbo
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  // The size the scene target was built for; zero while there is none.
  int sceneW = 0, sceneH = 0;

  void ReleaseScene() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneW = sceneH = 0;
  }

  // False when the target cannot be made; the frame then draws at full size.
  bool EnsureScene(int w, int h) {
    // The target is kept as long as the size matches, so a steady window and scale cost nothing. A
    // change in either frees the old set before making the new one.
    if (sceneFbo && sceneW == w && sceneH == h) return true;
    ReleaseScene();
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    // No alpha: blended draws would leave it below one, and nothing reads it.
    glGenTextures(1, &sceneColor);
    DefineLinearTexture(sceneColor, GL_RGB8, w, h, GL_RGB, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    // This depth buffer also stands in for the window's when the window has none, so it is
    // attached whatever the render scale.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      Log::Errorf("the {}x{} scene target is incomplete; drawing at the window's size", w, h);
      // Drops the half-built set, leaving sceneFbo at 0 so that a later frame starts over instead
      // of reusing it.
      ReleaseScene();
      return false;
    }
    sceneW = w;
    sceneH = h;
    return true;
  }

  uint64_t frame = 0;

  // Kept between frames so their buffers are reused.
  ImDrawList stretchList{nullptr};
  std::vector<ImDrawList*> uiLists;

  // The interface's draw lists, behind them (when given) the scene target stretched over the
  // window: through the interface's own program, already compiled for its images, where a
  // framebuffer blit makes llvmpipe build its blitter's shaders and pays more per pixel.
  void DrawUi(ImDrawData& dd, GLuint scene) {
    // ImGui keeps its current context in a global. The calls below read it, so it is selected
    // first instead of relying on whoever ran before.
    ImGui::SetCurrentContext(imgui::Context());
    if (!scene) {
      ImGui_ImplOpenGL3_RenderDrawData(&dd);
      return;
    }
    ImDrawList& back = stretchList;
    // The list is constructed with null shared data and stays unusable until this is set, so it
    // has to come before the reset and the drawing calls.
    back._Data = ImGui::GetDrawListSharedData();  // the context may be a new one
    back._ResetForNewFrame();
    const ImVec2 lo = dd.DisplayPos, hi(dd.DisplayPos.x + dd.DisplaySize.x, dd.DisplayPos.y + dd.DisplaySize.y);
    back.PushClipRect(lo, hi);
    // The scene has no alpha, so blending it would only read the window back for nothing.
    back.AddCallback([](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }, nullptr);
    // The texture coordinates are swapped top to bottom: ImGui's y runs down the window, while the
    // scene target's first row is its lowest. With (0,0) at the top left the picture would stand
    // on its head.
    back.AddImage(reinterpret_cast<ImTextureID>(intptr_t(scene)), lo, hi, ImVec2(0, 1), ImVec2(1, 0));
    // Makes the backend set up its own state again, which turns blending back on for the interface
    // lists that follow.
    back.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    // The scene's list goes first because lists are drawn in order and it would otherwise cover
    // the interface.
    uiLists.assign(1, &back);
    uiLists.insert(uiLists.end(), dd.CmdLists, dd.CmdLists + dd.CmdListsCount);
    // A shallow copy, so the caller's draw data keeps its own list pointer and counts. The copied
    // pointer refers to uiLists, which must not change until the backend has drawn.
    ImDrawData all = dd;
    all.CmdLists = uiLists.data();
    all.CmdListsCount = int(uiLists.size());
    all.TotalVtxCount += back.VtxBuffer.Size;
    all.TotalIdxCount += back.IdxBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(&all);
  }

  // The font atlas as its one 8-bit channel, sampled as white with that alpha: what the ImGui
  // backend's RGBA copy shows, at a quarter of its memory on both sides of the upload.
  void UploadFontAtlas() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsAlpha8(&px, &w, &h);
    if (!fontTex) glGenTextures(1, &fontTex);
    // The upload changes the texture binding and two unpack settings that other uploads depend on,
    // so they are saved here and restored below.
    GLint prevTex = 0, prevAlign = 4, prevRow = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTex);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &prevAlign);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &prevRow);
    glBindTexture(GL_TEXTURE_2D, fontTex);
    // Rows of one-byte pixels need not be a multiple of four bytes long. With GL's default
    // alignment of 4, an atlas of such a width would come out sheared.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Redefining the image drops the storage of an earlier build.
#if defined(BLASTARA_GLES)
    // WebGL has no texture swizzle: the atlas goes up as white RGBA with its alpha.
    (void)px;
    atlas->GetTexDataAsRGBA32(&px, &w, &h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Sampling then returns (1, 1, 1, coverage), so the interface shader's multiplication by the
    // vertex colour gives tinted glyphs just as with an RGBA atlas.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
    glPixelStorei(GL_UNPACK_ALIGNMENT, prevAlign);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, prevRow);
    glBindTexture(GL_TEXTURE_2D, GLuint(prevTex));
    // The draw commands take their font texture from the atlas, and FontAtlasStale compares
    // against this same id to tell that the upload is current.
    atlas->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(fontTex)));
  }

  // Rebuilt after fonts were added, or last uploaded by someone else (a headless stand-in id).
  bool FontAtlasStale() const {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    return !fontTex || !atlas->IsBuilt() || atlas->TexID != reinterpret_cast<ImTextureID>(intptr_t(fontTex));
  }

  // Shapes whose sizes are animated make a new mesh per size; drop the ones no longer drawn.
  void EvictUnusedMeshes() {
    // A full sweep is made once in 300 frames, and only if the cache holds at least 64 meshes. A
    // mesh last drawn in frame 200 survives the sweep at 300, being 100 frames old, and goes at
    // 600, when its age of 400 passes the limit.
    if (frame % 300 != 0 || meshes.size() < 64) return;
    for (auto it = meshes.begin(); it != meshes.end();)
      if (frame - it->second.lastUsed > 300) {
        freeMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
  }

  // Returns the cached GPU mesh for a shape, building and uploading it on the first request. The
  // reference survives later insertions, since the map does not move its elements, but not an
  // eviction; eviction runs before any pass starts. A miss leaves vertex array 0 bound, so callers
  // bind the result after this call.
  const GpuMesh& Mesh(const MeshShape& s) {
    auto it = meshes.find(s);
    if (it != meshes.end()) {
      it->second.lastUsed = frame;
      return it->second;
    }
    MeshData d = BuildMesh(s);
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    // The index buffer binding is recorded in the bound vertex array, so it has to happen between
    // binding g.vao and unbinding it. Draws then need nothing but the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * 4), d.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glBindVertexArray(0);
    g.count = GLsizei(d.indices.size());
    g.lastUsed = frame;
    return meshes.emplace(s, g).first->second;
  }

  // Makes room for at least this many quads and never shrinks. Growing replaces the vertex
  // storage, so it must run before the pass's vertices are uploaded.
  void EnsureQuadCapacity(size_t quads) {
    if (quads <= quadCapacity) return;
    // Growth more than doubles, so a slowly rising count does not reallocate every frame: asking
    // for 1025 with room for 1024 gives 2304.
    quadCapacity = std::max<size_t>(quads, quadCapacity * 2 + 256);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadCapacity * 4 * sizeof(render::QuadVertex)), nullptr, GL_STREAM_DRAW);
    std::vector<uint32_t> idx(quadCapacity * 6);
    for (size_t q = 0; q < quadCapacity; ++q) {
      // Both triangles of a quad share the corners b and b + 2. Quad 1 gets 4, 5, 6 and 4, 6, 7.
      // The pattern never depends on the contents, so the indices are written only when the
      // capacity changes.
      uint32_t b = uint32_t(q * 4);
      uint32_t* o = &idx[q * 6];
      o[0] = b; o[1] = b + 1; o[2] = b + 2; o[3] = b; o[4] = b + 2; o[5] = b + 3;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
  }

  void BindTarget(const render::CameraPass& pass, Vec2 screen) {
    // Points drawing at the pass's render texture, or at windowFbo, which is the window or the
    // scene target standing in for it. It also sets the viewport and scissor, so it has to follow
    // ShadowPass, which changes the framebuffer, viewport and scissor state.
    if (pass.target) {
      RenderTexture& t = *pass.target;
      uint64_t tex = t.textureId();
      // The framebuffer is built on first use and again when the texture's id is no longer the
      // attached one, since it would still refer to the old image.
      if (!t.glFramebuffer || t.glAttached != tex) {
        releaseTarget(t);
        glGenFramebuffers(1, &t.glFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t.glFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(tex), 0);
        glGenRenderbuffers(1, &t.glDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.glDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width(), t.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.glDepth);
        // Checked only when the framebuffer is built. As glAttached is set regardless, a broken
        // target is reported once and not every frame.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
          Log::Errorf("render target {}x{} is incomplete; its camera draws nothing", t.width(), t.height());
        t.glAttached = tex;
      }
      glBindFramebuffer(GL_FRAMEBUFFER, t.glFramebuffer);
      t.renderedFrames++;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, windowFbo);
    }
    glViewport(GLint(pass.viewport.x), GLint(pass.viewport.y), GLsizei(pass.viewport.z), GLsizei(pass.viewport.w));
    // glClear ignores the viewport but respects the scissor. Without it, a camera covering part of
    // the target would wipe what other cameras drew in the rest.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(pass.viewport.x), GLint(pass.viewport.y), GLsizei(pass.viewport.z), GLsizei(pass.viewport.w));
    (void)screen;
  }

  void ShadowPass(const render::CameraPass& pass) {
    // Draws the casters' depth as seen from the light. The map is shared by all passes and
    // overwritten by each, so it has to be drawn right before the pass that samples it.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    // The pass's region in the map's corner; the rest is cleared to far, so it reads as lit.
    const int side = std::min(pass.shadow.texels, shadowTexSize);
    glViewport(0, 0, side, side);
    // A scissor left on would confine the clear, and stale depth from an earlier pass could then
    // shade things at the edge of this one's region.
    glDisable(GL_SCISSOR_TEST);
    // Clearing depth obeys the depth mask as drawing does; with the mask off the clear would do
    // nothing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Lit faces into the map, pushed back by their slope so they do not shadow themselves.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(shadowProg);
    glUniformMatrix4fv(shLightVP, 1, GL_FALSE, &pass.shadow.viewProj[0][0]);
    for (auto& it : pass.shadow.casters) {
      // Half the tessellation is plenty for a silhouette in a 1024 map, and halves the
      // vertex work llvmpipe does on this thread.
      MeshShape coarse = it.shape;
      // 24 segments become 12, while 12 stop at the floor of 8, below which a round shadow would
      // look angular. The changed shape is a separate key in the mesh cache, so a caster can own
      // two meshes.
      coarse.segments = std::max(8, coarse.segments / 2);
      coarse.rings = std::max(4, coarse.rings / 2);
      const GpuMesh& m = Mesh(coarse);
      glUniformMatrix4fv(shModel, 1, GL_FALSE, &it.model[0][0]);
      glBindVertexArray(m.vao);
      glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
      stats.drawCalls++;
    }
    // Switched off again so the camera's own depth values are not shifted by it.
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats.shadowCasters += int(pass.shadow.casters.size());
  }

  // The extents the patterns measure a mesh by, in its own units.
  static Vec3 HalfExtents(const MeshShape& s) {
    // The result goes to the shader as uHalf, where faceUV and the band patterns find the distance
    // to an edge as the half extent minus the local position. A box of size 2 x 1 x 4 gives (1,
    // 0.5, 2). It leaves the model's scale out because vLocal does too.
    switch (s.kind) {
      case MeshKind::Box: return s.size * 0.5f;
      case MeshKind::Cylinder:
      case MeshKind::Cone:
      case MeshKind::Capsule: return {s.radius, s.height * 0.5f, s.radius};
      case MeshKind::Plane: return {s.size.x * 0.5f, 0.f, s.size.z * 0.5f};
      default: return Vec3(s.radius);
    }
  }

  // Round meshes small on screen get fewer facets: a sphere a few dozen pixels wide shows no
  // difference, and llvmpipe pays for every triangle it sets up.
  static MeshShape ScreenDetail(const render::CameraPass& pass, const render::DrawItem& it) {
    // Works on a copy and touches only the tessellation, so the shape keeps its size and distant
    // items of similar detail share cached meshes.
    MeshShape s = it.shape;
    bool round = s.kind == MeshKind::Sphere || s.kind == MeshKind::Capsule || s.kind == MeshKind::Cylinder ||
                 s.kind == MeshKind::Cone || s.kind == MeshKind::Torus;
    // A perspective matrix has 0 in its last element and an orthographic one has 1, where size
    // does not fall with depth and the formula below would not hold. Items at or behind the camera
    // keep full detail, which also avoids dividing by nearly nothing.
    if (!round || pass.proj[3][3] != 0.f || it.depth <= 0.01f) return s;
    // The columns of the model matrix have the lengths of its scaling along each axis. The largest
    // is used, so a stretched mesh is judged by its widest side.
    float scale = std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])), glm::length(Vec3(it.model[2]))});
    float radius = (s.kind == MeshKind::Torus ? s.radius + s.tubeRadius : s.radius) * scale;
    // proj[1][1] is the cotangent of half the vertical field of view, and viewport.w is the height
    // in pixels. Radius 0.5 at depth 20 with a 60 degree view on 720 pixels gives 0.5 * 1.732 *
    // 360 / 20, about 15.6, so the facets are halved.
    float px = radius * pass.proj[1][1] * pass.viewport.w * 0.5f / it.depth;
    int div = px < 8.f ? 3 : px < 24.f ? 2 : 1;
    if (div > 1) {
      s.segments = std::max(8, s.segments / div);
      s.rings = std::max(4, s.rings / div);
    }
    return s;
  }

  // seeThrough: each item in its hidden colour, unlit, wherever something nearer covers it.
  void DrawMeshes(const render::CameraPass& pass, const std::vector<render::DrawItem>& items, bool blended,
                  bool seeThrough = false) {
    for (auto& it : items) {
      // Chosen per item instead of sorting items into groups, so additive and ordinary surfaces
      // can be mixed without disturbing the order of the list.
      if (blended) glBlendFunc(GL_SRC_ALPHA, it.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      if (seeThrough) {
        // Every glow item asks for the same variant, 64, so this whole list is drawn with one
        // program. Depth test, blending and depth mask are already set by the caller.
        const MeshUniforms& mu = UseMesh(MeshVariant(0, false, 2, false, false)).mu;
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, &it.model[0][0]);
        // The inverse transpose keeps normals perpendicular under uneven scaling. It does not
        // preserve their length, so the fragment shader normalizes them.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, &nm[0][0]);
        glUniform4f(mu.color, it.seeThrough.r, it.seeThrough.g, it.seeThrough.b, it.seeThrough.a);
        glUniform1f(mu.dissolve, 0.f);
        glUniform1i(mu.unlit, 2);
        glEnable(GL_CULL_FACE);
        const GpuMesh& m = Mesh(ScreenDetail(pass, it));
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        stats.drawCalls++;
        continue;
      }
      const GpuMesh& m = Mesh(ScreenDetail(pass, it));
      const MeshUniforms& mu =
          UseMesh(MeshVariant(it.unlit ? 0 : it.pattern, it.dissolve > 0, it.unlit ? 1 : 0, it.receiveShadows, shared.soft)).mu;
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
      glUniformMatrix4fv(mu.model, 1, GL_FALSE, &it.model[0][0]);
      glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, &nm[0][0]);
      glUniform4f(mu.color, it.color.r, it.color.g, it.color.b, it.color.a);
      glUniform3f(mu.emission, it.emission.x, it.emission.y, it.emission.z);
      glUniform1f(mu.dissolve, it.dissolve);
      glUniform1f(mu.smooth, it.smoothness);
      glUniform1i(mu.unlit, it.unlit ? 1 : 0);
      glUniform1i(mu.receive, it.receiveShadows ? 1 : 0);
      glUniform1i(mu.pattern, it.pattern);  // only the shared props shader has it
      // Programs for plain surfaces have no pattern uniforms, so the work is skipped. The extents
      // come from the item's full shape; ScreenDetail changes facets and not dimensions, so they
      // fit the reduced mesh too.
      if (it.pattern) {
        Vec3 h = HalfExtents(it.shape);
        glUniform3f(mu.patColor, it.patternColor.x, it.patternColor.y, it.patternColor.z);
        glUniform1f(mu.patScale, it.patternScale);
        glUniform3f(mu.half, h.x, h.y, h.z);
      }
      // Planes and quads are one-sided surfaces that should read from both sides.
      bool twoSided = it.shape.kind == MeshKind::Plane || it.shape.kind == MeshKind::Quad || it.dissolve > 0;
      // A dissolving mesh counts as two-sided because its holes show the inner walls. The fragment
      // shader turns the normal round on back faces, so those are lit as surfaces of their own.
      // Culling is set for each item, as the one before may have switched it off.
      if (twoSided) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
      glBindVertexArray(m.vao);
      glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
      stats.drawCalls++;
    }
  }

  void CameraPass(const render::CameraPass& pass, Vec2 screen) {
    // Draws one camera in a fixed order: shadow map, clear, opaque meshes, hidden glow, sky,
    // transparent meshes, then quads. Opaque depth has to be complete before the later steps,
    // which test against it without writing to it.
    if (pass.shadow.enabled) ShadowPass(pass);
    BindTarget(pass, screen);
    // The previous pass or the interface may have left depth writes off, and the clear below would
    // then leave old depth in place.
    glDepthMask(GL_TRUE);
    const Color& bg = pass.background;
    switch (CameraClear(pass.clear)) {
      case CameraClear::SolidColor:
      case CameraClear::Sky:
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
      case CameraClear::Nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    // LEQUAL and not LESS, because the sky is drawn at exactly the cleared depth of 1 and would
    // otherwise fail everywhere.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind clockwise seen from outside; a flipped target mirrors that.
    glFrontFace(pass.flipY ? GL_CCW : GL_CW);
    glDisable(GL_BLEND);
    auto& L = lists.light;
    Vec3 ld = L.present ? L.direction : Vec3(0.3f, -1.f, 0.4f);
    ld = glm::normalize(ld);
    // With no light in the scene the colour is black, so surfaces show ambient and emission alone.
    // The direction above still gets a usable value, since normalizing a zero vector would feed
    // NaN to the shaders.
    Vec3 lc = L.present ? L.color * L.intensity : Vec3(0);
    Color a = RenderSettings::ambientLight;
    float ai = RenderSettings::ambientIntensity;
    // Together with the reset below, this makes each mesh program reload the shared values on its
    // first use in this pass. The values must be in `shared` before the first DrawMeshes call.
    ++passSerial;
    boundMesh = nullptr;
    shared.viewProj = pass.viewProj;
    {
      // Map coordinates of the pass's corner region of the map.
      const float k = float(std::min(pass.shadow.texels, shadowTexSize)) / float(shadowTexSize);
      // Shrinks the light's clip square into the lower left corner where ShadowPass drew it. With
      // 512 texels in a 1024 map k is 0.5, so x from -1..1 becomes -1..0, or 0..0.5 in texture
      // coordinates. Depth is left alone.
      shared.lightVP = glm::translate(Mat4(1), Vec3(k - 1.f, k - 1.f, 0.f)) * glm::scale(Mat4(1), Vec3(k, k, 1.f)) *
                       pass.shadow.viewProj;
      // One texel of the whole map and not of the region, because the soft taps step in the map's
      // own coordinates.
      shared.texel = 1.f / float(shadowTexSize);
    }
    shared.lightDir = ld;
    shared.lightColor = lc;
    shared.ambient = {a.r * ai, a.g * ai, a.b * ai};
    shared.camPos = pass.position;
    shared.shadowOn = pass.shadow.enabled ? 1 : 0;
    shared.soft = pass.shadow.soft;
    shared.strength = pass.shadow.strength;
    shared.bias = pass.shadow.bias;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Unit 0 has to be active again, since the quads bind their textures to the active unit and
    // sample from 0.
    glActiveTexture(GL_TEXTURE0);

    glDepthMask(GL_TRUE);
    DrawMeshes(pass, pass.opaque, false);
    if (!pass.seeThrough.empty()) {
      // Before the hidden meshes themselves are drawn, so only other things can hide them; their
      // own pass then covers every part of the glow that is in plain view.
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      // The reversed test keeps the fragments that lie behind what has been drawn so far. Depth
      // writes are off, so the glow leaves the nearer surface's depth intact.
      glDepthFunc(GL_GREATER);
      DrawMeshes(pass, pass.seeThrough, false, true);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
      // The items are now drawn normally, with the usual depth test restored. Transparent ones are
      // left out because this draw is unblended; an item without a renderer counts as opaque.
      std::vector<render::DrawItem> own;
      for (auto& it : pass.seeThrough)
        if (!it.renderer || !it.renderer->isTransparent()) own.push_back(it);
      DrawMeshes(pass, own, false);
    }
    if (CameraClear(pass.clear) == CameraClear::Sky) {
      // After the opaque pass, at the far plane: only pixels nothing covers are shaded.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glUseProgram(skyProg);
      // The inverse of the pass's own matrix maps each fragment back to its view ray, flipped or not.
      Mat4 inv = glm::inverse(pass.viewProj);
      // The shader divides by w in each fragment, so this works for perspective and orthographic
      // cameras alike.
      glUniformMatrix4fv(skyInv, 1, GL_FALSE, &inv[0][0]);
      glUniform3f(skyTop, RenderSettings::skyTop.r, RenderSettings::skyTop.g, RenderSettings::skyTop.b);
      glUniform3f(skyHorizon, RenderSettings::skyHorizon.r, RenderSettings::skyHorizon.g, RenderSettings::skyHorizon.b);
      // The triangle needs no attributes, but a core profile refuses to draw with no vertex array
      // bound, so an empty one is used.
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      stats.drawCalls++;
      glDepthMask(GL_TRUE);
      // The sky program is now current. Without this, a transparent mesh using the last opaque
      // shader would be drawn with the sky's.
      boundMesh = nullptr;
    }

    if (!pass.transparent.empty()) {
      glEnable(GL_BLEND);
      // Writing no depth lets overlapping see-through surfaces all show; their order comes from
      // the sorted list. The test itself stays on, so opaque meshes still hide them.
      glDepthMask(GL_FALSE);
      DrawMeshes(pass, pass.transparent, true);
    }

    if (!pass.batches.empty()) {
      size_t quads = pass.quads.size() / 4;
      EnsureQuadCapacity(quads);
      glBindVertexArray(quadVao);
      glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
      // Fresh storage of the full capacity is requested before filling it, so the driver need not
      // wait for draws that may still be reading the previous pass's vertices.
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadCapacity * 4 * sizeof(render::QuadVertex)), nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(pass.quads.size() * sizeof(render::QuadVertex)), pass.quads.data());
      glUseProgram(quadProg);
      boundMesh = nullptr;
      glUniformMatrix4fv(quadVP, 1, GL_FALSE, &pass.viewProj[0][0]);
      glUniform1i(quadTex, 0);
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      for (auto& b : pass.batches) {
        glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        // A textured quad without a texture samples a single white texel and so keeps its vertex
        // colour. This lets one shader draw every batch.
        glBindTexture(GL_TEXTURE_2D, b.texture ? GLuint(b.texture) : whiteTex);
        // The last argument is a byte offset into the index buffer and not an index: a batch
        // starting at quad 10 begins at 10 * 6 * 4 = 240.
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                       (void*)(uintptr_t(b.firstQuad) * 6 * sizeof(uint32_t)));
        stats.drawCalls++;
      }
    }
    // Later clears depend on depth writes, and the scissor must be off before the scene is
    // stretched over the window, because a blit is clipped by it as well.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
  }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
GLRenderer::~GLRenderer() {
  // Shutdown issues GL calls, so the context has to be still alive and current when an initialized
  // renderer is destroyed.
  if (impl_->ready) Shutdown();
}
bool GLRenderer::initialized() const { return impl_->ready; }
const RenderStats& GLRenderer::stats() const { return impl_->stats; }

// Needs a current GL context and creates everything that drawing relies on. A repeated call
// returns true at once. False means no drawing is possible, whereas a failed ImGui backend is only
// logged and still counts as success.
bool GLRenderer::Init(std::string* error) {
  Impl& I = *impl_;
  if (I.ready) return true;
#if !defined(BLASTARA_GLES)  // a WebGL 2 context is ES 3.0 or it would not have been made
  // The version comes as major times ten plus minor, so 33 stands for 3.3 and the message splits
  // it back with a division and a remainder.
  int version = epoxy_gl_version();
  if (version < 33) {
    if (error) *error = "OpenGL 3.3 is needed, the context offers " + std::to_string(version / 10) + "." + std::to_string(version % 10);
    return false;
  }
#endif
  {
    GLint depth = GL_NONE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Asks the window's own framebuffer whether it has a depth buffer. If not, Render sends the
    // window's cameras through the scene target even at full scale, as meshes could not be sorted
    // by depth otherwise.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depth);
    I.windowDepth = depth != GL_NONE;
  }
  // Each step runs only if the one before succeeded, so a zero quadProg stands for a failure
  // anywhere in the chain and error keeps the message of the first.
  I.meshProg = program(kMeshVS, MeshFragmentSource(kBaseVariant).c_str(), error);
  I.shadowProg = I.meshProg ? program(kShadowVS, kShadowFS, error) : 0;
  I.skyProg = I.shadowProg ? program(kSkyVS, kSkyFS, error) : 0;
  I.quadProg = I.skyProg ? program(kQuadVS, kQuadFS, error) : 0;
  if (!I.quadProg) return false;
  I.mu = meshUniforms(I.meshProg);
  {
    MeshProgram base;
    base.prog = I.meshProg;
    base.mu = I.mu;
    glUseProgram(base.prog);
    glUniform1i(base.mu.shadow, 1);
    glUniform1f(base.mu.texel, 1.f / kShadowSize);
    // Registered before any drawing, because UseMesh falls back on this entry and looks it up with
    // at(), which throws if it is absent.
    I.meshProgs.emplace(kBaseVariant, base);
  }
  I.shModel = glGetUniformLocation(I.shadowProg, "uModel");
  I.shLightVP = glGetUniformLocation(I.shadowProg, "uLightVP");
  I.skyInv = glGetUniformLocation(I.skyProg, "uInvViewProj");
  I.skyTop = glGetUniformLocation(I.skyProg, "uTop");
  I.skyHorizon = glGetUniformLocation(I.skyProg, "uHorizon");
  I.quadVP = glGetUniformLocation(I.quadProg, "uViewProj");
  I.quadTex = glGetUniformLocation(I.quadProg, "uTex");

  glGenVertexArrays(1, &I.emptyVao);
  glGenVertexArrays(1, &I.quadVao);
  glBindVertexArray(I.quadVao);
  glGenBuffers(1, &I.quadVbo);
  glGenBuffers(1, &I.quadIbo);
  glBindBuffer(GL_ARRAY_BUFFER, I.quadVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.quadIbo);
  using QV = render::QuadVertex;
  // The attribute layout is stored in quadVao and refers to the buffer by name, so
  // EnsureQuadCapacity can replace the storage later without setting it up again.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QV), (void*)offsetof(QV, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QV), (void*)offsetof(QV, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QV), (void*)offsetof(QV, color));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(QV), (void*)offsetof(QV, shape));
  glBindVertexArray(0);
  // Starts at exactly 1024 quads, since that exceeds the 256 the growth rule gives from zero. It
  // also writes the matching indices.
  I.EnsureQuadCapacity(1024);

  glGenTextures(1, &I.shadowTex);
  glBindTexture(GL_TEXTURE_2D, I.shadowTex);
#if defined(BLASTARA_GLES)
  // ES 3.0 has no border colour; the map's edge texels (nothing drawn there: lit) stand in.
  glTexImage2D(GL_TEXTURE_2D, 0, kShadowFormat, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
  glTexImage2D(GL_TEXTURE_2D, 0, kShadowFormat, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // A lookup past the edge reads depth 1, the farthest value, so the comparison passes and places
  // outside the map count as lit.
  float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
#endif
  // Makes a lookup return the result of the comparison, 1 where the fragment is no farther than
  // the stored depth, as sampler2DShadow requires. With linear filtering the hardware may blend
  // several results, which the soft taps build on.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &I.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, I.shadowTex, 0);
#if defined(BLASTARA_GLES)
  const GLenum noColour = GL_NONE;
  glDrawBuffers(1, &noColour);
#else
  // A framebuffer with nothing but depth has to give up its colour output and its read source, or
  // some implementations report it incomplete.
  glDrawBuffer(GL_NONE);
#endif
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    if (error) *error = "the shadow map framebuffer is incomplete";
    return false;
  }

  uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &I.whiteTex);
  glBindTexture(GL_TEXTURE_2D, I.whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glBindTexture(GL_TEXTURE_2D, 0);

  // From here on interface images and render textures get real GL names. The serial goes up with
  // the swap so that holders of older ids can notice.
  TextureProvider::Install(std::make_unique<GLTextures>());
  ++gProviderSerial;
  RenderTexture::releaseGpu = &releaseTarget;

  ImGui::SetCurrentContext(imgui::Context());
#if defined(BLASTARA_GLES)
  I.imguiReady = ImGui_ImplOpenGL3_Init("#version 300 es");
#else
  I.imguiReady = ImGui_ImplOpenGL3_Init("#version 330");
#endif
  if (I.imguiReady) {
    // The backend uploads whatever atlas it finds when it makes its objects, as RGBA. Let it
    // find a one-pixel stand-in and drop that: the real atlas is ours to upload.
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* fonts = io.Fonts;
    {
      ImFontAtlas standIn;
      standIn.TexWidth = standIn.TexHeight = 1;
      // Allocated with ImGui's own allocator because the atlas frees this block itself when it
      // goes out of scope. As the RGBA pixels already exist, the backend takes them instead of
      // building an atlas.
      standIn.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
      *standIn.TexPixelsRGBA32 = 0xFFFFFFFFu;
      io.Fonts = &standIn;
      I.imguiReady = ImGui_ImplOpenGL3_CreateDeviceObjects();
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      io.Fonts = fonts;
    }
    if (!I.imguiReady) ImGui_ImplOpenGL3_Shutdown();
  }
  if (I.imguiReady) {
    // The callback refers to this Impl, which stays at one address for the renderer's lifetime;
    // Shutdown removes it before the backend goes. Checking the atlas at the start of each
    // interface frame picks up new fonts before their glyphs are drawn.
    imgui::SetBackendNewFrame([&I] {
      ImGui_ImplOpenGL3_NewFrame();
      // Fonts added after start-up need their atlas uploaded again.
      if (I.FontAtlasStale()) I.UploadFontAtlas();
    });
  } else {
    Log::Error("the ImGui OpenGL backend did not start; the interface will not be drawn");
  }
  I.ready = true;
  return true;
}

// Releases what Init made and returns the members to their starting values, so Init can run again.
// The GL context must be current. Calling it before Init or twice does nothing.
void GLRenderer::Shutdown() {
  Impl& I = *impl_;
  if (!I.ready) return;
  if (I.imguiReady) {
    // Removed first, because a new interface frame would otherwise call into a backend that no
    // longer exists.
    imgui::SetBackendNewFrame(nullptr);
    ImGui::SetCurrentContext(imgui::Context());
    ImGui_ImplOpenGL3_Shutdown();
    // Headless frames give the atlas a stand-in id.
    ImGui::GetIO().Fonts->SetTexID(ImTextureID{});
    I.imguiReady = false;
  }
  if (I.fontTex) glDeleteTextures(1, &I.fontTex);
  I.fontTex = 0;
  TextureProvider::Install(nullptr);
  ++gProviderSerial;
  RenderTexture::releaseGpu = nullptr;
  for (auto& [s, m] : I.meshes) freeMesh(m);
  I.meshes.clear();
  // The base entry shares its program with meshProg, which is deleted just below, so it is skipped
  // here; entries of failed variants hold 0 and own nothing.
  for (auto& [k, p] : I.meshProgs)
    if (p.prog && p.prog != I.meshProg) glDeleteProgram(p.prog);
  I.meshProgs.clear();
  I.boundMesh = nullptr;
  for (GLuint p : {I.meshProg, I.shadowProg, I.skyProg, I.quadProg}) glDeleteProgram(p);
  glDeleteVertexArrays(1, &I.emptyVao);
  glDeleteVertexArrays(1, &I.quadVao);
  glDeleteBuffers(1, &I.quadVbo);
  glDeleteBuffers(1, &I.quadIbo);
  glDeleteFramebuffers(1, &I.shadowFbo);
  glDeleteTextures(1, &I.shadowTex);
  // A later Init creates the map at the starting size. With the old number left here,
  // SizeShadowMap could take a small map for a large one and skip the resize.
  I.shadowTexSize = kShadowSize;
  glDeleteTextures(1, &I.whiteTex);
  I.ReleaseScene();
  I.windowFbo = 0;
  // Zero makes the next Init allocate the new buffers; with the old capacity kept,
  // EnsureQuadCapacity would return early and leave them empty.
  I.quadCapacity = 0;
  I.ready = false;
}

// Draws a whole frame: prepares the lists, picks the window's target, sizes the shadow map, runs
// the passes, then stretches the scene and draws the interface on top. It leaves the window bound
// and does not swap buffers, which is up to the caller.
void GLRenderer::Render(Runtime& rt, Vec2 drawable) {
  Impl& I = *impl_;
  if (!I.ready) return;
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  render::PrepareFrame(rt, drawable, I.lists, I.renderScale);
  auto t1 = clock::now();
  I.stats = {};
  // Raised before eviction and drawing, so meshes used in this frame carry the new number and ages
  // are counted from it.
  I.frame++;
  I.EvictUnusedMeshes();
  const int winW = std::max(1, int(drawable.x)), winH = std::max(1, int(drawable.y));
  // At scale 0.5 a 1920x1080 window is drawn at 960x540. The floor of one pixel keeps a minimized
  // window from asking for an empty texture.
  const int sw = std::max(1, int(std::lround(winW * I.renderScale))),
            sh = std::max(1, int(std::lround(winH * I.renderScale)));
  bool toWindow = false;
  for (auto& pass : I.lists.passes) toWindow = toWindow || !pass.target;
  I.windowFbo = 0;
  // A full-scale window with its own depth buffer is drawn to directly, which saves the memory and
  // the extra stretch.
  const bool throughTarget = sw < winW || sh < winH || !I.windowDepth;
  if (toWindow && throughTarget && I.EnsureScene(sw, sh)) {
    I.windowFbo = I.sceneFbo;
    // Taken from the rounded sizes and not from renderScale, so a viewport covering the window
    // covers the smaller target exactly.
    const float kx = float(sw) / float(winW), ky = float(sh) / float(winH);
    for (auto& pass : I.lists.passes)
      if (!pass.target) pass.viewport *= Vec4(kx, ky, kx, ky);
    // What no camera covers must not show an earlier frame once stretched.
    glBindFramebuffer(GL_FRAMEBUFFER, I.sceneFbo);
    glViewport(0, 0, sw, sh);
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (!throughTarget && I.sceneFbo) {
    // Back at full scale the target has no use, so its memory is returned. It is kept while
    // scaling is on, even in frames where no camera draws to the window.
    I.ReleaseScene();
  }
  {
    int shadowSide = 0;
    for (auto& pass : I.lists.passes)
      if (pass.shadow.enabled) shadowSide = std::max(shadowSide, pass.shadow.texels);
    // Has to precede the passes, which work out their map regions from the size. A frame without
    // shadows leaves the map as it is.
    if (shadowSide > 0) I.SizeShadowMap(shadowSide);
  }
  for (auto& pass : I.lists.passes) I.CameraPass(pass, drawable);
  // With no camera nothing else clears the window, and the interface would be drawn over an old
  // frame.
  if (I.lists.passes.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  ImDrawData* ui = nullptr;
  if (I.imguiReady)
    if (ImDrawData* dd = imgui::DrawData(); dd && dd->Valid) ui = dd;
  bool stretched = false;
  if (I.windowFbo) {
    I.windowFbo = 0;
    // The stretch counts as one draw call, whichever of the two ways below performs it.
    I.stats.drawCalls++;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
    if (ui) {
      I.DrawUi(*ui, I.sceneColor);
      stretched = true;
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, I.sceneFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // Without an interface to draw there is no ImGui pass to carry the image, so it is copied
      // directly. Linear filtering smooths the enlargement; the rows need no flip because both
      // framebuffers start at the bottom.
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, winW, winH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
  if (ui && !stretched) I.DrawUi(*ui, 0);
  auto t2 = clock::now();
  I.stats.passes = int(I.lists.passes.size());
  I.stats.meshes = I.lists.meshCount;
  I.stats.quads = I.lists.quadCount;
  I.stats.particles = I.lists.particleCount;
  I.stats.prepareMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  // Time spent on the CPU between the two clock readings. GL may carry out commands later, so this
  // need not include all of the drawing itself.
  I.stats.submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

// Copies the lower left w x h pixels of the window's back buffer into out. It has to run after
// Render and before the buffers are swapped, since a swap leaves the back buffer's contents
// undefined. A false result from a GL error still leaves out resized.
bool GLRenderer::ReadPixels(int w, int h, ImageData& out) const {
  if (!impl_->ready || w <= 0 || h <= 0) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(size_t(w) * h * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL reads bottom-up; images here run top-down.
  std::vector<uint8_t> row(size_t(w) * 4);
  // Swaps rows from both ends toward the middle through one spare row. With h = 5 it swaps 0 with
  // 4 and 1 with 3, and row 2 is already in place.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = &out.rgba[size_t(y) * w * 4];
    uint8_t* b = &out.rgba[size_t(h - 1 - y) * w * 4];
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
  // The window has no use for alpha; keep the picture opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

void GLRenderer::SetRenderScale(float scale) {
  // NaN and infinity fall back to full size, because clamp would let a NaN through and the
  // target's size would then be meaningless. The new scale takes effect at the next Render, which
  // rebuilds the scene target if the size differs.
  impl_->renderScale = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.f) : 1.f;
}
float GLRenderer::renderScale() const { return impl_->renderScale; }

uint64_t TextureProviderSerial() { return gProviderSerial; }

bool WritePng(const std::filesystem::path& file, const ImageData& img, std::string* error) {
  // The pixel count is checked as well as the size, since the PNG writer trusts the dimensions and
  // would read past the end of a short buffer.
  if (img.width <= 0 || img.height <= 0 || img.rgba.size() < size_t(img.width) * img.height * 4) {
    if (error) *error = "no image to write";
    return false;
  }
  std::error_code ec;
  // Uses the error code form so that a failure does not throw. The code is not looked at, because
  // a missing folder makes the write below fail and be reported there.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The last argument is the length of a row in bytes, four per pixel with no padding, which
  // matches how ImageData is filled by ReadPixels.
  if (!stbi_write_png(file.string().c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace engine
