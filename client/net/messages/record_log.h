#pragma once

// A record written back in the server's keys, for a log line: what a table played on this device
// announced, read by people and by the end-to-end tests as the server's JSON would be. The turn's
// records are written whole; the others by their event name alone (an empty text).
//
//   engine::log::Info("local table: {} {}", EventOf(record), LogText(record));
//   // local table: UTS {"IsTtsix":false,"diceValue":0,"si":0,"tb_data":[...],"tt":30}

#include <string>

#include "client/net/messages/server_record.h"

namespace client::messages {

std::string LogText(const ServerRecord& record);

}  // namespace client::messages
