/*
 * Settles instalments of a receivable for two pairs of tables with one set of SQL, built from the
 * table codes given to the constructor. Posting checks the amount against what is still open,
 * stores the row and then lets the derived module write its postings through GeraLancamento, which
 * links each one to the settlement. Removal and cancellation follow those links back to delete the
 * postings, then work out the paid mark again. The methods share the current row of the main query
 * and the instalment row in qryVencimento, which AbreVencimento must have opened before DoReceber
 * is used.
 */
#include "receivables/VtBaixaCartaoCheque.h"

#include <memory>

#include "facade/VtAccountingExport.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"
#include "receivables/VtLancamentos.h"

// The column names follow from the two codes. With BVC and VCR, the link table's columns are
// BVC_VCR_Sequencial for the instalment and BVC_Sequencial for the settlement, and the settlement
// table points to its instalment by VCR_CRE_Codigo and VCR_Sequencial. The codes become part of
// the SQL text, so they must be plain table names.
TdmdVtBaixaCartaoCheque::TdmdVtBaixaCartaoCheque(TComponent* AOwner, StringView Baixa, StringView Vencimento,
                                                 StringView Ativa, bool ComDataNaOrigem)
    : TEntityDataModule(AOwner), fBaixa(Baixa), fVencimento(Vencimento), fComDataNaOrigem(ComDataNaOrigem) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // A failed save (or the host's rollback) leaves the record in the cache: Cancel and Append
  // give it up, so it is never written unchecked with a later save.
  DescartaAoCancelar = true;
  DescartaAoAcrescentar = true;
  const String b = fBaixa;
  const String v = fVencimento;
  // The active condition belongs to the join and not to the where clause. An instalment without
  // active settlements then still gives its row, with a null SomaBaixas; in the where clause, one
  // whose settlements are all cancelled would disappear. An instalment that does not exist gives
  // no row, because the where clause asks for its Sequencial.
  qryVencimento = DeclaraQuery(
      u"qry" + v,
      u"select CRE.Codigo as CRE_Codigo, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.CRD_Codigo, CRE.ExportaXW,\r\n" + v +
          u".Sequencial, " + v + u".Valor, sum(" + b + u".Valor) as SomaBaixas\r\nfrom CRE\r\nleft join " + v +
          u" on " + v + u".EMP_Codigo = CRE.EMP_Codigo and " + v + u".CRE_Codigo = CRE.Codigo\r\nleft join " + b +
          u" on " + b + u".EMP_Codigo = " + v + u".EMP_Codigo and " + b + u"." + v + u"_CRE_Codigo = " + v +
          u".CRE_Codigo and\r\n" + b + u"." + v + u"_Sequencial = " + v + u".Sequencial and " + String(Ativa) +
          u"\r\nwhere CRE.EMP_Codigo = :EMP_Codigo and CRE.Codigo = :CRE_Codigo and " + v +
          u".Sequencial = :Sequencial\r\ngroup by CRE.Codigo, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.CRD_Codigo, "
          u"CRE.ExportaXW, " +
          v + u".Sequencial, " + v + u".Valor");
  qryVencimentoUpd =
      DeclaraQuery(u"qry" + v + u"Upd", u"update " + v +
                                            u" set Quitado = :Quitado\r\nwhere EMP_Codigo = :EMP_Codigo and "
                                            u"CRE_Codigo = :CRE_Codigo and Sequencial = :Sequencial");
  qryLAN = DeclaraQuery(u"qryLAN",
                        u"insert into LAN (EMP_Codigo, Codigo, EST_Codigo, CON_Codigo, Data, CRD_Codigo, CRS_Codigo, "
                        u"Valor, Origem, Historico, ExportaXW, Natureza, Sequencial)\r\n"
                        u"values (:EMP_Codigo, :Codigo, :EST_Codigo, :CON_Codigo, :Data, :CRD_Codigo, :CRS_Codigo, "
                        u":Valor, :Origem, :Historico, :ExportaXW, :Natureza, :Sequencial)");
  const String parcela = b + u"_" + v + u"_Sequencial";
  const String numero = b + u"_Sequencial";
  // The date column and its parameter depend on the same flag, so that the column list and the
  // value list keep the same length.
  qryORL = DeclaraQuery(
      u"qryORL", u"insert into ORL(EMP_Codigo,LAN_Codigo,LAN_Origem,CRE_Codigo," + parcela + u"," + numero +
                     (fComDataNaOrigem ? u"," + b + u"_Data" : String()) +
                     u")\r\nvalues (:EMP_Codigo, :LAN_Codigo, :LAN_Origem, :CRE_Codigo, :Parcela, :Numero" +
                     (fComDataNaOrigem ? String(u", :Data") : String()) + u")");
  // Both deletions below use this condition, so the postings and the links they remove belong to
  // the same settlement and origin.
  const String daBaixa = u"ORL.EMP_Codigo = :EMP_Codigo and ORL.CRE_Codigo = :CRE_Codigo and ORL.LAN_Origem = "
                         u":LAN_ORIGEM and\r\nORL." +
                         parcela + u" = :Parcela and ORL." + numero + u" = :Numero";
  qryLANDel = DeclaraQuery(u"qryLANDel", u"delete from LAN\r\nwhere LAN.EMP_Codigo = :EMP_Codigo and\r\n"
                                         u"LAN.Codigo in (select ORL.LAN_Codigo from ORL where " +
                                             daBaixa + u")");
  qryORLDel = DeclaraQuery(u"qryORLDel", u"delete from ORL where " + daBaixa);
  // The active condition is left out here on purpose of numbering: a cancelled settlement that is
  // still stored keeps its number, and the next one is counted above it.
  qryBaixaAux = DeclaraQuery(u"qry" + b + u"Aux", u"select Max(Sequencial) as Sequencial\r\nfrom " + b +
                                                      u"\r\nwhere EMP_Codigo = :EMP_Codigo and " + v +
                                                      u"_CRE_Codigo = :CRE_Codigo and\r\n" + v +
                                                      u"_Sequencial = :Sequencial");
}

