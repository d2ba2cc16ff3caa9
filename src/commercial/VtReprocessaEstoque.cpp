/*
 * Rebuilds the daily stock balances in SDP by replaying stock movements, and warns when a balance
 * is below its minimum. ReprocessaSaldosLote merges the document's rows by product and batch; for
 * each of them Passo deletes the stored balances, reads the movements through
 * MontaConsultaMovimentos and walks them into a work table. The document itself is left out of
 * that query and replayed from the values in hand. The rows of the passes gather in one result
 * table, inserted before the unit is confirmed, and the warnings come after that. Without the
 * document's fields, a single pass covers the whole company.
 */
#include "commercial/VtReprocessaEstoque.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "commercial/VtMovimentosEstoque.h"
#include "commercial/VtSaldosLotes.h"
#include "commercial/VtUnidadeEstoque.h"
#include "facade/VtModulos.h"
#include "framework/data/NqOneShotQueries.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryToTempTable.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/Variant.h"
#include "receivables/VtCodigosCadastrados.h"

namespace {

// ---- delivery of the minimum-stock warnings

std::mutex& NotificadorLock() {
  static std::mutex lock;
  return lock;
}

// Read and written only under NotificadorLock().
TNotificadorEstoqueMinimo& NotificadorInstalado() {
  static TNotificadorEstoqueMinimo notificador;
  return notificador;
}

void NotificaNoLog(const TAvisoEstoqueMinimo& Aviso) {
  String texto = u"Aviso de estoque mínimo para";
  for (std::size_t i = 0; i < Aviso.Destinatarios.size(); ++i)
    texto += (i == 0 ? u" " : u"; ") + Aviso.Destinatarios[i];
  for (const String& linha : Aviso.Linhas) texto += u"\r\n" + linha;
  WriteLog(texto);
}

// Hands out a copy, so the lock is free again before the notifier runs; a notifier that calls
// SetNotificadorEstoqueMinimo does not block on this mutex.
TNotificadorEstoqueMinimo Notificador() {
  std::lock_guard lock(NotificadorLock());
  return NotificadorInstalado() ? NotificadorInstalado() : TNotificadorEstoqueMinimo(NotificaNoLog);
}

// ---- one call

// A (product, batch) of the document with its summed quantity and its first row's factor.
struct TLinhaDocumento {
  String Produto;
  // 0 stands for no particular batch: the deletion and the query of Passo then cover all batches
  // of the product.
  std::int32_t Lote = 0;
  double Quantidade = 0;
  double Fator = 1;
};

// One movement to apply to the daily balances.
struct TMovimento {
  String Tipo;
  String Centro;
  String Produto;
  std::int32_t Lote = 0;
  TDateTime Dia = 0;
  // Signed by the kind; the counted balance for kind A.
  double Quantidade = 0;
  double Fator = 1;
};

// State of one call of ReprocessaSaldosLote. The public fields are filled in before the first
// Passo and stay fixed, while the work table, its field pointer and the product's negative-stock
// setting are renewed by each pass.
class TReprocessamento {
 public:
  TReprocessamento(const String& Empresa, const String& Tipo, bool ModoDocumento)
      : fEmpresa(Empresa), fTipo(Tipo), fModoDocumento(ModoDocumento) {}

  // Header of the document (document mode).
  String CentroCabecalho;
  TDateTime DataCabecalho = 0;
  TDateTime HoraCabecalho = 0;
  // First day rebuilt. It bounds both the deletion and the movements read, so that the two cover
  // the same days; 0 sets no bound.
  TDateTime DataInicial = 0;
  bool IgnorarDocumento = false;
  // The item rows, to read the document's code from.
  TNqDataSet* Itens = nullptr;
  // Their product field, to name in the refusal of a product without its row.
  TNqField* CampoProduto = nullptr;

  // Deletion, movement query and walk of one (product, batch) of the document (nullptr in
  // whole-company mode); the pass's daily rows then replace those of the same key in Resultado.
  void Passo(const TLinhaDocumento* Linha, TNqTempTable& Resultado);

