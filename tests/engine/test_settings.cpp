// The settings store: typed values, the JSON file, corrupt files and interrupted flushes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::makeTempDir("settings");
    store().resetForTests(dir);
    logHandle = engine::addLogListener([this](const std::string& l) { logs.push_back(l); });
  }
  void TearDown() override {
    engine::removeLogListener(logHandle);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static SettingsStore& store() { return SettingsStore::getInstance(); }
  std::string file() const { return dir + "/settings.json"; }

  std::string dir;
  std::vector<std::string> logs;
  int logHandle = 0;
};

TEST_F(SettingsTest, AllThreeTypesSurviveAFlushAndReload) {
  const std::vector<std::string> keys = {"IsLocalAppLanguage", "with \"quotes\" and \\", "line\nbreak",
                                         "blank key ", "", "ünïcødé 字"};
  const std::vector<float> floats = {1.0f, 0.1f, -0.0f, 3.4028235e38f, 1e-45f, 1.0f / 3.0f};
  const std::vector<int> ints = {0, 10, -1, INT_MAX, INT_MIN, 42};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    store().setBoolForKey((keys[i] + "/b").c_str(), i % 2 == 0);
    store().setIntegerForKey((keys[i] + "/i").c_str(), ints[i]);
    store().setFloatForKey((keys[i] + "/f").c_str(), floats[i]);
  }
  ASSERT_TRUE(store().flush());
  // Nothing from memory survives a reload: only what the file holds.
  store().resetForTests(testing_support::makeTempDir("settings-other"));
  store().resetForTests(dir);

  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(store().getBoolForKey((keys[i] + "/b").c_str(), i % 2 != 0), i % 2 == 0);
    EXPECT_EQ(store().getIntegerForKey((keys[i] + "/i").c_str(), 7), ints[i]);
    const float f = store().getFloatForKey((keys[i] + "/f").c_str(), 7.0f);
    EXPECT_EQ(std::memcmp(&f, &floats[i], sizeof f), 0) << f << " != " << floats[i];
  }

  // The file is plain JSON with the types kept.
  const auto doc = nlohmann::json::parse(slurp(file()));
  EXPECT_TRUE(doc["IsLocalAppLanguage/b"].is_boolean());
  EXPECT_TRUE(doc["IsLocalAppLanguage/i"].is_number_integer());
  EXPECT_TRUE(doc["IsLocalAppLanguage/f"].is_number_float());  // 1.0 stays a float, not 1
}

TEST_F(SettingsTest, MissingFileKeysAndTypesGiveTheDefault) {
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(store().getBoolForKey("nothing", true));
  EXPECT_FALSE(store().getBoolForKey("nothing"));
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 0);
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID", 5), 5);
  EXPECT_EQ(store().getFloatForKey("Scale_Ratio", 2.5f), 2.5f);
  EXPECT_TRUE(logs.empty()) << "a missing file is normal, not an error";

  // A key read with another type than it was written with gives the default.
  store().setIntegerForKey("k", 3);
  EXPECT_EQ(store().getBoolForKey("k", true), true);
  EXPECT_EQ(store().getFloatForKey("k", 9.0f), 9.0f);
  store().setFloatForKey("k", 1.0f);
  EXPECT_EQ(store().getIntegerForKey("k", 8), 8);
  EXPECT_EQ(store().getFloatForKey("k"), 1.0f);
}

TEST_F(SettingsTest, CorruptFileIsKeptAsideAndDefaultsUsed) {
  const std::vector<std::string> corrupt = {
      "",                            // empty
      "{\"a\": tr",                  // truncated
      "not json at all",             //
      "{\"ok\": true, \"a\": 1",     // cut short after good values
      "[true, 1]",                   // not an object
      "7",                           //
  };
  int n = 0;
  for (const std::string& text : corrupt) {
    SCOPED_TRACE("file: " + text);
    ++n;
    writeText(file(), text);
    logs.clear();
    store().reload();
    EXPECT_FALSE(store().getBoolForKey("ok", false));
    EXPECT_EQ(store().getIntegerForKey("a", -3), -3);
    EXPECT_EQ(logs.size(), 1u);
    const std::string aside = file() + ".corrupt-" + std::to_string(n);
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(slurp(aside), text);  // kept whole, and earlier ones are not overwritten
    EXPECT_FALSE(fs::exists(file()));
  }
  // The store works from defaults and writes a fresh file.
  store().setIntegerForKey("a", 4);
  ASSERT_TRUE(store().flush());
  store().reload();
  EXPECT_EQ(store().getIntegerForKey("a"), 4);
}

