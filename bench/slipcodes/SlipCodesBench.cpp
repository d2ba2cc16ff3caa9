// Bank-slip codes: the bank's free field and nosso número, the length checks, the barcode and
// the typed line of 1,000,000 slips spread over every bank and wallet with a rule, on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "documents/slips/SlipCalculation.h"
#include "documents/slips/SlipNumbering.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// Prepares 12,000 slips (24 accounts by 500 numbers) before the clock starts, then times only the
// step that turns them into codes. Rows copies each account into a bank line, derives the agent's
// data from it and formats the number into that data. BM_SlipCodes puts every row through the
// calculation once untimed, then cycles over the same rows with a changing value and due date. The
// rows are const by then, so the timed loop measures no set-up.
constexpr int kSlips = 1000000;
constexpr int kNumbersPerAccount = 500;

struct Account {
  const char16_t *banco, *agencia, *dvAgencia, *conta, *dvConta, *convenio, *carteira, *modalidade;
  // Rows zero-pads the running number to this width, which must be at least 5 because that number
  // can have five digits. Where no agreement code goes in front, it is the length of the whole
  // number: bank 047, with 8, gets 00007919 for n = 1.
  int numberLength;  // digits after the agreement code, as the length checks require
};

// One account per bank and wallet layout.
const Account kAccounts[] = {
    {u"001", u"1234", u"5", u"12345", u"6", u"123456", u"18", u"", 5},
    {u"001", u"1234", u"5", u"12345", u"6", u"1234567", u"17", u"", 10},
    {u"004", u"12", u"3", u"123456", u"7", u"", u"1", u"", 7},
    {u"033", u"3456", u"", u"", u"", u"1234567", u"101", u"", 5},
    {u"047", u"12", u"", u"12345678", u"9", u"", u"1", u"", 8},
    {u"104", u"1234", u"", u"", u"", u"123456", u"1", u"", 17},
    {u"104", u"1234", u"", u"", u"", u"12345", u"14", u"", 8},
    {u"104", u"1234", u"", u"12345678", u"", u"12345", u"11", u"", 10},
    {u"104", u"1234", u"", u"", u"", u"1234567", u"24", u"", 15},
    {u"237", u"1234", u"5", u"0012345", u"6", u"", u"9", u"", 11},
    {u"320", u"12", u"3", u"1234567", u"8", u"", u"1", u"", 7},
    {u"341", u"1234", u"", u"12345", u"6", u"", u"109", u"", 8},
    {u"347", u"1234", u"5", u"12345678", u"9", u"", u"1", u"", 7},
    {u"356", u"123", u"", u"1234567", u"", u"", u"20", u"", 7},
    {u"389", u"1234", u"5", u"12345", u"6", u"123456789", u"1", u"", 10},
    {u"399", u"1234", u"", u"", u"", u"1234567", u"0", u"", 13},
    {u"399", u"1234", u"", u"12345", u"6", u"", u"1", u"", 10},
    {u"409", u"1234", u"5", u"12345", u"6", u"1234567", u"20", u"", 14},
    {u"409", u"1234", u"5", u"12345", u"6", u"", u"1", u"", 10},
    {u"422", u"1234", u"5", u"12345678", u"9", u"", u"1", u"", 8},
    {u"453", u"123", u"", u"123456789", u"0", u"1234567890", u"0", u"", 7},
    {u"453", u"123", u"", u"123456789", u"0", u"1234567890", u"1", u"", 7},
    {u"479", u"1234", u"", u"12345", u"6", u"", u"109", u"", 8},
    {u"756", u"4321", u"", u"", u"", u"12345678", u"1", u"1", 7},
};

struct Row {
  TLinhaBoleto linha;
  TDadosCobranca dados;
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const Account& a : kAccounts)
    for (int n = 1; n <= kNumbersPerAccount; ++n) {
      Row r;
      r.linha.NumeroBanco = a.banco;
      r.linha.DVBanco = u"0";
      r.linha.PrefixoAgencia = a.agencia;
      r.linha.DVPrefixoAgencia = a.dvAgencia;
      r.linha.Conta = a.conta;
      r.linha.DVConta = a.dvConta;
      r.linha.Convenio = a.convenio;
      r.linha.Carteira = a.carteira;
      r.linha.Modalidade = a.modalidade;
      // Banks 001 and 033 number after the agreement code.
      const bool withCode = String(a.banco) == u"001" || String(a.banco) == u"033";
      // 7919 and 100000 share no factor, so the 500 numbers of an account all differ: n = 1 gives
      // 7919, n = 13 gives 102947 and so 2947. With agreement 123456 and width 5 they become
      // 12345607919 and 12345602947.
      const String number = (withCode ? String(a.convenio) : String()) + ZeroPadInt(n * 7919 % 100000, a.numberLength);
      // The order matters: the formatting below works on the data this call fills, and both must
      // get the same number.
      r.dados = CarregaDadosAgente(r.linha, false, TContaCobranca(), 0, number);
      FormataBloqueteReimpresso(r.dados, number);
      rows.push_back(std::move(r));
    }
  return rows;
}

void BM_SlipCodes(benchmark::State& state) {
  const std::vector<Row> rows = Rows();
  const TDateTime firstDue = EncodeDate(2024, 1, 1);
  const TOpcoesBoleto opcoes;
  // Every row must pass its checks, or the figure would measure refusals.
  for (const Row& r : rows) {
    TValoresBoleto v{100, firstDue, 0, 0};
    CalculaCodigosBoleto(r.dados, r.linha, v, opcoes);
  }
  for (auto _ : state) {
    std::size_t chars = 0;
    for (int i = 0; i < kSlips; ++i) {
      // The million slips go round the 12,000 rows 83 times and then over the first 4,000 again.
      // Rows are grouped by account, so 500 slips in succession share a layout.
      const Row& r = rows[static_cast<std::size_t>(i) % rows.size()];
      TValoresBoleto v;
      // Values run from 10 to 185,009.63 and due dates over 1,500 days, so a row meets different
      // ones on each round.
      v.ValorCalc = 10 + (i % 500000) * 0.37;
      v.DtVencCalc = firstDue + i % 1500;
      const TCamposCalculados c = CalculaCodigosBoleto(r.dados, r.linha, v, opcoes);
      // Summing the lengths uses both texts, and DoNotOptimize keeps the sum, so the calculation
      // cannot be dropped as unused.
      chars += c.CodigoBarras.size() + c.LinhaDigitavel.size();
    }
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kSlips);
  // A rate counter divides by CPU time here, as the benchmark does not ask for real time.
  state.counters["slips/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSlips,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SlipCodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