// ---- columns by role

String TdmdVtBaixaCartaoCheque::Receber() const { return LeTexto(fVencimento + u"_CRE_CODIGO"); }
std::int32_t TdmdVtBaixaCartaoCheque::Parcela() const { return LeInteiro(fVencimento + u"_SEQUENCIAL"); }
// The plain SEQUENCIAL is the settlement's own number; the instalment's number is the column
// prefixed with the instalment table.
std::int32_t TdmdVtBaixaCartaoCheque::Numero() const { return LeInteiro(u"SEQUENCIAL"); }
TDateTime TdmdVtBaixaCartaoCheque::Data() const { return LeData(u"DATA"); }
double TdmdVtBaixaCartaoCheque::Valor() const { return LeReal(u"VALOR"); }

// Reads qryVencimento as it stands, so AbreVencimento must have run for the instalment in
// question.
String TdmdVtBaixaCartaoCheque::DoReceber(StringView Coluna) const {
  return qryVencimento->FieldByName(String(Coluna))->AsString();
}

// ---- steps

void TdmdVtBaixaCartaoCheque::SequencialNeeded() {
  if (Numero() != 0) return;
  qryBaixaAux->Close();
  qryBaixaAux->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBaixaAux->ParamByName(u"CRE_Codigo")->SetAsString(Receber());
  qryBaixaAux->ParamByName(u"Sequencial")->SetAsInteger(Parcela());
  qryBaixaAux->Open();
  // The maximum over no rows is null and reads as 0, which gives 1. With 1, 2 and 4 stored the
  // next number is 5; the gap is not filled.
  GravaInteiro(u"SEQUENCIAL", qryBaixaAux->FieldByName(u"Sequencial")->AsInteger() + 1);
  qryBaixaAux->Close();
}

// Returns a copy of the key, which still names the instalment after the settlement row has gone.
TdmdVtBaixaCartaoCheque::TParcela TdmdVtBaixaCartaoCheque::ParcelaAtual() const {
  return {LeTexto(u"EMP_CODIGO"), Receber(), Parcela()};
}

