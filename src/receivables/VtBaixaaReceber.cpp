/*
 * Runs the life of a settlement for each kind of instalment: posting, removal and cancellation,
 * with the ledger postings, their links and the instalment's paid mark kept in step. The
 * constructor builds the SQL from a form of table names and flags, and derived classes add their
 * postings and audit through virtual methods or callbacks. The open qryVencimento is shared state:
 * AbreVencimento must run before DoReceber or GeraLancamento is used. Changes to one settlement
 * run inside a unit, while the accounting export is called outside it, after a post and before a
 * removal or cancellation.
 */
#include "receivables/VtBaixaaReceber.h"

#include <memory>

#include "facade/VtAccountingExport.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"
#include "receivables/VtLancamentos.h"

// For table BVD and instalment VDR the derived names are VDR_CRE_Codigo, VDR_Sequencial,
// BVD_VDR_Sequencial and BVD_Sequencial. Members are initialised in the order the class declares
// them, so fColunaParcela has to be declared before fOrigemParcela, which is built from it.
TdmdVtBaixaaReceber::TdmdVtBaixaaReceber(TComponent* AOwner, const TFormaBaixa& Forma)
    : TEntityDataModule(AOwner),
      fVencimento(Forma.Vencimento),
      fDataNaOrigem(Forma.DataNaOrigem),
      fDataNaExportacao(Forma.DataNaExportacao),
      fAutomatica(Forma.Automatica),
      fOrigens(Forma.Origens.begin(), Forma.Origens.end()),
      fExportacao(Forma.Exportacao),
      fErroLancamento(Forma.ErroLancamento),
      fColunaReceber(String(Forma.Vencimento) + u"_CRE_Codigo"),
      fColunaParcela(String(Forma.Vencimento) + u"_Sequencial"),
      fOrigemParcela(String(Forma.Baixa) + u"_" + fColunaParcela),
      fOrigemNumero(String(Forma.Baixa) + u"_Sequencial") {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  PostSemEdicaoNadaGrava = true;
  const String b(Forma.Baixa);
  const String v(Forma.Vencimento);
  // Reads one instalment with its receivable's codes and the sum of its active settlements. The
  // active condition sits in the join and not in the where clause: an instalment whose settlements
  // are all cancelled still returns its row, with a null sum. In the where clause that row would
  // vanish and its value would read as 0.
  qryVencimento = DeclaraQuery(
      u"qry" + v,
      u"select CRE.Codigo as CRE_Codigo, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.CRD_Codigo, CRE.ExportaXW,\r\n" + v +
          u".Sequencial, " + v + u".Valor, " + v + u".DtCancel, sum(" + b + u".Valor) as SomaBaixas\r\nfrom CRE\r\nleft join " + v +
          u" on " + v + u".EMP_Codigo = CRE.EMP_Codigo and " + v + u".CRE_Codigo = CRE.Codigo\r\nleft join " + b +
          u" on " + b + u".EMP_Codigo = " + v + u".EMP_Codigo and " + b + u"." + fColunaReceber + u" = " + v +
          u".CRE_Codigo and\r\n" + b + u"." + fColunaParcela + u" = " + v + u".Sequencial and " + String(Forma.Ativa) +
          u"\r\nwhere CRE.EMP_Codigo = :EMP_Codigo and CRE.Codigo = :CRE_Codigo and " + v + u".Sequencial = :" +
          fColunaParcela + u"\r\ngroup by CRE.Codigo, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.CRD_Codigo, CRE.ExportaXW, " +
          v + u".Sequencial, " + v + u".Valor, " + v + u".DtCancel");
  qryVencimentoUpd =
      DeclaraQuery(u"qry" + v + u"Upd", u"update " + v +
                                            u" set Quitado = :Quitado\r\nwhere EMP_Codigo = :EMP_Codigo and "
                                            u"CRE_Codigo = :CRE_Codigo and Sequencial = :Sequencial");
  qryLAN = DeclaraQuery(u"qryLAN",
                        u"insert into LAN (EMP_Codigo, Codigo, EST_Codigo, CON_Codigo, Data, CRD_Codigo, CRS_Codigo, "
                        u"Valor, Origem, Historico, ExportaXW, Natureza, Sequencial)\r\n"
                        u"values (:EMP_Codigo, :Codigo, :EST_Codigo, :CON_Codigo, :Data, :CRD_Codigo, :CRS_Codigo, "
                        u":Valor, :Origem, :Historico, :ExportaXW, :Natureza, :Sequencial)");
  // The date column and its :Data parameter exist only with DataNaOrigem; GeraLancamento tests the
  // same flag before setting the parameter.
  qryORL = DeclaraQuery(u"qryORL", u"insert into ORL(EMP_Codigo,LAN_Codigo,LAN_Origem,CRE_Codigo," + fOrigemParcela +
                                       u"," + fOrigemNumero + (Forma.DataNaOrigem ? u"," + b + u"_Data" : String()) +
                                       u")\r\nvalues (:EMP_Codigo, :LAN_Codigo, :LAN_Origem, :CRE_Codigo, :" +
                                       fOrigemParcela + u", :" + fOrigemNumero +
                                       (Forma.DataNaOrigem ? String(u", :Data") : String()) + u")");
  // Both deletes share this condition, so they pick the same links. It matches one origin at a
  // time and leaves out the date, even for forms that store it in the link.
  const String daBaixa =
      u"ORL.EMP_Codigo = :EMP_Codigo and ORL.CRE_Codigo = :CRE_Codigo and ORL.LAN_Origem = "
      u":LAN_ORIGEM and\r\nORL." +
      fOrigemParcela + u" = :" + fOrigemParcela + u" and ORL." + fOrigemNumero + u" = :" + fOrigemNumero;
  qryLANDel = DeclaraQuery(u"qryLANDel",
                           u"delete from LAN\r\nwhere LAN.EMP_Codigo = :EMP_Codigo and\r\n"
                           u"LAN.Codigo in (select ORL.LAN_Codigo from ORL where " +
                               daBaixa + u")");
  qryORLDel = DeclaraQuery(u"qryORLDel", u"delete from ORL where " + daBaixa);
  // Cancelled settlements count here too, so their numbers are not given out again.
  qryBaixaAux =
      DeclaraQuery(u"qry" + b + u"Aux", u"select Max(Sequencial) as Sequencial\r\nfrom " + b +
                                            u"\r\nwhere EMP_Codigo = :EMP_Codigo and " + fColunaReceber + u" = :" +
                                            fColunaReceber + u" and\r\n" + fColunaParcela + u" = :" + fColunaParcela);
}

