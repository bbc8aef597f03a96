package com.brivell.allinonelogin;

import android.app.Activity;
import com.ludo.test.Calls;
import com.unity3d.player.UnityPlayer;

/** Stand-in of the Google login plugin: records the sign-in it was asked for and answers later,
 * from a thread of its own as the real plugin does, with what the test set (nothing by default). */
public class LoginHelper {
    private static String answerMethod;
    private static String answerText;

    public LoginHelper() {
        Calls.add("new LoginHelper");
    }

    public static synchronized void answerWith(String method, String text) {
        answerMethod = method;
        answerText = text;
    }

    public static void loginWithGoogle(Activity activity, String receiver, String config,
                                       String success, String failure) {
        Calls.add("loginWithGoogle " + receiver + " " + success + " " + failure + " " + config);
        answer(receiver);
    }

    public static void loginWithGoogleSilently(Activity activity, String receiver, String config,
                                               String success, String failure) {
        Calls.add("loginWithGoogleSilently " + receiver + " " + success + " " + failure + " "
                  + config);
        answer(receiver);
    }

    private static synchronized void answer(String receiver) {
        if (answerMethod == null) return;
        final String method = answerMethod;
        final String text = answerText;
        Thread t = new Thread(() -> UnityPlayer.UnitySendMessage(receiver, method, text),
                              "login plugin");
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