void TdmdVtBaixaCartaoCheque::AbreVencimento(const TParcela& Vencimento) {
  // The query is closed first so that Open runs it again with the new key and reads the sum
  // afresh, even for the same instalment.
  qryVencimento->Close();
  qryVencimento->ParamByName(u"EMP_Codigo")->SetAsString(Vencimento.Empresa);
  qryVencimento->ParamByName(u"CRE_Codigo")->SetAsString(Vencimento.Receber);
  qryVencimento->ParamByName(u"Sequencial")->SetAsInteger(Vencimento.Sequencial);
  qryVencimento->Open();
}

// Updates the instalment table directly by key; the row already open in qryVencimento does not
// show the new mark.
void TdmdVtBaixaCartaoCheque::GravaQuitado(const TParcela& Vencimento, std::int32_t Quitado) {
  qryVencimentoUpd->ParamByName(u"Quitado")->SetAsInteger(Quitado);
  qryVencimentoUpd->ParamByName(u"EMP_Codigo")->SetAsString(Vencimento.Empresa);
  qryVencimentoUpd->ParamByName(u"CRE_Codigo")->SetAsString(Vencimento.Receber);
  qryVencimentoUpd->ParamByName(u"Sequencial")->SetAsInteger(Vencimento.Sequencial);
  qryVencimentoUpd->ExecSQL();
}

void TdmdVtBaixaCartaoCheque::RecalculaQuitado(const TParcela& Vencimento) {
  AbreVencimento(Vencimento);
  TNqField* soma = qryVencimento->FieldByName(u"SomaBaixas");
  // A missing instalment or a null sum counts as unpaid, even when the value is 0. Rounding keeps
  // binary fractions from deciding the result. For a value of 100.00, active settlements of 60.00
  // and 40.00 give 1; once the 40.00 is gone, 60.00 is less than 100.00 and the mark returns to 0.
  const bool quitado = !qryVencimento->Eof() && !soma->IsNull() &&
                       RoundFloat(2, soma->AsFloat()) >= RoundFloat(2, qryVencimento->FieldByName(u"Valor")->AsFloat());
  GravaQuitado(Vencimento, quitado ? 1 : 0);
}

// The export and both removals take their key from here, so that a removal names the same
// settlement that was exported. It reads the current row and must be called while the settlement
// is still there.
std::vector<Variant> TdmdVtBaixaCartaoCheque::ChaveExportacao() const {
  return {Variant(LeTexto(u"EMP_CODIGO")), Variant(Receber()), Variant(Parcela()), Variant::FromDate(Data()),
          Variant(Numero())};
}

// The text is returned unfinished, so that the caller can add its own lines before turning it into
// a string.
TTextoAuditoria TdmdVtBaixaCartaoCheque::ChaveAuditoria() const {
  TTextoAuditoria texto;
  texto.Linha(u"[CHAVE]")
      .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
      .Campo(fVencimento + u"_CRE_CODIGO", Receber())
      .Campo(fVencimento + u"_SEQUENCIAL", IntToStr(Parcela()))
      .Campo(u"SEQUENCIAL", IntToStr(Numero()));
  return texto;
}

