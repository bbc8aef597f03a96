#pragma once

// One reader for the values of server messages, used by every handler.
//
//   const Json& data = envelope["data"];
//   int32_t seat   = ServerInt(data, "si");       // 3 and "3" read alike
//   double coins   = ServerDouble(data, "coins");
//   bool flag      = ServerFlag(data, "flag");     // true, "true", "TRUE"
//   std::string id = ServerText(data, "tbid");     // a JSON string: its decoded content
//   for (const Json& v : ServerField(data, "PONG_TIMER")) list.push_back(ServerInt(v));
//
// A field is read as its JSON text with the leading and trailing double quotes removed
// (BasicStuff::trim_char_arry), so a number or a flag may arrive bare or inside a string. A JSON
// string yields its decoded content (escapes and non-ASCII letters as the text itself). A missing
// key, a data value that is not an object, or a value that does not convert throws
// ServerValueError: the handler catches it, logs its text and stops. A JSON null reads as absent:
// `"tbid": null` is a missing "tbid", never the text "null".

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/core/number_text.h"

namespace client {

using Json = nlohmann::ordered_json;

// Text of a value: the decoded content of a JSON string, the JSON text of anything else, with the
// surrounding double quotes removed.
std::string ServerText(const Json& value);
int32_t ServerInt(const Json& value);
double ServerDouble(const Json& value);
float ServerFloat(const Json& value);
bool ServerFlag(const Json& value);

// The member `key` of `obj`; throws when `obj` is not an object or has no such key (or it is null).
const Json& ServerField(const Json& obj, std::string_view key);
// Whether `obj` is an object with a member `key` that is not null: the test for optional keys.
bool HasServerField(const Json& obj, std::string_view key);
std::string ServerText(const Json& obj, std::string_view key);
// A text to show the player ("msg"): its content with the surrounding double quotes removed too,
// so a message the server quoted shows without them.
std::string ServerMessageText(const Json& obj, std::string_view key);
int32_t ServerInt(const Json& obj, std::string_view key);
double ServerDouble(const Json& obj, std::string_view key);
float ServerFloat(const Json& obj, std::string_view key);
bool ServerFlag(const Json& obj, std::string_view key);

}  // namespace client
