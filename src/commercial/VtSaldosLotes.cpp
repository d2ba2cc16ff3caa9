/*
 * Works out batch balances at a moment in two ways. CalculaSaldosLotes totals one product: for
 * each centre and batch found in SDP it puts the last daily balance into a TSaldosLotes, then has
 * AplicaMovimentosDoDia apply the day's adjustment and movements, the moment kept in each record
 * deciding what still counts. CarregaSaldosAjusteLote covers a whole company with three queries
 * into a temporary table, where key lookups decide instead. The order of steps matters in both,
 * since a movement must find the balance it changes already in place.
 */
#include "commercial/VtSaldosLotes.h"

#include "commercial/VtMovimentosEstoque.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

// ---- TSaldosLotes

TSaldoLote TSaldosLotes::GetItem(int Index) const {
  // Tested before the cast below, which would turn a negative index into a huge unsigned one.
  if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FSaldosCollection[static_cast<std::size_t>(Index)];
}

double TSaldosLotes::ModifySaldo(const String& CES_Codigo, std::int32_t LOT_Sequencial, double Quantidade,
                                 TDateTime DataHoraMovimentacao, TDateTime DataHoraAjuste,
                                 TSaldoOperation SaldoOperation) {
  for (TSaldoLote& saldo : FSaldosCollection) {
    if (saldo.LOT_Sequencial != LOT_Sequencial || saldo.CES_Codigo != CES_Codigo) continue;
    // Strictly later, so a movement at the very moment of an adjustment is taken as already
    // counted in it. With 10 set at 12:00, an soDec of 3 at 12:00 leaves 10 and one at 12:01
    // leaves 7. A change that is ignored still returns the current balance.
    if (DataHoraMovimentacao > saldo.DataHoraUltimoAjuste) {
      switch (SaldoOperation) {
        case TSaldoOperation::soInc:
          saldo.Quantidade += Quantidade;
          break;
        case TSaldoOperation::soDec:
          saldo.Quantidade -= Quantidade;
          break;
        case TSaldoOperation::soReplace:
          saldo.Quantidade = Quantidade;
          // Only a replacement moves this moment; soInc and soDec leave it alone, so the movements
          // after an adjustment can arrive in any order.
          saldo.DataHoraUltimoAjuste = DataHoraMovimentacao;
          break;
      }
    }
    return saldo.Quantidade;
  }
  TSaldoLote novo;
  novo.CES_Codigo = CES_Codigo;
  novo.LOT_Sequencial = LOT_Sequencial;
  novo.Quantidade = SaldoOperation == TSaldoOperation::soDec ? -Quantidade : Quantidade;
  // The moment kept is DataHoraAjuste, not that of the change. Movements pass 0, so a record
  // started by one does not shut out others, even earlier ones.
  novo.DataHoraUltimoAjuste = DataHoraAjuste;
  FSaldosCollection.push_back(novo);
  return novo.Quantidade;
}

double TSaldosLotes::Sum() const {
  double soma = 0;
  for (const TSaldoLote& saldo : FSaldosCollection) soma += saldo.Quantidade;
  return soma;
}

