// Particle descriptions, the emission model and how a particle system node places and draws particles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/particle/ParticleConfig.h"
#include "engine/particle/ParticleEmitter.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/time/Scheduler.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// Step size shared by the tests that advance time frame by frame. The per-frame counts below
// depend on it: 600 particles a second, for example, means 10 per update.
constexpr float kFrame = 1.0f / 60.0f;

std::string fixture(const std::string& name) { return testing_support::dataDir() + "/particles/" + name; }

// An unreadable file returns nullopt before the parser runs and leaves `error` as it was, so an
// empty message in a failed assertion points at the path, not at the contents.
std::optional<ParticleConfig> parseFile(const std::string& path, std::string& error) {
  auto bytes = FileUtils::readFile(path);
  if (!bytes) return std::nullopt;
  return parseParticleConfig(reinterpret_cast<const char*>(bytes->data()), bytes->size(), error);
}

// Hands over pointer and length, so an empty string reaches the parser as zero bytes and has to be
// refused there.
std::optional<ParticleConfig> parseText(const std::string& text, std::string& error) {
  return parseParticleConfig(text.data(), text.size(), error);
}

// Wraps key and value pairs in the smallest complete document. The text before `body` is 48
// characters long, which matters to the truncation case below: cutting at 60 ends inside the first
// key, after "<key>maxPart".
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// A still, simple emitter: no motion, no variance, so tests can reason about counts and places.
ParticleConfig stillConfig(int maxParticles, float life, float duration = -1) {
  ParticleConfig c;
  c.maxParticles = maxParticles;
  c.particleLifespan = life;
  // The default of -1 means endless emission, so unless a test passes a duration, the count is
  // limited only by the lifespan and the total.
  c.duration = duration;
  c.startSize = c.finishSize = 10;
  c.textureFileName = fixture("dot.png");
  return c;
}

// Positions pass through float transforms, so they are compared within a thousandth of a point.
// `what` names the stage that failed, since one test calls this several times.
void expectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// Advances in whole frames by calling update() directly, so the system needs neither a parent nor
// a running scheduler. Rounding instead of truncating keeps a quotient just under a whole number
// from losing a frame: 0.25 s gives 15 updates and 0.9 s gives 54.
void step(ParticleSystem* s, float seconds) {
  const int frames = static_cast<int>(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) s->update(kFrame);
}

class ParticleTest : public ::testing::Test {
 protected:
  // The tests do not release the systems they create; draining the pool does that. It comes before
  // the cache is emptied, so the nodes drop their textures first and no picture carries over into
  // the next test.
  void TearDown() override {
    AutoreleasePool::instance().drain();
    TextureCache::getInstance().removeAllTextures();
  }
};

}  // namespace

// --- descriptions ---------------------------------------------------------------------------------