TEST_F(SettingsTest, AValueThatFitsNoTypeIsDroppedAloneAndTheRestKept) {
  const std::vector<std::string> bad = {
      "99999999999",     // does not fit an int
      "-2147483649",     //
      "1e300",           // does not fit a float
      "3.4028236e38",    // rounds past the largest float
      "null",            // no type of ours
      "[1]",             //
      "{\"b\": 1}",      //
  };
  for (const std::string& value : bad) {
    SCOPED_TRACE("value: " + value);
    const std::string text = "{\"IsLocalAppLanguage\": true, \"MyMultiLanguageID\": " + value +
                             ", \"Scale_Ratio\": 0.5, \"Ad_Gravity_Bottom\": false, \"id\": \"x\"}";
    writeText(file(), text);
    logs.clear();
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID", -3), -3);
    EXPECT_TRUE(store().getBoolForKey("IsLocalAppLanguage", false));
    EXPECT_EQ(store().getFloatForKey("Scale_Ratio"), 0.5f);
    EXPECT_FALSE(store().getBoolForKey("Ad_Gravity_Bottom", true));
    EXPECT_EQ(store().getStringForKey("id"), "x");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("\"MyMultiLanguageID\""), std::string::npos) << logs[0];
    EXPECT_EQ(slurp(file()), text) << "the file stays where it is";
    EXPECT_FALSE(fs::exists(file() + ".corrupt-1"));
  }

  // Two bad values: one line for each; the next flush writes the kept values without them.
  writeText(file(), R"({"MyMultiLanguageID": 99999999999, "IsLocalAppLanguage": true, "Scale_Ratio": null})");
  logs.clear();
  store().reload();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("\"MyMultiLanguageID\""), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("\"Scale_Ratio\""), std::string::npos) << logs[1];
  ASSERT_TRUE(store().flush());
  EXPECT_EQ(nlohmann::json::parse(slurp(file())), nlohmann::json::parse(R"({"IsLocalAppLanguage": true})"));
}

TEST_F(SettingsTest, InterruptedFlushLeavesThePreviousFileWhole) {
  store().setIntegerForKey("MyMultiLanguageID", 3);
  store().setBoolForKey("IsLocalAppLanguage", true);
  ASSERT_TRUE(store().flush());
  const std::string before = slurp(file());

  // A crash between the temporary write and the rename leaves a stale temporary behind: ignored.
  writeText(file() + ".tmp", "{\"MyMultiLanguageID\": 9, \"half-writ");
  store().reload();
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 3);
  EXPECT_TRUE(logs.empty());

  // A temporary that cannot be written (here a directory stands in its place) fails the flush.
  fs::remove(file() + ".tmp");
  fs::create_directory(file() + ".tmp");
  store().setIntegerForKey("MyMultiLanguageID", 7);
  EXPECT_FALSE(store().flush());
  EXPECT_EQ(slurp(file()), before);
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 7);  // memory keeps the new value
  store().reload();
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 3);

  // Once the obstacle is gone the next flush lands and leaves no temporary.
  fs::remove(file() + ".tmp");
  store().setIntegerForKey("MyMultiLanguageID", 8);
  ASSERT_TRUE(store().flush());
  EXPECT_FALSE(fs::exists(file() + ".tmp"));
  store().reload();
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 8);
}

TEST_F(SettingsTest, NonFiniteFloatsAreRefusedSoTheFileStaysReadable) {
  store().setFloatForKey("Scale_Ratio", 1.5f);
  store().setFloatForKey("Scale_Ratio", std::numeric_limits<float>::quiet_NaN());
  store().setFloatForKey("Scale_Ratio", std::numeric_limits<float>::infinity());
  EXPECT_EQ(store().getFloatForKey("Scale_Ratio"), 1.5f);
  ASSERT_TRUE(store().flush());
  logs.clear();
  store().reload();
  EXPECT_EQ(store().getFloatForKey("Scale_Ratio"), 1.5f);
  EXPECT_TRUE(logs.empty());
}

TEST_F(SettingsTest, ReloadReadsWhatTheHostWrote) {
  store().setIntegerForKey("MyMultiLanguageID", 1);
  ASSERT_TRUE(store().flush());
  writeText(file(), R"({"MyMultiLanguageID": 6, "IsLocalAppLanguage": true, "Scale_Ratio": 0.75})");
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 1);  // not until reload
  store().reload();
  EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 6);
  EXPECT_TRUE(store().getBoolForKey("IsLocalAppLanguage"));
  EXPECT_EQ(store().getFloatForKey("Scale_Ratio"), 0.75f);
}

}  // namespace
