// A long-running host's saves through modules it keeps, against the same saves through modules it
// closes and opens again every INTERVAL saves. Each save is a new customer and a receivable of
// that customer with one service and one instalment. The two ways run at the same time, each in a
// process of its own (the heap, the library's pools and the embedded engine's caches are a
// process's), as a host: it loads libdaruz.so and sees only the public header, on a database of
// its own (the schema scripts, one company, forced writes off). Printed side by side, every 1000
// saves: the heap the process's allocator has handed out (the library's and the engine's) since
// the first save, and the process's CPU time a save over those 1000 (the engine's threads
// included).
//   kept_modules_bench [SAVES [INTERVAL]]   (default 10000 and 100; INTERVAL divides 1000)
#include <dlfcn.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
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
  double heapGrowth;  // MiB since the first save, at the block's end
  double cpuPerSave;  // ms
};

// Saves customers with their receivables through modules got once; with Interval > 0 the customer
// module is closed and the receivable module opened empty after every Interval saves. One block a
// 1000 saves.
std::vector<Block> Run(int Saves, int Interval) {
  void* library = dlopen(DARUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  auto getFinanceiro = reinterpret_cast<daruz::TGetFinanceiro>(dlsym(library, "GetFinanceiro"));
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
    const std::u16string cnpj = daruz::FromUtf8(std::to_string(10000000000000LL + i));
    customer->Append();
    customer->SetCNPJCPF(cnpj);
    customer->SetNome(u"Cliente " + cnpj);
    customer->Post();

    receivable->Append();
    receivable->SetCliente(cnpj);
    receivable->SetEstabelecimento(u"01");
    receivable->SetReceita(u"3.02");
    receivable->SetCentroResultados(u"01");
    receivable->SetDocumento(u"NF-" + cnpj);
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
    if (i % kBlock == 0) {
      const double now = CpuMs();
      blocks.push_back({HeapMiB() - heapStart, (now - cpu) / kBlock});
      cpu = now;
    }
  }
  facade->Close();
  return blocks;
}

// Runs Run in a child process; its blocks come back through a pipe. Reaped by Collect.
struct Child {
  pid_t pid;
  int pipe;
};

Child Start(int Saves, int Interval) {
  int ends[2];
  if (::pipe(ends) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(ends[0]);
    int status = 0;
    try {
      const std::vector<Block> blocks = Run(Saves, Interval);
      const auto bytes = static_cast<ssize_t>(blocks.size() * sizeof(Block));
      if (::write(ends[1], blocks.data(), static_cast<std::size_t>(bytes)) != bytes) status = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      status = 1;
    }
    ::_exit(status);
  }
  ::close(ends[1]);
  return {pid, ends[0]};
}

std::vector<Block> Collect(const Child& child) {
  std::vector<Block> blocks;
  Block block{};
  while (::read(child.pipe, &block, sizeof block) == static_cast<ssize_t>(sizeof block)) blocks.push_back(block);
  ::close(child.pipe);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return blocks;
}

}  // namespace

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int interval = argc > 2 ? std::atoi(argv[2]) : 100;
  const Child keptChild = Start(saves, 0);
  const Child reopenedChild = Start(saves, interval);
  const std::vector<Block> kept = Collect(keptChild);
  const std::vector<Block> reopened = Collect(reopenedChild);
  std::printf("heap growth since the first save (MiB) and CPU ms a save over each 1000 saves; reopened every %d\n",
              interval);
  std::printf("%8s  %10s %9s  %13s %12s\n", "saves", "kept heap", "kept cpu", "reopened heap", "reopened cpu");
  for (std::size_t b = 0; b < kept.size() && b < reopened.size(); ++b)
    std::printf("%8d  %10.2f %9.2f  %13.2f %12.2f\n", static_cast<int>((b + 1) * kBlock), kept[b].heapGrowth,
                kept[b].cpuPerSave, reopened[b].heapGrowth, reopened[b].cpuPerSave);
  return kept.size() == reopened.size() && !kept.empty() ? 0 : 1;
}
