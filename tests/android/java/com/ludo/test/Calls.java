package com.ludo.test;

import java.util.ArrayList;
import java.util.List;

/** What the stand-ins were asked to do, one line a call, for the tests to read and clear. */
public final class Calls {
    private static final List<String> lines = new ArrayList<>();

    private Calls() {}

    public static synchronized void add(String line) {
        lines.add(line);
    }

    /** Every line since the last take, joined by newlines; the record is cleared. */
    public static synchronized String take() {
        String all = String.join("\n", lines);
        lines.clear();
        return all;
    }

    /** Threads of this VM now alive under the given name (native threads attached by name). */
    public static int liveThreadsNamed(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name)) n++;
        }
        return n;
    }
}