 private:
  String ConsultaMovimentos(const TLinhaDocumento* Linha) const;
  void AtualizaSaldoDia(const TMovimento& Movimento, const TLinhaDocumento* Linha);
  double SaldoAbertura(const TMovimento& Movimento);
  double UltimoSaldoGravado(const TMovimento& Movimento);
  [[noreturn]] void RecusaSaldoNegativo(const TLinhaDocumento& Linha, TDateTime Dia, double Anterior, double Movido,
                                        double Final) const;

  const String fEmpresa;
  const String fTipo;
  const bool fModoDocumento;
  // Work table of the pass running.
  std::unique_ptr<TNqTempTable> fSaldos;
  // Points into fSaldos, so it is fetched anew when Passo creates that table and must not be used
  // once the table is released.
  TNqField* fSaldoQuantidade = nullptr;
  // The document product's ESTOQUENEGATIVO, read at the pass's first movement.
  std::optional<int> fEstoqueNegativo;
  std::unique_ptr<TNqQuery> fUltimoSaldo;
};

// Builds the query of one pass. The document's code comes from the current row of Itens, so the
// cursor must be on one of the document's rows. Excluding that code keeps the stored document from
// being counted in addition to the copy that Passo replays from memory.
String TReprocessamento::ConsultaMovimentos(const TLinhaDocumento* Linha) const {
  if (Linha == nullptr) return MontaConsultaMovimentos(fEmpresa, fTipo, nullptr);
  TFiltroMovimentos filtro;
  filtro.Produto = Linha->Produto;
  filtro.Lote = Linha->Lote;
  filtro.Centro = CentroCabecalho;
  filtro.DataInicial = DataInicial;
  // The document's code, from the column of its item rows that names it.
  const TTipoMovimento* tipo = TipoMovimento(fTipo);
  if (tipo != nullptr && Itens != nullptr)
    filtro.Documento = Itens->FieldByName(String(tipo->ColunaDocumento))->AsString();
  return MontaConsultaMovimentos(fEmpresa, fTipo, &filtro);
}

void TReprocessamento::Passo(const TLinhaDocumento* Linha, TNqTempTable& Resultado) {
  const String consulta = ConsultaMovimentos(Linha);

  // The deletion takes the same product, batch, centre and first day as the movement query; a
  // different scope would leave stale rows or drop balances that the walk does not rebuild. It
  // must also precede the walk, because UltimoSaldoGravado reads SDP: when rebuilding from day 5,
  // an old row of day 6 would otherwise become the opening balance of a movement on day 8.
  String exclusao = u"delete from SDP where EMP_Codigo =" + StrToSQL(fEmpresa);
  if (Linha != nullptr) {
    if (!Linha->Produto.empty()) exclusao += u"  and SDP.PRO_Codigo = " + StrToSQL(Linha->Produto);
    if (Linha->Lote != 0) exclusao += u"  and SDP.LOT_Sequencial = " + IntToSQL(Linha->Lote);
    if (!CentroCabecalho.empty()) exclusao += u"  and SDP.CES_Codigo = " + StrToSQL(CentroCabecalho);
    if (DataInicial != 0) exclusao += u" and SDP.Data >= " + DateTimeToSQL(DataInicial);
  }
  ExecSQLText(exclusao);

  // Each pass from an empty table: a batch-0 line and a batched line of one product both read
  // that batch's movements, and the later pass's rows replace the earlier's.
  fSaldos = CriaTabelaSaldosLote();
  fSaldoQuantidade = fSaldos->FieldByName(u"Quantidade");
  fEstoqueNegativo.reset();

  // The document's own movement, made from its summed line. With IgnorarDocumento it stays empty
  // while the query still leaves the stored document out, so the balances come out as if the
  // document did not exist.
  std::optional<TMovimento> proprio;
  if (Linha != nullptr && !IgnorarDocumento) {
    proprio.emplace();
    proprio->Tipo = fTipo;
    proprio->Centro = CentroCabecalho;
    proprio->Produto = Linha->Produto;
    proprio->Lote = Linha->Lote;
    proprio->Dia = DataCabecalho;
    proprio->Quantidade = Linha->Quantidade * SinalTipo(fTipo);
    // The conversion factor applies to kind E alone; for the document's other kinds the quantity
    // counts as it stands.
    proprio->Fator = fTipo == u"E" ? Linha->Fator : 1;
  }

  const std::unique_ptr<TNqQuery> movimentos = OpenSQL(consulta);
  TNqField* tipo = movimentos->FieldByName(u"Tipo");
  TNqField* centro = movimentos->FieldByName(u"CES_Codigo");
  TNqField* produto = movimentos->FieldByName(u"PRO_Codigo");
  TNqField* data = movimentos->FieldByName(u"Data");
  TNqField* hora = movimentos->FieldByName(u"Hora");
  TNqField* quantidade = movimentos->FieldByName(u"Quantidade");
  TNqField* fator = movimentos->FieldByName(u"FATORCONVERSAO");
  TNqField* lote = movimentos->FieldByName(u"LOT_SEQUENCIAL");
  TMovimento movimento;
  for (; !movimentos->Eof(); movimentos->Next()) {
    movimento.Tipo = tipo->AsString();
    // Blanks at the end are cut here as they are in the document's codes; a padded code would not
    // match the same code without blanks in AtualizaSaldoDia.
    movimento.Centro = TrimTrailingSpaces(centro->AsString());
    movimento.Produto = TrimTrailingSpaces(produto->AsString());
    movimento.Lote = lote->AsInteger();
    movimento.Dia = data->AsDateTime();
    movimento.Quantidade = quantidade->AsFloat() * SinalTipo(movimento.Tipo);
    movimento.Fator = fator->AsFloat();
    // At the same day and hour the document comes first.
    if (proprio &&
        (DataCabecalho < movimento.Dia || (DataCabecalho == movimento.Dia && HoraCabecalho <= hora->AsDateTime()))) {
      AtualizaSaldoDia(*proprio, Linha);
      // Emptied so that the document is applied once. A document at 10:00 on day 3, with stored
      // movements at 09:00 and 11:00 that day, goes in between them.
      proprio.reset();
    }
    AtualizaSaldoDia(movimento, Linha);
  }
  // Still pending when no stored movement is as late as the document, or when there are none at
  // all.
  if (proprio) AtualizaSaldoDia(*proprio, Linha);

  TNqField* quantidadePasso = fSaldoQuantidade;
  for (fSaldos->First(); !fSaldos->Eof(); fSaldos->Next()) {
    const TKeyValues chave{fSaldos->FieldByName(u"EMP_Codigo")->Value(), fSaldos->FieldByName(u"CES_Codigo")->Value(),
                           fSaldos->FieldByName(u"LOT_Sequencial")->Value(),
                           fSaldos->FieldByName(u"PRO_Codigo")->Value(), fSaldos->FieldByName(u"Data")->Value()};
    if (Resultado.FindKey(chave)) {
      Resultado.Edit();
    } else {
      Resultado.Append();
      for (const Char* coluna : {u"EMP_Codigo", u"CES_Codigo", u"LOT_Sequencial", u"PRO_Codigo", u"Data"})
        Resultado.FieldByName(coluna)->SetValue(fSaldos->FieldByName(coluna)->Value());
    }
    Resultado.FieldByName(u"Quantidade")->SetAsFloat(quantidadePasso->AsFloat());
    Resultado.Post();
  }
  fSaldos.reset();
}

// The balance of the latest stored day strictly before the movement's day, for the same centre,
// batch and product; 0 when there is none. With rows for days 2 and 4, a movement on day 4 gets
// the balance of day 2.
double TReprocessamento::UltimoSaldoGravado(const TMovimento& Movimento) {
  if (!fUltimoSaldo) {
    fUltimoSaldo = std::make_unique<TNqQuery>(nullptr);
    fUltimoSaldo->SetServer(DefaultServerConnection());
    fUltimoSaldo->SQL()->SetText(
        u"select s.Quantidade from SDP s where s.EMP_Codigo = :EMP_Codigo and s.CES_Codigo = :CES_Codigo"
        u" and s.LOT_Sequencial = :LOT_Sequencial and s.PRO_Codigo = :PRO_Codigo"
        u" and s.Data = (select max(s2.Data) from SDP s2 where s2.EMP_Codigo = s.EMP_Codigo"
        u" and s2.CES_Codigo = s.CES_Codigo and s2.LOT_Sequencial = s.LOT_Sequencial"
        u" and s2.PRO_Codigo = s.PRO_Codigo and s2.Data < :Data)");
  }
  TNqQuery& q = *fUltimoSaldo;
  q.Close();
  q.ParamByName(u"EMP_Codigo")->SetAsString(fEmpresa);
  q.ParamByName(u"CES_Codigo")->SetAsString(Movimento.Centro);
  q.ParamByName(u"LOT_Sequencial")->SetAsInteger(Movimento.Lote);
  q.ParamByName(u"PRO_Codigo")->SetAsString(Movimento.Produto);
  q.ParamByName(u"Data")->SetAsDateTime(Movimento.Dia);
  q.Open();
  return q.Eof() ? 0 : q.Fields()->GetField(0)->AsFloat();
}

// Opening balance of a day that has no row yet. The work table comes first, since it holds what
// this pass has already computed: with rows for days 5 and 8, a movement on day 10 opens from day
// 8. The stored balance counts when the work table has no earlier day for the key. In
// whole-company mode the stored rows have been deleted, so the opening is then 0.
double TReprocessamento::SaldoAbertura(const TMovimento& Movimento) {
  if (!fSaldos->IsEmpty()) {
    const Variant empresa(fEmpresa), centro(Movimento.Centro), lote(Movimento.Lote), produto(Movimento.Produto);
    // TDateTime counts days, so the range runs up to the day before the movement.
    fSaldos->SetRange({empresa, centro, lote, produto, Variant::FromDate(0)},
                      {empresa, centro, lote, produto, Variant::FromDate(Movimento.Dia - 1)});
    std::optional<double> anterior;
    fSaldos->Last();
    // An empty range is at its beginning and its end at once; no balance is taken then.
    if (!fSaldos->Eof() || !fSaldos->Bof()) anterior = fSaldoQuantidade->AsFloat();
    fSaldos->CancelRange();
    if (anterior) return *anterior;
  }
  // The key's own last stored balance: the day's adjustments and movements are walked anyway.
  return fModoDocumento ? UltimoSaldoGravado(Movimento) : 0;
}

// Applies one movement to the row of its day, creating the row at the opening balance when it is
// missing. Later movements of that day continue from the quantity reached so far, so the row ends
// up with the day's closing balance.
void TReprocessamento::AtualizaSaldoDia(const TMovimento& Movimento, const TLinhaDocumento* Linha) {
  TNqTempTable& saldos = *fSaldos;
  // Movements arrive in key order: the current row is usually the one wanted.
  const bool naLinha = !saldos.IsEmpty() && !saldos.Eof() &&
                       saldos.FieldByName(u"Data")->AsDateTime() == Movimento.Dia &&
                       saldos.FieldByName(u"LOT_Sequencial")->AsInteger() == Movimento.Lote &&
                       saldos.FieldByName(u"PRO_Codigo")->AsString() == Movimento.Produto &&
                       saldos.FieldByName(u"CES_Codigo")->AsString() == Movimento.Centro;
  if (naLinha || saldos.FindKey({Variant(fEmpresa), Variant(Movimento.Centro), Variant(Movimento.Lote),
                                 Variant(Movimento.Produto), Variant::FromDate(Movimento.Dia)})) {
    saldos.Edit();
  } else {
    const double abertura = SaldoAbertura(Movimento);
    saldos.Append();
    saldos.FieldByName(u"EMP_Codigo")->SetAsString(fEmpresa);
    saldos.FieldByName(u"PRO_Codigo")->SetAsString(Movimento.Produto);
    saldos.FieldByName(u"CES_Codigo")->SetAsString(Movimento.Centro);
    saldos.FieldByName(u"Data")->SetAsDateTime(Movimento.Dia);
    saldos.FieldByName(u"LOT_Sequencial")->SetAsInteger(Movimento.Lote);
    fSaldoQuantidade->SetAsFloat(abertura);
  }
  const double anterior = fSaldoQuantidade->AsFloat();
  // Used in the refusal's text: a movement signed -5 is shown there as 5.
  const double movido = Movimento.Quantidade * -1;
  // Kind A replaces the balance with the counted one: from 10, a count of 8 gives 8. The other
  // kinds add: from 10, a quantity of -3 with factor 1 gives 7, and a quantity of 2 with factor 12
  // gives 34.
  const double final =
      Movimento.Tipo == u"A" ? Movimento.Quantidade : anterior + Movimento.Quantidade * Movimento.Fator;
  fSaldoQuantidade->SetAsFloat(final);
  saldos.Post();

  // Negative balances are checked in document mode only, after each movement, stored ones
  // included. From an opening of 10, a document movement of -8 on day 3 leaves 2 and an existing
  // one of -5 on day 6 leaves -3, so the document is refused and the message names day 6.
  if (!fModoDocumento || Linha == nullptr) return;
  if (!fEstoqueNegativo) {
    const std::unique_ptr<TNqQuery> produto = OpenSQL(u"select ESTOQUENEGATIVO from PRO where EMP_Codigo = " +
                                                      StrToSQL(fEmpresa) + u" and Codigo = " +
                                                      StrToSQL(Linha->Produto));
    if (produto->Eof())
      throw CodigoNaoCadastrado(Cadastros::Item, CampoProduto->FieldName(), Linha->Produto, CampoProduto->Size(),
                                fEmpresa);
    fEstoqueNegativo = StrToInt(produto->Fields()->GetField(0)->AsString());
  }
  if (*fEstoqueNegativo == 0 && final < 0) RecusaSaldoNegativo(*Linha, Movimento.Dia, anterior, movido, final);
}

// Looks up the names for the message and throws, which takes the call out of its unit before
// Confirma.
void TReprocessamento::RecusaSaldoNegativo(const TLinhaDocumento& Linha, TDateTime Dia, double Anterior, double Movido,
                                           double Final) const {
  const String empresa = StrToSQL(fEmpresa);
  const String produto = QueryValueAsString(u"select Nome from PRO where EMP_Codigo = " + empresa + u" and Codigo = " +
                                            StrToSQL(Linha.Produto));
  const String lote = QueryValueAsString(u"select LOTE from LOT where EMP_Codigo = " + empresa + u" and Sequencial = " +
                                         IntToSQL(Linha.Lote));
  const String centro = QueryValueAsString(u"select Nome from CES where EMP_Codigo = " + empresa + u" and Codigo = " +
                                           StrToSQL(CentroCabecalho));
  throw EExpected(u"Esta movimentação tornará o saldo negativo nas seguintes condições:\r  Produto: " +
                  EscapeControlCharacters(produto, u"|") + u"\r  Lote: " + EscapeControlCharacters(lote, u"|") +
                  u"\r  Centro de Estoque: " + EscapeControlCharacters(centro, u"|") + u"\r  Data: " +
                  DateTimeToStr(Dia) + u"\r  Saldo Anterior: " + FormatNumber(2, Anterior) +
                  u"\r  Quantidade Movimentada: " + FormatNumber(2, Movido) + u"\r  Saldo Final: " +
                  FormatNumber(2, Final));
}

// The document's rows merged by (product, batch), in that order; the product without the blanks
// at its end.
std::unique_ptr<TNqTempTable> TabelaDocumento(TNqDataSet& Itens, TNqField& Produto, TNqField& Lote,
                                              TNqField& Quantidade) {
  auto documento = std::make_unique<TNqTempTable>(nullptr);
  // The conversion supplies the columns and the product and batch key that FindKey searches. The
  // table is then emptied because the loop adds the rows itself, merging them.
  TNqQueryConverter::Convert(&Itens, documento.get(), Produto.FieldName() + u";" + Lote.FieldName());
  documento->EmptyTable();
  TNqField* quantidade = documento->FieldByName(Quantidade.FieldName());
  TNqField* produto = documento->FieldByName(Produto.FieldName());
  for (Itens.First(); !Itens.Eof(); Itens.Next()) {
    const String codigo = TrimTrailingSpaces(Produto.AsString());
    if (documento->FindKey({Variant(codigo), Variant(Lote.AsInteger())})) {
      documento->Edit();
      // Rows of 3 and 4 with the same product and batch become one row of 7. The other columns
      // keep the values of the first row, the conversion factor among them.
      quantidade->SetAsFloat(quantidade->AsFloat() + Quantidade.AsFloat());
    } else {
      documento->Append();
      for (int i = 0; i < Itens.FieldCount(); ++i) {
        TNqField* campo = Itens.Fields()->GetField(i);
        if (campo->FieldKind() != TNqFieldKind::fkData || campo->DataType() == TNqFieldType::ftAutoInc) continue;
        documento->FieldByName(campo->FieldName())->SetValue(campo->Value());
      }
      // Replaces the copied code with the trimmed one, which is what FindKey looks for on the
      // following rows.
      produto->SetAsString(codigo);
    }
    documento->Post();
  }
  return documento;
}

void RetornaPosicao(TNqDataSet& Itens, const TBytes& Posicao) {
  // Also called from the destructor of TFim, where an escaping exception would terminate the
  // program.
  try {
    Itens.SetBookmark(Posicao);
  } catch (const Exception&) {
    // The rows stay usable; only the host's position is lost.
  }
}

// The minimum stock of a product, summed over its centres when no centre is given; 0 without
// EPR rows.
double BuscaEstoqueMinimo(const String& Empresa, const String& Centro, const String& Produto) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(
      u"select sum(EPR.EstoqueMinimo) as EstoqueMinimo from EPR where EPR.EMP_Codigo = :EMP_Codigo"
      u" and EPR.PRO_Codigo = :PRO_Codigo" +
      String(Centro.empty() ? u"" : u" and EPR.CES_Codigo = :CES_Codigo"));
  q.ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  q.ParamByName(u"PRO_Codigo")->SetAsString(Produto);
  if (!Centro.empty()) q.ParamByName(u"CES_Codigo")->SetAsString(Centro);
  q.Open();
  // A sum returns one row even with nothing to add up, so a product without EPR rows arrives here
  // as a null sum rather than at Eof.
  return q.Eof() ? 0 : q.Fields()->GetField(0)->AsFloat();
}

