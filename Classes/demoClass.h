#pragma once
// Static calls from the scenes into the Java side (promotion button and popup, full-screen ad,
// share sheet, language, back key), and the work behind the native notices the Java side sends back.
// A call whose Java method cannot be found is skipped and logged by the JNI support; results are
// never used.
#include <string>

class demoClass {
 public:
  static constexpr const char* kMainActivity = "com/quorvel/brindlewerks/brindlewerks";
  static constexpr const char* kMainActivitySig = "()Lcom/quorvel/brindlewerks/brindlewerks;";
  static constexpr const char* kAndroidJNI = "com/quorvel/brindlewerks/AndroidJNI";

  static void KELPromotion_ShowMoreButton();
  static void KELPromotion_HideMoreButton();
  static void KELPromotion_ShowHomeScreenPopup(bool show);
  static void My_LanguageCodeIs(int n);
  static void Open_Share_Sheet();
  static void ShowFullScreenAd();
  static void getInstance();

  // Squeezes the running scene vertically to ScalePixels / 100 + 0.01, anchored at its top edge when
  // the ad banner sits at the bottom ("Ad_Gravity_Bottom"), else at its bottom edge.
  static void ScaleMyView_Global();

  // The Java side's notices, carried out on the game thread. `text` may be null (a null Java string).
  // `sceneAtArrival` tells whether a scene was running when the call came in from the Java side: a
  // call from before the first scene only sets ScalePixels, although the splash runs by the time the
  // game thread carries it out.
  static void ScaleMyView(const char* text, bool sceneAtArrival = true);
  static void AdColonyAdAvailable();
  static void AdColonyVideoShown();

  // Leading blanks, an optional sign, then decimal digits up to the first other character; 0 without
  // digits. Saturates at the int range instead of overflowing.
  static int parseScaleText(const char* text);
  // The squeeze accepted from the Java side: 0 (2 % of the height) to 98 (full height).
  static constexpr int kMinScaleValue = 0;
  static constexpr int kMaxScaleValue = 98;

  demoClass() = delete;
};
