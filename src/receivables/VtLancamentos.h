#pragma once
// Postings written directly by the settlements and the customer advances, without the posting
// module: a posting (LAN) with a new code, its origin link (ORL) to the settlement row that
// caused it, its apportionment rows (RDL), and the split of an amount over a receivable's
// revenue apportionment (RRR).
//
// Every routine runs its statements at once on the calling thread's current connection
// (DefaultServerConnection), inside the transaction open there, if any (each statement commits
// by itself otherwise); none starts or ends a transaction, except the code drawing
// (GeraSequencial), whose own transaction nests in the caller's. Values reach the statements as
// bound parameters or through the SQL literal formatters. No state between calls.
//
// Number reads (ProximoSequencialLAN, ProximoSequencialRDL) take a maximum and add one without
// a lock: two connections writing for the same day or posting at once can get the same number.
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/data/VtQuery.h"
#include "platform/Types.h"

class TNqQuery;

// Origin numbers of the postings (LetraOrigemLAN gives their letters).
enum : std::uint8_t {
  olSemBaixa = 0,        // A: not tied to a settlement
  olCartao = 1,          // C: card settlement, amount received
  olBaixa = 2,           // D: instalment settlement, amount received
  olBaixaDesconto = 3,   // S
  olBaixaJuros = 4,      // U
  olBaixaMulta = 5,      // L
  olCheque = 6,          // H: cheque settlement, amount received
  olChequeDesconto = 7,  // Q
  olChequeJuros = 8,     // R
  olManual = 9,          // M
  olPagar = 10,          // P: payable settlement, principal
  olPagarDesconto = 11,  // G: payable settlement, discount and extra items
  olPagarJuros = 12,     // O
  olPagarMulta = 13,     // B
  olCartaoTaxa = 14,     // T: card settlement, administrator's fee
  olBaixaI = 15,         // I: instalment settlement
  olBaixaV = 16,         // V: instalment settlement
};

// Inserts a posting with a code drawn by ProximoCodigoLAN (consumed even when the insert
// fails) and returns it in Codigo. The result centre, class and nature are stored as null
// when empty; the amount is rounded to two decimals. Sequencial is stored as given.
// EGeracaoSequenciais and database errors pass to the caller.
void IncluirLAN(const String& Empresa, const String& Estabelecimento, const String& Conta,
                const String& CentroResultado, const String& ReceitaDespesa, const String& Historico,
                const String& Origem, TDateTime Data, std::int32_t Sequencial, std::int32_t ExportaXW, double Valor,
                const String& Natureza, bool UtilizaAnoMes, String& Codigo);

// Deletes the posting; its RDL rows go with it (schema), its ORL link stays.
void ExcluirLAN(const String& Empresa, const String& Codigo);

// Clears LAN_Codigo of the record Codigo of the table Tabela, which must be one of the tables
// whose records point at a posting ("ACL", customer advances); any other name raises
// Exception before anything runs.
void DesvinculaLAN(const String& Empresa, const String& Codigo, const String& Tabela);

// The next RDL row number of the posting: its greatest plus one; 0 for a posting without rows.
std::int32_t ProximoSequencialRDL(const String& Empresa, const String& Lancamento);

// Draws the next posting code: 11 characters ending in a 5-digit sequence, through the counter
// table "KLAN_Codigo" per company and the year-month of Data when UtilizaAnoMes (the company
// setting "UTILIZARMESANO"), else the company's greatest code plus one.
void ProximoCodigoLAN(const String& Empresa, bool UtilizaAnoMes, String& Codigo, TDateTime Data);
// The same on Query's connection (its SQL is replaced): the settlement modules draw on the
// facade's connection.
void ProximoCodigoLAN(TNqQuery* Query, const String& Empresa, bool UtilizaAnoMes, String& Codigo, TDateTime Data);

// The next posting codes, at most Quantidade, in order (GeraSequenciais on the current
// connection): the codes as many calls of ProximoCodigoLAN in a row give when each posting is
// written before the next call; fewer (one) when they do not all fit in the period, and the
// caller draws the rest. With UtilizaAnoMes they are drawn in one pass under the counter's lock,
// which then holds the last of them.
std::vector<String> ProximoCodigosLAN(const String& Empresa, bool UtilizaAnoMes, int Quantidade, TDateTime Data);

// The next posting number of the company, establishment and day (the greatest plus one; 1 for
// a day without postings).
std::int32_t ProximoSequencialLAN(const String& Empresa, const String& Estabelecimento, TDateTime Data);