TEST(ParticleConfigTest, ReadsEveryKeyGroup) {
  std::string error;
  auto c = parseFile(fixture("every_key.plist"), error);
  ASSERT_TRUE(c) << error;
  // All values are widened to double so that ints, floats and enums fit in one table. A float such
  // as 0.9f is not exactly the double 0.9, which is why the loop compares within 1e-5.
  struct Case {
    const char* key;
    double got, want;
  };
  // `key` is only the label printed on failure; the expected numbers have to match
  // every_key.plist. Nearly every value differs from its neighbours, so two swapped fields show
  // up.
  const Case cases[] = {
      {"maxParticles", double(c->maxParticles), 50},
      {"duration", c->duration, 2.5},
      {"emitterType", double(int(c->mode)), 0},
      {"angle", c->angle, 90},
      {"angleVariance", c->angleVariance, 10},
      {"speed", c->speed, 100},
      {"speedVariance", c->speedVariance, 20},
      {"gravityx", c->gravity.x, 5},
      {"gravityy", c->gravity.y, -200},
      {"radialAcceleration", c->radialAcceleration, 3},
      {"radialAccelVariance", c->radialAccelerationVariance, 4},
      {"tangentialAcceleration", c->tangentialAcceleration, 6},
      {"tangentialAccelVariance", c->tangentialAccelerationVariance, 7},
      {"particleLifespan", c->particleLifespan, 0.5},
      {"particleLifespanVariance", c->particleLifespanVariance, 0.1},
      {"startParticleSize", c->startSize, 20},
      {"startParticleSizeVariance", c->startSizeVariance, 2},
      {"finishParticleSize", c->finishSize, 8},
      {"finishParticleSizeVariance", c->finishSizeVariance, 1},
      {"rotationStart", c->rotationStart, 15},
      {"rotationStartVariance", c->rotationStartVariance, 5},
      {"rotationEnd", c->rotationEnd, 45},
      {"rotationEndVariance", c->rotationEndVariance, 9},
      {"startColorRed", c->startColor.r, 0.9},
      {"startColorGreen", c->startColor.g, 0.8},
      {"startColorBlue", c->startColor.b, 0.7},
      {"startColorAlpha", c->startColor.a, 0.6},
      {"startColorVarianceRed", c->startColorVariance.r, 0.11},
      {"startColorVarianceGreen", c->startColorVariance.g, 0.12},
      {"startColorVarianceBlue", c->startColorVariance.b, 0.13},
      {"startColorVarianceAlpha", c->startColorVariance.a, 0.14},
      {"finishColorRed", c->finishColor.r, 0.1},
      {"finishColorGreen", c->finishColor.g, 0.2},
      {"finishColorBlue", c->finishColor.b, 0.3},
      {"finishColorAlpha", c->finishColor.a, 0.4},
      {"finishColorVarianceRed", c->finishColorVariance.r, 0.21},
      {"finishColorVarianceGreen", c->finishColorVariance.g, 0.22},
      {"finishColorVarianceBlue", c->finishColorVariance.b, 0.23},
      {"finishColorVarianceAlpha", c->finishColorVariance.a, 0.24},
      {"sourcePositionx", c->sourcePosition.x, 12},
      {"sourcePositiony", c->sourcePosition.y, 34},
      {"sourcePositionVariancex", c->sourcePositionVariance.x, 3},
      {"sourcePositionVariancey", c->sourcePositionVariance.y, 4},
      {"maxRadius", c->maxRadius, 60},
      {"maxRadiusVariance", c->maxRadiusVariance, 6},
      {"minRadius", c->minRadius, 2},
      {"minRadiusVariance", c->minRadiusVariance, 1},
      {"rotatePerSecond", c->rotatePerSecond, 90},
      {"rotatePerSecondVariance", c->rotatePerSecondVariance, 30},
      {"blendFuncSource", double(c->blend.src), 770},
      {"blendFuncDestination", double(c->blend.dst), 1},
  };
  for (const Case& k : cases) EXPECT_NEAR(k.got, k.want, 1e-5) << k.key;
  // The parser keeps the name as written and joins no directory to it. Finding the picture beside
  // the description is left to ParticleSystem::create, which a later test checks.
  EXPECT_EQ(c->textureFileName, "dot.png");
  EXPECT_TRUE(c->textureImageData.empty());
  // 50 / 0.5 = 100 per second. The lifespan variance of 0.1 in the same file plays no part in the
  // rate.
  EXPECT_FLOAT_EQ(c->emissionRate(), 100.0f);  // maxParticles / particleLifespan
}

TEST(ParticleConfigTest, AbsentKeysTakeDefaultsAndValueTypesAreLenient) {
  std::string error;
  auto c = parseFile(fixture("missing_keys.plist"), error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->maxParticles, 10);
  EXPECT_EQ(c->mode, ParticleConfig::Mode::GRAVITY);
  EXPECT_EQ(c->speed, 0);
  EXPECT_EQ(c->duration, -1);  // endless
  EXPECT_EQ(c->startColor, (Color4F{1, 1, 1, 1}));
  EXPECT_EQ(c->blend, BlendFunc::alphaPremultiplied());
  // -1 marks a description that does not choose a position type, which keeps it distinct from an
  // explicit value such as the 2 read below.
  EXPECT_EQ(c->positionType, -1);

  // Radius mode, the long spelling of a variance key, a real written as <integer>, <true/>.
  c = parseText(plist("<key>maxParticles</key><real>12</real><key>particleLifespan</key><integer>3</integer>"
                      "<key>emitterType</key><integer>1</integer>"
                      "<key>radialAccelerationVariance</key><string> 2.5 </string>"
                      "<key>positionType</key><integer>2</integer>"
                      "<key>finishColorAlpha</key><false/><key>startColorAlpha</key><true/>"),
                error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->maxParticles, 12);
  EXPECT_EQ(c->particleLifespan, 3);
  EXPECT_EQ(c->mode, ParticleConfig::Mode::RADIUS);
  // The value was a <string> with spaces on both sides, so this covers both the trimming and the
  // conversion. Exact comparison works because 2.5 has an exact float form.
  EXPECT_EQ(c->radialAccelerationVariance, 2.5f);
  EXPECT_EQ(c->positionType, 2);
  EXPECT_EQ(c->finishColor.a, 0);
  EXPECT_EQ(c->startColor.a, 1);
}

