// The scene of bench_render drawn with Mesa's software GL (llvmpipe) through EGL (surfaceless, into a
// framebuffer object) and GLES2, for comparing our renderer with a GL driver on the same machine: a
// full-window background and 200 translucent premultiplied sprites of 40 to 200 pixels a side,
// sampled bilinearly, scaled 0.8 to 1.2 times the window factor, every third one turning, every
// fourth tinted, all blended with (ONE, ONE_MINUS_SRC_ALPHA); one draw call per sprite, as the
// engine issues them, and glFinish() at the end of every frame.
//
// llvmpipe takes its thread count when the display is initialised, so it is one per run:
//   bench_render_gl                    all cores (llvmpipe's default)
//   LP_NUM_THREADS=1 bench_render_gl   one thread
// The program forces llvmpipe itself (LIBGL_ALWAYS_SOFTWARE=1, GALLIUM_DRIVER=llvmpipe,
// EGL_PLATFORM=surfaceless) and reports the thread count and the renderer string.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BlobPicture.h"

namespace {

// bench_render's picture as GL's RGBA bytes.
std::vector<uint32_t> makePicture(int w, int h, uint32_t seed, bool opaque) {
  std::vector<uint32_t> px = bench::blobPixels(w, h, seed, opaque);
  // Swaps red and blue and leaves alpha and green in place: 0xff102030 becomes 0xff302010, which a
  // little-endian machine stores as the bytes 10 20 30 ff, the order GL_RGBA with GL_UNSIGNED_BYTE
  // reads.
  for (uint32_t& p : px) p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
  return px;
}

// One quad to draw: w and h are the picture's unscaled size, x and y its centre in window pixels
// with y upwards, rotation is in degrees. Copies share the texture name, and the struct does not
// delete it.
struct Sprite {
  GLuint texture = 0;
  float w = 0, h = 0, x = 0, y = 0, scale = 1, rotation = 0;
  bool turning = false;
  float tint[3] = {1, 1, 1};
};

// Turns the corner in pixels before dividing by the window size, so a rotated sprite is not skewed
// in a window that isn't square. The v flip pairs the top corners with the first uploaded row:
// corner (0, 1) samples uv (0, 0).
const char* kVertex = R"(
attribute vec2 corner;
uniform vec2 halfSize;
uniform mat2 turn;
uniform vec2 centre;
uniform vec2 window;
varying vec2 uv;
void main() {
  uv = vec2(corner.x, 1.0 - corner.y);
  vec2 p = centre + turn * ((corner * 2.0 - 1.0) * halfSize);
  gl_Position = vec4(p / window * 2.0 - 1.0, 0.0, 1.0);
})";

// The picture is premultiplied and draw() passes a colour with alpha 1, so a tint scales red,
// green and blue and leaves coverage alone.
const char* kFragment = R"(
precision mediump float;
uniform sampler2D picture;
uniform vec4 colour;
varying vec2 uv;
void main() { gl_FragColor = texture2D(picture, uv) * colour; })";

GLuint compile(GLenum kind, const char* text) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader: %s\n", log);
  }
  return s;
}

