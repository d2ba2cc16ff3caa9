/*
 * Keeps collection agents through one main query, qryCOB, whose current row the getters, the
 * setter, the save and the deletion share. Find opens it on one agent of the company. Saving and
 * deleting write their audit row in the same unit as the change, so that neither is stored without
 * the other.
 */
#include "receivables/VtAgenteCobrador.h"

#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"

TdmdVtAgenteCobrador::TdmdVtAgenteCobrador(TComponent* AOwner) : TRegistroDe(AOwner) {
  qryCOB = DeclaraQueryPrincipal(u"COB", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 4},
                                  {u"NOME", TNqFieldType::ftString, 60}});
}

void TdmdVtAgenteCobrador::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  // An agent that already has a code keeps it, so saving an edit does not renumber it.
  if (!codigo->IsNull()) return;
  GeraCodigo(codigo, u"COB", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
}

void TdmdVtAgenteCobrador::Post() {
  AntesDaUnidade(qryCOB, TRecuperacaoSalvar::rsCancela, [this] { SequencialNeeded(); });
  SalvaComoUmaUnidade(
      qryCOB,
      [this] {
        qryCOB->Post();
        AplicaEConfirma({qryCOB});
        // The same remark for an insertion.
        const String texto = TTextoAuditoria()
                                 .Linha(u"[DADOS]")
                                 .Campo(u"EMPRESA", EmpresaDaSessao())
                                 .Campo(u"CODIGO", GetCodigo())
                                 .Campo(u"NOME", GetNome())
                                 .Linha(u"Editado através da DARuz.dll")
                                 .Texto();
        GravaAuditoria(u"COB", Intencao, GetCodigo(), texto);
      },
      TRecuperacaoSalvar::rsCancela);
}

void TdmdVtAgenteCobrador::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryCOB);
  // The code and the audit text are copied before the deletion, because the row they are read from
  // is gone when the audit is written.
  const String codigo = GetCodigo();
  const String texto = TTextoAuditoria()
                           .Linha(u"[DADOS]")
                           .Campo(u"EMPRESA", LeTexto(u"EMP_CODIGO"))
                           .Campo(u"CODIGO", codigo)
                           .Campo(u"NOME", GetNome())
                           .Linha(u"Excluído através da DARuz.dll")
                           .Texto();
  ExcluiComoUmaUnidade(qryCOB, {}, [&] { GravaAuditoria(u"COB", u"E", codigo, texto); });
}

bool TdmdVtAgenteCobrador::Find(const String& Codigo) {
  // The condition is built as SQL text, so the code goes through StrToSQL to become a literal. The
  // company is part of it because the key is EMP_CODIGO with CODIGO: two companies can use the
  // same code.
  return AbreComCondicao(qryCOB, CondicaoEmpresa(EmpresaFinanceiro()) + u" and Codigo=" + StrToSQL(Codigo));
}

String TdmdVtAgenteCobrador::GetCodigo() { return LeTexto(u"CODIGO"); }
String TdmdVtAgenteCobrador::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtAgenteCobrador::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
