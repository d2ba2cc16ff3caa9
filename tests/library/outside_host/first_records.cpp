// A host's first records on a database that holds the schema and the rows the README has a host
// insert, nothing else: a customer, then a receivable with one service and two instalments.
// Given a command, runs it while the facade has the database open and again after its Close,
// and prints whether it attached (the embedded engine lets another process in only after Close).
//   first_records DATABASE [COMMAND]
#include <daruz/IntfFinanceiro.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* Attached(const char* command) { return std::system(command) == 0 ? "attached" : "refused"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  daruz::IPtr<daruz::IFinanceiro> financeiro(GetFinanceiro());
  financeiro->SetUsuarioBanco(u"SYSDBA");
  try {
    financeiro->Open(daruz::FromUtf8(argv[1]));
    financeiro->SetEmpresa(u"01");

    daruz::IPtr<daruz::ICliente> cliente = financeiro->GetCliente();
    cliente->Append();
    cliente->SetNome(u"Papelaria Central");
    cliente->SetCNPJCPF(u"45723174000110");
    cliente->Post();
    std::printf("customer %s\n", daruz::ToUtf8(cliente->GetCodigo()).c_str());

    daruz::IPtr<daruz::IContasaReceber> receber = financeiro->GetContasaReceber();
    receber->Append();
    receber->SetCliente(u"45723174000110");
    receber->SetEstabelecimento(u"01");
    receber->SetReceita(u"3.01");
    receber->SetCentroResultados(u"01");
    receber->SetDocumento(u"NF-1");
    receber->SetEmissao(45352);  // 01/03/2024
    daruz::IPtr<daruz::IServicosaReceber> servicos = receber->GetServicosaReceber();
    servicos->Append();
    servicos->SetServico(u"0001");
    servicos->SetModalidade(u"01");
    servicos->SetValor(1000);
    servicos->Post();
    daruz::IPtr<daruz::IVencimentosaReceber> vencimentos = receber->GetVencimentosaReceber();
    for (const daruz::TDateTime vencimento : {45383.0, 45413.0}) {  // 01/04/2024, 01/05/2024
      vencimentos->Append();
      vencimentos->SetVencimento(vencimento);
      vencimentos->SetValor(500);
      vencimentos->Post();
    }
    receber->Post();
    std::printf("receivable %s value %.2f\n", daruz::ToUtf8(receber->GetCodigo()).c_str(), receber->GetValor());
  } catch (const daruz::Exception& e) {
    std::printf("failed: %s\n", e.what());
    return 1;
  }
  if (argc == 3) {
    std::printf("while open: %s\n", Attached(argv[2]));
    financeiro->Close();
    std::printf("after close: %s\n", Attached(argv[2]));
  }
  return 0;
}