// Runs after the balances are confirmed, so a failing notifier cannot undo them: its error is
// logged and the next row follows. Rows are per day and batch, so one centre and product may be
// warned about several times in a call.
void AvisaEstoqueMinimo(TNqTempTable& Saldos) {
  const String empresa = EmpresaSessao();
  std::vector<String> destinatarios;
  {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery& q = *holder->NewQuery(u"select EMAIL from DAE where EMP_Codigo = :EMP_Codigo and AEM_OPERACAO = 34");
    q.ParamByName(u"EMP_Codigo")->SetAsString(empresa);
    for (q.Open(); !q.Eof(); q.Next()) destinatarios.push_back(q.FieldByName(u"EMAIL")->AsString());
  }
  if (destinatarios.empty()) return;

  const TNotificadorEstoqueMinimo notificador = Notificador();
  std::map<std::pair<String, String>, double> minimos;
  for (Saldos.First(); !Saldos.Eof(); Saldos.Next()) {
    const String centro = Saldos.FieldByName(u"CES_Codigo")->AsString();
    const String produto = Saldos.FieldByName(u"PRO_Codigo")->AsString();
    const double saldo = Saldos.FieldByName(u"Quantidade")->AsFloat();
    auto minimo = minimos.find({centro, produto});
    if (minimo == minimos.end())
      minimo = minimos.emplace(std::pair{centro, produto}, BuscaEstoqueMinimo(empresa, centro, produto)).first;
    // A balance equal to the minimum gives no warning: 5 against a minimum of 5 is skipped, 4 is
    // reported.
    if (!(saldo < minimo->second)) continue;
    TAvisoEstoqueMinimo aviso;
    aviso.Destinatarios = destinatarios;
    aviso.Linhas = {u"Usuário - " + UsuarioSessao(),  u"Data - " + DateTimeToStr(DataHoraServidor()),
                    u"Centro de Estoque - " + centro, u"Item - " + produto,
                    u"Saldo - " + FloatToStr(saldo),  u"Estoque Minimo - " + FloatToStr(minimo->second)};
    const String falha = u"Falha ao enviar o aviso de estoque mínimo (" + centro + u", " + produto + u"): ";
    try {
      notificador(aviso);
    } catch (const Exception& e) {
      WriteLog(falha + e.Message());
    } catch (const std::exception& e) {
      WriteLog(falha + Utf8ToString(e.what()));
    }
  }
}

}  // namespace

