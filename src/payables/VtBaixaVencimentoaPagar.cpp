/*
 * Settles an instalment of a payable, wholly or in part, and cancels such a settlement. To settle,
 * the host fills a row in insert state through the setters and calls Post, which checks it,
 * numbers it, writes the settlement with its postings, closes the instalment once it is fully paid
 * and then exports. To cancel, the host selects the settlement with Find and calls CancelarBaixa,
 * which removes the postings, dates the row as cancelled and reopens the instalment. Most
 * accessors work on the current row of qryBVP, while the history and the posting codes are fields
 * of the module. Each operation does its database work as one unit.
 */
#include "payables/VtBaixaVencimentoaPagar.h"

#include "facade/VtAccountingExport.h"
#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "payables/VtBaixasPagar.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "receivables/VtLancamentos.h"

namespace {

// The origins of a settlement's postings: principal, discount, interest, fine.
constexpr StringView kOrigens[] = {u"P", u"G", u"O", u"B"};

}  // namespace

TdmdVtBaixaVencimentoaPagar::TdmdVtBaixaVencimentoaPagar(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  PostSemEdicaoNadaGrava = true;
  qryBVP = DeclaraQueryPrincipal(u"BVP", u"EMP_CODIGO;VCP_CPG_CODIGO;VCP_DATA;VCP_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"VCP_CPG_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VCP_DATA", TNqFieldType::ftDateTime},
                                  {u"VCP_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat},
                                  {u"JUROS", TNqFieldType::ftFloat},
                                  {u"AUTOMATICA", TNqFieldType::ftInteger},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob}});
  // Gives the open instalment with the total already settled. The test for cancelled settlements
  // belongs in the join: in the where clause it would act on the joined rows, and an instalment
  // whose settlements were all cancelled would disappear instead of showing a null sum. The
  // conditions on VCP are in the where clause, so a missing or settled instalment gives no row,
  // which Post reports as not found or not open.
  qryVCP = DeclaraQuery(
      u"qryVCP",
      u"select CPG.EST_Codigo, CPG.CRS_Codigo, CPG.CRD_Codigo, CPG.ExportaXW, VCP.Data, VCP.Valor, VCP.DtCancel,\r\n"
      u"sum(BVP.Valor) as SomaBaixas\r\n"
      u"from CPG\r\n"
      u"left join VCP on VCP.EMP_Codigo = CPG.EMP_Codigo and VCP.CPG_Codigo = CPG.Codigo\r\n"
      u"left join BVP on BVP.EMP_Codigo = VCP.EMP_Codigo and BVP.VCP_CPG_Codigo = VCP.CPG_Codigo and\r\n"
      u"BVP.VCP_Data = VCP.Data and BVP.VCP_Sequencial = VCP.Sequencial and BVP.DtCancel is null\r\n"
      u"where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :CPG_Codigo and VCP.Data = :VCP_Data and\r\n"
      u"VCP.Sequencial = :VCP_Sequencial and VCP.Quitado = 0\r\n"
      u"group by CPG.EST_Codigo, CPG.CRS_Codigo, CPG.CRD_Codigo, CPG.ExportaXW, VCP.Data, VCP.Valor, VCP.DtCancel");
  // Used by CancelarBaixa to reopen the instalment; Post closes it through
  // AtualizaQuitadoVencimento.
  qryVCPUpd = DeclaraQuery(u"qryVCPUpd",
                           u"update VCP set Quitado = :Quitado\r\n"
                           u"where EMP_Codigo = :EMP_Codigo and CPG_Codigo = :CPG_Codigo and Data = :VCP_Data and\r\n"
                           u"Sequencial = :VCP_Sequencial");
  // Shared by both deletes, so that they pick the same links: those of one settlement and one
  // origin.
  const String daBaixa =
      u"ORL.EMP_Codigo = :EMP_Codigo and ORL.CPG_Codigo = :CPG_Codigo and ORL.LAN_Origem = :LAN_ORIGEM and\r\n"
      u"ORL.BVP_VCP_Data = :BVP_VCP_Data and ORL.BVP_VCP_Sequencial = :BVP_VCP_Sequencial and\r\n"
      u"ORL.BVP_Sequencial = :Sequencial";
  // Finds the postings through their links in ORL, so it must run before qryORLDel; with the links
  // gone the subquery would be empty and the postings would stay.
  qryLANDel = DeclaraQuery(u"qryLANDel",
                           u"delete from LAN\r\nwhere LAN.EMP_Codigo = :EMP_Codigo and\r\n"
                           u"LAN.Codigo in (select ORL.LAN_Codigo from ORL where " +
                               daBaixa + u")");
  qryORLDel = DeclaraQuery(u"qryORLDel", u"delete from ORL where " + daBaixa);
  // Cancelled settlements count too, as their rows stay in BVP and keep their numbers. With
  // settlements 1 and 2, the second cancelled, the next one is 3.
  qryBVPAux = DeclaraQuery(u"qryBVPAux",
                           u"select Max(Sequencial) as Sequencial\r\nfrom BVP\r\n"
                           u"where EMP_Codigo = :EMP_Codigo and VCP_CPG_Codigo = :VCP_CPG_Codigo and\r\n"
                           u"VCP_Data = :VCP_Data and VCP_Sequencial = :VCP_Sequencial");
  qryCPG = DeclaraQuery(u"qryCPG", u"select EST_Codigo from CPG where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
}

