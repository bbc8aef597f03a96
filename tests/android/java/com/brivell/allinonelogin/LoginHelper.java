package com.brivell.allinonelogin;

import android.app.Activity;
import com.ludo.test.Calls;

/** Stand-in of the Google login plugin: records the sign-in it was asked for. */
public class LoginHelper {
    public LoginHelper() {
        Calls.add("new LoginHelper");
    }

    public static void loginWithGoogle(Activity activity, String receiver, String config,
                                       String success, String failure) {
        Calls.add("loginWithGoogle " + receiver + " " + success + " " + failure + " " + config);
    }

    public static void loginWithGoogleSilently(Activity activity, String receiver, String config,
                                               String success, String failure) {
        Calls.add("loginWithGoogleSilently " + receiver + " " + success + " " + failure + " "
                  + config);
    }
}
