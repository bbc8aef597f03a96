package android.content;

/** Stand-in of the platform's Context: the system services the game asks for. */
public abstract class Context {
    public static final String CLIPBOARD_SERVICE = "clipboard";

    public abstract Object getSystemService(String name);
}
