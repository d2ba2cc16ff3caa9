#pragma once
// Published properties of the window system's fonts and controls (see PropertyRegistry.h).

// Registers TFont (Charset, Color, Height, Name, Pitch, Size, Style) and TControl (Left, Top,
// Width, Height, Hint, HelpContext, Caption, Visible, Enabled, Font, OnClick), and what they build on; once per process.
void RegisterUiProperties();
