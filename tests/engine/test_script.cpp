// The desktop host's script language and command line, run against a recording driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/Options.h"
#include "desktop/Script.h"
#include "engine/base/Log.h"

using desktop::ScriptCommand;
using desktop::ScriptDriver;
using Kind = ScriptCommand::Kind;

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A script that fails to
// parse therefore marks the test failed and comes back as an empty list, so callers check the size
// before they index.
std::vector<ScriptCommand> parseOk(const std::string& text) {
  desktop::ScriptError error;
  auto commands = desktop::parseScript(text, error);
  EXPECT_TRUE(commands.has_value()) << "line " << error.line << ": " << error.message;
  return commands.value_or(std::vector<ScriptCommand>{});
}

// Records what the runner asks for, one string per event; "F" is a frame.
struct RecordingDriver : ScriptDriver {
  std::vector<std::string> events;
  // Kept apart from events, so a shot never shows up in the event order a test compares.
  std::vector<std::string> shots;
  bool shotResult = true;
  int framesLeft = -1;  // >= 0: the window closes after that many frames

  // The frame is recorded before the closing check, so the call that returns false counts too:
  // framesLeft = 2 gives true, true, false and three "F" events.
  bool frame() override {
    events.push_back("F");
    if (framesLeft == 0) return false;
    if (framesLeft > 0) --framesLeft;
    return true;
  }
  // Fixed at 60 frames a second, the rate behind every frame count expected below: 0.5 s is 30
  // frames.
  double frameInterval() const override { return 1.0 / 60; }
  // Coordinates are cut to whole numbers, so 3.5 would be recorded as 3; run tests should use
  // points that land on integers.
  void touch(Phase phase, engine::Vec2 p) override {
    const char* name = phase == Phase::Began ? "down" : phase == Phase::Moved ? "move" : "up";
    events.push_back(std::string(name) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                     std::to_string(static_cast<int>(p.y)));
  }
  void back() override { events.push_back("back"); }
  bool shot(const std::string& path) override {
    shots.push_back(path);
    return shotResult;
  }
  int frames() const {
    int n = 0;
    for (const auto& e : events) n += e == "F";
    return n;
  }
};

// Each call gets a fresh runner. Tests that follow what an expect has already taken from one run
// to the next hold their own runner instead.
int runScript(const std::string& text, RecordingDriver& driver, const std::string& shotsDir = "") {
  desktop::ScriptRunner runner;
  return runner.run(parseOk(text), driver, shotsDir);
}

}  // namespace

TEST(ScriptParse, EveryCommandWithCommentsAndBlankLines) {
  const auto c = parseOk(
      "# a comment\n"
      "\n"
      "  wait 1.5   # trailing comment\n"
      "tap 10 20\n"
      "down 1 2\r\n"
      "move 3.5 4\n"
      "up 5 6\n"
      "drag 1 2 3 4 0.25\n"
      "back\n"
      "shot out dir/frame one.png\n"
      "expect text with # hash and  two blanks\n"
      "quit\n");
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0].kind, Kind::Wait);
  EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, Kind::Tap);
  EXPECT_FLOAT_EQ(c[1].a.y, 20);
  EXPECT_EQ(c[3].kind, Kind::Move);
  EXPECT_FLOAT_EQ(c[3].a.x, 3.5f);
  EXPECT_EQ(c[5].kind, Kind::Drag);
  EXPECT_FLOAT_EQ(c[5].b.x, 3);
  EXPECT_DOUBLE_EQ(c[5].seconds, 0.25);
  // A shot path runs to the end of its line, inner blanks included.
  EXPECT_EQ(c[7].text, "out dir/frame one.png");
  // Log lines may hold '#', so expect keeps the whole rest of its line.
  EXPECT_EQ(c[8].text, "text with # hash and  two blanks");
  EXPECT_EQ(c[9].kind, Kind::Quit);
  EXPECT_EQ(c[9].line, 12);
}

TEST(ScriptParse, MalformedLinesNameTheirLine) {
  // Covers missing and extra arguments, non-numbers, negative and too long times, a wrong image
  // extension, unknown words and wrong case. 1e999 is written as a number but overflows a double.
  const std::vector<std::string> bad = {
      "wait",        "wait -1",         "wait abc",     "wait 1 2",     "wait 100000", "wait nan",
      "tap 1",       "tap 1 2 3",       "tap x 2",      "down",         "move 1",      "up 1 2 3",
      "drag 1 2 3 4", "drag 1 2 3 4 -1", "back now",    "quit 1",       "shot",        "shot frame.jpg",
      "expect",      "expect-not",      "jump 1 2",     "Tap 1 2",      "tap 1e999 2",
  };
  for (const std::string& line : bad) {
    desktop::ScriptError error;
    // The bad line sits third between valid ones, so the reported line must count the comment, and
    // one bad line must discard the whole script rather than return the good part.
    const auto c = desktop::parseScript("wait 1\n# ok\n" + line + "\nwait 1\n", error);
    EXPECT_FALSE(c.has_value()) << line;
    EXPECT_EQ(error.line, 3) << line;
    EXPECT_FALSE(error.message.empty()) << line;
  }
}