namespace {

// One (centre, batch) of a product with daily balances.
struct TChaveSaldo {
  String CES_Codigo;
  // Here 0 is a batch like the others, stock without batch, and not "every batch" as in the
  // argument of CalculaSaldosLotes.
  std::int32_t LOT_Sequencial = 0;
};

// The key's conditions and parameters, on the columns of a query over SDP, AET/IAE or a movement.
void DefineChave(TNqQuery& Query, const String& Empresa, const String& Produto, const TChaveSaldo& Chave) {
  // The queries given to this function name these four parameters; the caller binds the rest, such
  // as the day and the hour.
  Query.ParamByName(u"emp_codigo")->SetAsString(Empresa);
  Query.ParamByName(u"pro_codigo")->SetAsString(Produto);
  Query.ParamByName(u"ces_codigo")->SetAsString(Chave.CES_Codigo);
  Query.ParamByName(u"lot_sequencial")->SetAsInteger(Chave.LOT_Sequencial);
}

// The key's last day with a daily balance before Momento's day; 0 when none.
TDateTime BuscaUltimaDataSaldo(IAutoQuery& Holder, const String& Empresa, const String& Produto,
                               const TChaveSaldo& Chave, TDateTime Momento) {
  TNqQuery& q = *Holder.NewQuery(
      u"select Max(sdp1.data) as maxData from SDP sdp1 where sdp1.EMP_Codigo = :emp_codigo"
      u" and sdp1.PRO_Codigo = :pro_codigo and sdp1.CES_Codigo = :ces_codigo"
      u" and sdp1.LOT_Sequencial = :lot_sequencial and sdp1.data < :data");
  DefineChave(q, Empresa, Produto, Chave);
  // The hour is cut off so that the comparison leaves out the day itself: 45000.6 would let in the
  // balance of day 45000, which already holds the whole day's movements.
  q.ParamByName(u"data")->SetAsDateTime(DateOf(Momento));
  q.Open();
  // Max without grouping gives one row even when nothing matches, holding a null, so the 0 for
  // "none" comes from reading that null.
  return q.Eof() ? 0 : q.Fields()->GetField(0)->AsDateTime();
}

// The day's latest adjustment up to the hour (any hour at 00:00) and the day's movements up to the
// hour (only those of 00:00 at 00:00) of the key, into Lista.
void AplicaMovimentosDoDia(IAutoQuery& Holder, TSaldosLotes& Lista, const String& Empresa, const String& Produto,
                           const TChaveSaldo& Chave, TDateTime Momento) {
  // Split because the tables keep day and hour in separate columns.
  const TDateTime dia = DateOf(Momento);
  const TDateTime hora = TimeOf(Momento);

  TNqQuery& ajustes = *Holder.NewQuery(
      u"select AET.CES_CODIGO, IAE.LOT_SEQUENCIAL, IAE.SALDO, AET.DATA, AET.HORA"
      u" from AET inner join IAE on AET.EMP_Codigo = IAE.EMP_Codigo and AET.Codigo = IAE.AET_Codigo"
      u" where AET.EMP_Codigo = :emp_codigo and IAE.PRO_Codigo = :pro_codigo and AET.DATA = :Data"
      u" and AET.CES_CODIGO = :ces_codigo and IAE.LOT_SEQUENCIAL = :lot_sequencial"
      u" and AET.HORA = (select max(AET2.HORA) from AET AET2 inner join IAE IAE2"
      u" on AET2.EMP_Codigo = IAE2.EMP_Codigo and AET2.Codigo = IAE2.AET_Codigo"
      u" where AET2.EMP_Codigo = AET.EMP_Codigo and AET2.CES_Codigo = AET.CES_Codigo"
      u" and IAE2.PRO_Codigo = IAE.PRO_Codigo and IAE2.LOT_Sequencial = IAE.LOT_Sequencial"
      u" and AET2.DATA = AET.DATA" +
      String(hora != 0 ? u" AND AET2.HORA <= :Hora" : u"") + u")");
  DefineChave(ajustes, Empresa, Produto, Chave);
  ajustes.ParamByName(u"Data")->SetAsDateTime(dia);
  // Bound under the same condition that puts :Hora in the text; the two must change together. With
  // adjustments at 08:00 and 15:00, a Momento of 12:00 takes the first and one of 00:00 the
  // second.
  if (hora != 0) ajustes.ParamByName(u"Hora")->SetAsDateTime(hora);
  for (ajustes.Open(); !ajustes.Eof(); ajustes.Next()) {
    // Passed twice below, so the record ends up stamped with the adjustment's moment whether it
    // already existed or is added now. If two adjustments share the latest hour, the first one
    // read stands, as the second is not later.
    const TDateTime momento = ajustes.FieldByName(u"DATA")->AsDateTime() + ajustes.FieldByName(u"HORA")->AsDateTime();
    Lista.ModifySaldo(ajustes.FieldByName(u"CES_CODIGO")->AsString(),
                      ajustes.FieldByName(u"LOT_SEQUENCIAL")->AsInteger(), ajustes.FieldByName(u"SALDO")->AsFloat(),
                      momento, momento, TSaldoOperation::soReplace);
  }

  String sql;
  for (const TTipoMovimento& tipo : TiposMovimento) {
    // Adjustments set a balance instead of moving it and were applied above.
    if (tipo.Tipo == u'A') continue;
    const String cabecalho(tipo.Cabecalho);
    const String itens(tipo.Itens);
    // "union all" keeps equal rows; a plain union would merge two identical movements into one.
    if (!sql.empty()) sql += u" union all ";
    sql += SelectMovimentos(tipo) + u" where " + cabecalho + u".EMP_Codigo = :emp_codigo and " + String(tipo.Centro) +
           u" = :ces_codigo and " + itens + u".LOT_Sequencial = :lot_sequencial and " + itens +
           u".PRO_Codigo = :pro_codigo and " + cabecalho + u".data = :Data and " + cabecalho + u".hora <= :hora";
  }
  TNqQuery& movimentos = *Holder.NewQuery(sql);
  DefineChave(movimentos, Empresa, Produto, Chave);
  movimentos.ParamByName(u"Data")->SetAsDateTime(dia);
  // Always set: at 00:00 only the movements of 00:00 count.
  movimentos.ParamByName(u"hora")->SetAsDateTime(hora);
  for (movimentos.Open(); !movimentos.Eof(); movimentos.Next()) {
    const String tipo = movimentos.FieldByName(u"Tipo")->AsString();
    // Other kinds must stop here: the sign test below would subtract whatever is not positive.
    if (tipo != u"E" && tipo != u"D" && tipo != u"C" && tipo != u"S" && tipo != u"O" && tipo != u"F") continue;
    // An entry of 3 with factor 12 moves 36.
    const double quantidade =
        movimentos.FieldByName(u"Quantidade")->AsFloat() * movimentos.FieldByName(u"FATORCONVERSAO")->AsFloat();
    Lista.ModifySaldo(movimentos.FieldByName(u"CES_Codigo")->AsString(),
                      movimentos.FieldByName(u"LOT_Sequencial")->AsInteger(), quantidade,
                      movimentos.FieldByName(u"Data")->AsDateTime() + movimentos.FieldByName(u"Hora")->AsDateTime(), 0,
                      SinalTipo(tipo) > 0 ? TSaldoOperation::soInc : TSaldoOperation::soDec);
  }
}

}  // namespace

