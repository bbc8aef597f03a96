#pragma once

// `ludo --verify FILE`: checks a saved game record with the client's own dice check and prints
// the verdict the result card shows; the exit status says which (client/core/dice_check.h).

#include <string>

namespace client {

int VerifyRecordFile(const std::string& path);

}  // namespace client
