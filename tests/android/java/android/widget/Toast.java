package android.widget;

import android.content.Context;
import com.ludo.test.Calls;

/** Stand-in of a toast: show() records its text and duration. */
public class Toast {
    public static final int LENGTH_SHORT = 0;
    public static final int LENGTH_LONG = 1;

    private final CharSequence text;
    private final int duration;

    private Toast(CharSequence text, int duration) {
        this.text = text;
        this.duration = duration;
    }

    public static Toast makeText(Context context, CharSequence text, int duration) {
        if (context == null) throw new NullPointerException("no context");
        return new Toast(text, duration);
    }

    public void show() {
        Calls.add("toast " + duration + " " + text);
    }
}
