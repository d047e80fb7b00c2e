// Picture decoding: the decoder's pixels against the engine's previous one (libpng's simplified reader
// and a premultiply rounding c * a / 255 to the nearest) over the PNG kinds libpng writes, and the
// texture cache's decodes on the decode pool: broken files, textures dropped while their decode runs,
// and first reads from several threads at once.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/DecodePool.h"
#include "engine/render/PngDecode.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// --- fixtures written with libpng ----------------------------------------------------------------

struct Kind {
  const char* name;
  int colorType;
  int bitDepth;
  bool interlace = false;
  bool transparency = false;  // tRNS: palette alphas, or one transparent grey / RGB colour
  double gamma = 0;           // gAMA chunk when > 0
  bool srgb = false;          // sRGB chunk
};

int channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_PALETTE: return 1;
    default: return 4;
  }
}

// A picture that the encoder's filter heuristics cut into every filter type: smooth ramps, noise and
// flat runs, alpha from 0 to 255 with steps in between.
std::vector<uint8_t> writePng(const Kind& kind, int w, int h, int filters, uint32_t seed) {
  std::mt19937 random(seed);
  const int n = channels(kind.colorType);
  const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
  const int maxSample = (1 << kind.bitDepth) - 1;
  const int paletteSize = kind.colorType == PNG_COLOR_TYPE_PALETTE ? std::min(1 << kind.bitDepth, 200) : 0;
  std::vector<std::vector<uint8_t>> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t>& row = rows[static_cast<std::size_t>(y)];
    row.assign(static_cast<std::size_t>(w) * n * bytesPerSample + 8, 0);
    std::vector<int> samples;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < n; ++c) {
        int v;
        const int band = (y / 3) % 4;
        if (kind.colorType == PNG_COLOR_TYPE_PALETTE) v = static_cast<int>(random() % paletteSize);
        else if (band == 0) v = (x * 7 + y * 3 + c * 50) % (maxSample + 1);
        else if (band == 1) v = static_cast<int>(random() % (maxSample + 1));
        else if (band == 2) v = c * maxSample / 3;
        else v = ((x / 4) % 2) ? maxSample : 0;
        const bool alpha = (kind.colorType & PNG_COLOR_MASK_ALPHA) && c == n - 1;
        if (alpha && x % 5 == 0) v = 0;
        if (alpha && x % 5 == 1) v = maxSample;
        samples.push_back(v);
      }
    // Pack the samples (big-endian 16-bit, low depths packed from the high bits).
    if (kind.bitDepth >= 8) {
      for (std::size_t i = 0; i < samples.size(); ++i) {
        if (bytesPerSample == 2) {
          row[2 * i] = static_cast<uint8_t>(samples[i] >> 8);
          row[2 * i + 1] = static_cast<uint8_t>(samples[i]);
        } else {
          row[i] = static_cast<uint8_t>(samples[i]);
        }
      }
    } else {
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t bit = i * kind.bitDepth;
        row[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - kind.bitDepth - bit % 8));
      }
    }
  }

  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  for (int i = 0; i < paletteSize; ++i)
    palette.push_back(png_color{static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i),
                                static_cast<png_byte>(i * i)});
  if (paletteSize > 0 && kind.transparency)
    for (int i = 0; i < paletteSize * 2 / 3; ++i) alphas.push_back(static_cast<png_byte>(i % 3 == 0 ? 0 : i * 11));
  png_color_16 colour{};  // the transparent grey or RGB colour
  colour.green = static_cast<png_uint_16>(maxSample / 3);
  colour.blue = static_cast<png_uint_16>(2 * maxSample / 3);

  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the fixture";
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, kind.bitDepth, kind.colorType,
               kind.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, filters);
  if (!palette.empty()) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  } else if (kind.transparency) {
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (kind.gamma > 0) png_set_gAMA(png, info, kind.gamma);
  if (kind.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (auto& row : rows) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The engine's decoder before the decode pool, as it was: premultiplied BGRA or nothing.
struct Reference {
  bool ok = false;
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
};

Reference previousDecoder(const std::vector<uint8_t>& bytes) {
  Reference r;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return r;
  image.format = PNG_FORMAT_BGRA;
  r.w = static_cast<int>(image.width);
  r.h = static_cast<int>(image.height);
  r.pixels.resize(static_cast<std::size_t>(r.w) * r.h);
  if (!png_image_finish_read(&image, nullptr, r.pixels.data(), r.w * 4, nullptr)) {
    png_image_free(&image);
    return r;
  }
  for (uint32_t& p : r.pixels) {
    const uint32_t a = p >> 24;
    if (a == 255) continue;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
  }
  r.ok = true;
  return r;
}

std::vector<uint32_t> pixelsOf(const Texture2D& t) {
  const uint32_t* p = t.data();
  return std::vector<uint32_t>(p, p + static_cast<std::size_t>(t.getPixelsWide()) * t.getPixelsHigh());
}

bool allOpaque(const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels)
    if ((p >> 24) != 255) return false;
  return true;
}

// The chunk of the given type: offset of its length field, or npos.
std::size_t findChunk(const std::vector<uint8_t>& png, const char* type) {
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const uint32_t length = (uint32_t{png[pos]} << 24) | (uint32_t{png[pos + 1]} << 16) |
                            (uint32_t{png[pos + 2]} << 8) | png[pos + 3];
    if (std::memcmp(&png[pos + 4], type, 4) == 0) return pos;
    pos += 12 + std::size_t{length};
  }
  return std::string::npos;
}