// Each refusal must return nothing and also give a reason that names the offending key or the
// stage that failed, because that text is all an asset author has to go on.
TEST(ParticleConfigTest, RejectsUnusableDescriptions) {
  // The two required keys with usable values. Cases that append to it have a single defect, so the
  // reason they report can only come from the added key.
  const std::string ok = "<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>";
  struct Case {
    const char* name;
    std::string text;
    // Matched as a substring, so the rest of the message may change without breaking the test.
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "not a readable property list"},
      {"truncated", plist(ok).substr(0, 60), "not a readable property list"},
      {"not a plist", "<html><body/></html>", "no <plist><dict>"},
      {"no maxParticles", plist("<key>particleLifespan</key><real>1</real>"), "maxParticles is missing"},
      {"no lifespan", plist("<key>maxParticles</key><integer>5</integer>"), "particleLifespan is missing"},
      {"zero particles", plist("<key>maxParticles</key><integer>0</integer><key>particleLifespan</key><real>1</real>"),
       "maxParticles"},
      {"zero lifespan", plist("<key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>0</real>"),
       "particleLifespan"},
      {"word for a number", plist(ok + "<key>speed</key><real>fast</real>"), "speed is not a number"},
      {"not finite", plist(ok + "<key>angle</key><real>nan</real>"), "angle is not a number"},
      {"overflow", plist(ok + "<key>gravityy</key><real>1e999</real>"), "gravityy is not a number"},
      {"negative blend", plist(ok + "<key>blendFuncSource</key><integer>-1</integer>"), "blend"},
  };
  for (const Case& k : cases) {
    // A new string for every case, so a reason left by the previous one cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(parseText(k.text, error)) << k.name;
    EXPECT_NE(error.find(k.reason), std::string::npos) << k.name << ": " << error;
  }
}

// Too many particles is treated differently from zero: the description is accepted and the count
// lowered to the limit. 1e9 still fits a 32-bit int, so this is about the cap and not about
// integer overflow.
TEST(ParticleConfigTest, HugeParticleCountIsCapped) {
  std::string error;
  auto c = parseText(plist("<key>maxParticles</key><real>1e9</real><key>particleLifespan</key><real>1</real>"), error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->maxParticles, kMaxParticlesLimit);
}

// Pixels are packed with alpha in the top byte, then red, green and blue. Full red at alpha 128 is
// premultiplied to 255 * 128 / 255 = 128, hence 0x80800000; straight alpha would have left
// 0x80ff0000.
TEST(ParticleConfigTest, EmbeddedPictureDecodesToPremultipliedPixels) {
  std::string error;
  auto c = parseFile(fixture("embedded_texture.plist"), error);
  ASSERT_TRUE(c) << error;
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(decodeEmbeddedPicture(c->textureImageData, w, h, pixels, error)) << error;
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // 3 x 2 pixels. This has to be an ASSERT because the next check indexes the vector.
  ASSERT_EQ(pixels.size(), 6u);
  // Red at straight alpha 128 in the file.
  EXPECT_EQ(pixels[0], 0x80800000u);

  // Decoding runs in stages, base64, then gzip, then PNG, and each entry gets through the earlier
  // stages and fails at the one its reason names. The truncated entry is the first half of the
  // data that decoded correctly above.
  struct Bad {
    const char* name;
    std::string data;
    const char* reason;
  };
  const Bad bad[] = {
      {"not base64", "@@@@", "base64"},
      {"not gzip", "aGVsbG8gd29ybGQ=", "gzip"},
      {"truncated gzip", c->textureImageData.substr(0, c->textureImageData.size() / 2), "gzip"},
      // gzip of the text "hello": valid packing, no picture inside.
      {"gzip but no PNG", "H4sIAAAAAAACA8tIzcnJBwCGphA2BQAAAA==", "PNG"},
  };
  for (const Bad& b : bad) {
    // `error` is shared with the calls before it, so it is emptied to make sure the text found
    // below comes from this call.
    error.clear();
    EXPECT_FALSE(decodeEmbeddedPicture(b.data, w, h, pixels, error)) << b.name;
    EXPECT_NE(error.find(b.reason), std::string::npos) << b.name << ": " << error;
  }
}

// --- creating systems -------------------------------------------------------------------------------

TEST_F(ParticleTest, UnusableFilesGiveNullAndOneLogLine) {
  struct Case {
    std::string file;
    const char* says;
  };
  // A file that cannot be found and a file that cannot be parsed must read differently in the log.
  // dot.png does exist, but it is a picture and not a description.
  const Case cases[] = {
      {fixture("no_such_file.plist"), "is missing"},
      {fixture("truncated.plist"), "is unusable"},
      {fixture("dot.png"), "is unusable"},
  };
  for (const Case& k : cases) {
    // Created inside the loop and before create(), so the count of one line applies to this file
    // alone.
    LogCapture log;
    EXPECT_EQ(ParticleSystem::create(k.file), nullptr) << k.file;
    // Stops the test here if nothing was logged, since lines[0] would then be out of range.
    ASSERT_EQ(log.lines.size(), 1u) << k.file;
    EXPECT_NE(log.lines[0].find(k.file), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(k.says), std::string::npos) << log.lines[0];
  }
}

