#pragma once
#include "client/shop/offer.h"
