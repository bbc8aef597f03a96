package android.content.pm;

import com.ludo.test.Calls;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** Stand-in of the package manager: the installed packages are what the test installs. */
public class PackageManager {
    public static final int GET_ACTIVITIES = 1;
    private static final List<PackageInfo> installed = new ArrayList<>();
    private static boolean hidden;

    public static synchronized void install(String packageName) {
        installed.add(new PackageInfo(packageName));
    }

    public static synchronized void uninstallAll() {
        installed.clear();
    }

    /** Makes the list unreadable, as on a phone where the app may not see other packages. */
    public static synchronized void hide(boolean hide) {
        hidden = hide;
    }

    public synchronized List<PackageInfo> getInstalledPackages(int flags) {
        Calls.add("getInstalledPackages " + flags);
        if (hidden) throw new SecurityException("package list not visible");
        return Collections.unmodifiableList(new ArrayList<>(installed));
    }
}
