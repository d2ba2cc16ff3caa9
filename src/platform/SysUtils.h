#pragma once
// Convenience header: the whole text, number and date runtime.
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/Types.h"