// ---- columns by role

String TdmdVtBaixaaReceber::Receber() const { return LeTexto(fVencimento + u"_CRE_CODIGO"); }
std::int32_t TdmdVtBaixaaReceber::Parcela() const { return LeInteiro(fVencimento + u"_SEQUENCIAL"); }
std::int32_t TdmdVtBaixaaReceber::Numero() const { return LeInteiro(u"SEQUENCIAL"); }
TDateTime TdmdVtBaixaaReceber::Data() const { return LeData(u"DATA"); }
double TdmdVtBaixaaReceber::Valor() const { return LeReal(u"VALOR"); }

void TdmdVtBaixaaReceber::GravaReceber(const String& Valor) { GravaTexto(fVencimento + u"_CRE_CODIGO", Valor); }
void TdmdVtBaixaaReceber::GravaParcela(std::int32_t Valor) { GravaInteiro(fVencimento + u"_SEQUENCIAL", Valor); }

// Reads from whichever instalment AbreVencimento opened last, not from the settlement's row.
String TdmdVtBaixaaReceber::DoReceber(StringView Coluna) const {
  return qryVencimento->FieldByName(String(Coluna))->AsString();
}

// ---- editing

void TdmdVtBaixaaReceber::AbreVazia() { AbreComCondicao(QueryPrincipal(), u"EMP_Codigo is null"); }

// The company comes from EmpresaFinanceiro and the other three key parts from the caller; together
// they single out one settlement.
bool TdmdVtBaixaaReceber::Localiza(const String& CRE_Codigo, std::int32_t SequencialVencimento,
                                   std::int32_t Sequencial) {
  return AbreComCondicao(QueryPrincipal(), CondicaoEmpresa(EmpresaFinanceiro()) + u" and " + fColunaReceber + u"=" +
                                               StrToSQL(CRE_Codigo) + u" and " + fColunaParcela + u"=" +
                                               IntToSQL(SequencialVencimento) + u" and Sequencial=" +
                                               IntToSQL(Sequencial));
}

// GeraLancamento copies this column into each posting's ExportaXW, so a new settlement and its
// postings start from the same 0.
void TdmdVtBaixaaReceber::AposAcrescentar() { GravaInteiro(u"EXPORTAXW", 0); }

