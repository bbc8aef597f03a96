#include "client/services/clipboard_extension.h"

#include "engine/log.h"

namespace client {

namespace {
std::string& Last() {
    static std::string s;
    return s;
}
}  // namespace

void ClipboardExtension::CopyToClipboard(const std::string& str) {
    Last() = str;
    engine::log::Info("Clipboard : {}", str);
}

const std::string& ClipboardExtension::LastCopied() {
    return Last();
}

}  // namespace client