void CalculaSaldosLotes(const String& EMP_Codigo, const String& CES_Codigo, const String& PRO_Codigo, TDateTime Momento,
                        std::int32_t LOT_Sequencial, double& Saldo) {
  // The list belongs to this call, and Saldo is assigned only at the end, so an error on the way
  // leaves the caller's value as it was.
  TSaldosLotes lista;
  const IPtr<IAutoQuery> holder = NewAutoQuery();

  // The pairs are not limited by date: one whose daily balances are all later than Momento is
  // still listed and gets its movements of the day. Each optional filter is bound below under the
  // same condition that adds it to the text.
  TNqQuery& chaves = *holder->NewQuery(
      u"select distinct LOT_SEQUENCIAL, PRO_Codigo, CES_Codigo from SDP"
      u" where EMP_Codigo = :emp_codigo and PRO_Codigo = :pro_codigo" +
      String(CES_Codigo.empty() ? u"" : u" and CES_Codigo = :ces_codigo") +
      String(LOT_Sequencial == 0 ? u"" : u" and LOT_Sequencial = :lot_sequencial"));
  chaves.ParamByName(u"emp_codigo")->SetAsString(EMP_Codigo);
  chaves.ParamByName(u"pro_codigo")->SetAsString(PRO_Codigo);
  if (!CES_Codigo.empty()) chaves.ParamByName(u"ces_codigo")->SetAsString(CES_Codigo);
  if (LOT_Sequencial != 0) chaves.ParamByName(u"lot_sequencial")->SetAsInteger(LOT_Sequencial);
  // The pairs are read to the end first, before the queries that run for each of them.
  std::vector<TChaveSaldo> chavesSaldo;
  for (chaves.Open(); !chaves.Eof(); chaves.Next())
    chavesSaldo.push_back(
        {chaves.FieldByName(u"CES_Codigo")->AsString(), chaves.FieldByName(u"LOT_SEQUENCIAL")->AsInteger()});

  // Each key from its own balances and movements only: a key of batch 0 beside batched keys of
  // the same centre must not take their movements in as well.
  for (const TChaveSaldo& chave : chavesSaldo) {
    const TDateTime ultima = BuscaUltimaDataSaldo(*holder, EMP_Codigo, PRO_Codigo, chave, Momento);
    // Without an earlier balance the pair starts from nothing, and the day's adjustment or first
    // movement creates its record.
    if (ultima != 0) {
      TNqQuery& saldos = *holder->NewQuery(
          u"select CES_Codigo, LOT_SEQUENCIAL, quantidade, Data from SDP where EMP_Codigo = :emp_codigo"
          u" and PRO_Codigo = :pro_codigo and CES_Codigo = :ces_codigo and LOT_Sequencial = :lot_sequencial"
          u" and Data = " +
          DateToSQL(ultima));
      DefineChave(saldos, EMP_Codigo, PRO_Codigo, chave);
      // The pair has no record yet, so this adds one with moment 0, which lets through everything
      // that happened on the day.
      for (saldos.Open(); !saldos.Eof(); saldos.Next())
        lista.ModifySaldo(saldos.FieldByName(u"CES_Codigo")->AsString(),
                          saldos.FieldByName(u"LOT_SEQUENCIAL")->AsInteger(),
                          saldos.FieldByName(u"quantidade")->AsFloat(), saldos.FieldByName(u"Data")->AsDateTime(), 0,
                          TSaldoOperation::soReplace);
    }
    // Must come after the stored balance, which would otherwise overwrite a balance built from
    // movements. A stored 100, an entry of 20 and an issue of 5 give 115.
    AplicaMovimentosDoDia(*holder, lista, EMP_Codigo, PRO_Codigo, chave, Momento);
  }
  Saldo = lista.Sum();
}

