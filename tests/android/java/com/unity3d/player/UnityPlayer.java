package com.unity3d.player;

import android.app.Activity;

/** Where the maker's plugins find the current activity. */
public class UnityPlayer {
    public static Activity currentActivity = new Activity();
}
