/*
 * Keeps customer advances, each tied to a financial posting that is created, replaced and removed
 * together with it. Setters change only the row being edited; Post checks the registered codes,
 * draws a code if there is none, and then replaces the posting, saves the row and writes the audit
 * entry as one unit. Delete undoes the same set of records in one unit. The column LAN_CODIGO
 * links the two records, so the link has to be cut before a posting is deleted.
 */
#include "commercial/VtAdiantamentoCliente.h"

#include <memory>

#include "commercial/VtCentroDeResultado.h"
#include "commercial/VtRegistros.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtCadastros.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/db/DbTypes.h"
#include "receivables/VtLancamentos.h"

TdmdVtAdiantamentoCliente::TdmdVtAdiantamentoCliente(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icLimpa;
  // Company and code together form the key, and the statements elsewhere in this class that
  // address a stored advance use both.
  qryACL = DeclaraQueryPrincipal(u"ACL", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"CON_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"CLI_CODIGO", TNqFieldType::ftString, 6, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"LAN_CODIGO", TNqFieldType::ftString, 11},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger},
                                  {u"HIS_CODIGO", TNqFieldType::ftString, 5}});
}

// The company is part of the key, so asking for rows without one opens the query with its columns
// but no records, ready for a new advance.
void TdmdVtAdiantamentoCliente::Open() { AbreComCondicao(qryACL, u"EMP_Codigo is null"); }

bool TdmdVtAdiantamentoCliente::Find(const String& Codigo) {
  return AbreComValores(qryACL, u"EMP_Codigo=:EMP_Codigo and Codigo=:Codigo",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
}

void TdmdVtAdiantamentoCliente::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  // A code already present is kept, so saving a stored advance again does not renumber it.
  if (!codigo->IsNull()) return;
  const bool anoMes = ConfiguracaoEmpresaLigada(u"UTILIZARMESANO");
  // The advance's date goes into the numbering, so it has to be set before the first Post.
  GeraCodigo(codigo, u"ACL", EmpresaFinanceiro(), 5, 11, anoMes, DateToYearMonth(GetData()));
}

void TdmdVtAdiantamentoCliente::VerificaCadastros() {
  // The revenue class is not in this list; SetReceitaAdiantamento checks it on assignment.
  TCodigosCadastrados codigos(fConsultasCadastros);
  codigos.ExigeDaLinha(qryACL, {{u"EST_CODIGO", Cadastros::Estabelecimento},
                                {u"CON_CODIGO", Cadastros::ContaFinanceira},
                                {u"CRS_CODIGO", Cadastros::CentroResultados},
                                {u"CLI_CODIGO", Cadastros::Cliente}});
  codigos.Verifica(qryACL, LeTexto(u"EMP_CODIGO"));
}

void TdmdVtAdiantamentoCliente::Post() {
  Intencao = u"I";
  // The checks run before a code is drawn, so an advance refused here does not use up a number.
  VerificaCadastros();
  SequencialNeeded();
  const String empresa = EmpresaDaSessao();
  // Read before the unit starts, because the row's field is overwritten with the new posting's
  // code; the handler needs the old one to restore it. Empty means that the advance has no posting
  // yet.
  const String lancamentoAnterior = LeTexto(u"LAN_CODIGO");
  try {
    SalvaComoUmaUnidade(qryACL, [&] {
      if (!lancamentoAnterior.empty()) {
        // The link goes first, so that the stored advance no longer refers to the posting when
        // that is deleted.
        DesvinculaLAN(empresa, GetCodigo(), u"ACL");
        ExcluirLAN(empresa, lancamentoAnterior);
      }
      String lancamento;
      // A posting is not edited in place: each save creates a new one from the row's current
      // values, and its code comes back in the last argument.
      IncluirLAN(LeTexto(u"EMP_CODIGO"), GetEstabelecimento(), GetContaFinanceira(), GetCentroResultados(),
                 GetReceitaAdiantamento(), GetObservacao(), u"K", GetData(), 1, GetExportaXW(), GetValor(), u"E",
                 ConfiguracaoEmpresaLigada(u"UTILIZARMESANO"), lancamento);
      // The link has to be in the row before it is posted and applied, so that a new advance is
      // stored already linked.
      GravaTexto(u"LAN_CODIGO", lancamento);
      qryACL->Post();
      AplicaEConfirma({qryACL});
      // The stored advance lost its link above, and the apply writes LAN_CODIGO only when it
      // differs from the value read, which a posting drawn again under its old code does not.
      if (!lancamentoAnterior.empty()) VinculaLancamento(empresa, lancamento);
      const String texto = TTextoAuditoria()
                               .Linha(u"[DADOS]")
                               .Campo(u"EMPRESA", empresa)
                               .Campo(u"CODIGO", GetCodigo())
                               .Linha(u"Editado através da DARuz.dll")
                               .Texto();
      // Written inside the unit, so a failure here undoes the advance and its posting too.
      GravaAuditoria(u"ACL", Intencao, GetCodigo(), texto);
    });
  } catch (...) {
    // The unit was rolled back, so the row's change is pending again, back in editing, and the
    // stored advance still names its old posting: the record keeps that posting, to be corrected
    // and saved again or cancelled.
    if (lancamentoAnterior.empty())
      Campo(u"LAN_CODIGO")->Clear();
    else
      GravaTexto(u"LAN_CODIGO", lancamentoAnterior);
    // The caller still gets the original exception, with the record ready for another attempt.
    throw;
  }
}

