// Bank slips end to end on an embedded Firebird database: 3,000 and 60,000 listed instalments (of 6,000
// receivables of 10 instalments, three agents of banks 237, 341 and 001, numbers already
// stored) through the slip request to the packed PDF result, in one run. Reports the wall time,
// the PDF's size and the process's peak resident memory with its aim (twice the PDF, which the
// result text takes, plus 100 MiB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "FacadeOnDatabase.h"
#include "PeakRss.h"
#include "documents/slips/SlipRequest.h"
#include "facade/VtFinanceiro.h"
#include "framework/system/NqSystem.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpUtils.h"

namespace {

// Seeds a database by one SQL script, lists instalments as "receivable;sequence" texts and times a
// single call that turns the list into a PDF result. Dados writes the script, multiplying a
// ten-row digit table by cross joins instead of sending 60,000 inserts. BM_SlipsToPdfResult
// creates the database on its first call and keeps it for both list sizes, then resets the memory
// peak before each timed call so that each size reports its own. The report utilities are set up
// in main before any benchmark runs and released after the last.
constexpr int kReceivables = 6000;
// The script takes its ten instalments from the digit table, not from this constant, so changing
// it alone would alter the list but not the stored rows.
constexpr int kInstalments = 10;

// The stored numbers come from N * 10 + s.D + 1, which is unique from 1 to 60000, and fall within
// each agent's BLOQINI to BLOQFIM range. Receivable 4, third instalment: 4 mod 3 = 1, so agent A1
// and 00000043. Receivable 5, third instalment: agent A2 and 12345670000000053.
std::string Dados() {
  std::string script =
      "create table BENCH_DIGITOS (D integer);"
      "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Comércio de Papéis Ltda', 0);"
      "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'BloqRenumBoleto', '1');"
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B237', '237', '2');"
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B341', '341', '7');"
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B001', '001', '9');"
      "insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, "
      "CONVENIO, NAOUTILIZARCODCONVENIO, BLOQINI, BLOQFIM, IDBLOQUETE) values ('01', 'A0', 'Bradesco', 'B237', 9, "
      "'1234', '5', '0012345', '6', '', 1, '00000000001', '99999999999', 0);"
      "insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, "
      "CONVENIO, BLOQINI, BLOQFIM, IDBLOQUETE) values ('01', 'A1', 'Itaú', 'B341', 109, '1234', '', '12345', '6', "
      "'', '00000001', '99999999', 0);"
      "insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, "
      "CONVENIO, BLOQINI, BLOQFIM, IDBLOQUETE) values ('01', 'A2', 'Banco do Brasil', 'B001', 17, '1234', '5', "
      "'12345', '6', '1234567', '12345670000000001', '12345679999999999', 4);"
      "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '50308', 'São Paulo');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME, CNPJCPF, DDD, FONE) "
      "values ('01', 'E1', 'Matriz', '12345678000195', '11', '32345678');"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, ENDLOGRADOURO, ENDNUMERO, ENDBAIRRO, ENDCEP, "
      "MUN_UFD_SIGLA, MUN_CODIGO) values ('01', 'C1', 'Papelaria Central Ltda', '99999999999', 'Rua Augusta', "
      "'1500', 'Consolação', '01304001', 'SP', '50308');";
  for (int d = 0; d < 10; ++d) script += "insert into BENCH_DIGITOS (D) values (" + std::to_string(d) + ");";
  // Four digits give N from 0 to 9999, the ceiling for kReceivables. The text ends in the alias n,
  // which the filter and the select lists below rely on.
  const std::string numeros =
      "(select a.D * 1000 + b.D * 100 + c.D * 10 + d.D as N from BENCH_DIGITOS a cross join BENCH_DIGITOS b "
      "cross join BENCH_DIGITOS c cross join BENCH_DIGITOS d) n";
  const std::string limite = " where n.N < " + std::to_string(kReceivables);
  // The receivable's 12345 is the sum of its ten instalments of 1234.5; keep the two in step.
  script += "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR, TIPOGERACAO) "
            "select '01', 'R' || n.N, 'E1', 'C1', '2024-03-05', 12345, 'M' from " + numeros + limite + ";";
  // Instalment s of receivable N: agent A(N mod 3), a stored number of the agent's format.
  script += "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, NRBOLETO, IDBLOQUETE) "
            "select '01', 'R' || n.N, s.D + 1, 'A' || mod(n.N, 3), dateadd(month, s.D + 1, date '2024-03-05'), "
            "1234.5, case mod(n.N, 3) when 0 then lpad(n.N * 10 + s.D + 1, 11, '0') "
            "when 1 then lpad(n.N * 10 + s.D + 1, 8, '0') else '1234567' || lpad(n.N * 10 + s.D + 1, 10, '0') end, "
            "case mod(n.N, 3) when 2 then 4 else 0 end from " + numeros + " cross join BENCH_DIGITOS s" + limite + ";";
  return script;
}


void BM_SlipsToPdfResult(benchmark::State& state) {
  // Being static, it is built once, outside the timing, and destroyed only at exit, after main has
  // finalized the report utilities.
  static FacadeOnDatabase environment(Dados());
  // The first state.range(0) instalments of the seeded ones.
  std::vector<String> lines;
  // Lists R0;1 to R0;10, then R1;1 and so on: 3,000 lines end at R299;10, which gives each agent
  // 1,000 slips. A size above 60,000 would still list only the seeded 60,000.
  for (int n = 0; n < kReceivables && static_cast<int>(lines.size()) < state.range(0); ++n)
    for (int s = 1; s <= kInstalments && static_cast<int>(lines.size()) < state.range(0); ++s)
      lines.push_back(u"R" + IntToStr(n) + u";" + IntToStr(s));
  for (auto _ : state) {
    // Without this reset the second size could report a peak left by the first. The outcome goes
    // out as peak_reset, and at 0 the memory figures may include earlier work.
    const bool reset = ResetPeakRss();
    const double before = PeakRssMiB();
    const auto start = std::chrono::steady_clock::now();
    String result;
    const std::int32_t size =
        GerarBoletosPDF(u"01", lines, result, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), 2, 10);
    // Taken before the peak is read and the result checked, so wall_s covers the call alone.
    const auto end = std::chrono::steady_clock::now();
    const double peak = PeakRssMiB();
    // A failure shows as a size of zero or less, or as a text starting with @ERRO:, and the result
    // text becomes the benchmark's error message.
    if (size <= 0 || result.compare(0, 6, u"@ERRO:") == 0) state.SkipWithError(StringToUtf8(result).c_str());
    const double mib = static_cast<double>(size) / (1024.0 * 1024.0);
    // These counters are assigned, not summed, so with more than one iteration only the last one's
    // figures would remain.
    state.counters["wall_s"] = std::chrono::duration<double>(end - start).count();
    state.counters["pdf_MiB"] = mib;
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peak;
    // Reported beside the peak for comparison, not enforced: a PDF of 50 MiB gives an aim of 200.
    state.counters["rss_aim_MiB"] = 2 * mib + 100;
    state.counters["peak_reset"] = reset ? 1 : 0;
  }
  state.counters["slips"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SlipsToPdfResult)->Arg(3000)->Arg(60000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

// Written out instead of using BENCHMARK_MAIN because the report utilities must be initialized,
// and reports made non-interactive, before the benchmarks run.
int main(int argc, char** argv) {
  InitializeRpUtils();
  NonInteractiveReports = true;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeRpUtils();
  return 0;
}