// The letter of an origin number (0 to 16: A C D S U L H Q R M P G O B T I V); u'\0' for any
// other.
char16_t LetraOrigemLAN(std::uint8_t Origem);

// Inserts the origin link of a posting into the column group of its origin: payable (B, G, O,
// P), card (C, T), instalment (D, I, L, S, U, V) or cheque (H, Q, R). Registro is the settled
// payable or receivable, Parcela its instalment; Baixa the settlement number (null when 0),
// DataBaixa the card or cheque settlement's date, DataParcelaPagar the payable instalment's
// date (both null when 0). An origin without a group (A, M, above 16) has no statement: the
// query layer's EDatabaseError for its missing parameter, nothing written.
void IncluirORL(const String& Empresa, const String& Lancamento, std::uint8_t Origem, const String& Registro,
                std::int32_t Parcela, std::int32_t Baixa, TDateTime DataBaixa, TDateTime DataParcelaPagar);

// Raises EExpected "Será necessário reiniciar o procedimento, pois ele será encerrado." for a
// blank result centre, then EExpected MensagemErro("Receita/Despesa não encontrada.", Unidade,
// Metodo) for a blank revenue/expense class.
void ValidaRateioLancamento(const String& ReceitaDespesa, const String& CentroResultado, const String& Unidade,
                            const String& Metodo);

// Inserts an apportionment row of the posting, numbered by ProximoSequencialRDL, the amount
// rounded to two decimals, an empty nature as null. Any failure (the validation's included)
// is raised as EExpected "Erro na inclusão no rateio do lançamento.|" + CR + its message, but one
// that met a dropped connection as the database's own error.
void IncluirRDL(const String& Empresa, const String& Lancamento, const String& Estabelecimento,
                const String& CentroResultado, const String& ReceitaDespesa, const String& Historico, double Valor,
                const String& Natureza, const String& ContaContabil);

// The apportionment rows of one posting, each as IncluirRDL writes it, on one statement prepared
// once on the current connection of the moment the first row is written: the row number is read
// with ProximoSequencialRDL at that row and counted up in memory for the next ones (without a
// lock, like the read itself; rows of the posting written meanwhile by another writer are not
// seen). A row that fails is not counted.
class TInclusaoRDL {
 public:
  TInclusaoRDL(const String& Empresa, const String& Lancamento);
  ~TInclusaoRDL();
  TInclusaoRDL(const TInclusaoRDL&) = delete;
  TInclusaoRDL& operator=(const TInclusaoRDL&) = delete;
  void Inclui(const String& Estabelecimento, const String& CentroResultado, const String& ReceitaDespesa,
              const String& Historico, double Valor, const String& Natureza, const String& ContaContabil);

 private:
  String fEmpresa, fLancamento;
  IPtr<IAutoQuery> fHolder;
  TNqQuery* fQuery = nullptr;
  std::int32_t fProximo = 0;
};

// One share of an amount split over a receivable's revenue apportionment.
struct TParteRateio {
  std::int32_t Numero;  // 1, 2, ... in the order of the receivable's RRR key
  bool Ultima;
  String Estabelecimento;
  String CentroResultado;
  String ReceitaDespesa;
  double Valor;  // Valor × RRR.Valor ÷ CRE.Valor; the last share takes what the others left
};

// Calls Parte once per RRR row of the receivable (none when it has no rows). The shares are
// not rounded; the last is Valor minus the sum of the others, so they add up to Valor.
// Raises Exception when the receivable has rows but no value to share by (none or zero).
void RateiaPeloReceber(const String& Empresa, const String& Receber, double Valor,
                       const std::function<void(const TParteRateio& Parte)>& Parte);

// Splits Valor over the receivable's apportionment and writes one IncluirRDL row per share:
// establishment, result centre and class from the RRR row unless the override is not blank;
// nature "E" unless NaturezaAlternativa is not blank. Each share is rounded to cents and the last
// row takes Valor minus the rows written before, so the rows add up to Valor. No row without RRR
// rows.
void GeraRateiosBaixaCartao(const String& Empresa, const String& Lancamento, const String& Receber, double Valor,
                            const String& ReceitaDespesaAlternativa, const String& CentroResultadoAlternativo,
                            const String& EstabelecimentoAlternativo, const String& NaturezaAlternativa,
                            const String& ContaContabil, const String& Historico);
