package com.unity3d.player;

import android.app.Activity;

/** Where the maker's plugins find the current activity, and how they answer the game. */
public class UnityPlayer {
    public static Activity currentActivity = new Activity();

    /** Registered by the game's native library: a message to one of its named objects. */
    public static native void UnitySendMessage(String object, String method, String text);
}
