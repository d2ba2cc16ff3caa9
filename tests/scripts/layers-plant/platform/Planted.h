#pragma once
// A runtime header that reaches up into the framework: check-layers must name it.
#include "framework/system/NqLog.h"
#include "platform/Types.h"
