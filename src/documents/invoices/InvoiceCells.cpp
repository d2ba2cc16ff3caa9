#include "documents/invoices/InvoiceCells.h"

#include <algorithm>

#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpTextFit.h"

TRpMemo* MemoDeQuebra(TComponent* dono, TWinControl* pai) {
  auto* memo = new TRpMemo(dono);  // owned by dono
  memo->SetParent(pai);
  memo->SetAutoSize(true);
  memo->SetWordWrap(true);
  memo->SetBreakLongWords(true);
  memo->SetBehavior(0);
  memo->SetVisible(false);
  memo->SetBounds(0, 0, 10, 10);
  return memo;
}

int Mostra(TRpTextFitter& encaixe, TRpLabel* label, TRpMemo* quebra, const String& valor, TRpFitKind tipo) {
  if (!quebra) {
    label->SetCaption(encaixe.Line(*label, valor, tipo));
    return 0;
  }
  if (!encaixe.Cell(*label, *quebra, valor, tipo)) return 0;
  // A pixel more than the lines take: the descent of the last one reaches past its line's height
  // (rounded down from the font's ascent and descent).
  return std::max(0, quebra->ComputeSize().Y + 1 - label->Height());
}
