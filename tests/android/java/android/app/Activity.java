package android.app;

import android.content.ClipboardManager;
import android.content.Context;
import android.content.Intent;
import android.content.pm.PackageManager;
import com.ludo.test.Calls;

/** Stand-in of the current activity: starts intents (recorded), lends its services. */
public class Activity extends Context {
    private final PackageManager packages = new PackageManager();
    private final ClipboardManager clipboard = new ClipboardManager();

    public PackageManager getPackageManager() {
        return packages;
    }

    public void startActivity(Intent intent) {
        Calls.add("startActivity " + intent.describe());
    }

    @Override
    public Object getSystemService(String name) {
        return CLIPBOARD_SERVICE.equals(name) ? clipboard : null;
    }
}
