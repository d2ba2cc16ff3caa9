#pragma once
// The preview window's creation hook: when set, the preview window calls it with itself as the
// last step of building. Unset at load; the library's start-up sets it (the calculator on F11).
// Set it only at start-up and unload.
class TCustomForm;

using TPreviewFormCreateHook = void (*)(TCustomForm* form);
extern TPreviewFormCreateHook PreviewFormCreateHook;