TEST_F(ParticleTest, CreatesFromFileWithTextureBesideIt) {
  LogCapture log;
  ParticleSystem* s = ParticleSystem::create(fixture("every_key.plist"));
  ASSERT_NE(s, nullptr);
  // The streamed lines[0] is evaluated only when the assertion fails, and then the list has at
  // least one entry.
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
  ASSERT_NE(s->getTexture(), nullptr);
  EXPECT_EQ(s->getTexture()->getPixelsWide(), 4);
  // The same pair as 770 and 1 in the description, carried through to the node unchanged.
  EXPECT_EQ(s->getBlendFunc(), (BlendFunc{gl::SRC_ALPHA, gl::ONE}));
  EXPECT_FLOAT_EQ(s->getDuration(), 2.5f);
  EXPECT_EQ(s->getTotalParticles(), 50);
  EXPECT_EQ(s->getPosition(), Vec2(12, 34));  // the description's source position
  // A new system is active at once but holds no particles: emission needs update() to pass time.
  EXPECT_TRUE(s->isActive());
  EXPECT_EQ(s->getParticleCount(), 0);
}

TEST_F(ParticleTest, EmbeddedTextureWinsOverTheFileName) {
  LogCapture log;
  ParticleSystem* s = ParticleSystem::create(fixture("embedded_texture.plist"));
  ASSERT_NE(s, nullptr);
  // The named file does not exist; it is not even looked at.
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
  // 3 x 2 is the size of the embedded picture, so the texture can only have come from the data
  // inside the description.
  EXPECT_EQ(s->getTexture()->getPixelsWide(), 3);
  EXPECT_EQ(s->getTexture()->getPixelsHigh(), 2);
}

// A texture problem is less serious than a bad description: create() logs one line and returns a
// system with an empty texture, never a null one, so getTexture() can be used without a check.
TEST_F(ParticleTest, MissingOrBrokenTexturesStillGiveASystem) {
  struct Case {
    const char* name;
    const char* texture;
    const char* says;
  };
  const Case cases[] = {
      {"no texture key", "", "names no texture"},
      {"missing picture", "<key>textureFileName</key><string>nothing_here.png</string>", "nothing_here.png"},
      {"broken embedded data", "<key>textureImageData</key><string>@@@</string>", "base64"},
  };
  for (const Case& k : cases) {
    // A directory made for this case holds nothing but the description, so nothing_here.png cannot
    // turn up beside it.
    const std::string dir = testing_support::makeTempDir("particles");
    const std::string path = dir + "/p.plist";
    const std::string text =
        plist(std::string("<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>") +
              k.texture);
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, text.data(), text.size()));
    LogCapture log;
    ParticleSystem* s = ParticleSystem::create(path);
    ASSERT_NE(s, nullptr) << k.name;
    ASSERT_EQ(log.lines.size(), 1u) << k.name;
    EXPECT_NE(log.lines[0].find(k.says), std::string::npos) << k.name << ": " << log.lines[0];
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isEmpty());
    // 10 particles over a 1 s life is 10 a second, so about 5 are alive after half a second.
    step(s, 0.5f);
    EXPECT_GT(s->getParticleCount(), 0) << k.name;  // it still simulates
  }
}

// --- emission ------------------------------------------------------------------------------------

TEST_F(ParticleTest, EmitsMaxParticlesOverLifespanPerSecond) {
  ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(100, 2));  // 50 per second
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->getEmissionRate(), 50);
  struct Mark {
    float at;
    int count;
  };
  float t = 0;
  for (Mark m : {Mark{0.5f, 25}, Mark{1.0f, 50}, Mark{1.5f, 75}}) {
    // The marks are absolute times while step() takes an interval, so only the difference from the
    // last mark is run.
    step(s, m.at - t);
    t = m.at;
    // One particle of slack, because a birth due exactly on a frame boundary may fall on either
    // side of it through float rounding.
    EXPECT_NEAR(s->getParticleCount(), m.count, 1) << "at " << m.at;
  }
  // Particles die after their life: births and deaths balance at the total.
  step(s, 3.0f);
  // By now 4.5 s have passed, more than two lifespans, so 50 births and 50 deaths a second cancel
  // out. The next line allows no slack upwards: the total is a hard limit.
  EXPECT_NEAR(s->getParticleCount(), 100, 1);
  EXPECT_LE(s->getParticleCount(), 100);
}

