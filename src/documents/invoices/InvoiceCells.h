#pragma once
// The value cells of the invoice printouts (DANFE and DANFS), filled the same way on both: a value
// is fitted into its cell as its kind says (TRpTextFitter). A free text, or a value the library
// computes and that fits at 5 points, stays on its label's line; a number or an identifier read
// from outside data has no such promise and has a memo laid over its label, in which it breaks
// when even 5 points do not hold it on the line; the form then grows the cell by the pixels Mostra
// returns. Geometry is report pixels.
#include "platform/Types.h"

class TComponent;
class TRpLabel;
class TRpMemo;
class TRpTextFitter;
class TWinControl;
enum class TRpFitKind;

// A memo to lay over a value's label (the caller places it on the label's bounds), hidden until a
// value breaks in it: it grows with its lines, which do not grow its parent by themselves. Owned
// by dono.
TRpMemo* MemoDeQuebra(TComponent* dono, TWinControl* pai);

// valor into its cell: on the label's line, in a smaller font when it does not fit there; a free
// text that 5 points do not hold cut with "…"; with quebra, a number or an identifier that 5 points
// do not hold broken in quebra's lines, the label hidden. Returns the pixels the cell grows by:
// how much higher those lines, and a pixel below them, are than the label (0 on the label's line). Without quebra the value
// must fit at 5 points unless it is a free text.
int Mostra(TRpTextFitter& encaixe, TRpLabel* label, TRpMemo* quebra, const String& valor, TRpFitKind tipo);
