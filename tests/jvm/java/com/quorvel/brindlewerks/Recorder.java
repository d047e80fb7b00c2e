package com.quorvel.brindlewerks;

import java.util.ArrayList;
import java.util.List;

/** What the native side called on the Java stand-ins, as "method()" or "method(\"arg\")". */
public final class Recorder {
  private static final List<String> calls = new ArrayList<>();

  private Recorder() {}

  public static synchronized void add(String method, String... args) {
    StringBuilder b = new StringBuilder(method).append('(');
    for (int i = 0; i < args.length; i++) {
      if (i > 0) b.append(", ");
      b.append(args[i] == null ? "null" : "\"" + args[i] + "\"");
    }
    calls.add(b.append(')').toString());
  }

  /** The calls so far; forgets them. */
  public static synchronized List<String> take() {
    List<String> out = new ArrayList<>(calls);
    calls.clear();
    return out;
  }
}