// Replaces the first IDAT's data (the file must have one IDAT) and writes a CRC that fits it, so
// that only the picture's data is wrong.
std::vector<uint8_t> withIdat(const std::vector<uint8_t>& png, const std::vector<uint8_t>& data) {
  const std::size_t pos = findChunk(png, "IDAT");
  const uint32_t old = (uint32_t{png[pos]} << 24) | (uint32_t{png[pos + 1]} << 16) |
                       (uint32_t{png[pos + 2]} << 8) | png[pos + 3];
  std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(pos));
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int s : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(n >> s));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), {'I', 'D', 'A', 'T'});
  out.insert(out.end(), data.begin(), data.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, &out[typeAt], static_cast<uInt>(n + 4)));
  for (int s : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(crc >> s));
  out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(pos + 12 + old), png.end());
  return out;
}

std::vector<uint8_t> zlibOf(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

// Pictures made here are autoreleased and no frame drains them; drain once at the end.
class DrainPoolAtExit : public ::testing::Environment {
 public:
  void TearDown() override { AutoreleasePool::instance().drain(); }
};
const auto* const kDrain = ::testing::AddGlobalTestEnvironment(new DrainPoolAtExit);

const Kind kKinds[] = {
    {"rgba", PNG_COLOR_TYPE_RGBA, 8},
    {"rgb", PNG_COLOR_TYPE_RGB, 8},
    {"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8},
    {"palette of 4 bits with tRNS", PNG_COLOR_TYPE_PALETTE, 4, false, true},
    {"grey", PNG_COLOR_TYPE_GRAY, 8},
    {"grey of 2 bits", PNG_COLOR_TYPE_GRAY, 2},
    {"grey with tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
    {"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"rgb with tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"rgba 16-bit", PNG_COLOR_TYPE_RGBA, 16},
    {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16},
    {"grey+alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    {"rgba interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
    {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    {"rgba with sRGB's gamma", PNG_COLOR_TYPE_RGBA, 8, false, false, 1 / 2.2},
    {"rgba with gamma 1.0", PNG_COLOR_TYPE_RGBA, 8, false, false, 1.0},
    {"rgb with gamma 0.7", PNG_COLOR_TYPE_RGB, 8, false, false, 0.7},
    {"rgba with sRGB", PNG_COLOR_TYPE_RGBA, 8, false, false, 0, true},
};

struct Filter {
  const char* name;
  int mask;
};
const Filter kFilters[] = {{"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB},     {"up", PNG_FILTER_UP},
                           {"avg", PNG_FILTER_AVG},   {"paeth", PNG_FILTER_PAETH}, {"all", PNG_ALL_FILTERS}};

}  // namespace

// Every kind, filter and a few sizes (one pixel, tails shorter than a vector step, rows long enough
// for the filter heuristics to mix types): the same premultiplied pixels and opacity as the previous
// decoder, decoded on the spot and through the cache's decode pool.
TEST(ImageDecode, PixelsMatchThePreviousDecoderForEveryKind) {
  const std::string dir = testing_support::makeTempDir("brindle-decode");
  const auto savedPaths = FileUtils::instance().searchPaths();
  FileUtils::instance().setSearchPaths({dir});
  TextureCache& cache = TextureCache::getInstance();
  uint32_t seed = 1;
  for (const Kind& kind : kKinds) {
    for (const Filter& filter : kFilters) {
      for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{61, 29}}) {
        SCOPED_TRACE(std::string(kind.name) + ", filter " + filter.name + ", " + std::to_string(w) + "x" +
                     std::to_string(h));
        const std::vector<uint8_t> png = writePng(kind, w, h, filter.mask, seed++);
        const Reference ref = previousDecoder(png);
        ASSERT_TRUE(ref.ok);

        Texture2D* now = Texture2D::createWithPngData("fixture.png", png);
        ASSERT_NE(now, nullptr);
        ASSERT_EQ(now->getPixelsWide(), w);
        ASSERT_EQ(now->getPixelsHigh(), h);
        EXPECT_EQ(pixelsOf(*now), ref.pixels);
        EXPECT_EQ(now->isOpaque(), allOpaque(ref.pixels));

        const std::string name = "kind" + std::to_string(seed) + ".png";
        ASSERT_TRUE(FileUtils::writeFileAtomically(dir + "/" + name, png.data(), png.size()));
        Texture2D* cached = cache.addImage(name);
        ASSERT_EQ(cached->getPixelsWide(), w);
        ASSERT_EQ(cached->getPixelsHigh(), h);
        EXPECT_EQ(pixelsOf(*cached), ref.pixels);
        EXPECT_EQ(cached->isOpaque(), allOpaque(ref.pixels));
      }
    }
    cache.removeAllTextures();
    AutoreleasePool::instance().drain();
  }
  FileUtils::instance().setSearchPaths(savedPaths);
}

class DecodeCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeTempDir("brindle-decode");
    savedPaths_ = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({dir_});
  }
  void TearDown() override {
    TextureCache::getInstance().removeAllTextures();
    TextureCache::getInstance().setDecodeInBackground(true);
    FileUtils::instance().setSearchPaths(savedPaths_);
    AutoreleasePool::instance().drain();
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(FileUtils::writeFileAtomically(dir_ + "/" + name, bytes.data(), bytes.size()));
  }
  static std::vector<uint8_t> good(int w = 24, int h = 16) {
    return writePng(kKinds[0], w, h, PNG_ALL_FILTERS, 7);
  }
  // The sprite of the picture drawn over the black frame: true when it left the frame black.
  static bool drawsNothing(const std::string& name) {
    RefPtr<Sprite> sprite(Sprite::create(name));
    Renderer renderer(32, 32, 3);
    sprite->setPosition(16, 16);
    renderer.render(sprite.get());
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (renderer.pixelAt(x, y) != 0xff000000u) return false;
    return true;
  }
  std::string dir_;
  std::vector<std::string> savedPaths_;
};

// Missing, cut short, not a PNG, a damaged header: one line when the picture is asked for, the empty
// texture (size 0), and drawing it draws nothing.
TEST_F(DecodeCacheTest, MissingTruncatedAndUnreadableFilesSayOneLineAtOnceAndDrawNothing) {
  const std::vector<uint8_t> png = good();
  write("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() * 2 / 3)));
  std::vector<uint8_t> header = png;
  header[16 + 3] ^= 0x01;  // the width; the header's CRC no longer fits
  write("bad-header.png", header);
  write("not-a-png.png", {'h', 'e', 'l', 'l', 'o'});

  for (const std::string name : {"absent.png", "cut.png", "bad-header.png", "not-a-png.png"}) {
    SCOPED_TRACE(name);
    TextureCache::getInstance().removeAllTextures();
    LogCapture log;
    Texture2D* t = TextureCache::getInstance().addImage(name);
    EXPECT_TRUE(t->isEmpty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(name), std::string::npos);
    EXPECT_TRUE(name == "absent.png" ? log.lines[0].find("missing") != std::string::npos
                                     : log.lines[0].find("is not a readable PNG: ") != std::string::npos)
        << log.lines[0];
    EXPECT_TRUE(drawsNothing(name));
    EXPECT_EQ(log.lines.size(), 2u);  // the sprite asked again: the picture is not cached
  }
}

// A whole file whose picture data is wrong shows only when the data is decoded: the texture has the
// header's size, and its first reader gets a transparent picture and one line naming the file;
// drawing it again says nothing more.
TEST_F(DecodeCacheTest, BrokenDataAfterAGoodHeaderSaysOneLineAndIsTransparentAtItsSize) {
  const std::vector<uint8_t> png = good(24, 16);
  std::vector<uint8_t> damaged = png;
  damaged[findChunk(damaged, "IDAT") + 20] ^= 0x5a;  // its CRC no longer fits
  write("damaged.png", damaged);
  // The rest have a sound CRC: only the compressed data is wrong.
  std::vector<uint8_t> badFilter((24 * 4 + 1) * 16, 0);
  badFilter[0] = 5;  // no such filter type
  write("garbage.png", withIdat(png, {0x78, 0x9c, 0xff, 0xff, 0x12, 0x34, 0x56, 0x78}));
  write("bad-filter.png", withIdat(png, zlibOf(badFilter)));
  write("short.png", withIdat(png, zlibOf(std::vector<uint8_t>(24 * 4 + 1, 0))));

  for (const std::string name : {"damaged.png", "garbage.png", "bad-filter.png", "short.png"}) {
    SCOPED_TRACE(name);
    const Reference ref = previousDecoder(*FileUtils::readFile(dir_ + "/" + name));
    ASSERT_FALSE(ref.ok);  // the previous decoder refused it too
    LogCapture log;
    RefPtr<Texture2D> t(TextureCache::getInstance().addImage(name));
    EXPECT_EQ(t->getPixelsWide(), 24);
    EXPECT_EQ(t->getPixelsHigh(), 16);
    RefPtr<Sprite> sprite(Sprite::createWithTexture(t.get()));
    EXPECT_EQ(sprite->getContentSize().width, 24);
    EXPECT_EQ(sprite->getContentSize().height, 16);
    EXPECT_TRUE(log.lines.empty());

    EXPECT_TRUE(drawsNothing(name));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(name + " is not a readable PNG: "), std::string::npos) << log.lines[0];
    EXPECT_EQ(pixelsOf(*t), std::vector<uint32_t>(24 * 16, 0u));
    EXPECT_FALSE(t->isOpaque());
    EXPECT_TRUE(drawsNothing(name));
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

// With decoding in the background off, a broken body is found inside addImage, as before the decode
// pool: the empty texture and the same line.
TEST_F(DecodeCacheTest, DecodingOnTheSpotRefusesABrokenBodyAtOnce) {
  write("garbage.png", withIdat(good(), {0x78, 0x9c, 0xff, 0xff, 0x12, 0x34, 0x56, 0x78}));
  TextureCache::getInstance().setDecodeInBackground(false);
  LogCapture log;
  EXPECT_TRUE(TextureCache::getInstance().addImage("garbage.png")->isEmpty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("garbage.png is not a readable PNG: "), std::string::npos) << log.lines[0];
}

// Pictures dropped from the cache and destroyed while their decodes are queued or running, over and
// over: nothing crashes (the sanitizer build watches the lifetimes), and the pictures asked for
// afterwards are whole.
TEST_F(DecodeCacheTest, TexturesDestroyedWhileTheirDecodeRunsAreHarmless) {
  constexpr int kPictures = 8;
  std::vector<Reference> refs;
  for (int i = 0; i < kPictures; ++i) {
    const std::vector<uint8_t> png = writePng(kKinds[i % 2], 300, 200, PNG_ALL_FILTERS, 100 + i);
    write("big" + std::to_string(i) + ".png", png);
    refs.push_back(previousDecoder(png));
  }
  TextureCache& cache = TextureCache::getInstance();
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < kPictures; ++i) cache.addImage("big" + std::to_string(i) + ".png");
    if (round % 3 == 1) cache.addImage("big0.png")->pixelAt(0, 0);  // one awaited, the rest not
    cache.removeAllTextures();
    AutoreleasePool::instance().drain();  // the last references go here
  }
  // One held past the cache's removal is still decoded in full.
  RefPtr<Texture2D> held(cache.addImage("big3.png"));
  cache.removeAllTextures();
  AutoreleasePool::instance().drain();
  EXPECT_EQ(pixelsOf(*held), refs[3].pixels);
  for (int i = 0; i < kPictures; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pixelsOf(*cache.addImage("big" + std::to_string(i) + ".png")), refs[static_cast<std::size_t>(i)].pixels);
  }
}