// ---- steps

void TdmdVtBaixaaReceber::SequencialNeeded() {
  // A number already present is kept, so a post repeated after a failure does not draw another one
  // if the row still has it.
  if (Numero() != 0) return;
  qryBaixaAux->Close();
  qryBaixaAux->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBaixaAux->ParamByName(fColunaReceber)->SetAsString(Receber());
  qryBaixaAux->ParamByName(fColunaParcela)->SetAsInteger(Parcela());
  qryBaixaAux->Open();
  // With settlements 1, 2 and 3 stored the next is 4. Without any the maximum is null, which has
  // to read as 0 for the first number to be 1.
  GravaInteiro(u"SEQUENCIAL", qryBaixaAux->FieldByName(u"Sequencial")->AsInteger() + 1);
  qryBaixaAux->Close();
}

// Returns copies, so the key outlives the row it was read from; RemoveBaixa depends on that.
TdmdVtBaixaaReceber::TParcela TdmdVtBaixaaReceber::ParcelaAtual() const {
  return {LeTexto(u"EMP_CODIGO"), Receber(), Parcela()};
}

// Closes first so that the sum is read again with the new parameters. The query is left open on
// purpose, because DoReceber and the paid check read from it afterwards.
void TdmdVtBaixaaReceber::AbreVencimento(const TParcela& Vencimento) {
  qryVencimento->Close();
  qryVencimento->ParamByName(u"EMP_Codigo")->SetAsString(Vencimento.Empresa);
  qryVencimento->ParamByName(u"CRE_Codigo")->SetAsString(Vencimento.Receber);
  qryVencimento->ParamByName(fColunaParcela)->SetAsInteger(Vencimento.Sequencial);
  qryVencimento->Open();
}

void TdmdVtBaixaaReceber::GravaQuitado(const TParcela& Vencimento, std::int32_t Quitado) {
  qryVencimentoUpd->ParamByName(u"Quitado")->SetAsInteger(Quitado);
  qryVencimentoUpd->ParamByName(u"EMP_Codigo")->SetAsString(Vencimento.Empresa);
  qryVencimentoUpd->ParamByName(u"CRE_Codigo")->SetAsString(Vencimento.Receber);
  qryVencimentoUpd->ParamByName(u"Sequencial")->SetAsInteger(Vencimento.Sequencial);
  qryVencimentoUpd->ExecSQL();
}

void TdmdVtBaixaaReceber::RecalculaQuitado(const TParcela& Vencimento) {
  AbreVencimento(Vencimento);
  TNqField* soma = qryVencimento->FieldByName(u"SomaBaixas");
  // The null test matters for an instalment worth 0: without an active settlement 0 >= 0 would
  // otherwise mark it paid.
  const bool quitado = !qryVencimento->Eof() && !soma->IsNull() &&
                       RoundFloat(2, soma->AsFloat()) >= RoundFloat(2, qryVencimento->FieldByName(u"Valor")->AsFloat());
  GravaQuitado(Vencimento, quitado ? 1 : 0);
}

// The values are positional: company, receivable, instalment, then the date where the form asks
// for it, and the number last. Posting and removal both build the key here, so an exported
// settlement is looked up under the key it was exported with.
std::vector<Variant> TdmdVtBaixaaReceber::ChaveExportacao() const {
  if (!fDataNaExportacao)
    return {Variant(LeTexto(u"EMP_CODIGO")), Variant(Receber()), Variant(Parcela()), Variant(Numero())};
  return {Variant(LeTexto(u"EMP_CODIGO")), Variant(Receber()), Variant(Parcela()), Variant::FromDate(Data()),
          Variant(Numero())};
}

TTextoAuditoria TdmdVtBaixaaReceber::ChaveAuditoria() const {
  TTextoAuditoria texto;
  texto.Linha(u"[CHAVE]")
      .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
      .Campo(fVencimento + u"_CRE_CODIGO", Receber())
      .Campo(fVencimento + u"_SEQUENCIAL", IntToStr(Parcela()))
      .Campo(u"SEQUENCIAL", IntToStr(Numero()));
  return texto;
}

