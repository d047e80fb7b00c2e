import com.quorvel.brindlewerks.AndroidJNI;
import com.quorvel.brindlewerks.NativeProbe;
import com.quorvel.brindlewerks.Recorder;
import com.quorvel.engine.EngineActivity;
import com.quorvel.engine.EngineRenderer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * Loads the native library as the Android side would and drives it: start-up, frames, taps, the back
 * key, the bridge's natives (also from another thread). Exits non-zero when a check fails.
 * Arguments: the library path and the asset directory.
 */
public final class Harness {
  private static int failures = 0;

  private Harness() {}

  private static void check(boolean ok, String what) {
    if (!ok) {
      failures++;
      System.out.println("FAILED: " + what);
    } else {
      System.out.println("ok: " + what);
    }
  }

  private static void checkCalls(List<String> got, List<String> expected, String what) {
    check(got.equals(expected), what + ": expected " + expected + ", got " + got);
  }

  private static void frames(int n) {
    for (int i = 0; i < n; i++) EngineRenderer.nativeRender();
  }

  private static void tap(float x, float y) {
    EngineRenderer.nativeTouchesBegin(0, x, y);
    frames(1);
    EngineRenderer.nativeTouchesMove(new int[] {0}, new float[] {x + 1}, new float[] {y});
    frames(1);
    EngineRenderer.nativeTouchesEnd(0, x + 1, y);
    frames(1);
  }

