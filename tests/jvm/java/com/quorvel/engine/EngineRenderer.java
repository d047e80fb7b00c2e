package com.quorvel.engine;

/** The engine's renderer natives: start-up, frames, input, pause and resume. */
public final class EngineRenderer {
  private EngineRenderer() {}

  public static native void nativeSetPaths(String assetDir, String writableDir);
  public static native void nativeInit(int width, int height);
  public static native void nativeRender();
  public static native void nativeTouchesBegin(int id, float x, float y);
  public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
  public static native void nativeTouchesEnd(int id, float x, float y);
  public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
  public static native boolean nativeKeyDown(int keyCode);
  public static native void nativeOnPause();
  public static native void nativeOnResume();
}
