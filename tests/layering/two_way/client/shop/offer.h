#pragma once
#include "client/table/seat.h"