TEST_F(ParticleTest, CountNeverExceedsTheTotalAndAFullSystemSavesNothingUp) {
  ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(20, 1));
  // Lowering the total leaves the rate at 20 a second. In 0.9 s that makes 18 due, and none of the
  // five has reached its 1 s life, so the system stays full throughout.
  s->setTotalParticles(5);
  EXPECT_EQ(s->getTotalParticles(), 5);
  step(s, 0.9f);  // 18 due, room for 5
  EXPECT_EQ(s->getParticleCount(), 5);
  // Room for more: emission goes on at the rate, not in a burst of the 13 that were due meanwhile.
  s->setTotalParticles(20);
  s->update(kFrame);
  // One frame at 20 a second is a third of a particle, so the count should barely move from 5. Had
  // the waiting births been saved up, it would jump towards 18.
  EXPECT_LE(s->getParticleCount(), 7);
  // Lowering the total below the live count drops the surplus at once, with no update() in
  // between.
  s->setTotalParticles(2);
  EXPECT_EQ(s->getParticleCount(), 2);
}

TEST_F(ParticleTest, DurationEndStopsEmittingAndKeepsTheNode) {
  Node* parent = Node::create();
  // The test needs the parent until the end, so it takes its own reference and gives it back on
  // the last line.
  parent->retain();
  ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(100, 2, 0.5f));
  parent->addChild(s);
  step(s, 0.5f);
  EXPECT_FALSE(s->isActive());
  EXPECT_NEAR(s->getParticleCount(), 25, 1);
  const int emitted = s->getParticleCount();
  // At 1.5 s the oldest particle is still under its 2 s life, so an unchanged count means no
  // births rather than births matching deaths.
  step(s, 1.0f);
  EXPECT_EQ(s->getParticleCount(), emitted);  // no new ones, the old ones live on
  // The last particle was born at about 0.5 s and dies at about 2.5 s; this runs to 2.6 s.
  step(s, 1.1f);
  EXPECT_EQ(s->getParticleCount(), 0);
  EXPECT_EQ(s->getParent(), parent);  // nothing removes a finished system
  parent->release();
}

TEST_F(ParticleTest, StopLetsLiveParticlesFinish) {
  ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(100, 1));
  step(s, 0.5f);
  const int live = s->getParticleCount();
  // About 50 are expected after half a second at 100 a second; the lower bound only makes sure
  // there is something left to finish.
  ASSERT_GT(live, 40);
  s->stopSystem();
  EXPECT_FALSE(s->isActive());
  step(s, 0.25f);
  EXPECT_LE(s->getParticleCount(), live);
  EXPECT_GT(s->getParticleCount(), 0);
  // The clock reaches 1.55 s, past the 1.5 s at which a particle born just before the stop ends
  // its life.
  step(s, 0.8f);
  EXPECT_EQ(s->getParticleCount(), 0);
  step(s, 1.0f);
  EXPECT_EQ(s->getParticleCount(), 0);  // and it stays stopped
}

TEST_F(ParticleTest, ResetClearsAndStartsTheDurationAgain) {
  ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(100, 2, 0.5f));
  // Twice the duration, so emission has ended, but the 25 particles live 2 s and are still there.
  // The zero after the reset therefore comes from clearing and not from old age.
  step(s, 1.0f);
  ASSERT_FALSE(s->isActive());
  s->resetSystem();
  EXPECT_TRUE(s->isActive());
  EXPECT_EQ(s->getParticleCount(), 0);
  step(s, 0.5f);
  EXPECT_NEAR(s->getParticleCount(), 25, 1);  // a whole duration's worth again
  EXPECT_FALSE(s->isActive());

  // Reset while emitting, every frame: each frame starts from nothing.
  ParticleSystem* busy = ParticleSystem::createWithConfig(stillConfig(600, 1));  // 10 per frame
  // Without the clearing, five frames would add up to 50 particles. Staying near 10 shows that
  // each reset discards the previous frame's births.
  for (int i = 0; i < 5; ++i) {
    busy->resetSystem();
    busy->update(kFrame);
    EXPECT_NEAR(busy->getParticleCount(), 10, 1);
  }
}

TEST_F(ParticleTest, EmissionClockRunsOnlyInTheRunningTree) {
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  Node* root = Node::create();
  root->retain();
  ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(60, 1));  // one per frame
  // Time goes through the Director's scheduler here instead of update(), because the subject is
  // whether the system is scheduled at all.
  for (int i = 0; i < 10; ++i) scheduler->update(kFrame);
  EXPECT_EQ(s->getParticleCount(), 0);  // not in a running tree: nothing steps it
  // The root has to be running before the child is added; joining a running tree is what starts
  // the system's clock.
  root->onEnter();
  root->addChild(s);
  for (int i = 0; i < 10; ++i) scheduler->update(kFrame);
  EXPECT_NEAR(s->getParticleCount(), 10, 1);
  root->onExit();
  const int frozen = s->getParticleCount();
  // Ten more frames would bring the count to about 20 if the system were still being stepped.
  for (int i = 0; i < 10; ++i) scheduler->update(kFrame);
  EXPECT_EQ(s->getParticleCount(), frozen);
  // The scheduler belongs to the Director and outlives this test, so the tree is cleaned up before
  // its last reference goes.
  root->cleanup();
  root->release();
}