// Joins one select per entry of TiposMovimento with "union all", which keeps equal rows, so two
// identical movements both count. A null Filtro restricts by company alone; within a filter, an
// empty text, batch 0 or date 0 drops its own condition.
String MontaConsultaMovimentos(const String& aEmpresa, const String& aTipo, const TFiltroMovimentos* Filtro) {
  const TTipoMovimento* proprio = TipoMovimento(aTipo);
  String sql;
  for (const TTipoMovimento& tipo : TiposMovimento) {
    const String cabecalho(tipo.Cabecalho);
    const String itens(tipo.Itens);
    if (!sql.empty()) sql += u" union all ";
    sql += SelectMovimentos(tipo) + u" where " + cabecalho + u".EMP_Codigo = " + StrToSQL(aEmpresa) + u" ";
    if (Filtro != nullptr) {
      if (!Filtro->Produto.empty()) sql += u"  and " + itens + u".PRO_Codigo = " + StrToSQL(Filtro->Produto);
      if (Filtro->Lote != 0) sql += u"  and " + itens + u".LOT_Sequencial = " + IntToSQL(Filtro->Lote);
      if (!Filtro->Centro.empty()) sql += u"  and " + String(tipo.Centro) + u" = " + StrToSQL(Filtro->Centro);
      if (Filtro->DataInicial != 0) sql += u" and " + cabecalho + u".Data >= " + DateTimeToSQL(Filtro->DataInicial);
      // Compares addresses, so TipoMovimento has to return the element of TiposMovimento itself
      // and the loop has to bind by reference. A document of another kind that happens to have the
      // same code still counts.
      if (&tipo == proprio)
        sql += u" and " + itens + u"." + String(tipo.ColunaDocumento) + u" <> " + StrToSQL(Filtro->Documento);
    }
    sql += u" ";
  }
  // The sort goes by column position, so these numbers depend on the select list of
  // SelectMovimentos and must change with it. Passo needs the order to place the document among
  // the movements and to carry each balance to the next day.
  return sql + u" order by 3,2,8,4,5";
}

