package android.content;

import com.ludo.test.Calls;

/** Stand-in of the clipboard service. */
public class ClipboardManager {
    private ClipData clip;

    public void setPrimaryClip(ClipData clip) {
        this.clip = clip;
        Calls.add("setPrimaryClip " + clip.getLabel() + ": " + clip.getItemAt(0).getText());
    }

    public ClipData getPrimaryClip() {
        return clip;
    }

    public boolean hasPrimaryClip() {
        return clip != null;
    }
}
