#pragma once
// The start-up reaching up into the connection.
#include "client/net/dedor_socket_connection.h"