// Owns the EGL display and context plus the shared program and quad. init() has to succeed first,
// since it leaves the context current and the program in use; target() then has to run before
// draw(), because a surfaceless context has no framebuffer of its own.
class Gl {
 public:
  bool init() {
    // The final 0 keeps a value already present in the environment. These have to be set before
    // eglInitialize(), when the driver is chosen.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Without the extension's entry point, the default display is used and EGL_PLATFORM selects
    // the platform.
    display_ = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                  : eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return fail("no EGL display");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // eglChooseConfig() can succeed with no match, so the count is tested too.
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0) return fail("no EGL config");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) return fail("no GLES2 context");
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return fail("surfaceless context refused");
    renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    program_ = glCreateProgram();
    glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragment));
    // A binding takes effect at the next link, so it must precede glLinkProgram(); index 0 is what
    // the vertex pointer below uses.
    glBindAttribLocation(program_, 0, "corner");
    glLinkProgram(program_);
    glUseProgram(program_);
    // Strip order: bottom left, bottom right, top left, top right. The buffer and pointer stay
    // bound, so draw() needn't set them again.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenBuffers(1, &quad_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    uHalf_ = glGetUniformLocation(program_, "halfSize");
    uTurn_ = glGetUniformLocation(program_, "turn");
    uCentre_ = glGetUniformLocation(program_, "centre");
    uWindow_ = glGetUniformLocation(program_, "window");
    uColour_ = glGetUniformLocation(program_, "colour");
    glEnable(GL_BLEND);
    // The source factor is ONE because the colours already carry their alpha; GL_SRC_ALPHA would
    // apply it twice and darken soft edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return true;
  }
  // The context is released before it is destroyed, and its program, buffer and textures go with
  // it. The tests cover an init() that stopped halfway.
  ~Gl() {
    if (display_ != EGL_NO_DISPLAY) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
      eglTerminate(display_);
    }
  }
  const std::string& renderer() const { return renderer_; }
  const std::string& error() const { return error_; }

  // Replaces the previous render target, so it can be called for each run and size. The window
  // uniform goes to the program in use, hence after init().
  void target(int w, int h) {
    if (fbo_) {
      glDeleteFramebuffers(1, &fbo_);
      glDeleteTextures(1, &colour_);
    }
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glViewport(0, 0, w, h);
    glUniform2f(uWindow_, static_cast<float>(w), static_cast<float>(h));
  }

  GLuint texture(int w, int h, const std::vector<uint32_t>& px) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // GL's default minifying filter expects mipmaps, and there is just one level here. GLES2 also
    // requires edge clamping for sizes that aren't powers of two, such as 150 x 90; otherwise the
    // texture samples as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return t;
  }

  void draw(const Sprite& s) {
    glBindTexture(GL_TEXTURE_2D, s.texture);
    const float r = s.rotation * static_cast<float>(M_PI) / 180.0f;
    // Column by column, as GL expects: at 90 degrees the corner direction (1, 0) maps to (0, -1),
    // from right to down.
    const float turn[4] = {std::cos(r), -std::sin(r), std::sin(r), std::cos(r)};  // clockwise, as the engine's
    glUniformMatrix2fv(uTurn_, 1, GL_FALSE, turn);
    glUniform2f(uHalf_, s.w * s.scale / 2, s.h * s.scale / 2);
    glUniform2f(uCentre_, s.x, s.y);
    glUniform4f(uColour_, s.tint[0], s.tint[1], s.tint[2], 1.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

 private:
  bool fail(const char* what) {
    error_ = what;
    return false;
  }
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint program_ = 0, quad_ = 0, fbo_ = 0, colour_ = 0;
  GLint uHalf_ = -1, uTurn_ = -1, uCentre_ = -1, uWindow_ = -1, uColour_ = -1;
  std::string renderer_, error_;
};

Gl& gl() {
  static Gl g;
  return g;
}
// Set once in main() before the benchmarks run; while false, each run is skipped with the error
// init() stored.
bool glReady = false;

// Worked out from the environment or the core count, not asked of the driver. A setting of 0 or
// without digits is reported as 1.
int llvmpipeThreads() {
  if (const char* n = std::getenv("LP_NUM_THREADS")) return std::max(1, std::atoi(n));
  return static_cast<int>(std::thread::hardware_concurrency());
}

void BM_RenderFrameGl(benchmark::State& state) {
  if (!glReady) {
    state.SkipWithError(("no llvmpipe: " + gl().error()).c_str());
    return;
  }
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Gl& g = gl();
  g.target(width, height);
  const float factor = static_cast<float>(width) / 1024.0f;
  std::vector<Sprite> sprites;
  Sprite bg;
  bg.texture = g.texture(1024, 768, makePicture(1024, 768, 1, true));
  bg.w = 1024;
  bg.h = 768;
  bg.x = width / 2.0f;
  bg.y = height / 2.0f;
  bg.scale = factor;
  // Goes in first because sprites are drawn in vector order with no depth test; later it would
  // cover the others.
  sprites.push_back(bg);
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> side(40, 200);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 200; ++i) {
    Sprite s;
    // The same draws in the same order as bench_render: height before width, y before x.
    const int h = side(rng), w = side(rng);
    s.texture = g.texture(w, h, makePicture(w, h, i, false));
    s.w = static_cast<float>(w);
    s.h = static_cast<float>(h);
    s.y = static_cast<float>(unit(rng) * height);
    s.x = static_cast<float>(unit(rng) * width);
    // With a draw of 0.5 in a 2048-wide window: (0.8 + 0.2) * 2 = 2.
    s.scale = static_cast<float>((0.8 + 0.4 * unit(rng)) * factor);
    if (i % 3 == 0) {
      // This draw happens for every third sprite alone. Adding or dropping one shifts all later
      // sizes and positions, and the scene would no longer match bench_render's.
      s.rotation = static_cast<float>(unit(rng) * 360);
      s.turning = true;
    }
    if (i % 4 == 0) {
      // Red stays within 128 to 254; sprite 4 gets 132 / 255, about 0.52.
      s.tint[0] = static_cast<float>(128 + i % 127) / 255.0f;
      s.tint[1] = 200.0f / 255.0f;
      s.tint[2] = static_cast<float>(i % 255) / 255.0f;
    }
    sprites.push_back(s);
  }
  // Completes the uploads before the clock starts, so the first frame doesn't pay for them.
  glFinish();
  for (auto _ : state) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (Sprite& s : sprites) {
      if (s.turning) s.rotation += 1.5f;
      g.draw(s);
    }
    // GL may merely queue the draws; without waiting here the loop would time their submission
    // rather than the rendering.
    glFinish();
  }
  state.counters["threads"] = llvmpipeThreads();
  // The sprites' textures are freed here, while the render target stays until the next target()
  // call.
  for (const Sprite& s : sprites) glDeleteTextures(1, &s.texture);
}

}  // namespace

// Real time is measured because the rasterising happens on llvmpipe's own threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_RenderFrameGl)->Args({1024, 768})->Args({2048, 1536})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  glReady = gl().init();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (glReady) {
    // Context entries are printed in the report's header, so they must be added before the
    // benchmarks run.
    benchmark::AddCustomContext("gl_renderer", gl().renderer());
    benchmark::AddCustomContext("llvmpipe_threads", std::to_string(llvmpipeThreads()));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
