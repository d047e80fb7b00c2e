package com.quorvel.engine;

import com.quorvel.brindlewerks.Recorder;

/** Stand-in for the engine's activity: full-screen ads, the device language, dialogs. */
public class EngineActivity {
  public static volatile String language = "en";

  public static void showInterstitialAd() { Recorder.add("showInterstitialAd"); }
  public static String getCurrentLanguage() { return language; }
  public static void showDialog(String title, String message) { Recorder.add("showDialog", title, message); }
}
