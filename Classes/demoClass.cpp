/*
 * Passes promotion, language, sharing and ad requests from the game to the platform side, and
 * takes ad state and view size back from it. A size arrives as text in ScaleMyView, is parsed and
 * clamped, and is kept in ScalePixels for ScaleMyView_Global to apply to the running scene.
 */
#include "demoClass.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "AppDelegate.h"
#include "Globals.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

using engine::JniHelper;

namespace {
// The method is looked up by name at run time, so the string must match a static Java method with
// the shared signature. The returned object is ignored.
void callMainActivity(const char* method) {
  JniHelper::callStaticObjectMethod(demoClass::kMainActivity, method, demoClass::kMainActivitySig);
}
}  // namespace

void demoClass::KELPromotion_ShowMoreButton() { callMainActivity("showMore"); }

void demoClass::KELPromotion_HideMoreButton() { callMainActivity("hideMore"); }

void demoClass::KELPromotion_ShowHomeScreenPopup(bool show) {
  callMainActivity(show ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::My_LanguageCodeIs(int n) {
  // Sixteen bytes hold the longest 32-bit value, -2147483648, with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  JniHelper::callStaticVoidMethod(kMainActivity, "call_multilang", "(Ljava/lang/String;)V", std::string(text));
}

void demoClass::Open_Share_Sheet() { JniHelper::callStaticVoidMethod(kAndroidJNI, "SaveImageAndroidJNI", "()V"); }

void demoClass::ShowFullScreenAd() { AppDelegate::showFullScreenAd(); }

// Returns nothing and creates no object here; it forwards to the Java method of the same name.
void demoClass::getInstance() {
  engine::logLine("Open Web View......");
  callMainActivity("getInstance");
  engine::logLine("Back Key Click");
}

void demoClass::ScaleMyView_Global() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // ScalePixels keeps its value, so a later call can still apply it.
  if (!scene) return;
  auto& settings = engine::SettingsStore::getInstance();
  const double p = ScalePixels;
  float s;
  if (settings.getBoolForKey("Ad_Gravity_Bottom", false)) {
    // With the setting on, the scene's top edge stays fixed and the strip is freed at the bottom;
    // the other branch does the reverse. Both give the same factor: ScalePixels 91 becomes 0.92.
    scene->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    s = static_cast<float>(p / 100.0 + 0.01);
  } else {
    engine::log("Scale :e %f", p);
    scene->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    s = static_cast<float>(std::fabs(-p / 100.0 - 0.01));
  }
  engine::log("Scale : %f", s);
  // An unchanged height starts no animation and writes nothing to the settings.
  if (s == scene->getScaleY()) return;
  scene->runAction(engine::ScaleTo::create(0.5f, 1.0f, s));
  settings.setFloatForKey("Scale_Ratio", s);
  settings.flush();
  engine::log("Scale : %f", settings.getFloatForKey("Scale_Ratio", 0.0f));
}

// Reads leading digits after optional blanks and one sign: "42px" gives 42, "abc" and null give 0,
// and oversized numbers stop at the int limits.
int demoClass::parseScaleText(const char* text) {
  if (!text) return 0;
  const char* c = text;
  while (*c == ' ' || (*c >= '\t' && *c <= '\r')) ++c;
  bool negative = false;
  if (*c == '+' || *c == '-') negative = (*c++ == '-');
  long long value = 0;  // kept within the int range while reading, so it never overflows
  for (; *c >= '0' && *c <= '9'; ++c) {
    value = value * 10 + (*c - '0');
    // One above INT_MAX is allowed so that INT_MIN can still be reached after negation.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
  return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

void demoClass::ScaleMyView(const char* text, bool sceneAtArrival) {
  // Rejected before parsing, which would turn null into 0 and shrink the scene to 0.02.
  if (!text) {
    engine::logLine("ScaleMyView: null text ignored");
    return;
  }
  int n = parseScaleText(text);
  // Outside 0..98 the scale would leave 0.02..1.0: flipped, vanished or taller than the window.
  if (n < kMinScaleValue) n = kMinScaleValue;
  if (n > kMaxScaleValue) n = kMaxScaleValue;
  // The extra 1 joins the 0.01 added later: 0 ends as 0.02 and 98 as 1.0.
  ScalePixels = static_cast<float>(n + 1);
  if (sceneAtArrival) ScaleMyView_Global();
  engine::log("%d View Scale", n);
}

void demoClass::AdColonyAdAvailable() {
  engine::messageBox("AdColony ad Available", "AdColony ad Available");
  auto& settings = engine::SettingsStore::getInstance();
  // Flushed at once so the flag survives the process; AdColonyVideoShown clears it again.
  settings.setBoolForKey("isAdColonyAdAvailable", true);
  settings.flush();
}

void demoClass::AdColonyVideoShown() {
  engine::messageBox("AdColony Video Compelte", "AdColony Video Compelte");
  auto& settings = engine::SettingsStore::getInstance();
  settings.setBoolForKey("isAdColonyAdAvailable", false);
  settings.flush();
}
