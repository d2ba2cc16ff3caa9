/*
 * Holds one shared table from codes to names, created and filled by InitializeMunicipios and freed
 * by FinalizeMunicipios; outside that span NomeMunicipio answers an empty string.
 */
#include "documents/invoices/Municipios.h"

#include <memory>

namespace {

std::unique_ptr<THashTable> tabela;

}  // namespace

THashTable* TabelaMunicipios() { return tabela.get(); }

void InitializeMunicipios() {
  if (tabela) return;
  // Must be set before loading, since AdicionaMunicipios adds through tabela without testing it.
  tabela = std::make_unique<THashTable>(64);
  CarregaMunicipios();
}

void FinalizeMunicipios() { tabela.reset(); }

String NomeMunicipio(StringView codigo) {
  if (!tabela) return String();
  const TSlot* slot = tabela->Find(codigo);
  return slot ? static_cast<const THashStringRecord*>(slot->Data())->Value() : String();
}

void AdicionaMunicipios(const TMunicipioLinha* linhas, int quantidade) {
  for (int i = 0; i < quantidade; ++i)
    tabela->Add(linhas[i].Codigo, std::make_unique<THashStringRecord>(linhas[i].Nome));
}
