package com.mardale.appupdate;

import android.app.Activity;
import com.ludo.test.Calls;

/** Stand-in of the app-update plugin. */
public class AppUpdateManager {
    public static void enqueueDownload(Activity activity, String link, String packageName) {
        if (link.isEmpty()) throw new IllegalArgumentException("no download link");
        Calls.add("enqueueDownload " + link + " " + packageName);
    }
}