// A decoding picture read first by several threads at once (as the renderer's bands may): all see
// the same whole pixels; a broken one gives one line, not one per thread.
TEST_F(DecodeCacheTest, FirstReadsFromSeveralThreadsAgree) {
  const std::vector<uint8_t> png = writePng(kKinds[0], 400, 300, PNG_ALL_FILTERS, 9);
  write("shared.png", png);
  write("broken.png", withIdat(good(), {0x78, 0x9c, 0xff, 0xff, 0x12, 0x34, 0x56, 0x78}));
  const Reference ref = previousDecoder(png);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    LogCapture log;
    RefPtr<Texture2D> shared(cache.addImage("shared.png"));
    RefPtr<Texture2D> broken(cache.addImage("broken.png"));
    std::atomic<bool> go{false};
    std::vector<const uint32_t*> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&, i] {
        while (!go.load()) std::this_thread::yield();
        const Texture2D& t = *(i % 2 ? broken : shared);
        seen[i] = i % 3 == 0 ? t.data() : (t.isOpaque(), t.data());
      });
    go.store(true);
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], (i % 2 ? broken : shared)->data());
    EXPECT_EQ(pixelsOf(*shared), ref.pixels);
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

// A decoding picture drawn with a blend that the recording does not look into (its bands are the
// first to read it) comes out as decoded on the spot.
TEST_F(DecodeCacheTest, BandsWaitForAPictureStillDecoding) {
  write("added.png", writePng(kKinds[0], 64, 48, PNG_ALL_FILTERS, 11));
  auto frameWith = [](bool background) {
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.setDecodeInBackground(background);
    RefPtr<Sprite> sprite(Sprite::create("added.png"));
    sprite->setBlendFunc(BlendFunc{gl::ONE, gl::ONE});
    sprite->setPosition(32, 24);
    Renderer renderer(64, 48, 4);
    renderer.render(sprite.get());
    return std::vector<uint32_t>(renderer.pixels(), renderer.pixels() + 64 * 48);
  };
  const std::vector<uint32_t> onTheSpot = frameWith(false);
  for (int round = 0; round < 5; ++round) EXPECT_EQ(frameWith(true), onTheSpot);
}

