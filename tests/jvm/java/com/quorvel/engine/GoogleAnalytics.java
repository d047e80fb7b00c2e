package com.quorvel.engine;

import com.quorvel.brindlewerks.Recorder;

/** Stand-in for the analytics class. */
public class GoogleAnalytics {
  public static void setTrackerWithTrackingId(String id) { Recorder.add("setTrackerWithTrackingId", id); }
  public static void sendScreen(String name) { Recorder.add("sendScreen", name); }
}
