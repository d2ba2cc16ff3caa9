// A process that draws slip numbers, for the test of two processes numbering one agent at the
// same time: slip_number_drawer <database file> <agent> <receivable> <count>. It opens the
// database as the facade does (company "01"), prints "ready", waits for a line on its input,
// then draws `count` numbers for the instalments 1..count of the receivable and prints each
// number. A failure prints its message on the error output and ends with status 1.
#include <iostream>
#include <string>

#include "documents/slips/SlipNumberDraw.h"
#include "facade/VtFinanceiro.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: slip_number_drawer <database file> <agent> <receivable> <count>\n";
    return 2;
  }
  try {
    TdmdVtFinanceiro facade(nullptr);
    facade.SetUsuarioBanco(u"SYSDBA");
    facade.Open(Utf8ToString(argv[1]));
    facade.SetEmpresa(u"01");
    const String agente = Utf8ToString(argv[2]);
    const String receber = Utf8ToString(argv[3]);
    const int quantidade = std::stoi(argv[4]);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (int sequencial = 1; sequencial <= quantidade; ++sequencial) {
      String numero;
      int bloco = 0;
      ProximoNumeroBoleto(u"01", agente, receber, sequencial, numero, bloco);
      std::cout << StringToUtf8(numero) << ' ' << bloco << '\n';
    }
    std::cout.flush();
    return 0;
  } catch (const Exception& e) {
    std::cerr << StringToUtf8(e.Message()) << std::endl;
    return 1;
  }
}