// Draws a posting code, inserts the posting in LAN and then its link in ORL under the same code
// and origin. The settlement must already have its number, and qryVencimento must be open on its
// instalment, because the establishment is read from there.
String TdmdVtBaixaCartaoCheque::GeraLancamento(const String& Origem, const String& Natureza, double Valor,
                                               const String& ReceitaDespesa, const String& CentroResultado,
                                               bool NuloQuandoVazio) {
  // Declared outside the block, so that the code outlives the temporary query, which is released
  // as soon as the code is drawn.
  String codigo;
  {
    // Drawn on the facade's connection by name, as every code of the modules.
    const std::unique_ptr<TNqQuery> temporaria = QueryNaConexao(Financeiro(), String());
    ProximoCodigoLAN(temporaria.get(), EmpresaFinanceiro(), ConfiguracaoEmpresaLigada(u"UTILIZARMESANO"), codigo,
                     Data());
  }
  const String empresa = LeTexto(u"EMP_CODIGO");
  qryLAN->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
  qryLAN->ParamByName(u"Codigo")->SetAsString(codigo);
  qryLAN->ParamByName(u"EST_Codigo")->SetAsString(DoReceber(u"EST_Codigo"));
  qryLAN->ParamByName(u"CON_Codigo")->SetAsString(LAN_ContaFinanceira);
  qryLAN->ParamByName(u"Data")->SetAsDateTime(Data());
  // The two branches differ only for empty codes: this one stores null, the other passes the empty
  // string on as it is.
  if (NuloQuandoVazio) {
    SetParamFromVariant(qryLAN->ParamByName(u"CRD_Codigo"), Variant(ReceitaDespesa), TNqFieldType::ftString);
    SetParamFromVariant(qryLAN->ParamByName(u"CRS_Codigo"), Variant(CentroResultado), TNqFieldType::ftString);
  } else {
    qryLAN->ParamByName(u"CRD_Codigo")->SetAsString(ReceitaDespesa);
    qryLAN->ParamByName(u"CRS_Codigo")->SetAsString(CentroResultado);
  }
  qryLAN->ParamByName(u"Valor")->SetAsFloat(Valor);
  qryLAN->ParamByName(u"Origem")->SetAsString(Origem);
  qryLAN->ParamByName(u"Historico")->SetAsMemo(LAN_Historico);
  // The export mark is the settlement's own, not the receivable's column of the same name in
  // qryVencimento.
  qryLAN->ParamByName(u"ExportaXW")->SetAsInteger(LeInteiro(u"EXPORTAXW"));
  qryLAN->ParamByName(u"Natureza")->SetAsString(Natureza);
  qryLAN->ParamByName(u"Sequencial")->SetAsInteger(Numero());
  qryLAN->ExecSQL();

  // This link is the only way ExcluiLancamentos finds the posting again, so its key must match the
  // settlement's row.
  qryORL->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
  qryORL->ParamByName(u"LAN_Codigo")->SetAsString(codigo);
  qryORL->ParamByName(u"LAN_Origem")->SetAsString(Origem);
  qryORL->ParamByName(u"CRE_Codigo")->SetAsString(Receber());
  qryORL->ParamByName(u"Parcela")->SetAsInteger(Parcela());
  qryORL->ParamByName(u"Numero")->SetAsInteger(Numero());
  // The statement has this parameter only when the constructor was told to include the date.
  if (fComDataNaOrigem) qryORL->ParamByName(u"Data")->SetAsDateTime(Data());
  qryORL->ExecSQL();
  return codigo;
}

void TdmdVtBaixaCartaoCheque::ExcluiLancamentos(std::initializer_list<StringView> Origens) {
  // The settlement's key is the same for both statements and for each origin, so it is set once;
  // only the origin changes in the loop below.
  for (TNqQuery* query : {qryLANDel, qryORLDel}) {
    query->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    query->ParamByName(u"CRE_Codigo")->SetAsString(Receber());
    query->ParamByName(u"Parcela")->SetAsInteger(Parcela());
    query->ParamByName(u"Numero")->SetAsInteger(Numero());
  }
  for (StringView origem : Origens) {
    // The links go with their postings: a link left behind would point at whatever posting
    // later takes the freed code.
    for (TNqQuery* query : {qryLANDel, qryORLDel}) {
      // The postings must go before the links: their deletion looks up the codes in ORL and would
      // find nothing if the links were deleted first.
      query->ParamByName(u"LAN_ORIGEM")->SetAsString(String(origem));
      query->ExecSQL();
    }
  }
}

// ---- the operations