// --- the particles themselves -----------------------------------------------------------------------

TEST_F(ParticleTest, ColourSizeAndRotationGoFromStartToFinish) {
  ParticleConfig c = stillConfig(1, 1);
  c.startColor = {1, 0, 0.5f, 1};
  c.finishColor = {0, 1, 0.5f, 0};
  c.startSize = 40;
  c.finishSize = 20;
  c.rotationStart = 0;
  c.rotationEnd = 90;
  ParticleSystem* s = ParticleSystem::createWithConfig(c);
  s->update(1.0f);  // emits the only particle, at age 0
  ASSERT_EQ(s->getParticleCount(), 1);
  // A reference into the emitter, not a copy: the checks after the next update() read the same
  // particle's new values through it.
  const Particle& p = s->getEmitter().particle(0);
  EXPECT_FLOAT_EQ(p.size, 40);
  EXPECT_FLOAT_EQ(p.color.r, 1);
  // Half of the 1 s life, so every value is midway: size 40 + (20 - 40) * 0.5 = 30 and rotation
  // 45. Blue starts and ends at 0.5 and must not move.
  s->update(0.5f);
  EXPECT_NEAR(p.size, 30, 1e-4);
  EXPECT_NEAR(p.color.r, 0.5, 1e-5);
  EXPECT_NEAR(p.color.g, 0.5, 1e-5);
  EXPECT_NEAR(p.color.b, 0.5, 1e-5);
  EXPECT_NEAR(p.color.a, 0.5, 1e-5);
  EXPECT_NEAR(p.rotation, 45, 1e-4);

  c.finishSize = -1;  // keep the start size
  ParticleSystem* same = ParticleSystem::createWithConfig(c);
  same->update(1.0f);
  same->update(0.5f);
  // Treating -1 as a real size would give 40 + (-1 - 40) * 0.5 = 19.5 at this age.
  EXPECT_FLOAT_EQ(same->getEmitter().particle(0).size, 40);
}

TEST_F(ParticleTest, GravityAndRadiusModesMoveParticles) {
  // One particle over a 10 s life is a rate of 0.1 a second, so a single update of 10 s brings out
  // exactly one, at age 0.
  ParticleConfig g = stillConfig(1, 10);
  g.angle = 90;  // up
  g.speed = 100;
  g.gravity = {0, -100};
  ParticleSystem* s = ParticleSystem::createWithConfig(g);
  s->setPositionType(ParticleSystem::PositionType::GROUPED);
  s->update(10.0f);  // emit
  // Gravity is applied step by step, so small steps are needed to stay near the exact 100 - 50 =
  // 50. With steps of 0.01 s, simple integration ends at 49.5 or 50.5 depending on whether speed
  // or position is advanced first, hence the tolerance of 1.
  for (int i = 0; i < 100; ++i) s->update(0.01f);
  // v = 100 - 100 t; after 1 s the particle stands near its peak at 50 points up.
  EXPECT_NEAR(s->getParticlePosition(0).x, 0, 1e-3);
  EXPECT_NEAR(s->getParticlePosition(0).y, 50, 1.0);

  // In this mode the position comes from an angle and a radius that shrinks from maxRadius to
  // minRadius over the life. After 1 s of 2 the radius is 50 and the angle 90 degrees, which puts
  // the particle at (0, 50).
  ParticleConfig r = stillConfig(1, 2);
  r.mode = ParticleConfig::Mode::RADIUS;
  r.angle = 0;
  r.maxRadius = 100;
  r.minRadius = 0;
  r.rotatePerSecond = 90;
  ParticleSystem* ring = ParticleSystem::createWithConfig(r);
  ring->setPositionType(ParticleSystem::PositionType::GROUPED);
  ring->update(2.0f);
  EXPECT_NEAR(ring->getParticlePosition(0).x, 100, 1e-3);
  ring->update(1.0f);  // a quarter turn counter-clockwise, radius halfway
  EXPECT_NEAR(ring->getParticlePosition(0).x, 0, 1e-3);
  EXPECT_NEAR(ring->getParticlePosition(0).y, 50, 1e-3);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  ParticleConfig c = stillConfig(50, 1);
  c.speed = 80;
  c.speedVariance = 40;
  c.angleVariance = 180;
  c.startSizeVariance = 5;
  auto run = [&](uint64_t seed) {
    // The random generator is shared by all systems, so it is reseeded at the start of each run,
    // before anything can draw from it.
    seedRandom(seed);
    ParticleSystem* s = ParticleSystem::createWithConfig(c);
    s->setPositionType(ParticleSystem::PositionType::GROUPED);
    step(s, 0.5f);
    std::vector<float> out;
    for (int i = 0; i < s->getParticleCount(); ++i) {
      out.push_back(s->getParticlePosition(i).x);
      out.push_back(s->getParticlePosition(i).y);
      out.push_back(s->getEmitter().particle(i).size);
    }
    return out;
  };
  // The runs happen in this order, and the second follows directly on the numbers used up by the
  // first, so equal results show that seeding resets the generator completely.
  const auto a = run(7), b = run(7), other = run(8);
  // Two empty lists would also compare equal, so emptiness is ruled out first.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
}

