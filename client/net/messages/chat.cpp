/*
 * Converts the chat message between its JSON form and its struct. The kind travels as text, and
 * the decoder compares against the same two words ChatKindName writes, so they must change
 * together.
 */
#include "client/net/messages/chat.h"

#include <string>

#include "client/net/messages/decode.h"
#include "client/net/messages/record_encode.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

const char* ChatKindName(ChatKind kind) {
    return kind == ChatKind::Phrase ? "phrase" : "reaction";
}

int32_t ChatPresets(ChatKind kind) {
    return kind == ChatKind::Phrase ? kChatPhrases : kChatReactions;
}

ChatMessage DecodeChatMessage(const Json& data) {
    ChatMessage c;
    c.si = table_events::SeatValue(data, "si");
    const std::string type = ServerText(data, "type");
    if (type == "phrase")
        c.kind = ChatKind::Phrase;
    else if (type == "reaction")
        c.kind = ChatKind::Reaction;
    else
        throw ServerValueError("\"type\" \"" + type + "\" is not a chat kind");
    c.id = ServerInt(data, "id");
    // The range depends on the kind, so this follows the type check: id 6 passes as a phrase
    // (0..9) and throws as a reaction (0..5).
    const int32_t n = ChatPresets(c.kind);
    if (c.id < 0 || c.id >= n)
        throw ServerValueError("\"id\" " + std::to_string(c.id) + " is outside 0.." +
                               std::to_string(n - 1));
    return c;
}

// Uses the same three keys DecodeChatMessage reads, so an encoded message with a valid seat and id
// decodes back to an equal one.
Json EncodeData(const ChatMessage& c) {
    return {{"si", c.si}, {"type", ChatKindName(c.kind)}, {"id", c.id}};
}

}  // namespace client::messages
