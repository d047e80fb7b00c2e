package com.quorvel.brindlewerks;

/** Stand-in for the main activity: records every call. */
public class brindlewerks {
  private static final brindlewerks INSTANCE = new brindlewerks();

  public static brindlewerks showMore() { Recorder.add("showMore"); return INSTANCE; }
  public static brindlewerks hideMore() { Recorder.add("hideMore"); return INSTANCE; }
  public static brindlewerks mainScreenTrue() { Recorder.add("mainScreenTrue"); return INSTANCE; }
  public static brindlewerks mainScreenFalse() { Recorder.add("mainScreenFalse"); return INSTANCE; }
  public static brindlewerks getInstance() { Recorder.add("getInstance"); return INSTANCE; }
  public static void call_multilang(String language) { Recorder.add("call_multilang", language); }
}