// ---- finding

void TdmdVtBaixaVencimentoaPagar::Open() { AbreComCondicao(qryBVP, u"EMP_Codigo is null"); }

bool TdmdVtBaixaVencimentoaPagar::Find(const String& CPG_Codigo, std::int32_t VCP_Sequencial,
                                       TDateTime DataVencimento, std::int32_t Sequencial) {
  // The due date is part of the key, so it is checked before the condition is built from it.
  ExigeData(DataVencimento, u"Data do vencimento inválida para a procura.", u"Find", u"DataVencimento");
  // Cancelled settlements are found as well, since nothing here tests DTCANCEL; a caller that
  // cares reads GetDtCancel.
  return AbreComCondicao(qryBVP, CondicaoEmpresa(EmpresaFinanceiro()) + u" and VCP_CPG_Codigo=" +
                                     StrToSQL(CPG_Codigo) + u" and VCP_Data=" + DateToSQL(DataVencimento) +
                                     u" and VCP_Sequencial=" + IntToSQL(VCP_Sequencial) + u" and Sequencial=" +
                                     IntToSQL(Sequencial));
}

// ---- editing

void TdmdVtBaixaVencimentoaPagar::Edit() { throw Exception(u"Method not implemented."); }
// A settlement is taken back with CancelarBaixa, which keeps the row together with the cancelling
// date and reason.
void TdmdVtBaixaVencimentoaPagar::Delete() { throw Exception(u"Method not implemented."); }

