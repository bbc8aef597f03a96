package android.content;

import java.io.Serializable;
import java.util.Map;
import java.util.TreeMap;

/** Stand-in of an Intent with the platform's overloads of putExtra, so calls must pick one. */
public class Intent {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final String EXTRA_TITLE = "android.intent.extra.TITLE";
    public static final String EXTRA_INTENT = "android.intent.extra.INTENT";

    private String action;
    private String type;
    private String pkg;
    private final Map<String, String> extras = new TreeMap<>();

    public Intent() {}

    public Intent(String action) {
        this.action = action;
    }

    public Intent setAction(String action) {
        this.action = action;
        return this;
    }

    public Intent setType(String type) {
        this.type = type;
        return this;
    }

    public Intent setPackage(String pkg) {
        this.pkg = pkg;
        return this;
    }

    public Intent putExtra(String name, String value) {
        extras.put(name, "String:" + value);
        return this;
    }

    public Intent putExtra(String name, CharSequence value) {
        extras.put(name, "CharSequence:" + value);
        return this;
    }

    public Intent putExtra(String name, Serializable value) {
        extras.put(name, "Serializable:" + value);
        return this;
    }

    public Intent putExtra(String name, int value) {
        extras.put(name, "int:" + value);
        return this;
    }

    public Intent putExtra(String name, boolean value) {
        extras.put(name, "boolean:" + value);
        return this;
    }

    public Intent putExtra(String name, Intent value) {
        extras.put(name, "Intent:{" + value.describe() + "}");
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent("android.intent.action.CHOOSER");
        chooser.putExtra(EXTRA_INTENT, target);
        chooser.putExtra(EXTRA_TITLE, title);
        return chooser;
    }

    public String describe() {
        return "action=" + action + " type=" + type + " package=" + pkg + " extras=" + extras;
    }
}
