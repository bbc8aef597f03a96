package com.qzm.deeplink;

/** Stand-in of the deep-link plugin: the link is what the test sets. */
public class DeepLinkHelper {
    private static String link = "";

    public static void setLink(String value) {
        link = value;
    }

    public static String getDeepLinkData() {
        return link;
    }
}