// Does nothing unless a row is being inserted, so calling it after Find writes nothing. The
// posting codes are checked first; numbering, limits, writing and audit follow inside one unit,
// and the export comes after it.
void TdmdVtBaixaVencimentoaPagar::Post() {
  // The settlement row is written by statement; the module's row is only the host's input.
  if (!qryBVP->Active() || qryBVP->State() != TDataSetState::dsInsert) return;
  {
    // This block ends before the unit begins, so a code refused here leaves no database work to
    // undo.
    TCodigosCadastrados codigos(fConsultasCadastros);
    codigos.ExigeValor(Cadastros::ContaFinanceira, u"LAN.CON_CODIGO", LAN_ContaFinanceira, kTamanhoCodigoLancamento);
    // The discount and interest codes are demanded only with their amounts: a discount of 5.00 and
    // no interest needs LAN_CRD_Desconto but not LAN_CRD_Juros.
    if (GetDesconto() != 0)
      codigos.ExigeValor(Cadastros::Receita, u"LAN.CRD_CODIGO", LAN_CRD_Desconto, kTamanhoCodigoLancamento);
    if (GetJuros() != 0)
      codigos.ExigeValor(Cadastros::Receita, u"LAN.CRD_CODIGO", LAN_CRD_Juros, kTamanhoCodigoLancamento);
    codigos.Verifica(qryBVP, LeTexto(u"EMP_CODIGO"));
  }
  // The row is never posted: a refused save leaves it in its insert state.
  SalvaComoUmaUnidade(qryBVP, [this] {
    qryBVPAux->Close();
    qryBVPAux->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    qryBVPAux->ParamByName(u"VCP_CPG_Codigo")->SetAsString(GetCPG_Codigo());
    qryBVPAux->ParamByName(u"VCP_Data")->SetAsDateTime(GetDataVencimento());
    qryBVPAux->ParamByName(u"VCP_Sequencial")->SetAsInteger(GetSequencialVencimento());
    qryBVPAux->Open();
    // For a first settlement the maximum is null and reads as 0, giving 1. The number goes into
    // the row now because the settlement data, the audit record and the export key all read it
    // from there.
    GravaInteiro(u"SEQUENCIAL", qryBVPAux->FieldByName(u"Sequencial")->AsInteger() + 1);
    qryBVPAux->Close();

    // Still open from an earlier Post, if there was one, so it is closed before the new key is
    // bound. It stays open past the unit because the export takes the establishment from it.
    qryVCP->Close();
    qryVCP->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    qryVCP->ParamByName(u"CPG_Codigo")->SetAsString(GetCPG_Codigo());
    qryVCP->ParamByName(u"VCP_Data")->SetAsDateTime(GetDataVencimento());
    qryVCP->ParamByName(u"VCP_Sequencial")->SetAsInteger(GetSequencialVencimento());
    qryVCP->Open();
    if (qryVCP->Eof())
      throw Exception(u"Vencimento do Contas a Pagar não encontrado ou não encontra-se em aberto.");
    // A cancelled instalment keeps QUITADO 0 but is owed no more.
    if (!qryVCP->FieldByName(u"DtCancel")->IsNull()) throw EExpected(u"Vencimento cancelado não pode ser baixado.");
    // At cents: sums of binary fractions (10.10 + 20.20) never equal their total exactly.
    const double vencimento = RoundFloat(2, qryVCP->FieldByName(u"Valor")->AsFloat());
    // Example: an instalment of 100.00 with 60.00 settled. Paying 40.00 gives 100.00 and closes
    // it, 30.00 gives 90.00 and leaves it open, 40.01 is refused. For a first settlement the sum
    // is null and reads as 0. Discount and interest take no part in this comparison.
    const double baixas = RoundFloat(2, qryVCP->FieldByName(u"SomaBaixas")->AsFloat() + GetValor());
    if (baixas > vencimento) throw Exception(u"Soma das baixas superior ao valor do vencimento.");
    // Only an earlier date is refused; a settlement dated on the due date itself passes.
    if (GetData() < qryVCP->FieldByName(u"Data")->AsDateTime())
      throw Exception(u"A data da baixa deve ser superior à data de vencimento.");

    TDadosBaixaPagar dados;
    dados.Empresa = LeTexto(u"EMP_CODIGO");
    dados.ContaPagar = GetCPG_Codigo();
    // The payable's establishment serves both the apportionment and the posting.
    dados.EstabelecimentoRateio = qryVCP->FieldByName(u"EST_Codigo")->AsString();
    dados.EstabelecimentoLancamento = dados.EstabelecimentoRateio;
    dados.ContaFinanceira = LAN_ContaFinanceira;
    dados.ReceitaDespesaDesconto = LAN_CRD_Desconto;
    dados.ReceitaDespesaJuros = LAN_CRD_Juros;
    dados.Historico = xHistorico;
    dados.DataVencimento = GetDataVencimento();
    dados.DataBaixa = GetData();
    dados.SequencialVencimento = GetSequencialVencimento();
    dados.Sequencial = GetSequencial();
    dados.ExportaXW = qryVCP->FieldByName(u"ExportaXW")->AsInteger();
    dados.Valor = GetValor();
    dados.Desconto = GetDesconto();
    dados.Juros = GetJuros();
    String lancamento;
    GravaBaixaVencimentoPagar(lancamento, dados);

    // The equality test on doubles works because both sides went through the same rounding to
    // cents. A partial settlement leaves the instalment's mark alone.
    if (baixas == vencimento)
      AtualizaQuitadoVencimento(dados.Empresa, dados.ContaPagar, dados.SequencialVencimento, dados.DataVencimento,
                                1);
    // Runs after the settlement is written and within the same unit, and records the number
    // assigned above.
    TAuditoriaLight::GeraAuditoria(
        u"CPGMANUAL", Intencao, GetCPG_Codigo(), ObservacaoAuditoria(Intencao),
        {u"VCP_CPG_CODIGO", u"VCP_DATA", u"VALOR", u"VCP_SEQUENCIAL", u"SEQUENCIAL"},
        {Variant(GetCPG_Codigo()), Variant::FromDate(GetDataVencimento()), Variant(GetValor()),
         Variant(GetSequencialVencimento()), Variant(GetSequencial())});
  });
  // The key must be read before Cancel, which discards the inserted row along with its values.
  const std::vector<Variant> chave = ChaveExportacao();
  const String estabelecimento = qryVCP->FieldByName(u"EST_Codigo")->AsString();
  qryBVP->Cancel();
  // Reached only when the unit has ended without an exception, so a refused settlement is not
  // exported.
  ExportaAposSalvar(chave, estabelecimento, tolBVP);
}

