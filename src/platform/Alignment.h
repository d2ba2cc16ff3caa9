#pragma once
// Horizontal text alignment, shared by the window system and the dataset framework (controls
// and fields take the same values).
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
