/*
 * Ties a child module's rows to the receivable that owns it: appending, opening and finding all go
 * through the same CRE_CODIGO link. The master is looked up from the owner on each call, so the
 * rows follow whichever receivable is current at that moment.
 */
#include "receivables/VtFilhoContasaReceber.h"

#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "receivables/VtContasaReceber.h"

TdmdVtFilhoContasaReceber::TdmdVtFilhoContasaReceber(TComponent* AOwner) : TModuloFilho(AOwner) {}

TdmdVtContasaReceber& TdmdVtFilhoContasaReceber::ContasaReceber() const {
  return MestreDe<TdmdVtContasaReceber>(*this);
}

void TdmdVtFilhoContasaReceber::AcrescentaLinha(bool Numerada) {
  AcrescentaFilho(ContasaReceber(), u"CRE_CODIGO", Numerada);
}

bool TdmdVtFilhoContasaReceber::LeLinhasDoRegistroAtual() {
  // The code is pasted into the condition rather than bound, so StrToSQL must turn it into a
  // literal.
  return AbreComCondicao(QueryPrincipal(), CondicaoEmpresa(EmpresaGlobal()) + u" and CRE_Codigo=" +
                                               StrToSQL(ContasaReceber().GetCodigo()));
}

bool TdmdVtFilhoContasaReceber::AbreDoReceber() {
  return Linhas().Abre({{u"CRE_CODIGO", ContasaReceber().GetCodigo()}});
}

bool TdmdVtFilhoContasaReceber::AchaLinha(const String& Codigo, std::int32_t Sequencial) {
  return Linhas().Acha({{u"CRE_CODIGO", Codigo}, {u"SEQUENCIAL", Sequencial}});
}

TTextoAuditoria TdmdVtFilhoContasaReceber::ChaveDaLinha() const {
  TTextoAuditoria texto;
  texto.Linha(u"[CHAVE]")
      .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
      .Campo(u"CRE_CODIGO", LeTexto(u"CRE_CODIGO"))
      .Campo(u"SEQUENCIAL", LeTexto(u"SEQUENCIAL"));
  return texto;
}
