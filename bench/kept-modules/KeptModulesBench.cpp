// A long-running host's saves through modules it keeps, against the same saves through modules it
// closes and opens again every Interval saves. The host loads libdaruz.so and sees only the
// public header. Each save is a new customer and a receivable of that customer with one service
// and one instalment. For each mode, on a database of its own (the schema scripts, one company,
// forced writes off): the heap the process's allocator has handed out (the library's and the
// embedded engine's), as growth since the mode began, and the process's CPU time a save (the
// engine's threads included), both over each block of saves.
//   kept_modules_bench [SAVES [INTERVAL]]   (default 10000 and 100)
#include <dlfcn.h>
#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// Establishment 01, revenue 3.02, result centre 01 and a service in a modality that withholds
// nothing.
const char* const kCompany =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '0002', 'Arte', 0, 0);"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '02', 'Isenta', 0, 0);";

constexpr int kBlock = 1000;

double HeapMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Block {
  double heapGrowth;  // MiB since the mode began, at the block's end
  double cpuPerSave;  // ms
};

// Saves Saves customers with their receivables on a fresh database; with Interval > 0 the
// modules are closed (customer) and opened empty (receivable) after every Interval saves.
std::vector<Block> Run(daruz::TGetFinanceiro getFinanceiro, int Saves, int Interval) {
  EmbeddedDatabase database(SchemaScripts() + kCompany);
  database.DisableForcedWrites();
  daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro());
  facade->SetUsuarioBanco(u"SYSDBA");
  facade->Open(daruz::FromUtf8(database.Path()));
  facade->SetEmpresa(u"01");
  daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
  daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  daruz::IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();

  std::vector<Block> blocks;
  const double heapStart = HeapMiB();
  double cpu = CpuMs();
  for (int i = 1; i <= Saves; ++i) {
    const std::string digits = std::to_string(10000000000000LL + i);
    const std::u16string cnpj = daruz::FromUtf8(digits);
    customer->Append();
    customer->SetCNPJCPF(cnpj);
    customer->SetNome(u"Cliente " + cnpj);
    customer->Post();

    receivable->Append();
    receivable->SetCliente(cnpj);
    receivable->SetEstabelecimento(u"01");
    receivable->SetReceita(u"3.02");
    receivable->SetCentroResultados(u"01");
    receivable->SetDocumento(u"NF-" + daruz::FromUtf8(std::to_string(i)));
    receivable->SetEmissao(45352);  // 01/03/2024
    services->Append();
    services->SetServico(u"0002");
    services->SetModalidade(u"02");
    services->SetValor(1000);
    services->Post();
    instalments->Append();
    instalments->SetVencimento(45383);  // 01/04/2024
    instalments->SetValor(1000);
    instalments->Post();
    receivable->Post();

    if (Interval > 0 && i % Interval == 0) {
      customer->Close();
      receivable->Open();
    }
    if (i % kBlock == 0 || i == Saves) {
      const double now = CpuMs();
      const int inBlock = i % kBlock == 0 ? kBlock : i % kBlock;
      blocks.push_back({HeapMiB() - heapStart, (now - cpu) / inBlock});
      cpu = now;
    }
  }
  facade->Close();
  return blocks;
}

}  // namespace

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int interval = argc > 2 ? std::atoi(argv[2]) : 100;
  void* library = dlopen(DARUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto getFinanceiro = reinterpret_cast<daruz::TGetFinanceiro>(dlsym(library, "GetFinanceiro"));
  try {
    const double heapAtStart = HeapMiB();
    const std::vector<Block> kept = Run(getFinanceiro, saves, 0);
    const std::vector<Block> reopened = Run(getFinanceiro, saves, interval);
    std::printf("heap at start %.2f MiB; per block of %d saves: heap growth since the mode began (MiB), CPU ms a save\n",
                heapAtStart, kBlock);
    std::printf("%8s  %12s %10s  %12s %10s\n", "saves", "kept heap", "kept cpu", "reopen heap", "reopen cpu");
    for (std::size_t b = 0; b < kept.size() && b < reopened.size(); ++b)
      std::printf("%8d  %12.2f %10.2f  %12.2f %10.2f\n", static_cast<int>(std::min<std::size_t>((b + 1) * kBlock, saves)),
                  kept[b].heapGrowth, kept[b].cpuPerSave, reopened[b].heapGrowth, reopened[b].cpuPerSave);
  } catch (const daruz::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
