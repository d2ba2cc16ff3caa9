/*
 * Defines the process-wide format settings and hands out fresh default records.
 */
#include "platform/FormatSettings.h"

TFormatSettings FormatSettings;

TFormatSettings DefaultFormatSettings() { return TFormatSettings(); }
