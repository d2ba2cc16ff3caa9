#pragma once
// A control header of the platform that reaches up into the framework: check-layers must name it.
#include "framework/system/NqStrUtils.h"
#include "platform/ui/Controls.h"
