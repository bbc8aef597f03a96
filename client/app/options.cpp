/*
 * Turns the command line into one Options value, and that into the settings the game's layers
 * read. ParseOptions begins with the defaults, goes through the arguments from left to right and
 * gives up at the first bad one. Rules that join several options are checked after the loop, so
 * the order in which they are typed does not matter. On failure the caller gets no options, only
 * the error text.
 */
#include "client/app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "client/core/cleartext_guard.h"

namespace client {

namespace {

// The whole text must be a number: "3000x" gives 3000 but stops before the x, so it is refused, as
// are an empty text and a leading space or plus sign. Zero passes, and for --automation it means
// no port. The output is written only on success.
bool ToPort(std::string_view text, int& out) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 0 || v > 65535) return false;
    out = v;
    return true;
}

// Takes lowercase digits only: a seed with A to F in capitals is refused, whatever its length.
bool IsSeedHex(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A variable that is set but empty counts as not set. With neither of the two, the folder is
// relative to the working directory.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ludo";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ludo";
    return "ludo-data";
}

}  // namespace

// A new option reaches the game's layers only when it is copied here. Those that concern the
// program alone, such as headless, the automation port and the file to verify, are left out.
StartupSettings ToStartupSettings(const Options& o) {
    StartupSettings s;
    s.host = o.host;
    s.configPort = o.configPort;
    s.socketPort = o.socketPort;
    s.probeUrl = o.probeUrl;
    s.googleAccount = o.googleAccount;
    s.link = o.link;
    s.tls = o.tls;
    s.caFile = o.caFile;
    s.localWinScore = o.localWinScore;
    s.dataDir = o.dataDir;
    s.testDiceSeed = o.testDiceSeed;
    return s;
}

// LUDO_SERVER_SCHEME is joined to its neighbours at compile time, so it must be a string literal.
// The other defaults are typed out and have to be changed together with those in options.h.
std::string UsageText() {
    return "Usage: ludo [options]\n"
           "  --host HOST            game server host (default 127.0.0.1)\n"
           "  --config-port PORT     configuration port (default 3000)\n"
           "  --socket-port PORT     socket port (default 3001)\n"
           "  --scheme http|https    http and ws, or https and wss with the certificate checked\n"
           "                         (default: https, or " LUDO_SERVER_SCHEME
           " for a loopback host);\n"
           "                         credentials never go in clear but to loopback\n"
           "  --ca-file FILE         also trust this certificate authority (PEM), for a private\n"
           "                         server\n"
           "  --probe-url URL        internet probe address (default: the configuration address)\n"
           "  --data DIR             writable data folder (default ~/.local/share/ludo)\n"
           "  --headless             run without a window, sound or display\n"
           "  --manual-clock         with --headless: time moves only by the automation 'step'\n"
           "  --automation PORT      open the test driver on 127.0.0.1:PORT\n"
           "  --google-account MAIL  the account the desktop Google sign-in answers with\n"
           "  --link URL             the deep link that opened the app\n"
           "  --local-win-score N    the score that ends a game played on this device (default "
           "200)\n"
           "  --verify FILE          check the dice of a saved game record, print the verdict and\n"
           "                         exit (0 verified or checked, 1 failed, 2 not checkable, 3\n"
           "                         not checked)\n"
           "  --test-dice-seed HEX   with --automation: the dice seed of every table (32 hex\n"
           "                         digits), for tests that need known rolls\n"
           "  --help                 show this text\n";
}

// A repeated option overwrites its earlier value. --help does not end the parsing, so a bad
// argument after it is still an error.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    o.dataDir = DefaultDataDir();
    // Kept apart from o.tls, whose value cannot tell a scheme that was asked for from the default.
    // That default depends on the host, which may come later on the line, so it is settled after
    // the loop.
    bool schemeGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument as it is, even one that begins with dashes, and moves the loop's
        // own index past it so that it is not read again as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Goes through value first, so a missing argument and a malformed number get different
        // messages.
        auto port = [&](int& out) {
            std::string v;
            if (!value(v)) return false;
            if (!ToPort(v, out)) {
                error = std::string(a) + ": not a port number: " + v;
                return false;
            }
            return true;
        };
        bool ok = true;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--host")
            ok = value(o.host);
        else if (a == "--config-port")
            ok = port(o.configPort);
        else if (a == "--socket-port")
            ok = port(o.socketPort);
        else if (a == "--scheme") {
            std::string v;
            ok = value(v);
            if (ok && v != "http" && v != "https") {
                error = "--scheme: http or https, not " + v;
                ok = false;
            }
            // Also runs after a bad scheme, without effect: the failed check below discards o.
            o.tls = v == "https";
            schemeGiven = true;
        } else if (a == "--ca-file")
            ok = value(o.caFile);
        else if (a == "--probe-url")
            ok = value(o.probeUrl);
        else if (a == "--data")
            ok = value(o.dataDir);
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--manual-clock")
            o.manualClock = true;
        else if (a == "--automation")
            ok = port(o.automationPort);
        else if (a == "--google-account")
            ok = value(o.googleAccount);
        else if (a == "--link")
            ok = value(o.link);
        else if (a == "--local-win-score") {
            std::string v;
            ok = value(v);
            int n = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // The test of ok comes first, so that a missing value keeps its own message. "200"
            // passes; "0", "10001" and "5.5", where the parsing stops at the point, do not.
            if (ok && (ec != std::errc() || p != v.data() + v.size() || n < 1 || n > 10000)) {
                error = "--local-win-score: not a score from 1 to 10000: " + v;
                ok = false;
            }
            o.localWinScore = n;
        } else if (a == "--verify")
            ok = value(o.verifyFile);
        else if (a == "--test-dice-seed") {
            ok = value(o.testDiceSeed);
            if (ok && !IsSeedHex(o.testDiceSeed)) {
                error = "--test-dice-seed: not 32 hex digits: " + o.testDiceSeed;
                ok = false;
            }
        } else {
            error = "unknown option: " + std::string(a);
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    // A server elsewhere is spoken to over TLS unless cleartext is asked for on purpose.
    if (!schemeGiven) o.tls = kDefaultTls || !IsLoopbackHost(o.host);
    // Both orders of the two options pass, since the loop has read them all by now.
    if (o.manualClock && !o.headless) {
        error = "--manual-clock needs --headless";
        return std::nullopt;
    }
    // A fixed seed makes the dice known in advance: only a test driver may ask for it.
    if (!o.testDiceSeed.empty() && o.automationPort == 0) {
        // An explicit --automation 0 ends here as well.
        error = "--test-dice-seed needs --automation";
        return std::nullopt;
    }
    return o;
}

}  // namespace client
