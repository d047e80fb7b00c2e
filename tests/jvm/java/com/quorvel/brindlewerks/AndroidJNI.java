package com.quorvel.brindlewerks;

/** Stand-in for the share bridge; declares the natives the Java side calls. */
public class AndroidJNI {
  public static void SaveImageAndroidJNI() { Recorder.add("SaveImageAndroidJNI"); }

  public static native void ScaleMyView(String percent);
  public static native void isAdColonyAdAvailable();
  public static native void AdColonyVideoShown();
}
