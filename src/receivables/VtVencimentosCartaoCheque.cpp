/*
 * Builds the settlement queries of an instalment table from table codes given at construction, and
 * uses them to guard edits, deletions and cancellations. Each guard sums the active settlements of
 * the current row in the database and throws before anything is changed when the sum is not zero.
 * Edits and deletions stay in the cached rows with an audit row written first, while a
 * cancellation goes through AlteraColunas. The open amount takes its key from the arguments and
 * needs no current row.
 */
#include "receivables/VtVencimentosCartaoCheque.h"

#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

// With VHR and BVH the link columns become BVH.VHR_CRE_Codigo and BVH.VHR_Sequencial, so a new
// table pair must follow that naming. Ativa is appended after an "and" without parentheses, so it
// may join conditions with "and" but not with a bare "or".
TdmdVtVencimentosCartaoCheque::TdmdVtVencimentosCartaoCheque(TComponent* AOwner, StringView Tabela, StringView Baixa,
                                                             StringView Ativa, StringView ColunaCancelamento,
                                                             StringView NomeCancelamento)
    : TdmdVtFilhoContasaReceber(AOwner),
      fTabela(Tabela),
      fBaixa(Baixa),
      fAtiva(Ativa),
      fColunaCancelamento(ColunaCancelamento),
      fNomeCancelamento(NomeCancelamento) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  const String b = fBaixa;
  qryBaixas = DeclaraQuery(u"qry" + b, u"select Sum(" + b + u".Valor) as SomaBaixas\r\nfrom " + b + u"\r\nwhere " + b +
                                           u".EMP_Codigo = :EMP_Codigo and " + b + u"." + fTabela +
                                           u"_CRE_Codigo = :CRE_Codigo and\r\n" + b + u"." + fTabela +
                                           u"_Sequencial = :Sequencial and " + fAtiva);
  // Declared without text because ValorAberto sets its SQL on each call.
  qryAux = DeclaraQuery(u"qry" + fTabela + u"Aux", String());
}

// The key comes from the current row, but the sum comes from the database. A Sum without "group
// by" returns one row even when nothing matches, so no Eof test is needed.
double TdmdVtVencimentosCartaoCheque::TotalBaixas() {
  qryBaixas->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBaixas->ParamByName(u"CRE_Codigo")->SetAsString(LeTexto(u"CRE_CODIGO"));
  qryBaixas->ParamByName(u"Sequencial")->SetAsInteger(LeInteiro(u"SEQUENCIAL"));
  qryBaixas->Open();
  const double soma = qryBaixas->FieldByName(u"SomaBaixas")->AsFloat();
  qryBaixas->Close();
  return soma;
}

// Audita reads the number through this virtual method, which is how the card class gets its mask
// into the audit row.
String TdmdVtVencimentosCartaoCheque::NumeroAuditado() const { return LeTexto(u"NUMERO"); }

// Names and values pair up by position, so both lists must change together. The values are those
// of the current row at the time of the call.
void TdmdVtVencimentosCartaoCheque::Audita(const String& Operacao) {
  GravaAuditoriaLight(fTabela, Operacao, LeTexto(u"CRE_CODIGO"), ObservacaoAuditoria(Operacao),
                      {u"NUMERO", u"SEQUENCIAL", u"DTVENC", u"VALOR"},
                      {Variant(NumeroAuditado()), Variant(LeTexto(u"SEQUENCIAL")), Variant::FromDate(LeData(u"DTVENC")),
                       Variant(LeReal(u"VALOR"))});
}

void TdmdVtVencimentosCartaoCheque::VerificaEdicao() {
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser editado.");
}

void TdmdVtVencimentosCartaoCheque::PostaVencimento() {
  TNqQuery* query = QueryPrincipal();
  // Only an inserted row is numbered; an edited one keeps its number, by which its settlements
  // refer to it.
  if (query->State() == TDataSetState::dsInsert) GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
  // Built after the numbering, so that an error on a new row names the number it was given.
  const String chave = u" - CRE: " + EscapeControlCharacters(LeTexto(u"CRE_CODIGO"), u"|") + u" EMP: " +
                       LeTexto(u"EMP_CODIGO") + u" Seq: " + LeTexto(u"SEQUENCIAL");
  SalvaProtegido(
      query, TRecuperacaoSalvar::rsNada,
      [this] { Linhas().PostaComAuditoria([this] { Audita(Intencao); }); },
      chave);
}

void TdmdVtVencimentosCartaoCheque::ExcluiVencimento() {
  Intencao = u"E";
  VerificaSelecionado(QueryPrincipal());
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser excluído.");
  // The audit reads the current row, so it must come before the Delete that removes it.
  Audita(u"E");
  QueryPrincipal()->Delete();
}

void TdmdVtVencimentosCartaoCheque::CancelaVencimento(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  TNqQuery* query = QueryPrincipal();
  VerificaSelecionado(query);
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser cancelado.");
  const auto cancela = [&] {
    query->Edit();
    GravaData(u"DTCANCEL", aData);
    GravaTexto(u"MOTCANCEL", aMotivo);
    query->Post();
  };
  // The column list must name exactly the columns that cancela writes. The audit module is the
  // prefix plus the table code, such as CANCELVHR.
  Linhas().AlteraColunas(u"DTCANCEL;MOTCANCEL", cancela, [this] {
    GravaAuditoriaLight(
        u"CANCEL" + fTabela, u"C", LeTexto(u"CRE_CODIGO"), u"Cancelado através da DARuz.dll;",
        {u"VENCIMENTO", fNomeCancelamento, u"VALOR"},
        {Variant::FromDate(LeData(u"DTVENC")), Variant(LeTexto(fColunaCancelamento)), Variant(LeReal(u"VALOR"))});
  });
}

double TdmdVtVencimentosCartaoCheque::ValorAberto(const String& aCRE_Codigo, std::int32_t aSequencial) {
  const String t = fTabela;
  const String b = fBaixa;
  qryAux->Close();
  // The active condition stands in the join, not in the "where": an instalment whose settlements
  // are all cancelled would otherwise yield no row and read as 0 instead of its full value. A
  // value of 100 with active settlements of 30 and 20 gives 50.
  qryAux->SQL()->SetText(u"select " + t + u".Valor, Sum(" + b + u".Valor) as ValorPago from " + t + u" left join " +
                         b + u" on " + t + u".EMP_Codigo = " + b + u".EMP_Codigo and " + t + u".CRE_Codigo = " + b +
                         u"." + t + u"_CRE_Codigo and  " + t + u".Sequencial = " + b + u"." + t +
                         u"_Sequencial and " + fAtiva + u" where " + t + u".EMP_Codigo = :EMP_Codigo and " + t +
                         u".CRE_Codigo = :CRE_Codigo and " + t + u".Sequencial = :Sequencial group by " + t +
                         u".Valor");
  qryAux->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaGlobal());
  qryAux->ParamByName(u"CRE_Codigo")->SetAsString(aCRE_Codigo);
  qryAux->ParamByName(u"Sequencial")->SetAsInteger(aSequencial);
  qryAux->Open();
  const double aberto = qryAux->Eof() ? 0
                                      : qryAux->FieldByName(u"Valor")->AsFloat() -
                                            qryAux->FieldByName(u"ValorPago")->AsFloat();
  qryAux->Close();
  return aberto;
}