  public static void main(String[] args) throws Exception {
    if (args.length != 2) {
      System.out.println("usage: Harness <native library> <asset dir>");
      System.exit(2);
    }
    System.load(Path.of(args[0]).toAbsolutePath().toString());
    Path data = Files.createTempDirectory("brindle-jvm");
    EngineRenderer.nativeSetPaths(args[1], data.toString());
    EngineActivity.language = "nl";

    // ScaleMyView before any scene runs (from another thread, as the Java side may send it): only
    // ScalePixels changes, even though the game thread carries it out once the splash runs.
    Thread early = new Thread(() -> AndroidJNI.ScaleMyView("50"));
    early.start();
    early.join();

    // First start: the launch runs and tells the Java side everything in order.
    EngineRenderer.nativeInit(1024, 768);
    checkCalls(Recorder.take(),
        List.of("setTrackerWithTrackingId(\"\")", "call_multilang(\"34\")",
            "sendScreen(\"brindlewerks_SplashScreen\")", "hideMore()", "mainScreenFalse()"),
        "launch calls in order");
    check(NativeProbe.floatSetting("Scale_Ratio", 0f) == 1.0f, "launch writes Scale_Ratio 1");
    check(NativeProbe.boolSetting("Ad_Gravity_Bottom", false), "launch writes Ad_Gravity_Bottom true");
    frames(1);
    long splash = NativeProbe.runningSceneId();
    check(splash != 0, "the splash runs");
    check(NativeProbe.scalePixels() == 51.0f, "an early ScaleMyView sets ScalePixels to 51");
    check(NativeProbe.runningSceneAnchorY() == 0.5f, "an early ScaleMyView leaves the splash's anchor");
    frames(20);
    check(NativeProbe.runningSceneId() == splash && NativeProbe.runningSceneScaleY() == 1.0f,
        "an early ScaleMyView leaves the splash at full height");
    check(NativeProbe.floatSetting("Scale_Ratio", 0f) == 1.0f, "an early ScaleMyView stores nothing over the launch's 1.0");

    // GL context rebuilt: no second launch, the scene goes on.
    EngineRenderer.nativeInit(1024, 768);
    frames(1);
    checkCalls(Recorder.take(), List.of(), "a second start-up makes no launch calls");
    check(NativeProbe.runningSceneId() == splash, "a second start-up keeps the running scene");

    // The splash gives way after 0.5 s.
    frames(40);
    long title = NativeProbe.runningSceneId();
    check(title != splash && title != 0, "the splash gives way to the title");
    List<String> titleCalls = Recorder.take();
    System.out.println("title calls: " + titleCalls);
    boolean realTitle = titleCalls.contains("sendScreen(\"brindlewerks_HelloWorld\")");

    // A rebuild while the title shows: GL state only, one foreground notice, no music restart.
    NativeProbe.watchNotification("event_come_to_foreground");
    int tracks = NativeProbe.musicTracksStarted();
    EngineRenderer.nativeInit(1024, 768);
    frames(3);
    check(NativeProbe.notificationCount("event_come_to_foreground") == 1, "a rebuild posts event_come_to_foreground once");
    check(tracks > 0 && NativeProbe.musicTracksStarted() == tracks, "a rebuild does not restart the music");
    check(NativeProbe.runningSceneId() == title, "a rebuild keeps the title running");
    checkCalls(Recorder.take(), List.of(), "a rebuild while the title shows makes no calls");

    // Taps and keys reach the engine; other keys are not ours.
    tap(100, 100);
    EngineRenderer.nativeTouchesCancel(new int[] {1, 2}, new float[] {1, 2}, new float[] {3, 4});
    EngineRenderer.nativeTouchesMove(new int[] {1, 2}, new float[] {1}, new float[] {3, 4});  // mismatched: ignored
    frames(1);
    check(!EngineRenderer.nativeKeyDown(24), "a volume key is left to the Java side");
    check(EngineRenderer.nativeKeyDown(4), "the back key is taken");
    frames(1);
    List<String> backCalls = Recorder.take();
    System.out.println("back key calls: " + backCalls);
    if (realTitle) check(backCalls.contains("getInstance()"), "the title hands its back key to Java");

    // ScaleMyView from another thread: nothing happens until the game thread's next frame.
    check(NativeProbe.runningSceneScaleY() == 1.0f, "full height before the squeeze");
    Thread ui = new Thread(() -> AndroidJNI.ScaleMyView("90"));
    ui.start();
    ui.join();
    check(NativeProbe.runningSceneAnchorY() == 0.5f, "the squeeze waits for the game thread");
    frames(1);
    check(NativeProbe.runningSceneAnchorY() == 1.0f, "anchored at the top edge for a bottom banner");
    frames(40);
    check(Math.abs(NativeProbe.runningSceneScaleY() - 0.92f) < 1e-6, "squeezed to 0.92");
    check(Math.abs(NativeProbe.floatSetting("Scale_Ratio", 0f) - 0.92f) < 1e-6, "Scale_Ratio 0.92");
    AndroidJNI.ScaleMyView(null);
    AndroidJNI.ScaleMyView("99999999999");
    frames(40);
    check(NativeProbe.runningSceneScaleY() == 1.0f, "a huge value saturates to full height");

    // The two ad-video notices: a dialog on the Java side and the setting.
    AndroidJNI.isAdColonyAdAvailable();
    checkCalls(Recorder.take(), List.of(), "the notice waits for the game thread");
    frames(1);
    checkCalls(Recorder.take(), List.of("showDialog(\"AdColony ad Available\", \"AdColony ad Available\")"),
        "ad available dialog");
    check(NativeProbe.boolSetting("isAdColonyAdAvailable", false), "isAdColonyAdAvailable true");
    AndroidJNI.AdColonyVideoShown();
    frames(1);
    checkCalls(Recorder.take(), List.of("showDialog(\"AdColony Video Compelte\", \"AdColony Video Compelte\")"),
        "video shown dialog");
    check(!NativeProbe.boolSetting("isAdColonyAdAvailable", true), "isAdColonyAdAvailable false");

    // Pause freezes the game; resume carries on.
    long before = NativeProbe.runningSceneId();
    EngineRenderer.nativeOnPause();
    frames(5);
    EngineRenderer.nativeOnResume();
    frames(1);
    check(NativeProbe.runningSceneId() == before, "pause and resume keep the scene");

    System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
    System.exit(failures == 0 ? 0 : 1);
  }
}
