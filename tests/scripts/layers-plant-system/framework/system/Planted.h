#pragma once
// A system-core header that reaches up into the control tree: check-layers must name it.
#include "framework/system/NqLog.h"
#include "platform/ui/Forms.h"