// Writes the link straight to the table, past the row's change tracking. If the advance was read
// with link 00012, DesvinculaLAN removed it and the new posting is again 00012, the row shows no
// difference and only this update restores the link. It must run after the row was applied and
// within the same unit.
void TdmdVtAdiantamentoCliente::VinculaLancamento(const String& Empresa, const String& Lancamento) {
  const std::unique_ptr<TNqQuery> vinculo =
      QueryNaConexao(u"update ACL set LAN_Codigo = :LAN_Codigo where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
  vinculo->ParamByName(u"LAN_Codigo")->SetAsString(Lancamento);
  vinculo->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  vinculo->ParamByName(u"Codigo")->SetAsString(GetCodigo());
  vinculo->ExecSQL();
}

void TdmdVtAdiantamentoCliente::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryACL);
  // Copied now because GetCodigo reads the current row, which is gone once the query's Delete has
  // run, while the audit entry still needs the code.
  const String codigo = GetCodigo();
  const String empresa = EmpresaDaSessao();
  ExcluiComoUmaUnidade(qryACL, [&] {
    DesvinculaLAN(empresa, codigo, u"ACL");
    // DesvinculaLAN is given only codes, not the query, so the loaded row still holds the
    // posting's code here.
    ExcluirLAN(empresa, LeTexto(u"LAN_CODIGO"));
    const String texto = TTextoAuditoria()
                             .Linha(u"[DADOS]")
                             .Campo(u"EMPRESA", empresa)
                             .Campo(u"CODIGO", codigo)
                             .Linha(u"Excluído através da DARuz.dll")
                             .Texto();
    qryACL->Delete();
    AplicaExclusao(qryACL);
    GravaAuditoria(u"ACL", u"E", codigo, texto);
  });
}

// Accepts only an active result centre without children. Both refusals happen before the field is
// written, so the earlier value stays in the row.
void TdmdVtAdiantamentoCliente::SetCentroResultados(const String& Value) {
  const String empresa = EmpresaDaSessao();
  if (RegistroInativo(empresa, Value, u"CRS") == 1)
    throw Exception(u"É necessário atribuir um centro de resultados que não esteja \"Inativo\".");
  if (PossuiFilhos(empresa, Value, u"CRS", 0))
    AbortWithMessage(u"Centro de Resultados possui filhos. Não pode ser utilizado para o adiantamento de cliente!");
  GravaCodigoOuNulo(u"CRS_CODIGO", Value);
}

void TdmdVtAdiantamentoCliente::SetReceitaAdiantamento(const String& Value) {
  String tipo;
  String natureza;
  std::int32_t inativo = 0;
  {
    // The module is needed only for this lookup: it is destroyed at the end of the block instead
    // of staying with the facade, which is why the three values are copied out.
    const std::unique_ptr<TdmdVtReceitasDespesas> receitas(NovoModulo<TdmdVtReceitasDespesas>(&Financeiro()));
    receitas->Find(Value);
    tipo = receitas->GetTipo();
    natureza = receitas->GetNatureza();
    inativo = receitas->GetInativo();
  }
  // All three conditions have to hold: "A", "E" and 0 pass, while "A", "E" and 1 are refused and
  // the field keeps its earlier value.
  if (tipo != u"A" || natureza != u"E" || inativo == 1)
    throw Exception(
        u"É necessário atribuir uma receita \"Analitica\", de \"Entrada\" e que não esteja \"Inativa\".");
  GravaTexto(u"CRD_CODIGO", Value);
}

// There is no setter for the code, which is drawn by SequencialNeeded.
String TdmdVtAdiantamentoCliente::GetCodigo() { return LeTexto(u"CODIGO"); }
String TdmdVtAdiantamentoCliente::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
// Not checked on assignment, and neither are the account and the customer; a code that is not
// registered shows up only in VerificaCadastros during Post.
void TdmdVtAdiantamentoCliente::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtAdiantamentoCliente::GetContaFinanceira() { return LeTexto(u"CON_CODIGO"); }
void TdmdVtAdiantamentoCliente::SetContaFinanceira(const String& Value) { GravaCodigoOuNulo(u"CON_CODIGO", Value); }
TDateTime TdmdVtAdiantamentoCliente::GetData() { return LeData(u"DATA"); }
void TdmdVtAdiantamentoCliente::SetData(TDateTime Value) { GravaData(u"DATA", Value); }
String TdmdVtAdiantamentoCliente::GetCentroResultados() { return LeTexto(u"CRS_CODIGO"); }
String TdmdVtAdiantamentoCliente::GetReceitaAdiantamento() { return LeTexto(u"CRD_CODIGO"); }
String TdmdVtAdiantamentoCliente::GetCliente() { return LeTexto(u"CLI_CODIGO"); }
void TdmdVtAdiantamentoCliente::SetCliente(const String& Value) { GravaCodigoOuNulo(u"CLI_CODIGO", Value); }
double TdmdVtAdiantamentoCliente::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtAdiantamentoCliente::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtAdiantamentoCliente::GetObservacao() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtAdiantamentoCliente::SetObservacao(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
std::int32_t TdmdVtAdiantamentoCliente::GetExportaXW() { return LeInteiro(u"EXPORTAXW"); }
// Post hands this value on to IncluirLAN, so a change reaches the financial posting only when the
// advance is saved again.
void TdmdVtAdiantamentoCliente::SetExportaXW(std::int32_t Value) { GravaInteiro(u"EXPORTAXW", Value); }