// The three types differ in the space a live particle is fixed to: FREE stays put in the world,
// RELATIVE stays put in the parent and so follows only the parent, and GROUPED moves with the
// emitter itself.
TEST_F(ParticleTest, PositionTypesWhenTheEmitterOrItsParentMoves) {
  using PT = ParticleSystem::PositionType;
  struct Case {
    PT type;
    Vec2 afterEmitterMoves;  // world position of the first particle
    Vec2 afterParentMoves;
  };
  // The emitter starts at (100, 100) in a parent at (0, 0); then the emitter moves by (200, 0), then
  // the parent moves by (0, 50).
  const Case cases[] = {
      {PT::FREE, {100, 100}, {100, 100}},
      {PT::RELATIVE, {100, 100}, {100, 150}},
      {PT::GROUPED, {300, 100}, {300, 150}},
  };
  for (const Case& k : cases) {
    // Adds the type's number to every failure inside the loop, since the stage names are the same
    // for all three.
    SCOPED_TRACE(static_cast<int>(k.type));
    Node* parent = Node::create();
    parent->retain();
    ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(1, 10));
    // Chosen before the first update(), so the particle is emitted under the type being tested.
    s->setPositionType(k.type);
    EXPECT_EQ(s->getPositionType(), k.type);
    s->setPosition(100, 100);
    parent->addChild(s);
    s->update(10.0f);
    ASSERT_EQ(s->getParticleCount(), 1);
    // getParticlePosition() answers in the node's own space, which moves with the emitter; only
    // after conversion can the three types be compared.
    auto world = [s](int i) { return s->convertToWorldSpace(s->getParticlePosition(i)); };
    expectNear(world(0), {100, 100}, "at emission");
    s->setPosition(300, 100);
    s->update(kFrame);
    expectNear(world(0), k.afterEmitterMoves, "after the emitter moved");
    parent->setPosition(0, 50);
    s->update(kFrame);
    expectNear(world(0), k.afterParentMoves, "after the parent moved");
    // New particles always start at the emitter.
    s->setTotalParticles(2);
    // 1000 a second for 0.002 s makes two births due, but the total of 2 leaves room for one. It
    // takes index 1, behind the old particle, and starts at the emitter: (300, 100) plus the
    // parent's (0, 50).
    s->setEmissionRate(1000);
    s->update(0.002f);
    ASSERT_EQ(s->getParticleCount(), 2);
    expectNear(world(1), {300, 150}, "a new particle");
    parent->release();
  }
}

// --- drawing ---------------------------------------------------------------------------------------

namespace {

// The arguments of one drawTexture call that the drawing test looks at.
struct Quad {
  Size size;
  AffineTransform toTarget;
  Color4B modulate;
  BlendFunc blend;
  // The middle of the quad does not depend on how the particle is turned, so position can be
  // checked apart from rotation.
  Vec2 centre() const { return toTarget.apply(Vec2(size.width / 2, size.height / 2)); }
};

// Stands in for a real renderer: it paints nothing and appends each textured quad in draw order.
// Solid fills and colour masks are ignored, so `quads` counts particles only. Nothing empties the
// list between visits; the test does that itself.
class RecordingContext : public RenderContext {
 public:
  void drawTexture(const Texture2D&, const Rect&, const Size& quadSize, const AffineTransform& quadToTarget,
                   Color4B modulate, BlendFunc blend, bool, bool) override {
    quads.push_back({quadSize, quadToTarget, modulate, blend});
  }
  void fillRect(const Size&, const AffineTransform&, Color4B, BlendFunc) override {}
  void setColorMask(bool, bool, bool, bool) override {}
  std::vector<Quad> quads;
};

}  // namespace