TEST(ScriptRun, EachInputCommandGetsFramesOfItsOwn) {
  RecordingDriver d;
  EXPECT_EQ(runScript("tap 10 20\ndown 1 2\nmove 3 4\nup 5 6\nback\n", d), 0);
  // A tap takes two frames, one after the press and one after the release, so the engine sees them
  // in separate frames. The other inputs take one each.
  const std::vector<std::string> want = {"down 10,20", "F", "up 10,20", "F", "down 1,2", "F",
                                         "move 3,4",   "F", "up 5,6",   "F", "back",     "F"};
  EXPECT_EQ(d.events, want);
}

TEST(ScriptRun, DragMovesOncePerFrameAndEndsOnTheLastPoint) {
  RecordingDriver d;
  EXPECT_EQ(runScript("drag 0 0 60 30 0.05\n", d), 0);  // 3 frames of moves
  // 0.05 s * 60 = 3 moves, each a third of the way: 20,10 then 40,20 then 60,30. The release
  // repeats the end point and has its own frame.
  const std::vector<std::string> want = {"down 0,0", "F", "move 20,10", "F", "move 40,20", "F",
                                         "move 60,30", "F", "up 60,30", "F"};
  EXPECT_EQ(d.events, want);

  RecordingDriver zero;
  EXPECT_EQ(runScript("drag 0 0 10 10 0\n", zero), 0);  // still one move to the end point
  EXPECT_EQ(zero.events, (std::vector<std::string>{"down 0,0", "F", "move 10,10", "F", "up 10,10", "F"}));
}

TEST(ScriptRun, WaitStepsWholeFrames) {
  // Time is rounded to the nearest frame: 0.009 * 60 = 0.54 gives 1, while 0.008 * 60 = 0.48 gives
  // 0.
  for (auto [text, frames] : std::vector<std::pair<std::string, int>>{
           {"wait 0", 0}, {"wait 1", 60}, {"wait 0.5", 30}, {"wait 0.009", 1}, {"wait 0.008", 0}}) {
    RecordingDriver d;
    EXPECT_EQ(runScript(text, d), 0);
    EXPECT_EQ(d.frames(), frames) << text;
  }
}

TEST(ScriptRun, ExpectSeesOnlyLinesSinceTheLastExpect) {
  // A process-wide switch that must be turned back on at the end. The checks between are EXPECT,
  // which carry on after a failure, so that last line is still reached.
  engine::setLogToStderr(false);
  RecordingDriver d;
  desktop::ScriptRunner runner;
  engine::logLine("launch said hello");
  const auto c = parseOk(
      "expect hello\n"     // logged before the first command: holds
      "expect hello\n"     // already taken by the expect above: fails
      "expect nothing\n"   // fails, and still counts as the last expect
      "wait 0\n");
  // Two expects fail here and the result is still 1: it is a status, not a count of failures.
  EXPECT_EQ(runner.run(c, d, ""), 1);
  engine::logLine("later line");
  // The same runner sees a line logged between runs, and the failures of the earlier run don't
  // carry over.
  EXPECT_EQ(runner.run(parseOk("expect later\n"), d, ""), 0);
  engine::setLogToStderr(true);
}

// A refusal: the text must not have been logged since the last expect of either kind.
TEST(ScriptRun, ExpectNotFailsOnlyWhenTheTextWasLoggedSinceTheLastExpect) {
  engine::setLogToStderr(false);
  RecordingDriver d;
  desktop::ScriptRunner runner;
  engine::logLine("site opened");
  EXPECT_EQ(runner.run(parseOk("expect-not opened\n"), d, ""), 1);
  EXPECT_EQ(runner.run(parseOk("expect-not opened\n"), d, ""), 0);  // taken by the failed one above
  engine::logLine("site opened");
  // The passing expect takes the "site opened" line, so expect-not finds nothing left although
  // that line holds its text.
  EXPECT_EQ(runner.run(parseOk("expect site\nexpect-not opened\n"), d, ""), 0);
  engine::setLogToStderr(true);
}

