#pragma once

// UTF-8 <-> UTF-16, for texts that cross into Java. JNI's own "UTF" functions speak modified
// UTF-8 (a NUL as two bytes, characters beyond U+FFFF as two three-byte surrogates), which is not
// what our texts hold: an emoji in a name would arrive garbled, or stop Android's checked JNI.
// Bytes that are not UTF-8 become U+FFFD, and so does an unpaired surrogate on the way back.

#include <string>
#include <string_view>

namespace engine {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace engine
