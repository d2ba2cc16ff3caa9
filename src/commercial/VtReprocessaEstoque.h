#pragma once
// The stock-balance engine: ReprocessaSaldosLote rewrites the daily balances of table SDP after a
// stock document (issue, entry, transfer, sales or purchase return) has been saved. From the
// document's day on it re-reads every stored movement of the document's products and batches in
// the document's stock centre, merges the document's own rows in at their place in time, carries
// the balance forward day by day, refuses a movement that leaves a negative balance when the
// product does not allow it, stores the new daily rows, and then warns of every daily balance
// below the product's minimum stock.
//
// The deletions and insertions of one call are one unit: a transaction on the current connection
// (DefaultServerConnection) of the calling thread; inside the caller's transaction they run under
// a savepoint, so a refusal takes back only what the engine wrote. Literal values reach the
// statements through the quoting formatters (NqSqlLiterals.h). No state lives between calls.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Types.h"

class TNqDataSet;
class TNqField;

// Rebuilds the daily balances after a document has been saved (aItens: its saved item rows).
// - Products and stock centres are told apart without the blanks at their end, as the database
//   compares them: a stored movement or balance that another program wrote with such blanks is
//   one of the same product and centre, and the stored balances carry the codes without them.
// - aCampoData, aCampoHora, aCampoCentroEstoque: the header's day, hour and stock centre;
//   aCampoProduto, aCampoLote, aCampoQuantidade, aCampoFator: the columns of aItens (aCampoFator
//   required with kind "E", whose factor converts the entry unit; nullptr otherwise).
// - aTipo: the document's kind, "S", "E", "O", "D", "C", "F" (or "A").
// - Document mode: item rows of one product and batch move once by their summed quantity, one
//   rebuild per (product, batch); each rebuilt key opens from its own last daily balance before
//   its first rebuilt day; the document precedes stored movements of its day and hour.
// - Whole-company mode (aItens, aCampoProduto, aCampoLote or aCampoCentroEstoque missing, or
//   aDataInicial 0): every balance of the company rebuilt from the first movement, from 0,
//   without the negative check.
// - aManterPosicao false: aItens is returned to its row and its EnableControls called at the end.
// - aIgnorarDocumento true leaves the document's own movement out; aReservado and aReservado2
//   are not read.
// Raises EExpected "Processo de reprocessar estoque foi executado da forma incorreta, favor
// procurar o suporte." for kind "E" without aCampoFator (nothing read or written), and EExpected
// "Esta movimentação tornará o saldo negativo nas seguintes condições:" with seven more lines
// (separated by CR) when a balance would go below zero for a product whose ESTOQUENEGATIVO is 0,
// and EExpected "Item <code> não cadastrado.|..." (CodigoNaoCadastrado) for a document's product
// that has no PRO row; then, and on any database error, SDP is left as it was. Answers true once
// the balances are stored.
bool ReprocessaSaldosLote(const String& aEmpresa, bool aReservado, bool aManterPosicao, TNqDataSet* aItens,
                          TNqField* aCampoData, TNqField* aCampoHora, TNqField* aCampoCentroEstoque,
                          TNqField* aCampoProduto, TNqField* aCampoLote, TNqField* aCampoQuantidade,
                          TDateTime aDataInicial, const String& aTipo, bool aIgnorarDocumento, std::int32_t aReservado2,
                          TNqField* aCampoFator = nullptr);

// The conditions of the movement query in document mode: the product (when not empty), the
// batch (when not 0), the stock centre (when not empty), the first day (when not 0) and the
// document whose rows are left out (in the select of the document's own kind).
struct TFiltroMovimentos {
  String Produto;
  std::int32_t Lote = 0;
  String Centro;
  TDateTime DataInicial = 0;
  String Documento;
};

// The movement query one pass of the engine reads: every stored movement of the company's seven
// kinds (Tipo, CES_Codigo, PRO_Codigo, Data, Hora, Quantidade, FATORCONVERSAO, LOT_SEQUENCIAL)
// under Filtro's conditions (nullptr: whole-company mode, none), ordered by product, centre,
// batch, day and hour. aTipo names the document's kind.
String MontaConsultaMovimentos(const String& aEmpresa, const String& aTipo, const TFiltroMovimentos* Filtro);

// A minimum-stock warning: the recipients (EMAIL of the company's DAE rows of operation 34) and
// six lines: "Usuário - ", "Data - ", "Centro de Estoque - ", "Item - ", "Saldo - ",
// "Estoque Minimo - ", each followed by its value.
struct TAvisoEstoqueMinimo {
  std::vector<String> Destinatarios;
  std::vector<String> Linhas;
};

// Delivers one warning; may raise (the engine logs the failure; the stored balances stay).
using TNotificadorEstoqueMinimo = std::function<void(const TAvisoEstoqueMinimo& Aviso)>;
// Replaces the delivery of the warnings; an empty function restores the default, which writes
// each warning to the session log. Safe from any thread.
void SetNotificadorEstoqueMinimo(TNotificadorEstoqueMinimo Notificador);