std::unique_ptr<TNqTempTable> CriaTabelaSaldosLote() {
  // Created without an owner component, so the unique_ptr alone frees it.
  auto tabela = std::make_unique<TNqTempTable>(nullptr);
  tabela->AddField(u"EMP_Codigo", TNqFieldType::ftString, 4, false);
  // The codes as wide as their columns (SDP, LOT): a stored code is held whole.
  tabela->AddField(u"CES_Codigo", TNqFieldType::ftString, 20, false);
  tabela->AddField(u"LOT_Sequencial", TNqFieldType::ftInteger, 0, false);
  tabela->AddField(u"PRO_Codigo", TNqFieldType::ftString, 20, false);
  tabela->AddField(u"Data", TNqFieldType::ftDateTime, 0, false);
  // These two stay unset on rows that no adjustment made, which is how the movement loop of
  // CarregaSaldosAjusteLote tells them apart.
  tabela->AddField(u"DataUltimoAjuste", TNqFieldType::ftDateTime, 0, false);
  tabela->AddField(u"HoraUltimoAjuste", TNqFieldType::ftDateTime, 0, false);
  tabela->AddField(u"Quantidade", TNqFieldType::ftFloat, 0, false);
  tabela->AddField(u"LOT_DESCRICAO", TNqFieldType::ftString, 20, false);
  tabela->AddField(u"LOT_DATAVALIDADE", TNqFieldType::ftDateTime, 0, false);
  // Fields and indexes are defined before Open. CarregaSaldosAjusteLote searches by the leading
  // columns of this index, so the day has to stay last.
  tabela->IndexDefs()->Add(u"Primario", String(IndiceSaldosLote), TNqIndexOptions{TNqIndexOption::ixPrimary});
  tabela->IndexDefs()->Add(u"Secundario", u"EMP_Codigo;PRO_Codigo", TNqIndexOptions{TNqIndexOption::ixCaseInsensitive});
  tabela->IndexDefs()->Add(u"Secundario2", u"EMP_Codigo;CES_Codigo;PRO_Codigo",
                           TNqIndexOptions{TNqIndexOption::ixCaseInsensitive});
  tabela->Open();
  tabela->SetIndexFieldNames(String(IndiceSaldosLote));
  return tabela;
}

namespace {

// The columns a row of the batch-balance table copies from a query row.
void CopiaColunas(TNqTempTable& Tabela, TNqQuery& Query, const String& Empresa) {
  // Taken from the argument, as the adjustment and balance queries do not select the company.
  Tabela.FieldByName(u"EMP_Codigo")->SetAsString(Empresa);
  // Every query copied from must return these six names, hence the aliases given to the two LOT
  // columns.
  for (const Char* coluna :
       {u"PRO_Codigo", u"CES_Codigo", u"Data", u"LOT_Sequencial", u"LOT_DESCRICAO", u"LOT_DATAVALIDADE"})
    Tabela.FieldByName(coluna)->SetValue(Query.FieldByName(coluna)->Value());
}

TKeyValues ChaveLote(const String& Empresa, TNqQuery& Query) {
  // The values follow the first four columns of IndiceSaldosLote. Leaving out the day makes
  // FindKey match the batch's row whatever its day.
  return {Variant(Empresa), Variant(Query.FieldByName(u"CES_Codigo")->AsString()),
          Variant(Query.FieldByName(u"LOT_Sequencial")->AsInteger()),
          Variant(Query.FieldByName(u"PRO_Codigo")->AsString())};
}

}  // namespace