// Writes one posting and its link and returns the posting's code, which callers need for
// apportionment rows. The settlement must be numbered and qryVencimento open, since the link
// stores the number and the establishment comes from the receivable.
String TdmdVtBaixaaReceber::GeraLancamento(const String& Origem, const String& Natureza, double Valor,
                                           const String& ReceitaDespesa, const String& CentroResultado) {
  // Filled in by ProximoCodigoLAN. The inner block releases the temporary query before the inserts
  // start.
  String codigo;
  {
    // Drawn on the owning facade's own connection, as the modules' codes are.
    const std::unique_ptr<TNqQuery> temporaria = QueryNaConexao(String());
    ProximoCodigoLAN(temporaria.get(), EmpresaFinanceiro(), ConfiguracaoEmpresaLigada(u"UTILIZARMESANO"), codigo,
                     Data());
  }
  const String empresa = LeTexto(u"EMP_CODIGO");
  qryLAN->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
  qryLAN->ParamByName(u"Codigo")->SetAsString(codigo);
  SetParamCodeOrNull(qryLAN->ParamByName(u"EST_Codigo"), DoReceber(u"EST_Codigo"));
  SetParamCodeOrNull(qryLAN->ParamByName(u"CON_Codigo"), LAN_ContaFinanceira);
  qryLAN->ParamByName(u"Data")->SetAsDateTime(Data());
  // Empty class and centre codes are allowed, which is how a posting to be split elsewhere goes in
  // without them.
  SetParamCodeOrNull(qryLAN->ParamByName(u"CRD_Codigo"), ReceitaDespesa);
  SetParamCodeOrNull(qryLAN->ParamByName(u"CRS_Codigo"), CentroResultado);
  qryLAN->ParamByName(u"Valor")->SetAsFloat(Valor);
  qryLAN->ParamByName(u"Origem")->SetAsString(Origem);
  qryLAN->ParamByName(u"Historico")->SetAsMemo(LAN_Historico);
  qryLAN->ParamByName(u"ExportaXW")->SetAsInteger(LeInteiro(u"EXPORTAXW"));
  qryLAN->ParamByName(u"Natureza")->SetAsString(Natureza);
  qryLAN->ParamByName(u"Sequencial")->SetAsInteger(Numero());
  qryLAN->ExecSQL();

  qryORL->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
  qryORL->ParamByName(u"LAN_Codigo")->SetAsString(codigo);
  qryORL->ParamByName(u"LAN_Origem")->SetAsString(Origem);
  qryORL->ParamByName(u"CRE_Codigo")->SetAsString(Receber());
  qryORL->ParamByName(fOrigemParcela)->SetAsInteger(Parcela());
  qryORL->ParamByName(fOrigemNumero)->SetAsInteger(Numero());
  if (fDataNaOrigem) qryORL->ParamByName(u"Data")->SetAsDateTime(Data());
  qryORL->ExecSQL();
  return codigo;
}

void TdmdVtBaixaaReceber::ExcluiLancamentos() {
  // The key is the same for all origins, so it is set once on both queries; only LAN_ORIGEM
  // changes in the loop below.
  for (TNqQuery* query : {qryLANDel, qryORLDel}) {
    query->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    query->ParamByName(u"CRE_Codigo")->SetAsString(Receber());
    query->ParamByName(fOrigemParcela)->SetAsInteger(Parcela());
    query->ParamByName(fOrigemNumero)->SetAsInteger(Numero());
  }
  for (const String& origem : fOrigens) {
    // The links go with their postings: a link left behind would point at whatever posting
    // later takes the freed code.
    for (TNqQuery* query : {qryLANDel, qryORLDel}) {
      query->ParamByName(u"LAN_ORIGEM")->SetAsString(origem);
      query->ExecSQL();
    }
  }
}

// ---- the operations

