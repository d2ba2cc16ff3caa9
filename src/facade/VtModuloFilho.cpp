/*
 * Starts a child's new row: checks that the master has a record, finds the line number if asked,
 * then appends and fills in company and master code.
 */
#include "facade/VtModuloFilho.h"

#include "framework/data/NqQuery.h"

void TModuloFilho::AcrescentaFilho(TEntityDataModule& Mestre, StringView ColunaMestre, bool Numerada) {
  ExigeRegistroDoMestre(Mestre);
  Intencao = u"I";
  const String codigo = Mestre.CodigoParaFilho();
  const String empresa = EmpresaGlobal();
  // The number is only kept here; this method does not write it to the row.
  if (Numerada)
    ProximoSequencialDaLinha = ProximoSequencial({{u"EMP_CODIGO", Variant(empresa)}, {ColunaMestre, Variant(codigo)}});
  QueryPrincipal()->Append();
  GravaTexto(u"EMP_CODIGO", empresa);
  GravaTexto(ColunaMestre, codigo);
}