void SetNotificadorEstoqueMinimo(TNotificadorEstoqueMinimo Notificador) {
  std::lock_guard lock(NotificadorLock());
  NotificadorInstalado() = std::move(Notificador);
}

bool ReprocessaSaldosLote(const String& aEmpresa, bool /*aReservado*/, bool aManterPosicao, TNqDataSet* aItens,
                          TNqField* aCampoData, TNqField* aCampoHora, TNqField* aCampoCentroEstoque,
                          TNqField* aCampoProduto, TNqField* aCampoLote, TNqField* aCampoQuantidade,
                          TDateTime aDataInicial, const String& aTipo, bool aIgnorarDocumento,
                          std::int32_t /*aReservado2*/, TNqField* aCampoFator) {
  if (aTipo == u"E" && aCampoFator == nullptr)
    throw EExpected(u"Processo de reprocessar estoque foi executado da forma incorreta, favor procurar o suporte.");

  // When one of these is missing, the call rebuilds all of the company's balances instead of the
  // document's. The date and hour fields are optional and count as 0 when absent; aCampoQuantidade
  // is not tested here and must be given in document mode.
  const bool modoDocumento = aCampoProduto != nullptr && aCampoLote != nullptr && aCampoCentroEstoque != nullptr &&
                             aItens != nullptr && aDataInicial != 0;
  TReprocessamento reprocessamento(aEmpresa, aTipo, modoDocumento);
  std::optional<TBytes> posicao;
  std::unique_ptr<TNqTempTable> resultado;
  bool gravado = false;

  // The end of the call, also when it fails.
  struct TFim {
    TNqDataSet* itens;
    bool manterPosicao;
    std::optional<TBytes>& posicao;
    ~TFim() {
      // With aManterPosicao the guard does nothing, and the rows stay where the body of the
      // function left them.
      if (manterPosicao || itens == nullptr) return;
      if (posicao) RetornaPosicao(*itens, *posicao);
      itens->EnableControls();
    }
  } fim{aItens, aManterPosicao, posicao};

  std::vector<TLinhaDocumento> linhas;
  if (modoDocumento) {
    reprocessamento.CentroCabecalho = TrimTrailingSpaces(aCampoCentroEstoque->AsString());
    reprocessamento.DataCabecalho = aCampoData != nullptr ? aCampoData->AsDateTime() : 0;
    reprocessamento.HoraCabecalho = aCampoHora != nullptr ? aCampoHora->AsDateTime() : 0;
    reprocessamento.DataInicial = aDataInicial;
    reprocessamento.IgnorarDocumento = aIgnorarDocumento;
    reprocessamento.Itens = aItens;
    reprocessamento.CampoProduto = aCampoProduto;

    if (!aItens->Active()) aItens->Open();
    posicao = aItens->Bookmark();
    std::unique_ptr<TNqTempTable> documento;
    try {
      documento = TabelaDocumento(*aItens, *aCampoProduto, *aCampoLote, *aCampoQuantidade);
    } catch (...) {
      RetornaPosicao(*aItens, *posicao);
      throw;
    }
    // The merge leaves the rows at their end, while ConsultaMovimentos reads the document's code
    // from the current row, so the position has to be back before the first Passo.
    RetornaPosicao(*aItens, *posicao);
    TNqField* produto = documento->FieldByName(aCampoProduto->FieldName());
    TNqField* lote = documento->FieldByName(aCampoLote->FieldName());
    TNqField* quantidade = documento->FieldByName(aCampoQuantidade->FieldName());
    TNqField* fator = aTipo == u"E" ? documento->FieldByName(aCampoFator->FieldName()) : nullptr;
    for (documento->First(); !documento->Eof(); documento->Next())
      linhas.push_back({produto->AsString(), lote->AsInteger(), quantidade->AsFloat(), fator ? fator->AsFloat() : 1});
  }

  // Declared outside the unit's block because the warnings read it after that block has closed.
  resultado = CriaTabelaSaldosLote();
  {
    TUnidadeEstoque unidade(DefaultServerConnection());
    if (modoDocumento) {
      for (const TLinhaDocumento& linha : linhas) reprocessamento.Passo(&linha, *resultado);
    } else {
      reprocessamento.Passo(nullptr, *resultado);
    }
    // Written after the last pass rather than after each: a line without a batch and a line for
    // batch 7 of one product both produce the days of batch 7, and the merged table inserts each
    // key once.
    for (resultado->First(); !resultado->Eof(); resultado->Next())
      ExecSQLText(u"insert into SDP(EMP_Codigo, CES_Codigo, PRO_Codigo, Quantidade, Data, LOT_Sequencial)values(" +
                  StrToSQL(resultado->FieldByName(u"EMP_Codigo")->AsString()) + u"," +
                  StrToSQL(resultado->FieldByName(u"CES_Codigo")->AsString()) + u", " +
                  StrToSQL(resultado->FieldByName(u"PRO_Codigo")->AsString()) + u", " +
                  FloatToSQL(resultado->FieldByName(u"Quantidade")->AsFloat()) + u", " +
                  DateToSQL(resultado->FieldByName(u"Data")->AsDateTime()) + u", " +
                  IntToSQL(resultado->FieldByName(u"LOT_Sequencial")->AsInteger()) + u")");
    // An error in a pass or an insert leaves the block without reaching this call, and gravado
    // stays false.
    unidade.Confirma();
    gravado = true;
  }

  if (gravado && (aTipo == u"S" || aTipo == u"A" || aTipo == u"F" || aTipo == u"O") && !resultado->IsEmpty())
    AvisaEstoqueMinimo(*resultado);
  return true;
}
