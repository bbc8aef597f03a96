package com.mardale.notificationchannel;

import android.content.Context;
import com.ludo.test.Calls;

/** Stand-in of the notification-channel plugin. */
public class NotificationChannelCreator {
    private static final NotificationChannelCreator instance = new NotificationChannelCreator();
    private static boolean absent;

    /** The plugin without its instance, as when it failed to start. */
    public static void setAbsent(boolean value) {
        absent = value;
    }

    public static NotificationChannelCreator getInstance() {
        return absent ? null : instance;
    }

    public void createNotificationChannels(Context context, String first, String second) {
        Calls.add("createNotificationChannels " + context.getClass().getName() + " " + first + " "
                  + second);
    }
}