void TdmdVtBaixaaReceber::PostBaixa() {
  TNqQuery* principal = QueryPrincipal();
  // A stored settlement is never saved again: its postings would be written twice.
  const TDataSetState estado = principal->Active() ? principal->State() : TDataSetState::dsInactive;
  // Anything but an insert or edit in progress returns silently, which includes a query that is
  // not open.
  if (estado != TDataSetState::dsInsert && estado != TDataSetState::dsEdit) return;
  {
    // The codes are gathered from here and from the derived class, then verified together before
    // the unit begins, so an unknown code is reported before any number is drawn or row written.
    TCodigosCadastrados codigos(fConsultasCadastros);
    codigos.ExigeValor(Cadastros::ContaFinanceira, u"LAN.CON_CODIGO", LAN_ContaFinanceira, kTamanhoCodigoLancamento);
    ExigeCadastros(codigos);
    codigos.Verifica(principal, LeTexto(u"EMP_CODIGO"));
  }
  // Nothing of the unit is stored when it fails, and the settlement goes back to editing, to be
  // corrected and posted or cancelled.
  SalvaComoUmaUnidade(principal, [&] {
    // The number comes first because the settlement's key, the postings and their links all use
    // it.
    SequencialNeeded();
    AbreVencimento(ParcelaAtual());
    // A cancelled instalment was renegotiated or given up: settling it would collect the debt
    // twice.
    if (!qryVencimento->FieldByName(u"DtCancel")->IsNull())
      throw EExpected(u"Vencimento cancelado não pode ser baixado.");
    // Only VALOR counts; an unknown instalment has no row and reads as 0.
    const double vencimento = RoundFloat(2, qryVencimento->FieldByName(u"Valor")->AsFloat());
    // The settlement being inserted is not in the stored sum yet, so its own amount is added.
    // Rounding keeps binary fractions from deciding: with 100.00 due and 60.00 active, 40.00 gives
    // equality, 40.01 is refused and 39.99 leaves a balance.
    const double baixas = RoundFloat(2, Valor() + qryVencimento->FieldByName(u"SomaBaixas")->AsFloat());
    if (vencimento < baixas) throw Exception(u"Soma das baixas superior ao valor do vencimento.");
    // Equality is enough here because a larger sum was refused just above. With a balance left the
    // mark is not touched.
    if (vencimento == baixas) GravaQuitado(ParcelaAtual(), 1);
    if (fAutomatica) GravaInteiro(u"AUTOMATICA", 0);
    principal->Post();
    // The settlement is applied before its postings are generated; a failure in them still undoes
    // it, as both belong to the same unit.
    AplicaEConfirma({principal});
    try {
      GeraLancamentos();
    } catch (const Exception& e) {
      // A dropped connection is the cause itself, as at every other call.
      if (!principal->ServerConnected()) throw;
      throw Exception(fErroLancamento + u"\r\n" + e.Message());
    }
    AuditaGravacao();
  });
  // Reached only when the unit has succeeded, since an exception leaves the method earlier. The
  // instalment query is still open and supplies the establishment.
  ExportaAposSalvar(ChaveExportacao(), DoReceber(u"EST_Codigo"), fExportacao);
}

void TdmdVtBaixaaReceber::RemoveBaixa(const std::function<void()>& Audita) {
  TNqQuery* principal = QueryPrincipal();
  VerificaSelecionado(principal);
  // Opened for the establishment that the accounting removal needs on the next line.
  AbreVencimento(ParcelaAtual());
  // Comes before the unit, so if it raises, the settlement, its postings and its links have not
  // been touched.
  RemovePostingsFromAccounting(*Conexao(), ChaveExportacao(), DoReceber(u"EST_Codigo"), fExportacao);
  ExcluiComoUmaUnidade(principal, [&] {
    // Postings and audit both read the key from the current row, so they have to precede the
    // delete.
    ExcluiLancamentos();
    Audita();
    // Taken before the delete, after which the current row no longer belongs to this settlement.
    const TParcela vencimento = ParcelaAtual();
    principal->Delete();
    AplicaExclusao(principal);
    // Runs after the deletion is applied, so the sum no longer includes the removed amount.
    RecalculaQuitado(vencimento);
  });
}

void TdmdVtBaixaaReceber::CancelaBaixa(TDateTime aData, const String& aMotivo, const std::function<void()>& Audita) {
  TNqQuery* principal = QueryPrincipal();
  VerificaSelecionado(principal);
  AbreVencimento(ParcelaAtual());
  RemovePostingsFromAccounting(*Conexao(), ChaveExportacao(), DoReceber(u"EST_Codigo"), fExportacao);
  // Only the cancellation columns are written; VALOR stays, and the row drops out of the sum
  // through the active condition.
  const auto cancela = [&] {
    principal->Edit();
    GravaData(u"DTCANCEL", aData);
    GravaTexto(u"OBSCANCEL", aMotivo);
    principal->Post();
  };
  AlteraComoUmaUnidade(principal, cancela, [&] {
    ExcluiLancamentos();
    AplicaEConfirma({principal});
    // The sum query tests the stored DTCANCEL, so recalculating before the apply would still count
    // this settlement.
    RecalculaQuitado(ParcelaAtual());
    // Audited last, with the row still current and already holding its cancellation date and
    // reason.
    Audita();
  });
}
