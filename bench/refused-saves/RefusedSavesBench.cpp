// Receivables that the database refuses, each given up with Cancel, through one receivable module
// that a host keeps: the heap the process's allocator has handed out (mallinfo2: uordblks plus
// hblkhd, the library's and the engine's) after the first 20 refusals and after REFUSALS, outside
// a transaction of the host and inside one, each way in a process of its own. The refusals come in
// turn at the receivable's own row, at its service and at its instalment (rules of the database
// on the document's mark). Loads libdaruz.so and sees only the public header.
//   refused_saves_bench [REFUSALS]   (default 2000)
#include <dlfcn.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

constexpr int kFirst = 20;

// Company 01 with a customer, establishment 01, revenue 3.02, result centre 01 and a service in a
// modality that withholds nothing; the rules that refuse a receivable documented "RecusaCRE" at
// its own row, "RecusaSCR" at its service and "RecusaVDR" at its instalment.
const char* const kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria', '45723174000110', 0, 0, 0);"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '0002', 'Arte', 0, 0);"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '02', 'Isenta', 0, 0);"
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger CRE_RECUSA for CRE before insert as begin"
    "  if (new.DOCUMENTO = 'RecusaCRE') then exception E_RECUSA; end^"
    "create trigger SCR_RECUSA for SCR before insert as begin"
    "  if (exists(select 1 from CRE c where c.EMP_CODIGO = new.EMP_CODIGO and c.CODIGO = new.CRE_CODIGO"
    "    and c.DOCUMENTO = 'RecusaSCR')) then exception E_RECUSA; end^"
    "create trigger VDR_RECUSA for VDR before insert as begin"
    "  if (exists(select 1 from CRE c where c.EMP_CODIGO = new.EMP_CODIGO and c.CODIGO = new.CRE_CODIGO"
    "    and c.DOCUMENTO = 'RecusaVDR')) then exception E_RECUSA; end^"
    "set term ; ^";

const char16_t* const kMarks[] = {u"RecusaCRE", u"RecusaSCR", u"RecusaVDR"};

std::size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Heap {
  std::size_t afterFirst;  // bytes after kFirst refusals
  std::size_t afterAll;    // bytes after all of them
};

// Refusals through one receivable module (and its child modules) got once; inside one host
// transaction, rolled back at the end, when InTransaction.
Heap Run(int Refusals, bool InTransaction) {
  void* library = dlopen(DARUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  auto getFinanceiro = reinterpret_cast<daruz::TGetFinanceiro>(dlsym(library, "GetFinanceiro"));
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro());
  facade->SetUsuarioBanco(u"SYSDBA");
  facade->Open(daruz::FromUtf8(database.Path()));
  facade->SetEmpresa(u"01");
  daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  daruz::IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();

  if (InTransaction) facade->StartTransaction();
  Heap heap{};
  for (int i = 1; i <= Refusals; ++i) {
    receivable->Append();
    receivable->SetCliente(u"45723174000110");
    receivable->SetEstabelecimento(u"01");
    receivable->SetReceita(u"3.02");
    receivable->SetCentroResultados(u"01");
    receivable->SetDocumento(kMarks[i % 3]);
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
    bool refused = false;
    try {
      receivable->Post();
    } catch (const daruz::Exception&) {
      refused = true;
    }
    if (!refused) throw std::runtime_error("a receivable was not refused");
    receivable->Cancel();
    if (i == kFirst) heap.afterFirst = HeapBytes();
  }
  heap.afterAll = HeapBytes();
  if (InTransaction) facade->Rollback();
  facade->Close();
  return heap;
}

// Run in a child process; its figures come back through a pipe.
bool Measure(int Refusals, bool InTransaction, Heap& heap) {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(ends[0]);
    int status = 0;
    try {
      const Heap measured = Run(Refusals, InTransaction);
      if (::write(ends[1], &measured, sizeof measured) != static_cast<ssize_t>(sizeof measured)) status = 1;
    } catch (const std::exception& e) {  // daruz::Exception included
      std::fprintf(stderr, "%s\n", e.what());
      status = 1;
    }
    ::_exit(status);
  }
  ::close(ends[1]);
  const bool read = ::read(ends[0], &heap, sizeof heap) == static_cast<ssize_t>(sizeof heap);
  ::close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int refusals = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (refusals < kFirst) return 1;
  std::printf("heap (KiB) after %d and after %d refused receivables, each given up with Cancel\n", kFirst, refusals);
  std::printf("%-22s %12s %12s %12s\n", "", "after 20", "after all", "growth");
  int result = 0;
  for (const bool inTransaction : {false, true}) {
    Heap heap{};
    if (!Measure(refusals, inTransaction, heap)) {
      result = 1;
      continue;
    }
    const double first = static_cast<double>(heap.afterFirst) / 1024.0;
    const double all = static_cast<double>(heap.afterAll) / 1024.0;
    std::printf("%-22s %12.1f %12.1f %12.1f\n", inTransaction ? "in a host transaction" : "outside a transaction",
                first, all, all - first);
  }
  return result;
}