void CarregaSaldosAjusteLote(const String& EMP_Codigo, const String& CES_Codigo, TDateTime Momento,
                             std::unique_ptr<TNqTempTable>& Tabela) {
  const TDateTime dia = DateOf(Momento);
  const TDateTime hora = TimeOf(Momento);
  const bool comCentro = !CES_Codigo.empty();
  // At 00:00 the hour condition is dropped for movements too, unlike in CalculaSaldosLotes: an
  // issue at 14:00 is subtracted here for a Momento of 00:00 that day, but not there.
  const bool comHora = hora != 0;

  if (!Tabela) Tabela = CriaTabelaSaldosLote();
  TNqTempTable& tabela = *Tabela;
  // The key searches below need the primary order, so the caller's order is kept here and put back
  // at the end.
  const String indice = tabela.IndexFieldNames();
  tabela.SetIndexFieldNames(String(IndiceSaldosLote));
  // Closing and reopening is what empties the table.
  tabela.Close();
  tabela.Open();

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // Despite its name, comDia governs only the hour parameter; the day is always bound. The daily
  // balance query has no :Hora and passes false.
  const auto defineParametros = [&](TNqQuery& q, bool comDia) {
    q.ParamByName(u"EMP_Codigo")->SetAsString(EMP_Codigo);
    if (comCentro) q.ParamByName(u"ces_codigo")->SetAsString(CES_Codigo);
    q.ParamByName(u"Data")->SetAsDateTime(dia);
    if (comDia && comHora) q.ParamByName(u"Hora")->SetAsDateTime(hora);
  };

  // The day's adjustments up to the hour, the latest first: each batch keeps its latest.
  TNqQuery& ajustes = *holder->NewQuery(
      u" select AET.CES_Codigo, IAE.PRO_Codigo, AET.Data, AET.Hora, IAE.LOT_Sequencial, IAE.Saldo,"
      u" LOT.DATAVALIDADE as LOT_DATAVALIDADE, LOT.LOTE as LOT_DESCRICAO"
      u" from AET inner join IAE on AET.EMP_Codigo = IAE.EMP_Codigo and AET.Codigo = IAE.AET_Codigo " +
      JuncaoLote(u"IAE") + u" where AET.EMP_Codigo = :EMP_Codigo " + u"    and aet.data = :Data " +
      String(comCentro ? u"    and AET.CES_Codigo = :ces_codigo " : u"") +
      String(comHora ? u"    and aet.hora <= :Hora " : u"") +
      u" order by   2,             1,             3 Desc,             4 Desc ");
  defineParametros(ajustes, true);
  // The sort is by product, centre, then day and hour descending. Batches of one product may
  // alternate, but within each the latest adjustment comes first: 55 at 15:00 is stored and 40 at
  // 08:00 is then skipped.
  for (ajustes.Open(); !ajustes.Eof(); ajustes.Next()) {
    TKeyValues chave = ChaveLote(EMP_Codigo, ajustes);
    chave.push_back(Variant::FromDate(ajustes.FieldByName(u"Data")->AsDateTime()));
    if (tabela.FindKey(chave)) continue;
    tabela.Append();
    CopiaColunas(tabela, ajustes, EMP_Codigo);
    tabela.FieldByName(u"Quantidade")->SetAsFloat(ajustes.FieldByName(u"Saldo")->AsFloat());
    tabela.FieldByName(u"DataUltimoAjuste")->SetValue(ajustes.FieldByName(u"Data")->Value());
    tabela.FieldByName(u"HoraUltimoAjuste")->SetValue(ajustes.FieldByName(u"Hora")->Value());
    tabela.Post();
  }

  // The last daily balance before the day of every batch without an adjustment that day.
  TNqQuery& saldos = *holder->NewQuery(
      u" select sdp1.CES_Codigo, sdp1.PRO_Codigo, sdp1.Data, sdp1.LOT_Sequencial, sdp1.Quantidade,"
      u" LOT.DATAVALIDADE as LOT_DATAVALIDADE, LOT.LOTE as LOT_DESCRICAO from SDP sdp1 " +
      JuncaoLote(u"sdp1") + u" where sdp1.EMP_Codigo = :EMP_Codigo " +
      String(comCentro ? u" and sdp1.CES_Codigo = :ces_codigo " : u"") + u" and sdp1.data < :data " +
      u" order by   2,             1,             3 Desc ");
  defineParametros(saldos, false);
  for (saldos.Open(); !saldos.Eof(); saldos.Next()) {
    // Skips a batch that an adjustment has set, and also the older balances of one already added:
    // the days come in descending order, so of days 10 and 7 only day 10 is kept.
    if (tabela.FindKey(ChaveLote(EMP_Codigo, saldos))) continue;
    tabela.Append();
    CopiaColunas(tabela, saldos, EMP_Codigo);
    tabela.FieldByName(u"Quantidade")->SetAsFloat(saldos.FieldByName(u"Quantidade")->AsFloat());
    tabela.Post();
  }

  // The day's movements up to the hour, after the adjustment that set their batch.
  String sql;
  for (const TTipoMovimento& tipo : TiposMovimento) {
    if (tipo.Tipo == u'A') continue;
    const String cabecalho(tipo.Cabecalho);
    if (!sql.empty()) sql += u" union all ";
    // The batch's text and expiry date are added to each part of the union, since a row started by
    // a movement takes them from here.
    sql += SelectMovimentos(tipo, u", LOT.DATAVALIDADE as LOT_DATAVALIDADE, LOT.LOTE as LOT_DESCRICAO",
                            JuncaoLote(tipo.Itens)) +
           u" where " + cabecalho + u".EMP_Codigo = :EMP_Codigo " +
           (comCentro ? u" and " + String(tipo.Centro) + u" = :ces_codigo " : String()) + u"    and " + cabecalho +
           u".data = :Data " + (comHora ? u"    and " + cabecalho + u".hora <= :hora " : String());
  }
  TNqQuery& movimentos =
      *holder->NewQuery(sql + u" order by   3,             2,             4 Desc,             5 Desc ");
  defineParametros(movimentos, true);
  // Fetched once; they read and write whichever row of the table is current.
  TNqField* quantidade = tabela.FieldByName(u"Quantidade");
  TNqField* dataAjuste = tabela.FieldByName(u"DataUltimoAjuste");
  TNqField* horaAjuste = tabela.FieldByName(u"HoraUltimoAjuste");
  for (movimentos.Open(); !movimentos.Eof(); movimentos.Next()) {
    const String tipo = movimentos.FieldByName(u"Tipo")->AsString();
    const bool entra = tipo == u"E" || tipo == u"D" || tipo == u"C";
    const bool sai = tipo == u"S" || tipo == u"O" || tipo == u"F";
    const double movido =
        movimentos.FieldByName(u"Quantidade")->AsFloat() * movimentos.FieldByName(u"FATORCONVERSAO")->AsFloat();
    const TDateTime data = movimentos.FieldByName(u"Data")->AsDateTime();
    const TDateTime horaMovimento = movimentos.FieldByName(u"Hora")->AsDateTime();
    if (tabela.FindKey(ChaveLote(EMP_Codigo, movimentos))) {
      // Rows without an adjustment read 0 here and in the next test, so neither stops their
      // movements.
      if (dataAjuste->AsDateTime() != 0 && data < dataAjuste->AsDateTime()) continue;
      // With an adjustment at 10:00, a movement at 10:00 is already in its balance and is skipped;
      // one at 10:05 counts.
      if (horaAjuste->AsDateTime() != 0 && horaMovimento <= horaAjuste->AsDateTime()) continue;
      tabela.Edit();
      if (entra) quantidade->SetAsFloat(quantidade->AsFloat() + movido);
      if (sai) quantidade->SetAsFloat(quantidade->AsFloat() - movido);
      tabela.Post();
    } else {
      // No adjustment and no earlier balance: the batch starts from zero, and its next movements
      // find this row. An issue of 5 gives -5, and an entry of 12 then makes it 7.
      // CalculaSaldosLotes, by contrast, leaves out pairs that SDP does not hold.
      tabela.Append();
      CopiaColunas(tabela, movimentos, EMP_Codigo);
      if (entra) quantidade->SetAsFloat(movido);
      if (sai) quantidade->SetAsFloat(-movido);
      tabela.Post();
    }
  }

  tabela.SetIndexFieldNames(indice);
}
