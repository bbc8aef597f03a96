/*
 * Reads a saved game record whole, prints the verdict on its dice and returns it as an exit
 * status; an unreadable file gives 3, "not checked" in the usage text.
 */
#include "client/app/verify_record.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "client/core/dice_check.h"

namespace client {

int VerifyRecordFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ludo: cannot read %s\n", path.c_str());
        return 3;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const DiceVerdict verdict = CheckRecordText(text.str());
    std::printf("%s\n", MarkText(verdict).c_str());
    return VerdictExitStatus(verdict);
}

}  // namespace client