TEST(ScriptRun, QuitStopsTheScriptAndKeepsFailures) {
  engine::setLogToStderr(false);
  RecordingDriver d;
  EXPECT_EQ(runScript("expect never logged\nquit\nexpect never logged\n", d), 1);
  RecordingDriver d2;
  EXPECT_EQ(runScript("wait 0.1\nquit\ntap 1 1\n", d2), 0);
  // 0.1 s is 6 frames; a tap run after quit would have made it 8.
  EXPECT_EQ(d2.frames(), 6);
  engine::setLogToStderr(true);
}

TEST(ScriptRun, ShotsGoIntoTheShotsDirUnlessAbsoluteAndAFailedShotFails) {
  RecordingDriver d;
  // TempDir() ends with a path separator, so the name is appended directly.
  const std::string dir = ::testing::TempDir() + "script-shots";
  EXPECT_EQ(runScript("shot a.png\nshot sub/b.png\nshot /tmp/c.png\n", d, dir), 0);
  ASSERT_EQ(d.shots.size(), 3u);
  EXPECT_EQ(d.shots[0], dir + "/a.png");
  EXPECT_EQ(d.shots[1], dir + "/sub/b.png");
  EXPECT_EQ(d.shots[2], "/tmp/c.png");

  RecordingDriver failing;
  failing.shotResult = false;
  EXPECT_EQ(runScript("shot a.png\n", failing, dir), 1);
}

TEST(ScriptRun, AClosedWindowEndsTheRun) {
  RecordingDriver d;
  d.framesLeft = 2;
  EXPECT_EQ(runScript("wait 10\ntap 1 1\n", d), 0);
  // The wait asks for 600 frames but stops at the third, which reports the closed window. No touch
  // follows, and closing counts as success.
  EXPECT_EQ(d.frames(), 3);
  EXPECT_EQ(d.events.back(), "F");
}

TEST(HostOptions, ParsesEveryOptionAndRejectsBadValues) {
  std::string error;
  auto o = desktop::parseOptions({"--size", "1136x640", "--lang", "fr", "--data-dir", "/tmp/d", "--assets", "/a",
                                  "--seed", "42", "--headless", "--script", "s.script", "--shots-dir", "shots",
                                  "--frames-per-second-cap", "30"},
                                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->width, 1136);
  EXPECT_EQ(o->height, 640);
  EXPECT_EQ(o->lang, "fr");
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->assetsDir, "/a");
  EXPECT_EQ(o->seed, 42u);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->script, "s.script");
  EXPECT_EQ(o->shotsDir, "shots");
  EXPECT_DOUBLE_EQ(o->fpsCap, 30);

  // The cap's value is optional: the next word is another option, so it isn't taken as the value.
  // The cap stays 0, a value that is refused when given explicitly.
  auto flagOnly = desktop::parseOptions({"--frames-per-second-cap", "--size", "568x320"}, error);
  ASSERT_TRUE(flagOnly) << error;
  EXPECT_EQ(flagOnly->width, 568);
  EXPECT_DOUBLE_EQ(flagOnly->fpsCap, 0);

  // --headless is refused alone but accepted above together with a script.
  const std::vector<std::vector<std::string>> bad = {
      {"--size", "1024"},   {"--size", "0x768"},    {"--size", "1024x-1"}, {"--size", "99999x10"},
      {"--size"},           {"--seed", "-1"},       {"--seed", "x"},       {"--data-dir", ""},
      {"--headless"},       {"--bogus"},            {"--frames-per-second-cap", "0"},
  };
  for (const auto& args : bad) {
    // Cleared each time, so a message left by an earlier case can't satisfy the check below.
    error.clear();
    EXPECT_FALSE(desktop::parseOptions(args, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(HostOptions, DataDirAndLanguageDefaults) {
  // An absolute first path wins; a null or relative one falls back to the home directory, and with
  // neither the result is a relative name.
  EXPECT_EQ(desktop::defaultDataDir("/x/data", "/home/u"), "/x/data/brindlewerks");
  EXPECT_EQ(desktop::defaultDataDir(nullptr, "/home/u"), "/home/u/.local/share/brindlewerks");
  EXPECT_EQ(desktop::defaultDataDir("relative", "/home/u"), "/home/u/.local/share/brindlewerks");
  EXPECT_EQ(desktop::defaultDataDir("", nullptr), "brindlewerks-data");

  // Region, encoding and modifier are cut off and the rest lowercased. Only a two-letter code
  // counts, so "fil_PH" gives no language, and null is accepted.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"fr_FR.UTF-8", "fr"}, {"de", "de"}, {"EN_us", "en"}, {"pt_BR@latin", "pt"}, {"C", ""},
      {"C.UTF-8", ""},       {"POSIX", ""}, {"", ""},        {nullptr, ""},         {"fil_PH", ""},
      {"x", ""},             {"1a", ""},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(desktop::languageFromLocale(value), want) << (value ? value : "null");
}
