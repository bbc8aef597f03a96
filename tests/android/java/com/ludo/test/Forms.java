package com.ludo.test;

import java.lang.ref.WeakReference;

/** Every form of call the bridge makes: static and instance methods and fields of each kind of
 * value, overloads, constructors, and the failures a call can meet. */
public class Forms {
    public static final String NAME = "forms";
    public static final int ANSWER = 42;
    public static final boolean ON = true;
    public static final short SMALL = -7;
    public static final char LETTER = 'A';
    public static final long WIDE = 1L << 40;
    public static Object nothing = null;
    public static Forms shared = new Forms("shared", 1);

    public String label;
    public int count;
    public boolean flag;
    public Forms next;

    public Forms() {
        this("plain", 0);
    }

    private static WeakReference<Forms> lastMade = new WeakReference<>(null);

    public Forms(String label, int count) {
        this.label = label;
        this.count = count;
        lastMade = new WeakReference<>(this);
    }

    /** Whether the last object made is gone once nothing holds it (a held global reference
     * would keep it). */
    public static boolean lastMadeCollected() throws InterruptedException {
        for (int i = 0; i < 20 && lastMade.get() != null; i++) {
            System.gc();
            Thread.sleep(5);
        }
        return lastMade.get() == null;
    }

    public Forms(boolean flag) {
        this("flag", 0);
        this.flag = flag;
    }

    public static boolean not(boolean b) {
        return !b;
    }

    public static int twice(int i) {
        return 2 * i;
    }

    public static String echo(String s) {
        return s;
    }

    public static Object same(Object o) {
        return o;
    }

    public static String classOf(Object o) {
        return o == null ? "null" : o.getClass().getName();
    }

    public static void nothingBack() {
        Calls.add("nothingBack");
    }

    public static short small() {
        return -3;
    }

    public static byte tiny() {
        return (byte) 0xFE;
    }

    public static char letter() {
        return 'z';
    }

    public static long wide() {
        return WIDE;
    }

    public static String nullText() {
        return null;
    }

    /** Overloads: the most specific that takes the value wins. */
    public static String pick(String s) {
        return "String";
    }

    public static String pick(CharSequence s) {
        return "CharSequence";
    }

    public static String pick(Object o) {
        return "Object";
    }

    public static String pick(int i) {
        return "int";
    }

    public static String pick(boolean b) {
        return "boolean";
    }

    public static String length(CharSequence s) {
        return String.valueOf(s.length());
    }

    public static void fail(String message) {
        throw new IllegalStateException(message);
    }

    public static String threadName() {
        return Thread.currentThread().getName();
    }

    public int add(int more) {
        count += more;
        return count;
    }

    public Forms link(Forms other) {
        next = other;
        return this;
    }

    public String describe() {
        return label + " " + count + " " + flag + (next == null ? "" : " -> " + next.label);
    }

    public void failHere() {
        label.substring(99);
    }

    @Override
    public String toString() {
        return "Forms(" + label + ")";
    }

    /** Cannot be made. */
    public abstract static class Shape {}

    /** Its static initialiser throws. */
    public static class Broken {
        static {
            if (true) throw new IllegalStateException("broken on purpose");
        }

        public static int value() {
            return 1;
        }
    }
}
