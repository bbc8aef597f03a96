#pragma once

// The table's quick chat: presets only, named by number. The request names a preset ("CHAT"
// {"type", "id"}); the server relays it to everyone at the table with the sender's seat.

#include <cstdint>

namespace client::messages {

enum class ChatKind { Phrase, Reaction };

// The presets the client can show: phrases "ChatPhrase0" ... and drawn faces "Reaction0" ....
inline constexpr int32_t kChatPhrases = 10;
inline constexpr int32_t kChatReactions = 6;

const char* ChatKindName(ChatKind kind);  // "phrase", "reaction"
int32_t ChatPresets(ChatKind kind);

struct ChatRequest {
    static constexpr const char* kEvent = "CHAT";
    ChatKind kind = ChatKind::Phrase;  // "type"
    int32_t id = 0;
};

struct ChatMessage {
    static constexpr const char* kEvent = "CHAT";
    int32_t si = 0;  // the sender's seat
    ChatKind kind = ChatKind::Phrase;
    int32_t id = 0;  // one of the client's presets of that kind
    bool operator==(const ChatMessage&) const = default;
};

}  // namespace client::messages
