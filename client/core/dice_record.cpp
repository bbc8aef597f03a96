/*
 * Builds the entries of a JSON Lines record and reads such text back. Read splits the text into
 * lines, checks the first against what HeaderLine writes and returns the rest in order. Whenever
 * it sets an error the entries are empty, so a caller never works on half a record.
 */
#include "client/core/dice_record.h"

namespace client::dice_record {

std::string HeaderLine() {
    Json h = Json::object();
    h["record"] = "ludo-dice";
    h["version"] = 1;
    return h.dump();
}

namespace {

Json Entry(const char* t, const std::string& en, Json data) {
    Json e = Json::object();
    e["t"] = t;
    e["en"] = en;
    e["data"] = std::move(data);
    return e;
}

}  // namespace

Json In(const std::string& en, Json data) {
    return Entry("in", en, std::move(data));
}

Json Out(const std::string& en, Json data) {
    return Entry("out", en, std::move(data));
}

Json Mark(const std::string& kind) {
    Json e = Json::object();
    e["t"] = kind;
    return e;
}

ReadResult Read(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Text that ends in a newline gives no empty last line: "a\nb\n" makes two lines. An empty
        // line in the middle is kept and fails to parse.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    ReadResult r;
    if (lines.empty()) {
        r.error = "line 1";
        return r;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // The `false` turns exceptions off, so a bad line comes back as a discarded value.
        Json value = Json::parse(lines[i], nullptr, false);
        if (value.is_discarded()) {
            if (i == lines.size() - 1 && i > 0) break;  // torn by a stop mid-write
            r.error = "line " + std::to_string(i + 1);
            r.entries.clear();
            return r;
        }
        if (!value.is_object()) {
            r.error = "line " + std::to_string(i + 1);
            r.entries.clear();
            return r;
        }
        if (i == 0) {
            // The integer test keeps out 1.0, which would compare equal to 1.
            const bool header = value.contains("record") && value["record"] == "ludo-dice" &&
                                value.contains("version") && value["version"].is_number_integer() &&
                                value["version"] == 1;
            if (!header) {
                r.error = "line 1";
                return r;
            }
            continue;
        }
        r.entries.push_back(std::move(value));
    }
    return r;
}

}  // namespace client::dice_record