// Identifies the settlement to accounting: company, payable, due date without time, instalment and
// settlement number, in the order of the main query's key. Post exports with it and CancelarBaixa
// removes with it, so a change here affects both and must keep them matching.
std::vector<Variant> TdmdVtBaixaVencimentoaPagar::ChaveExportacao() const {
  return {Variant(LeTexto(u"EMP_CODIGO")), Variant(LeTexto(u"VCP_CPG_CODIGO")),
          Variant::FromDate(DateOnly(LeData(u"VCP_DATA"))), Variant(LeInteiro(u"VCP_SEQUENCIAL")),
          Variant(LeInteiro(u"SEQUENCIAL"))};
}

// Reads the establishment from the payable itself. The qryVCP that Post uses cannot serve a
// cancellation, because it returns only open instalments and the settlement may have closed this
// one.
String TdmdVtBaixaVencimentoaPagar::EstabelecimentoPagar() {
  qryCPG->Close();
  qryCPG->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryCPG->ParamByName(u"Codigo")->SetAsString(GetCPG_Codigo());
  qryCPG->Open();
  const String estabelecimento = qryCPG->FieldByName(u"EST_Codigo")->AsString();
  qryCPG->Close();
  return estabelecimento;
}

// ---- cancelling

void TdmdVtBaixaVencimentoaPagar::CancelarBaixa(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  // A settlement must have been selected beforehand, since everything below takes its key from the
  // current row.
  VerificaSelecionado(qryBVP);
  // The change to the row is kept apart from the statements that go with it; AplicaEConfirma,
  // further down, sends it to the database after the postings are deleted.
  const auto cancela = [&] {
    qryBVP->Edit();
    GravaData(u"DTCANCEL", aData);
    GravaTexto(u"OBSCANCEL", aMotivo);
    qryBVP->Post();
  };
  AlteraComoUmaUnidade(qryBVP, cancela, [&] {
    // The settlement's key is the same for all the deletes, so it is bound once; only the origin
    // changes in the loop below.
    for (TNqQuery* query : {qryLANDel, qryORLDel}) {
      query->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
      query->ParamByName(u"CPG_Codigo")->SetAsString(GetCPG_Codigo());
      query->ParamByName(u"BVP_VCP_Data")->SetAsDateTime(GetDataVencimento());
      query->ParamByName(u"BVP_VCP_Sequencial")->SetAsInteger(GetSequencialVencimento());
      query->ParamByName(u"Sequencial")->SetAsInteger(GetSequencial());
    }
    // The RDL rows go with their postings (schema); the links are deleted after them, as a link
    // left behind would point at whatever posting later takes the freed code.
    for (StringView origem : kOrigens) {
      // Each of the four origins takes two deletes, eight in all. The order in this list matters:
      // the posting is found through its link, so qryLANDel has to come first.
      for (TNqQuery* query : {qryLANDel, qryORLDel}) {
        query->ParamByName(u"LAN_ORIGEM")->SetAsString(String(origem));
        query->ExecSQL();
      }
    }
    // Uses the same key as the export made by Post, so that it addresses the entries of this
    // settlement alone.
    RemovePostingsFromAccounting(*Conexao(), ChaveExportacao(), EstabelecimentoPagar(), tolBVP);
    AplicaEConfirma({qryBVP});
    // Reopened without summing what remains. If 60.00 and 40.00 had closed an instalment of
    // 100.00, cancelling the 40.00 leaves 60.00 settled; qryVCP ignores the cancelled row, so a
    // new settlement of up to 40.00 is accepted.
    qryVCPUpd->ParamByName(u"Quitado")->SetAsInteger(0);
    qryVCPUpd->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    qryVCPUpd->ParamByName(u"CPG_Codigo")->SetAsString(GetCPG_Codigo());
    qryVCPUpd->ParamByName(u"VCP_Data")->SetAsDateTime(GetDataVencimento());
    qryVCPUpd->ParamByName(u"VCP_Sequencial")->SetAsInteger(GetSequencialVencimento());
    qryVCPUpd->ExecSQL();
    // Has its own audit name, apart from the one Post uses, and includes the reason just stored in
    // the row.
    TAuditoriaLight::GeraAuditoria(
        u"CANCELBVP", u"C", GetCPG_Codigo(), ObservacaoAuditoria(u"C"),
        {u"VCP_CPG_CODIGO", u"VCP_DATA", u"VCP_SEQUENCIAL", u"SEQUENCIAL", u"OBS do Cancelamento"},
        {Variant(GetCPG_Codigo()), Variant::FromDate(GetDataVencimento()), Variant(GetSequencialVencimento()),
         Variant(GetSequencial()), Variant(GetMotivoCancel())});
  });
}

