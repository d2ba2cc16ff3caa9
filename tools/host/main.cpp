// Demo host: loads libdaruz.so privately, as a host program of the library does, opens a
// database through IFinanceiro, selects a company, adds a customer and prints what the facade
// answers: the company and establishment lists, the suppliers as JSON, the open receivable
// instalments and the balances of a stock centre; then saves a receivable with a service and two
// instalments and prints its code, value, withheld taxes and rows; then settles its first
// instalment with interest and prints the settlement and the instalment's paid mark (the demo
// script lists the postings the settlement wrote); then adds a product, a supplier and a result
// centre, saves a customer advance on that centre and prints their codes (the demo script lists
// the advance's posting) and the municipalities of São Paulo as JSON; then posts a stock entry,
// an issue and a transfer, deletes the issue, and prints the stock balances after each; last,
// saves the March 2024 receivable again unchanged and prints its value, taxes and instalments
// before and after, writes its bank slips to a PDF file, the DANFE of the demo NF-e and
// the DANFS of the demo NFS-e to PDF files through IDanfe, and saves an outgoing
// invoice with two lines and prints its code, dates and CFOP; then saves a sales order with
// an item, replicates it twice and prints the orders' codes, dates and the item's CFOP.
//
//   daruz-host LIBRARY DATABASE [COMPANY] [/log]
//
// DATABASE is a Firebird database path (the embedded engine opens it) or host:path. The user is
// DARUZ_DB_USER (default SYSDBA), the password DARUZ_DB_PASSWORD (default none). With /log the
// library writes its session log beside this program, and the settings it loaded for the
// company are shown from there. Errors print their message and exit with status 1.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::String;

std::string Text(const String& s) { return daruz::ToUtf8(s); }

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

// The session log of this program: its path with ".log".
std::string SessionLogPath() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n)) + ".log";
}

std::streamoff FileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<std::streamoff>(in.tellg()) : 0;
}

// Lines "Codigo: ...; Valor: ..." that the log got after offset (Windows-1252 text).
std::vector<std::string> LoggedSettings(const std::string& path, std::streamoff offset) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) return lines;
  in.seekg(offset);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto at = line.find("Codigo: ");
    if (at == std::string::npos) continue;
    // Windows-1252 shown as Latin-1: the setting lines carry plain codes and values.
    String wide;
    for (unsigned char c : line.substr(at)) wide += static_cast<char16_t>(c);
    lines.push_back(Text(wide));
  }
  return lines;
}

// A list the library may not offer yet: its rows, or the library's refusal.
void PrintList(const char* title, const std::function<daruz::TLista()>& list) {
  std::cout << title << ":\n";
  try {
    const daruz::TLista rows = list();
    if (rows.empty()) std::cout << "  (none)\n";
    for (const String& row : rows) std::cout << "  " << Text(row) << "\n";
  } catch (const daruz::EExpected& e) {
    std::cout << "  (" << e.what() << ")\n";
  }
}

