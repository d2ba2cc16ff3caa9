/*
 * Looks up survey options by scanning them in the order added, so the first match wins when
 * descriptions repeat, and a failed lookup gives -1.
 */
#include "framework/system/VyrPesquisa.h"

void TPesquisaOptions::Add(int Id, const String& Descricao, bool NaoOpinar) {
  FOptions.push_back(TOption{Id, Descricao, NaoOpinar});
}

int TPesquisaOptions::IdByName(const String& OptionName) const {
  for (const TOption& option : FOptions)
    if (option.Descricao == OptionName) return option.ID;
  return -1;
}

int TPesquisaOptions::IdByIndex(int OptionIndex) const {
  if (OptionIndex < 0 || OptionIndex >= Count()) return -1;
  return FOptions[static_cast<std::size_t>(OptionIndex)].ID;
}

// Stored numbers must differ from -1, because ExisteNaoOpinar reads that result as no such option.
int TPesquisaOptions::IdNaoOpinar() const {
  for (const TOption& option : FOptions)
    if (option.NaoOpinar) return option.ID;
  return -1;
}
