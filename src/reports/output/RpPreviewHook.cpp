/*
 * Holds the one definition of the hook pointer, initially null.
 */
#include "reports/output/RpPreviewHook.h"

TPreviewFormCreateHook PreviewFormCreateHook = nullptr;
