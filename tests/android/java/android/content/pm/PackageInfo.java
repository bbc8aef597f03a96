package android.content.pm;

/** Stand-in of an installed package's record. */
public class PackageInfo {
    public String packageName;

    public PackageInfo(String packageName) {
        this.packageName = packageName;
    }
}