// A zlib stream whose adler32 is made to fit what it inflates to (when it inflates to its end).
std::vector<uint8_t> withFittingAdler(std::vector<uint8_t> stream) {
  z_stream zs{};
  inflateInit(&zs);
  inflateValidate(&zs, 0);
  std::vector<uint8_t> out(1 << 20);
  zs.next_in = stream.data();
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  if (inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.total_in >= 4) {
    const uint32_t adler = static_cast<uint32_t>(adler32(1, out.data(), static_cast<uInt>(zs.total_out)));
    for (int i = 0; i < 4; ++i) stream[zs.total_in - 4 + i] = static_cast<uint8_t>(adler >> (24 - 8 * i));
  }
  inflateEnd(&zs);
  return stream;
}

// Damaged picture data behind sound CRCs (bytes changed, then every CRC made to fit again): whatever
// our own path makes of it, the decode gives what the previous decoder gives, the same pixels or a
// refusal, and never reads out of bounds (the sanitizer build watches). The damage is also made to
// pass zlib's adler32, which our path does not compute (the CRCs cover the stored bytes; the previous
// decoder refused a mismatch only when it noticed it before the last row was out).
TEST(ImageDecode, DamagedDataBehindSoundCrcsDecodesAsThePreviousDecoderDoes) {
  std::mt19937 random(5);
  int refused = 0;
  const Kind* ours[] = {&kKinds[0], &kKinds[1], &kKinds[2], &kKinds[5], &kKinds[8]};  // our own path's kinds
  for (int round = 0; round < 500; ++round) {
    const Kind& kind = *ours[round % 5];
    std::vector<uint8_t> png = writePng(kind, 9 + round % 13, 6 + round % 5, PNG_ALL_FILTERS, 1000 + round);
    const std::size_t idat = findChunk(png, "IDAT");
    const uint32_t length = (uint32_t{png[idat]} << 24) | (uint32_t{png[idat + 1]} << 16) |
                            (uint32_t{png[idat + 2]} << 8) | png[idat + 3];
    std::vector<uint8_t> data(png.begin() + static_cast<std::ptrdiff_t>(idat + 8),
                              png.begin() + static_cast<std::ptrdiff_t>(idat + 8 + length));
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) data[random() % data.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    if (round % 4 == 3) data.resize(random() % data.size());
    png = withIdat(png, withFittingAdler(data));

    SCOPED_TRACE(round);
    png::Layout layout;
    ASSERT_TRUE(png::scanPng(png.data(), png.size(), &layout));
    ASSERT_TRUE(layout.fast);
    const png::Decoded d = png::decodePng(png.data(), png.size(), layout);
    const Reference ref = previousDecoder(png);
    ASSERT_EQ(d.ok, ref.ok) << png::decodePngReference(png.data(), png.size()).message;  // libpng's verdict
    if (!ref.ok) {
      ++refused;
      continue;
    }
    EXPECT_EQ(std::vector<uint32_t>(d.pixels.get(), d.pixels.get() + ref.pixels.size()), ref.pixels);
  }
  EXPECT_GT(refused, 50);  // the damage did reach the decoder
  EXPECT_LT(refused, 450);
}
