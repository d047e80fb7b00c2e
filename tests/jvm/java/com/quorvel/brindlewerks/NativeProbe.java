package com.quorvel.brindlewerks;

/** Read-only views of the native game state, for the test. */
public final class NativeProbe {
  private NativeProbe() {}

  public static native float runningSceneScaleY();
  public static native float runningSceneAnchorY();
  public static native long runningSceneId();
  public static native float scalePixels();
  public static native boolean boolSetting(String key, boolean fallback);
  public static native float floatSetting(String key, float fallback);
  public static native void watchNotification(String name);
  public static native int notificationCount(String name);
  public static native int musicTracksStarted();
}