TEST_F(ParticleTest, DrawsEachParticleAsAQuadThroughTheNodeTransform) {
  ParticleConfig c = stillConfig(1, 10);
  c.startSize = c.finishSize = 8;
  c.startColor = c.finishColor = {1, 0.5f, 0, 1};
  c.rotationStart = c.rotationEnd = 90;
  c.blend = BlendFunc::additive();
  ParticleSystem* s = ParticleSystem::createWithConfig(c);
  // The texture must not be empty, because a system with an empty one draws nothing, as the end of
  // this test checks.
  s->setTexture(Texture2D::createWithPixels(2, 2, std::vector<uint32_t>(4, 0xffffffffu)));
  s->setPositionType(ParticleSystem::PositionType::FREE);
  Node* parent = Node::create();
  parent->retain();
  parent->addChild(s);
  s->setPosition(100, 50);
  s->setScale(2, 3);
  s->update(10.0f);
  s->setPosition(200, 50);  // free particles stay behind

  RecordingContext ctx;
  const AffineTransform windowToTarget = AffineTransform::translation(0, 10);
  // Visited with no update() after the move, so drawing itself has to make up for the emitter's
  // new position.
  parent->visit(ctx, windowToTarget);
  ASSERT_EQ(ctx.quads.size(), 1u);
  const Quad& q = ctx.quads[0];
  EXPECT_EQ(q.size, Size(8, 8));
  EXPECT_NEAR(q.centre().x, 100, 1e-3);
  // The particle was emitted at y = 50 and the window transform adds 10. The node's scale does not
  // shift it, because it sits where the node's origin was at emission.
  EXPECT_NEAR(q.centre().y, 60, 1e-3);
  // Green 0.5 becomes 127.5 and is rounded up to 128.
  EXPECT_EQ(q.modulate, (Color4B{255, 128, 0, 255}));
  EXPECT_EQ(q.blend, BlendFunc::additive());  // passed through as given
  // Scaled by the node (2, 3), turned a quarter clockwise: the quad's x edge points down, 16 long.
  const Vec2 edge = q.toTarget.apply(Vec2(8, 0)) - q.toTarget.apply(Vec2(0, 0));
  // The particle turns first and the node scales afterwards: the edge (8, 0) becomes (0, -8), and
  // the y scale of 3 stretches it to (0, -24). In the opposite order the length would be 16.
  EXPECT_NEAR(edge.x, 0, 1e-3);
  EXPECT_NEAR(edge.y, -24, 1e-3);

  // Node opacity and tint modulate every particle; hidden and empty-textured systems draw nothing.
  s->setOpacity(128);
  s->setColor({255, 0, 255});
  ctx.quads.clear();
  parent->visit(ctx, windowToTarget);
  ASSERT_EQ(ctx.quads.size(), 1u);
  // Green is 128 * 0 / 255 = 0 and alpha 255 * 128 / 255 = 128. Red stays at 255, so opacity goes
  // into alpha only and the colour is not premultiplied here.
  EXPECT_EQ(ctx.quads[0].modulate, (Color4B{255, 0, 0, 128}));
  s->setVisible(false);
  ctx.quads.clear();
  parent->visit(ctx, windowToTarget);
  EXPECT_TRUE(ctx.quads.empty());
  // Made visible again so that the empty texture is the only thing left that can suppress the
  // drawing.
  s->setVisible(true);
  s->setTexture(Texture2D::createEmpty());
  parent->visit(ctx, windowToTarget);
  EXPECT_TRUE(ctx.quads.empty());
  parent->release();
}

// The game's own descriptions, as the asset generator writes them, all load and emit cleanly.
TEST_F(ParticleTest, EveryGeneratedDescriptionLoads) {
  const std::string dir = testing_support::assetDir();
  FileUtils& files = FileUtils::instance();
  // FileUtils is a single shared instance, so the search paths are remembered here and put back
  // after the loop.
  const auto saved = files.searchPaths();
  files.setSearchPaths({dir});
  // Bare names, resolved through the search path set above. They must match the generated files
  // character for character, including the space in one of them.
  const char* names[] = {"BrokenPipeWater.plist", "camera.plist", "CarSmokeParticle.plist",
                         "Dust_Particale_Roller.plist", "dust_particles_big.plist", "FinalStoneParticles2.plist",
                         "Leaves_Falling.plist", "PhaseCompleteParticle.plist", "PipeWaterParticles.plist",
                         "Play_Tap_Particle.plist", "Rain_Big.plist", "showerFrompipe .plist",
                         "ToolCompleteParticle.plist", "Wheel_Smoke_Particle.plist"};
  for (const char* name : names) {
    // A file that was not generated is recorded as a failure and skipped, so one run still reports
    // on all the others.
    if (!files.isFileExist(name)) {
      ADD_FAILURE() << name << " was not generated into " << dir;
      continue;
    }
    LogCapture log;
    ParticleSystem* s = ParticleSystem::create(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(log.lines.empty()) << name << ": " << log.lines[0];
    EXPECT_FALSE(s->getTexture()->isEmpty()) << name;
    // Six frames, so each description has to emit its first particle within a tenth of a second.
    step(s, 0.1f);
    EXPECT_GT(s->getParticleCount(), 0) << name;
  }
  files.setSearchPaths(saved);
}