// ---- columns

String TdmdVtBaixaVencimentoaPagar::GetCPG_Codigo() { return LeTexto(u"VCP_CPG_CODIGO"); }
void TdmdVtBaixaVencimentoaPagar::SetCPG_Codigo(const String& Value) { GravaTexto(u"VCP_CPG_CODIGO", Value); }
TDateTime TdmdVtBaixaVencimentoaPagar::GetDataVencimento() { return LeData(u"VCP_DATA"); }
// The time is dropped because the due date is part of the key and the statements compare it for
// equality.
void TdmdVtBaixaVencimentoaPagar::SetDataVencimento(TDateTime Value) { GravaData(u"VCP_DATA", DateOnly(Value)); }
std::int32_t TdmdVtBaixaVencimentoaPagar::GetSequencialVencimento() { return LeInteiro(u"VCP_SEQUENCIAL"); }
void TdmdVtBaixaVencimentoaPagar::SetSequencialVencimento(std::int32_t Value) {
  GravaInteiro(u"VCP_SEQUENCIAL", Value);
}
std::int32_t TdmdVtBaixaVencimentoaPagar::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
// Post overwrites a number set here with the next free one.
void TdmdVtBaixaVencimentoaPagar::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
TDateTime TdmdVtBaixaVencimentoaPagar::GetData() { return LeData(u"DATA"); }
// Without a time of day, the settlement is compared with the due date by whole days.
void TdmdVtBaixaVencimentoaPagar::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
double TdmdVtBaixaVencimentoaPagar::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtBaixaVencimentoaPagar::SetValor(double Value) { GravaReal(u"VALOR", Value); }
double TdmdVtBaixaVencimentoaPagar::GetDesconto() { return LeReal(u"DESCONTO"); }
void TdmdVtBaixaVencimentoaPagar::SetDesconto(double Value) { GravaReal(u"DESCONTO", Value); }
double TdmdVtBaixaVencimentoaPagar::GetJuros() { return LeReal(u"JUROS"); }
void TdmdVtBaixaVencimentoaPagar::SetJuros(double Value) { GravaReal(u"JUROS", Value); }
TDateTime TdmdVtBaixaVencimentoaPagar::GetDtCancel() { return LeData(u"DTCANCEL"); }
String TdmdVtBaixaVencimentoaPagar::GetMotivoCancel() { return LeTexto(u"OBSCANCEL"); }
String TdmdVtBaixaVencimentoaPagar::GetHistorico() { return xHistorico; }
// Kept in the module rather than in the row, so the Cancel at the end of Post does not discard it.
void TdmdVtBaixaVencimentoaPagar::SetHistorico(const String& Value) { xHistorico = Value; }
// This code and the two below are held in the module until Post checks them and passes them on
// with the settlement data.
void TdmdVtBaixaVencimentoaPagar::SetLAN_ContaFinanceira(const String& Value) {
  LAN_ContaFinanceira = CodigoOuVazio(Value);
}
void TdmdVtBaixaVencimentoaPagar::SetLAN_Historico(const String& Value) { LAN_Historico = Value; }
void TdmdVtBaixaVencimentoaPagar::SetLAN_CRD_Desconto(const String& Value) { LAN_CRD_Desconto = CodigoOuVazio(Value); }
void TdmdVtBaixaVencimentoaPagar::SetLAN_CRD_Juros(const String& Value) { LAN_CRD_Juros = CodigoOuVazio(Value); }