// A JSON text of the library (UTF-8 bytes carried as the Windows-1252 characters of those bytes)
// back to its bytes.
std::string JsonBytes(const String& json) {
  // The characters Windows-1252 gives the bytes 0x80 to 0x9F; 0 where it defines none (those
  // bytes travel as the characters of the same code).
  static constexpr char16_t k80to9F[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string bytes;
  for (char16_t c : json) {
    int byte = c < 0x100 ? c : '?';
    for (int i = 0; i < 32 && c >= 0x100; ++i)
      if (k80to9F[i] == c) byte = 0x80 + i;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// A text result the library may not offer yet, or that its data may refuse.
void PrintText(const char* title, const std::function<std::string()>& text) {
  std::cout << title << ":\n";
  try {
    std::string value = text();
    if (value.empty()) value = "(empty)";
    std::string::size_type start = 0;
    while (start < value.size()) {
      std::string::size_type end = value.find('\n', start);
      if (end == std::string::npos) end = value.size();
      std::string line = value.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::cout << "  " << line << "\n";
      start = end + 1;
    }
  } catch (const daruz::Exception& e) {
    // The first line says what went wrong; the rest is the statement's detail.
    const std::string message = e.what();
    std::cout << "  (" << message.substr(0, message.find('\n')) << ")\n";
  }
}

// A date as the library takes it: days since 30/12/1899.
double DateOf(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  return static_cast<double>((sys_days(year_month_day(std::chrono::year(year), std::chrono::month(month),
                                                      std::chrono::day(day))) -
                              sys_days(year_month_day(std::chrono::year(1899), December, std::chrono::day(30))))
                                 .count());
}

std::string DateText(double date) {
  using namespace std::chrono;
  const year_month_day ymd(sys_days(year_month_day(std::chrono::year(1899), December, std::chrono::day(30))) +
                           days(static_cast<int>(date)));
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(ymd.day()),
                static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
  return text;
}

std::string Money(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string result = text;
  result[result.find('.')] = ',';
  return result;
}

// A receivable through IContasaReceber: one service of 1000,00 whose withheld taxes the library
// derives, and two instalments of the net value. The library draws the code, saves the record
// with its rows as one unit and writes their audit rows (module CRE, VDR, SCR) to AUD.
daruz::IPtr<daruz::IContasaReceber> AddReceivable(daruz::IFinanceiro& financeiro) {
  daruz::IPtr<daruz::IContasaReceber> receivable = financeiro.GetContasaReceber();
  receivable->Append();
  receivable->SetCliente(u"45723174000110");
  receivable->SetEstabelecimento(u"01");
  receivable->SetReceita(u"3.02");
  receivable->SetCentroResultados(u"01");
  receivable->SetDocumento(u"NF-000123");
  receivable->SetEmissao(DateOf(2024, 3, 1));

  daruz::IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
  services->Append();
  services->SetServico(u"0001");
  services->SetModalidade(u"01");
  services->SetValor(1000);
  services->Post();

  // PIS 0,65%, COFINS 3% and CSLL 1% of the parameters in force, ISS 5% of the service.
  const double net = 1000 - 6.5 - 30 - 10 - 50;
  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
  for (unsigned month : {4u, 5u}) {
    instalments->Append();
    instalments->SetVencimento(DateOf(2024, month, 1));
    instalments->SetValor(net / 2);
    instalments->Post();
  }
  receivable->Post();

  std::cout << "new receivable: " << Text(receivable->GetCodigo()) << " customer " << Text(receivable->GetCliente())
            << " value " << Money(receivable->GetValor()) << "\n";
  std::cout << "  withheld: PIS " << Money(receivable->GetPIS()) << " COFINS " << Money(receivable->GetCOFINS())
            << " CSLL " << Money(receivable->GetCSLL()) << " ISS " << Money(receivable->GetISS()) << "\n";
  for (services->First(); !services->Eof(); services->Next())
    std::cout << "  service " << services->GetSequencial() << ": " << Text(services->GetServico()) << " "
              << Money(services->GetValorLiquido()) << "\n";
  for (instalments->First(); !instalments->Eof(); instalments->Next())
    std::cout << "  instalment " << instalments->GetSequencial() << ": " << DateText(instalments->GetVencimento())
              << " " << Money(instalments->GetValor()) << "\n";
  return receivable;
}

// A payable through IContasaPagar: a printing service of 1000,00 of supplier 12345678000190
// with 50,00 of ISS withheld, paid in two instalments and split over two expense lines. The
// library draws the code, derives VALOR (the instalments) and VALORBRUTO (VALOR plus the taxes
// withheld), saves the record with its rows as one unit, rebuilds the month's ISS tax payable
// and writes the audit rows (module CPG, VCP).
daruz::IPtr<daruz::IContasaPagar> AddPayable(daruz::IFinanceiro& financeiro) {
  daruz::IPtr<daruz::IContasaPagar> payable = financeiro.GetContasaPagar();
  payable->Append();
  payable->SetFornecedor(u"12345678000190");
  payable->SetEstabelecimento(u"01");
  payable->SetDocumento(u"NF-4512");
  payable->SetTipoDocumento(u"NF");
  payable->SetEmissao(DateOf(2024, 3, 5));
  payable->SetDtEntrada(DateOf(2024, 3, 6));
  payable->SetOrigem(u"O");
  payable->SetISSBase(1000);
  payable->SetISSValor(50);

  daruz::IPtr<daruz::IVencimentosaPagar> instalments = payable->GetVencimentosaPagar();
  for (unsigned month : {4u, 5u}) {
    instalments->Append();
    instalments->SetVencimento(DateOf(2024, month, 5));
    instalments->SetValor(475);
    instalments->Post();
  }
  daruz::IPtr<daruz::IDespesasaPagar> expenses = payable->GetDespesasaPagar();
  for (const auto& [expense, value] : {std::pair{u"4.02", 600.0}, std::pair{u"4.03", 350.0}}) {
    expenses->Append();
    expenses->SetDespesa(expense);
    expenses->SetEstabelecimento(u"01");
    expenses->SetCentroResultados(u"01");
    expenses->SetValor(value);
    expenses->Post();
  }
  payable->Post();

  std::cout << "new payable:    " << Text(payable->GetCodigo()) << " supplier " << Text(payable->GetFornecedor())
            << " VALOR " << Money(payable->GetValor()) << " VALORBRUTO " << Money(payable->GetValorBruto()) << "\n";
  for (instalments->First(); !instalments->Eof(); instalments->Next())
    std::cout << "  instalment " << DateText(instalments->GetVencimento()) << "/" << instalments->GetSequencial() << ": "
              << Money(instalments->GetValor()) << "\n";
  for (expenses->First(); !expenses->Eof(); expenses->Next())
    std::cout << "  expense " << Text(expenses->GetDespesa()) << ": " << Money(expenses->GetValor()) << "\n";
  return payable;
}

// Settles the payable's first instalment (475,00, due 05/04/2024) on 08/04/2024 with a discount
// of 5,00 and interest of 2,40 (class 4.11) through IBaixaVencimentoaPagar: the library writes a
// posting per amount into account "CX", each split over the payable's two expense lines, and
// marks the instalment paid. The postings of April are walked by code (the settlement's are
// "P", "G" and "O"); then the settlement is cancelled (postings removed, instalment reopened)
// and user FINANCEIRO authorises the second instalment.
void SettlePayable(daruz::IFinanceiro& financeiro, daruz::IContasaPagar& payable) {
  const String code = payable.GetCodigo();
  daruz::IPtr<daruz::IBaixaVencimentoaPagar> settlement = financeiro.GetBaixaVencimentoaPagar();
  settlement->SetLAN_ContaFinanceira(u"CX");
  settlement->SetLAN_CRD_Juros(u"4.11");
  settlement->SetHistorico(u"Pagamento NF-4512");
  settlement->Append();
  settlement->SetCPG_Codigo(code);
  settlement->SetDataVencimento(DateOf(2024, 4, 5));
  settlement->SetSequencialVencimento(1);
  settlement->SetData(DateOf(2024, 4, 8));
  settlement->SetValor(475);
  settlement->SetDesconto(5);
  settlement->SetJuros(2.4);
  settlement->Post();
  settlement->Find(code, 1, DateOf(2024, 4, 5), 1);
  std::cout << "payable settlement " << settlement->GetSequencial() << " of " << Text(code) << " "
            << DateText(settlement->GetDataVencimento()) << "/1: " << DateText(settlement->GetData()) << " "
            << Money(settlement->GetValor()) << " discount " << Money(settlement->GetDesconto()) << " interest "
            << Money(settlement->GetJuros()) << "\n";
  daruz::IPtr<daruz::ILancamentos> posting = financeiro.GetLancamento();
  for (int n = 1; n < 100; ++n) {
    const std::string number = std::to_string(n);
    if (!posting->Find(daruz::FromUtf8("202404" + std::string(5 - number.size(), '0') + number))) break;
    const String origin = posting->GetOrigem();
    if (origin != u"P" && origin != u"G" && origin != u"O") continue;
    std::cout << "  posting " << Text(posting->GetCodigo()) << " " << Text(origin) << " " << Text(posting->GetConta())
              << " " << Money(posting->GetValor()) << "\n";
    daruz::IPtr<daruz::IRateioLancamentos> rows = posting->GetRateioLancamentos();
    for (rows->First(); !rows->Eof(); rows->Next())
      std::cout << "    row " << Text(rows->GetReceitaDespesa()) << " " << Text(rows->GetNatureza()) << " "
                << Money(rows->GetValor()) << "\n";
  }
  // The paid mark as a host sees it: a paid instalment takes no further settlement.
  const auto paid = [&] {
    try {
      settlement->Append();
      settlement->SetCPG_Codigo(code);
      settlement->SetDataVencimento(DateOf(2024, 4, 5));
      settlement->SetSequencialVencimento(1);
      settlement->SetData(DateOf(2024, 4, 8));
      settlement->SetValor(0);
      settlement->Post();
      return "no";
    } catch (const daruz::Exception& e) {
      settlement->Cancel();
      return e.Message() == u"Vencimento do Contas a Pagar não encontrado ou não encontra-se em aberto." ? "yes" : "?";
    }
  };
  std::cout << "  instalment 05/04/2024/1 paid: " << paid() << "\n";
  daruz::IPtr<daruz::IVencimentosaPagar> instalments = financeiro.GetVencimentosaPagar();

  settlement->Find(code, 1, DateOf(2024, 4, 5), 1);
  settlement->CancelarBaixa(DateOf(2024, 4, 9), u"Pago em duplicidade");
  std::cout << "payable settlement cancelled on " << DateText(settlement->GetDtCancel()) << ": "
            << Text(settlement->GetMotivoCancel()) << "\n";
  instalments->Find(code, DateOf(2024, 4, 5), 1);
  std::cout << "  instalment 05/04/2024/1 settled: " << (instalments->ExisteBaixas() ? "yes" : "no")
            << ", postings of April left: ";
  int left = 0;
  for (int n = 1; n < 100; ++n) {
    const std::string number = std::to_string(n);
    if (posting->Find(daruz::FromUtf8("202404" + std::string(5 - number.size(), '0') + number))) ++left;
  }
  std::cout << left << "\n";

  instalments->AutorizaPagamento(code, u"FINANCEIRO", DateOf(2024, 5, 5), DateOf(2024, 4, 10), 1);
  std::cout << "instalment 05/05/2024/1 authorised: "
            << (instalments->VencimentoAutorizado(code, DateOf(2024, 5, 5), 1) ? "yes" : "no") << " ("
            << instalments->GetQtdAutorizacoesEfetuadas(code, DateOf(2024, 5, 5), 1) << " of "
            << instalments->GetQtdAutorizacoesNecessarias() << " approvals)\n";
}

// Settles the receivable's first instalment in full on its due date, with interest, through
// IBaixaVencimentoaReceber: the library numbers the settlement, marks the instalment paid and
// writes a posting for the amount received and one for the interest into financial account
// "CX", linked to the settlement.
void SettleFirstInstalment(daruz::IFinanceiro& financeiro, daruz::IContasaReceber& receivable) {
  const String code = receivable.GetCodigo();
  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable.GetVencimentosaReceber();
  instalments->First();
  const std::int32_t instalment = instalments->GetSequencial();
  const double value = instalments->GetValor();

  daruz::IPtr<daruz::IBaixaVencimentoaReceber> settlement = financeiro.GetBaixaVencimentoaReceber();
  settlement->SetLAN_ContaFinanceira(u"CX");
  settlement->SetLAN_Historico(u"Recebimento NF-000123");
  settlement->Append();
  settlement->SetCRE_Codigo(code);
  settlement->SetSequencialVencimento(instalment);
  settlement->SetData(instalments->GetVencimento());
  settlement->SetValor(value);
  settlement->SetJuros(4.52);
  settlement->Post();
  std::cout << "settlement " << settlement->GetSequencial() << " of instalment " << instalment << ": "
            << DateText(settlement->GetData()) << " " << Money(settlement->GetValor()) << " interest "
            << Money(settlement->GetJuros()) << "\n";

  receivable.Find(code);
  for (instalments->First(); !instalments->Eof(); instalments->Next())
    std::cout << "  instalment " << instalments->GetSequencial() << " paid: " << instalments->GetQuitado() << "\n";
}

// The balances of stock centres "1" and "101" at 10 March 2024, 23:00, one line per product
// and batch.
void PrintBalances(daruz::IFinanceiro& financeiro, const char* after) {
  constexpr daruz::TDateTime kMarch10Late = 45361 + 23.0 / 24;
  std::cout << "balances after " << after << ":\n";
  for (const char16_t* centre : {u"1", u"101"})
    for (const String& row : financeiro.GetAlmoxarifado()->GetSaldoEstoqueGeral(centre, kMarch10Late))
      std::cout << "  " << Text(row) << "\n";
}

// Stock documents through their modules: an entry of 100 reams into centre "1" on 8 March, an
// issue of 30 on 9 March, a transfer of 20 to centre "101" on 10 March; then the issue is
// deleted. Each save or deletion rebuilds the daily balances it touches.
void MoveStock(daruz::IFinanceiro& financeiro) {
  daruz::IPtr<daruz::IEntradas> entry = financeiro.GetEntradas();
  entry->Append();
  entry->SetCentroDeEstoque(u"1");
  entry->SetData(DateOf(2024, 3, 8));
  entry->SetHora(8.0 / 24);
  entry->SetDocumento(u"NF 7781");
  daruz::IPtr<daruz::IItensEntrada> entryItems = entry->GetItensEntrada();
  entryItems->Append();
  entryItems->SetItem(u"0000000001");
  entryItems->SetUnidadeEntrada(u"CX");
  entryItems->SetQuantidade(10);
  entryItems->SetFatorConversao(10);
  entryItems->Post();
  entry->Post();
  std::cout << "stock entry " << Text(entry->GetCodigo()) << ": 10 boxes of 10 reams into centre 1\n";
  PrintBalances(financeiro, "the entry");

  daruz::IPtr<daruz::ISaidas> issue = financeiro.GetSaidas();
  issue->Append();
  issue->SetCentroDeEstoque(u"1");
  issue->SetData(DateOf(2024, 3, 9));
  issue->SetHora(9.0 / 24);
  daruz::IPtr<daruz::IItensSaida> issueItems = issue->GetItensSaida();
  issueItems->Append();
  issueItems->SetItem(u"0000000001");
  issueItems->SetQuantidade(30);
  issueItems->Post();
  issue->Post();
  std::cout << "stock issue " << Text(issue->GetCodigo()) << ": 30 reams out of centre 1\n";
  PrintBalances(financeiro, "the issue");

  daruz::IPtr<daruz::ITransferenciaEstoque> transfer = financeiro.GetTransferenciaEstoque();
  transfer->Append();
  transfer->SetCentroDeEstoqueOrigem(u"1");
  transfer->SetCentroDeEstoqueDestino(u"101");
  transfer->SetData(DateOf(2024, 3, 10));
  transfer->SetHora(10.0 / 24);
  daruz::IPtr<daruz::IItensTransferenciaEstoque> transferItems = transfer->GetItensTransferenciaEstoque();
  transferItems->Append();
  transferItems->SetItem(u"0000000001");
  transferItems->SetQuantidade(20);
  transferItems->Post();
  transfer->Post();
  std::cout << "stock transfer " << Text(transfer->GetCodigo()) << ": 20 reams from centre 1 to 101\n";
  PrintBalances(financeiro, "the transfer");

  const String deleted = issue->GetCodigo();
  issue->Delete();
  std::cout << "stock issue " << Text(deleted) << " deleted\n";
  PrintBalances(financeiro, "the deletion");
}

// The demo's March 2024 receivable saved again as a host edits one: found, edited and posted
// unchanged. Its value, withheld taxes and instalments, as stored and after the save, are the same.
void ResaveReceivable(daruz::IFinanceiro& financeiro) {
  daruz::IPtr<daruz::IContasaReceber> receivable = financeiro.GetContasaReceber();
  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
  const auto show = [&](const char* when) {
    std::cout << "receivable 20240300001 " << when << ": value " << Money(receivable->GetValor()) << " ISS "
              << Money(receivable->GetISS()) << " PIS " << Money(receivable->GetPIS()) << " COFINS "
              << Money(receivable->GetCOFINS()) << " CSLL " << Money(receivable->GetCSLL()) << " instalments";
    for (instalments->First(); !instalments->Eof(); instalments->Next())
      std::cout << " " << Money(instalments->GetValor());
    std::cout << "\n";
  };
  if (!receivable->Find(u"20240300001")) {
    std::cout << "receivable 20240300001 not found\n";
    return;
  }
  show("as stored");
  receivable->Edit();
  receivable->Post();
  show("saved again");
}

// The bank slips of the March 2024 receivable, written as a PDF file in the current folder.
void PrintSlips(daruz::IFinanceiro& financeiro, const String& company) {
  constexpr daruz::TDateTime kMarch1 = 45352, kMarch31 = 45382;  // days since 1899-12-30
  const std::vector<String> lines = {u"20240300001;1", u"20240300001;2", u"20240300001;3"};
  String result;
  const std::int32_t size = financeiro.GetBoletoPDFStream(company, kMarch1, kMarch31, 2, 10, lines, result);
  const std::size_t colon = result.find(u':');
  if (size <= 0 || result.compare(0, 6, u"@ERRO:") == 0 || colon == String::npos) {
    std::cout << "bank slips:     " << Text(result) << "\n";
    return;
  }
  // The result packs the PDF's bytes two to a character, the earlier byte in the low half.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  for (std::int32_t i = 0; i < size; ++i) {
    const char16_t c = result[colon + 1 + static_cast<std::size_t>(i / 2)];
    bytes += static_cast<char>(i % 2 == 0 ? (c & 0xFF) : (c >> 8));
  }
  const std::string file = "boletos-20240300001.pdf";
  std::ofstream(file, std::ios::binary) << bytes;
  std::cout << "bank slips:     " << lines.size() << " slips, " << size << " bytes written to " << file << "\n";
}

// The printouts of the demo's two stored invoices through IDanfe, each written to a file in the
// current folder: the DANFE of company 02's NF-e and the DANFS of company 01's NFS-e.
void PrintInvoicePrintouts(daruz::IFinanceiro& financeiro) {
  const struct {
    const char* kind;
    const char16_t* company;
    const char* file;
  } invoices[] = {{"DANFE", u"02", "danfe-02-00000000001.pdf"}, {"DANFS", u"01", "danfs-01-00000000001.pdf"}};
  std::vector<std::uint8_t> buffer(8 * 1024 * 1024);
  for (const auto& invoice : invoices) {
    daruz::IPtr<daruz::IDanfe> danfe = financeiro.GetDanfe();
    const std::int32_t size = danfe->GetDanfeStream(invoice.company, u"00000000001", buffer.data(),
                                                    static_cast<std::int32_t>(buffer.size()));
    if (size <= 4 || size > static_cast<std::int32_t>(buffer.size()) || buffer[0] != '%') {
      String failure;  // "@ERRO:" and the message, UTF-16LE
      for (std::int32_t i = 0; i < size && 2 * i + 1 < static_cast<std::int32_t>(buffer.size()); ++i)
        failure += static_cast<char16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
      std::cout << invoice.kind << ":          " << Text(failure) << "\n";
      continue;
    }
    std::ofstream(invoice.file, std::ios::binary).write(reinterpret_cast<const char*>(buffer.data()), size);
    std::cout << invoice.kind << ":          " << size << " bytes written to " << invoice.file << "\n";
  }
}

// A product, a supplier and a result centre, each with the code the library draws, then a
// customer advance of 500,00 on the new centre: the library writes its inflow posting (origin
// "K") and keeps the advance pointing at it.
void AddRegistries(daruz::IFinanceiro& financeiro) {
  daruz::IPtr<daruz::IItens> product = financeiro.GetItens();
  product->Append();
  product->SetNome(u"Papel couché 115 g");
  product->SetUnidade(u"RES");
  product->SetValor(89.9);
  product->Post();
  std::cout << "new product:    " << Text(product->GetCodigo()) << " " << Text(product->GetNome())
            << " substitution type " << Text(product->GetICMSSUBSTTIPO()) << "\n";

  daruz::IPtr<daruz::IFornecedor> supplier = financeiro.GetFornecedor();
  supplier->Append();
  supplier->SetNome(u"Tintas Curitiba Ltda");
  supplier->SetCNPJCPF(u"98765432000110");
  supplier->SetBancoNumero(u"341");
  supplier->SetAgencia(u"123");
  supplier->SetCC(u"45678");
  supplier->Post();
  std::cout << "new supplier:   " << Text(supplier->GetCodigo()) << " " << Text(supplier->GetNome()) << " bank "
            << Text(supplier->GetBanco()) << " agency " << Text(supplier->GetAgencia()) << " account "
            << Text(supplier->GetCC()) << "\n";

  daruz::IPtr<daruz::ICentroDeResultado> centre = financeiro.GetCentroDeResultado();
  centre->Append();
  centre->SetNome(u"Eventos");
  centre->Post();
  std::cout << "new centre:     " << Text(centre->GetCodigo()) << " " << Text(centre->GetNome()) << "\n";

  daruz::IPtr<daruz::IAdiantamentoCliente> advance = financeiro.GetAdiantamentoCliente();
  advance->Append();
  advance->SetEstabelecimento(u"01");
  advance->SetContaFinanceira(u"CX");
  advance->SetData(DateOf(2024, 3, 5));
  advance->SetCentroResultados(centre->GetCodigo());
  advance->SetReceitaAdiantamento(u"3.02");
  advance->SetCliente(u"000001");
  advance->SetValor(500);
  advance->SetObservacao(u"Sinal do pedido 77");
  advance->Post();
  std::cout << "new advance:    " << Text(advance->GetCodigo()) << " customer " << Text(advance->GetCliente())
            << " value " << Money(advance->GetValor()) << " centre " << Text(advance->GetCentroResultados()) << "\n";
}

// An outgoing invoice with two product lines: the library draws its code, keeps the dates without
// their time of day and checks that the lines add up to the products' value.
void AddInvoice(daruz::IFinanceiro& financeiro) {
  daruz::IPtr<daruz::INotasFiscaisSaida> invoice = financeiro.GetNotasFiscaisSaida();
  daruz::IPtr<daruz::IItensNotaFiscalSaida> lines = invoice->GetItensNotaFiscalSaida();
  invoice->Append();
  invoice->SetEST_CODIGO(u"01");
  invoice->SetCLI_CODIGO(u"000001");
  invoice->SetNUMERO(u"004513");
  invoice->SetSERIE(u"1");
  invoice->SetDTEMISSAO(DateOf(2024, 3, 5) + 0.6);  // 14:24, dropped
  invoice->SetDTSAIDA(DateOf(2024, 3, 6));
  invoice->SetCFOP_CODIGO(u"5102");
  const struct {
    const char16_t* product;
    double quantity;
    double value;
  } items[] = {{u"0000000001", 10, 89.9}, {u"0000000002", 4, 27.5}};
  for (const auto& item : items) {
    lines->Append();
    lines->SetItem(item.product);
    lines->SetCFOP_CODIGO(u"5102");
    lines->SetUNIDADE(u"UN");
    lines->SetQUANTIDADE(item.quantity);
    lines->SetValor(item.value);
    lines->Post();
  }
  invoice->SetVALORPRODUTOS(1009);
  invoice->SetVALORFRETE(50);
  invoice->SetVALORTOTAL(1059);
  invoice->Post();
  std::cout << "new invoice:    " << Text(invoice->GetCODIGO()) << " issued " << DateText(invoice->GetDTEMISSAO())
            << " leaving " << DateText(invoice->GetDTSAIDA()) << " CFOP " << Text(invoice->GetCFOP_CODIGO())
            << " total " << Money(invoice->GetVALORTOTAL()) << "\n";
  for (lines->First(); !lines->Eof(); lines->Next())
    std::cout << "  line " << lines->GetSequencial() << ": " << Text(lines->GetItem()) << " CFOP "
              << Text(lines->GetCFOP_CODIGO()) << " " << lines->GetQUANTIDADE() << " x " << Money(lines->GetValor())
              << "\n";
}

// A sales order of 10 reams for customer 000001 through IPedidoDeVenda: the library draws its
// code, fills the item's CFOP (establishment and customer in the same state), tax situations and
// value per weight; then two monthly replicas of the stored order, each with its own code.
void AddSalesOrder(daruz::IFinanceiro& financeiro) {
  daruz::IPtr<daruz::IPedidoDeVenda> order = financeiro.GetPedidoDeVenda();
  order->Append();
  order->SetEST_Codigo(u"01");
  order->SetCLI_Codigo(u"000001");
  order->SetData(DateOf(2024, 3, 15));
  order->SetCONDICAOPAGAMENTO(u"30 dias");
  daruz::IPtr<daruz::IItensPedidoDeVenda> items = order->GetItensPedidoDeVenda();
  items->Append();
  items->SetPRO_Codigo(u"0000000001");
  items->SetQTDE(10);
  items->SetValor(250);
  items->Post();
  order->Post();
  const String code = order->GetPEV_Codigo();
  std::cout << "new order:      " << Text(code) << " " << DateText(order->GetData()) << " customer "
            << Text(order->GetCLI_Codigo()) << "\n";
  for (items->First(); !items->Eof(); items->Next())
    std::cout << "  item " << items->GetSEQUENCIAL() << ": " << Text(items->GetPRO_Codigo()) << " "
              << Money(items->GetVALOR()) << " CFOP " << Text(items->GetCFOP_Codigo()) << " STA "
              << Text(items->GetSTA_Codigo()) << " STB " << Text(items->GetSTB_Codigo()) << "\n";

  order->ReplicaPedidoDeVenda(2, 1, u"m", 0, 0);
  // The replicas take their codes in the order's year-month ("YYYYMM" and five digits), whether or
  // not the company numbers its orders by period.
  const double date = order->GetData();
  int shown = 0;
  for (int sequence = 1; sequence <= 99 && shown < 2; ++sequence) {
    char replica[16];
    const std::string day = DateText(date);  // dd/mm/yyyy
    std::snprintf(replica, sizeof replica, "%s%s%05d", day.substr(6, 4).c_str(), day.substr(3, 2).c_str(), sequence);
    if (daruz::FromUtf8(replica) == code || !order->Find(daruz::FromUtf8(replica))) continue;
    ++shown;
    std::cout << "  replica:      " << Text(order->GetPEV_Codigo()) << " " << DateText(order->GetData()) << "\n";
    for (items->First(); !items->Eof(); items->Next())
      std::cout << "    item " << items->GetSEQUENCIAL() << ": " << Text(items->GetPRO_Codigo()) << " CFOP "
                << Text(items->GetCFOP_Codigo()) << "\n";
  }
}

int Run(int argc, char** argv) {
  std::vector<std::string> args;
  bool logOn = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() >= 4 && (arg.compare(0, 4, "/log") == 0 || arg.compare(0, 4, "/LOG") == 0)) {
      logOn = true;
      continue;
    }
    args.push_back(arg);
  }
  if (args.size() < 2 || args.size() > 3) {
    std::cerr << "usage: daruz-host LIBRARY DATABASE [COMPANY] [/log]\n";
    return 2;
  }
  const std::string& library = args[0];
  const std::string& database = args[1];
  const String company = daruz::FromUtf8(args.size() > 2 ? args[2] : "01");
  const std::string logPath = SessionLogPath();
  const std::streamoff logStart = FileSize(logPath);

  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "error: " << dlerror() << "\n";
    return 1;
  }
  auto getFinanceiro = reinterpret_cast<daruz::TGetFinanceiro>(dlsym(handle, "GetFinanceiro"));
  if (!getFinanceiro) {
    std::cerr << "error: " << library << " exports no GetFinanceiro\n";
    return 1;
  }

  daruz::IPtr<daruz::IFinanceiro> financeiro(getFinanceiro());
  financeiro->SetUsuarioBanco(daruz::FromUtf8(EnvOr("DARUZ_DB_USER", "SYSDBA")));
  financeiro->SetSenhaBanco(daruz::FromUtf8(EnvOr("DARUZ_DB_PASSWORD", "")));
  std::cout << "library:        " << library << " " << Text(financeiro->GetVersion()) << "\n";
  std::cout << "driver:         " << Text(financeiro->GetDriverNameBanco()) << "\n";

  financeiro->Open(daruz::FromUtf8(database));
  std::cout << "database:       " << database << (financeiro->IsOpen() ? " (open)" : " (closed)") << "\n";
  std::cout << "schema version: " << financeiro->GetVersionDB() << "\n";

  financeiro->SetEmpresa(company);
  std::cout << "company:        " << Text(financeiro->GetEmpresa()) << "\n";

  // A new customer through ICliente: the library draws its code and writes its audit row.
  daruz::IPtr<daruz::ICliente> customer = financeiro->GetCliente();
  customer->Append();
  customer->SetNome(u"Livraria Ipê Ltda");
  customer->SetCNPJCPF(u"11222333000181");
  customer->SetAgenteCobrador(u"0001");
  customer->Post();
  std::cout << "new customer:   " << Text(customer->GetCodigo()) << " " << Text(customer->GetNome()) << "\n";

  PrintList("companies", [&] { return financeiro->GetListaEmpresas(); });
  PrintList("establishments", [&] { return financeiro->GetListaEstabelecimentos(company); });
  PrintText("suppliers (JSON)", [&] { return JsonBytes(financeiro->GetListaFornecedores()); });
  PrintText("open instalments", [&] { return Text(financeiro->GetVencimentosEmAbertoCRE(u"", 0, false, true)); });
  daruz::IPtr<daruz::IContasaReceber> receivable = AddReceivable(*financeiro);
  SettleFirstInstalment(*financeiro, *receivable);
  daruz::IPtr<daruz::IContasaPagar> payable = AddPayable(*financeiro);
  SettlePayable(*financeiro, *payable);
  AddRegistries(*financeiro);
  PrintText("municipalities of SP (JSON)",
            [&] { return JsonBytes(financeiro->GetMunicipio()->GetListaMunicipiosJSON(u"SP")); });
  // The balances of stock centre "1" at 5 March 2024, 12:00 (days since 1899-12-30).
  constexpr daruz::TDateTime kMarch5Noon = 45356.5;
  PrintList("stock of centre 1",
            [&] { return financeiro->GetAlmoxarifado()->GetSaldoEstoqueGeral(u"1", kMarch5Noon); });
  PrintList("stock in batches of centre 1",
            [&] { return financeiro->GetAlmoxarifado()->GetSaldoEstoqueAtivoComLote(u"1", kMarch5Noon); });

  MoveStock(*financeiro);
  ResaveReceivable(*financeiro);
  PrintSlips(*financeiro, company);
  PrintInvoicePrintouts(*financeiro);
  AddInvoice(*financeiro);
  AddSalesOrder(*financeiro);

  std::cout << "company settings loaded:\n";
  if (!logOn) {
    std::cout << "  (shown with /log, from the session log)\n";
  } else {
    const std::vector<std::string> settings = LoggedSettings(logPath, logStart);
    if (settings.empty()) std::cout << "  (none logged)\n";
    for (const std::string& line : settings) std::cout << "  " << line << "\n";
  }

  financeiro->Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const daruz::Exception& e) {
    std::cerr << "error (" << Text(e.ClassName()) << "): " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
  }
  return 1;
}
