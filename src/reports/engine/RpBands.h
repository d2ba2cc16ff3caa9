#pragma once
// Bands are declared with the pagers that print them.
#include "reports/engine/RpPagers.h"