void TdmdVtBaixaCartaoCheque::PostBaixa(const std::function<void()>& GeraLancamentos,
                                        const std::function<void()>& Audita, TOrigemLancamentoWeb Origem) {
  TNqQuery* principal = QueryPrincipal();
  // A stored settlement is never saved again: its postings would be written twice.
  const TDataSetState estado = principal->Active() ? principal->State() : TDataSetState::dsInactive;
  if (estado != TDataSetState::dsInsert && estado != TDataSetState::dsEdit) return;
  try {
    ComoUmaUnidade(principal, [&] {
      SalvaProtegido(principal, TRecuperacaoSalvar::rsNada, [&] {
        SequencialNeeded();
        // Read before this settlement's row is written, so its own value is not yet in the sum and
        // is added below.
        AbreVencimento(ParcelaAtual());
        // An unknown instalment has no row and reads as 0.
        const double vencimento = RoundFloat(2, qryVencimento->FieldByName(u"Valor")->AsFloat());
        const double baixas = RoundFloat(2, Valor() + qryVencimento->FieldByName(u"SomaBaixas")->AsFloat());
        // For a value of 100.00 with 60.00 already settled, 50.00 makes 110.00 and is refused,
        // 40.00 makes 100.00 and sets the paid mark, and 30.00 makes 90.00 and leaves the mark
        // alone. Both sides are rounded to two decimals, which is what makes the equality test on
        // the next line dependable.
        if (vencimento < baixas) throw Exception(u"Soma das baixas superior ao valor do vencimento.");
        if (vencimento == baixas) GravaQuitado(ParcelaAtual(), 1);
        GravaInteiro(u"AUTOMATICA", 0);
        principal->Post();
        AplicaEConfirma({principal});
        // The postings and the audit follow the row but stay inside the unit, so a failure in
        // either also undoes the row and the paid mark.
        GeraLancamentos();
        Audita();
      });
    });
  } catch (...) {
    // Outside the host's transaction nothing of the unit is stored and the settlement is a
    // pending insert again: it goes back to editing, to be corrected and posted or cancelled.
    if (principal->State() == TDataSetState::dsBrowse && !principal->IsEmpty() &&
        principal->UpdateStatus() == TUpdateStatus::usInserted)
      principal->Edit();
    throw;
  }
  // Stands outside the try block because the unit has ended: an error from the export must not put
  // a settled row back into editing. The establishment still comes from the instalment opened
  // within the unit.
  SendPostingsToAccounting(ChaveExportacao(), DoReceber(u"EST_Codigo"), Origem);
}

void TdmdVtBaixaCartaoCheque::RemoveBaixa(std::initializer_list<StringView> Origens,
                                          const std::function<void()>& Audita, TOrigemLancamentoWeb Origem) {
  TNqQuery* principal = QueryPrincipal();
  VerificaSelecionado(principal);
  // Opened for the establishment, which the removal of the exported postings needs.
  AbreVencimento(ParcelaAtual());
  // Runs before the unit starts, so an error here leaves the tables untouched, and while the row
  // can still supply its key.
  RemovePostingsFromAccounting(ChaveExportacao(), DoReceber(u"EST_Codigo"), Origem);
  ComoUmaUnidade(principal, [&] {
    ExcluiLancamentos(Origens);
    // The audit describes the current row, so it has to come before the deletion.
    Audita();
    // The key is saved now because after Delete the query stands on another row or on none.
    const TParcela vencimento = ParcelaAtual();
    principal->Delete();
    AplicaExclusao(principal);
    // Runs after the deletion has been applied, so that the sum no longer contains the removed
    // settlement.
    RecalculaQuitado(vencimento);
  });
}

void TdmdVtBaixaCartaoCheque::CancelaBaixa(TDateTime aData, const String& aMotivo,
                                           std::initializer_list<StringView> Origens,
                                           const std::function<void()>& Audita, TOrigemLancamentoWeb Origem) {
  TNqQuery* principal = QueryPrincipal();
  VerificaSelecionado(principal);
  AbreVencimento(ParcelaAtual());
  RemovePostingsFromAccounting(ChaveExportacao(), DoReceber(u"EST_Codigo"), Origem);
  try {
    ComoUmaUnidade(principal, [&] {
      ExcluiLancamentos(Origens);
      // The row is kept and only marked. For cards the condition is that DtCancel is null, so
      // storing the date is what takes the settlement out of the sum.
      principal->Edit();
      GravaData(u"DTCANCEL", aData);
      GravaTexto(u"OBSCANCEL", aMotivo);
      principal->Post();
      AplicaEConfirma({principal});
      // The change is applied by now and the sum leaves this settlement out. Unlike after a
      // deletion, the row is still there to supply the key.
      RecalculaQuitado(ParcelaAtual());
      // Comes last, so that the audit can read the stored date and reason from the row.
      Audita();
    });
  } catch (...) {
    // The settlement stays active: the module shows it so.
    principal->Cancel();
    // Cancel gives up an edit that is still open; CancelUpdates also drops a change already posted
    // to the cache, which a later save would otherwise write.
    principal->CancelUpdates();
    throw;
  }
}
