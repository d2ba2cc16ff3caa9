// The texts of refusals as a host reads them, through the public header alone: each names its
// cause in the part before the first "|", in the class the header gives, never a data set's,
// a conversion's or the engine's own words but a dropped connection's; a text of the host's shows
// there escaped one-to-one (two texts never show alike, the backslash escaped too) and the field
// it was set in. The database is checked with isql-fb once the facade has closed it: nothing of a
// refused call is stored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "RunCommand.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;

// Beside the host company's and supplier's rows: stock centre 01, product P1, receivable R1 of
// customer 000001 without rows, and payable P1 of supplier 000001 with an instalment of
// 922337203685477 (the greatest amount of a currency value at 15 digits) due 01/04/2024.
const std::string kRows =
    std::string(kHostCompanyRows) + kHostSupplierRows +
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
    "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) "
    "  values ('01', 'R1', '01', '000001', '3.02', '01', 0);"
    "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, DOCUMENTO, DTEMISSAO, "
    "  VALOR, VALORBRUTO, EXPORTAXW) values ('01', 'P1', '01', '000001', '4.01', '01', 'D1', '2024-03-01', 0, 0, 0);"
    "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) "
    "  values ('01', 'P1', '2024-04-01', 1, 922337203685477, 0);";

std::string NoRecord(const std::string& master, const std::string& child) {
  return "EExpected Não há registro de " + master + " para a linha de " + child +
         ": procure-o (Find) ou inclua-o (Append) antes.";
}

// A child's Append under a master left as Empty leaves it (holding no record).
template <class M, class C>
HostRow ChildAppend(const std::string& name, IPtr<M> (IFinanceiro::*getMaster)(), IPtr<C> (M::*getChild)(),
                    std::function<void(M&)> empty, const std::string& master, const std::string& child,
                    const std::string& table) {
  return {name,
          [=](IFinanceiro& f) {
            IPtr<M> m = (f.*getMaster)();
            empty(*m);
            IPtr<C> c = ((*m).*getChild)();
            return ClassAndMessage([&] { c->Append(); });
          },
          NoRecord(master, child), "select count(*) from " + table, "0"};
}

// Every child a master hands out, its master opened over nothing; and the receivable's and the
// payable's instalments under a master also closed, cancelled and not found.
std::vector<HostRow> ChildAppendRows() {
  using namespace daruz;
  const auto open = [](auto& m) { m.Open(); };
  const auto none = [](auto&) {};
  const auto cancelled = [](auto& m) {
    m.Append();
    m.Cancel();
  };
  const auto notFound = [](auto& m) { m.Find(u"ZZ"); };
  const std::string cre = "Contas a Receber", cpg = "Documento do Contas a Pagar";
  std::vector<HostRow> rows = {
      ChildAppend<IContasaReceber, IVencimentosaReceber>(
          "instalments, receivable opened over nothing", &IFinanceiro::GetContasaReceber,
          &IContasaReceber::GetVencimentosaReceber, open, cre, "Vencimentos Diversos do Contas a Receber", "VDR"),
      ChildAppend<IContasaReceber, IVencimentosaReceber>(
          "instalments, receivable closed", &IFinanceiro::GetContasaReceber, &IContasaReceber::GetVencimentosaReceber,
          none, cre, "Vencimentos Diversos do Contas a Receber", "VDR"),
      ChildAppend<IContasaReceber, IVencimentosaReceber>(
          "instalments, receivable appended and cancelled", &IFinanceiro::GetContasaReceber,
          &IContasaReceber::GetVencimentosaReceber, cancelled, cre, "Vencimentos Diversos do Contas a Receber", "VDR"),
      ChildAppend<IContasaReceber, IVencimentosaReceber>(
          "instalments, receivable not found", &IFinanceiro::GetContasaReceber,
          &IContasaReceber::GetVencimentosaReceber, notFound, cre, "Vencimentos Diversos do Contas a Receber", "VDR"),
      ChildAppend<IContasaReceber, IVencimentosChequesaReceber>(
          "cheque instalments", &IFinanceiro::GetContasaReceber, &IContasaReceber::GetVencimentosChequesaReceber, open,
          cre, "Vencimentos em Cheques do Contas a Receber", "VHR"),
      ChildAppend<IContasaReceber, IVencimentosCartoesaReceber>(
          "card instalments", &IFinanceiro::GetContasaReceber, &IContasaReceber::GetVencimentosCartoesaReceber, open,
          cre, "Vencimentos do Cartão do Contas a Receber", "VCR"),
      ChildAppend<IContasaReceber, IServicosaReceber>("services", &IFinanceiro::GetContasaReceber,
                                                      &IContasaReceber::GetServicosaReceber, open, cre,
                                                      "Serviços do Contas a Receber", "SCR"),
      ChildAppend<IContasaReceber, IItensaReceber>("items", &IFinanceiro::GetContasaReceber,
                                                   &IContasaReceber::GetItensaReceber, open, cre,
                                                   "Itens do Contas a Receber", "ICR"),
      ChildAppend<IContasaReceber, IRateiosaReceber>("apportionments", &IFinanceiro::GetContasaReceber,
                                                     &IContasaReceber::GetRateiosaReceber, open, cre,
                                                     "Rateio das Receitas do Contas a Receber", "RRR"),
      ChildAppend<ICliente, IServicosCliente>("customer services", &IFinanceiro::GetCliente,
                                              &ICliente::GetServicosCliente,
                                              [](ICliente& m) { m.FindCodigo(u"ZZ"); }, "Clientes",
                                              "Serviço do cliente", "SCL"),
      ChildAppend<ILancamentos, IRateioLancamentos>("posting apportionments", &IFinanceiro::GetLancamento,
                                                    &ILancamentos::GetRateioLancamentos, open, "Lançamento",
                                                    "Receitas/Despesas dos Lançamentos", "RDL"),
      ChildAppend<IContasaPagar, IVencimentosaPagar>("payable instalments, payable opened over nothing",
                                                     &IFinanceiro::GetContasaPagar, &IContasaPagar::GetVencimentosaPagar,
                                                     open, cpg, "Vencimento do Contas a Pagar", "VCP where CPG_CODIGO <> 'P1'"),
      ChildAppend<IContasaPagar, IVencimentosaPagar>("payable instalments, payable closed", &IFinanceiro::GetContasaPagar,
                                                     &IContasaPagar::GetVencimentosaPagar, none, cpg,
                                                     "Vencimento do Contas a Pagar", "VCP where CPG_CODIGO <> 'P1'"),
      ChildAppend<IContasaPagar, IVencimentosaPagar>("payable instalments, payable appended and cancelled",
                                                     &IFinanceiro::GetContasaPagar, &IContasaPagar::GetVencimentosaPagar,
                                                     cancelled, cpg, "Vencimento do Contas a Pagar",
                                                     "VCP where CPG_CODIGO <> 'P1'"),
      ChildAppend<IContasaPagar, IVencimentosaPagar>("payable instalments, payable not found",
                                                     &IFinanceiro::GetContasaPagar, &IContasaPagar::GetVencimentosaPagar,
                                                     notFound, cpg, "Vencimento do Contas a Pagar",
                                                     "VCP where CPG_CODIGO <> 'P1'"),
      ChildAppend<IContasaPagar, IDespesasaPagar>("expense lines", &IFinanceiro::GetContasaPagar,
                                                  &IContasaPagar::GetDespesasaPagar, open, cpg,
                                                  "Despesas do Contas a Pagar", "DCP"),
      ChildAppend<IContasaPagar, IDocContasaPagar>("documents", &IFinanceiro::GetContasaPagar,
                                                   &IContasaPagar::GetDocContasaPagar, open, cpg,
                                                   "Documentos do Contas a Pagar", "CPD"),
      ChildAppend<ISaidas, IItensSaida>("issue items", &IFinanceiro::GetSaidas, &ISaidas::GetItensSaida, open,
                                        "Saída de Material", "Itens da Saída de Material", "ISI"),
      ChildAppend<ITransferenciaEstoque, IItensTransferenciaEstoque>(
          "transfer items", &IFinanceiro::GetTransferenciaEstoque,
          &ITransferenciaEstoque::GetItensTransferenciaEstoque, open, "Transferência entre Centros de Estoque",
          "Itens da Transferência entre Centros de Estoque", "ITE"),
      ChildAppend<IEntradas, IItensEntrada>("entry items", &IFinanceiro::GetEntradas, &IEntradas::GetItensEntrada,
                                            open, "Entrada", "Itens da Entrada", "IEN"),
      ChildAppend<IDevolucoesEntrada, IItensDevolucoesEntrada>(
          "purchase return items", &IFinanceiro::GetDevolucoesEntrada, &IDevolucoesEntrada::GetItensDevolucao, open,
          "Devolução de item para fornecedor", "Itens da devolução de item para fornecedor", "IDF"),
      ChildAppend<IDevolucoesSaida, IItensDevolucoesSaida>(
          "sales return items", &IFinanceiro::GetDevolucoesSaida, &IDevolucoesSaida::GetItensDevolucoesSaida, open,
          "Devolução de item para consumo", "Itens da devolução de item para consumo", "IDI"),
      ChildAppend<IRequisicoes, IItensRequisicao>("requisition items", &IFinanceiro::GetRequisicoes,
                                                  &IRequisicoes::GetItensRequisicao, open, "Requisição de Itens",
                                                  "Itens da Requisição", "IRE"),
      ChildAppend<IPrazoDePagamento, IParcelasDoPrazoDePagamento>(
          "payment term instalments", &IFinanceiro::GetPrazoDepagamento, &IPrazoDePagamento::GetParcelas, notFound,
          "Tabela de Prazos de Pagamento", "Parcelas dos Prazos de Pagamento", "PPP"),
      ChildAppend<INotasFiscaisSaida, IItensNotaFiscalSaida>(
          "outgoing invoice lines", &IFinanceiro::GetNotasFiscaisSaida, &INotasFiscaisSaida::GetItensNotaFiscalSaida,
          open, "Notas Fiscais", "Parcelas das Notas Fiscais", "PNF"),
      ChildAppend<IPedidoDeVenda, IItensPedidoDeVenda>("order items", &IFinanceiro::GetPedidoDeVenda,
                                                       &IPedidoDeVenda::GetItensPedidoDeVenda, open, "Pedido de Venda",
                                                       "Itens do Pedido de Venda", "IPV"),
      ChildAppend<IPedidoDeVenda, IServicosPedidoDeVenda>("order services", &IFinanceiro::GetPedidoDeVenda,
                                                          &IPedidoDeVenda::GetServicosPedidoDeVenda, open,
                                                          "Pedido de Venda", "Serviços do Pedido de Venda", "SPV"),
  };
  // A service's commissions: under a receivable opened over nothing, and under a stored one
  // without services.
  for (const bool stored : {false, true}) {
    rows.push_back({stored ? "commissions, receivable R1 without services" : "commissions, receivable opened over nothing",
                    [stored](IFinanceiro& f) {
                      IPtr<IContasaReceber> receivable = f.GetContasaReceber();
                      if (stored) {
                        receivable->Find(u"R1");
                      } else {
                        receivable->Open();
                      }
                      IPtr<IComissionadosServicosaReceber> commissions =
                          receivable->GetServicosaReceber()->GetComissionadosServicosaReceber();
                      return ClassAndMessage([&] { commissions->Append(); });
                    },
                    NoRecord("Serviços do Contas a Receber", "Comissões do Serviços do Contas a Receber"),
                    "select count(*) from CSR", "0"});
  }
  return rows;
}

// A receivable of Revenue, refused by its nature: the code shows escaped, "|" and the backslash
// too, so that the two codes that read alike unescaped show apart.
std::vector<HostRow> RevenueRows() {
  const struct {
    const char* name;
    std::u16string code;
    std::string shown;
  } codes[] = {
      {"a bar", u"ZZ|X", "ZZ\\x7CX"},
      {"the bar's escape written out", u"ZZ\\x7CX", "ZZ\\\\x7CX"},
      {"CR, LF and tab", u"3\r\n0\t2", "3\\r\\n0\\t2"},
      {"NUL and ESC", std::u16string(u"3\0\x1B", 3), "3\\x00\\x1B"},
      {"C1 controls the connection carries", u"3\u0081\u009D", "3\\x81\\x9D"},
      {"a backslash", u"3\\02", "3\\\\02"},
      {"empty", u"", ""},
  };
  std::vector<HostRow> rows;
  for (const auto& c : codes) {
    const std::u16string code = c.code;
    rows.push_back({std::string("revenue code, ") + c.name,
                    [code](IFinanceiro& f) {
                      IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
                      FillHostReceivable(*receivable, u"0001", u"01", 970);
                      receivable->SetReceita(code);
                      return ClassAndMessage([&] { receivable->Post(); });
                    },
                    "Exception Receita " + c.shown + " não possui natureza de entrada.",
                    "select count(*) from CRE where CODIGO <> 'R1'", "0"});
  }
  // A code without its row shows the same way.
  for (const auto& [code, shown] : {std::pair<std::u16string, std::string>{u"ZZ|X", "ZZ\\x7CX"},
                                    std::pair<std::u16string, std::string>{u"ZZ\\x7CX", "ZZ\\\\x7CX"}}) {
    rows.push_back({"establishment " + shown,
                    [code](IFinanceiro& f) {
                      IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
                      FillHostReceivable(*receivable, u"0001", u"01", 970);
                      receivable->SetEstabelecimento(code);
                      return ClassAndMessage([&] { receivable->Post(); });
                    },
                    "EExpected Estabelecimento " + shown + " não cadastrado.",
                    "select count(*) from CRE where CODIGO <> 'R1'", "0"});
  }
  return rows;
}

// A payable instalment's search by a value no instalment holds, the greatest it searches (which
// finds P1's) and the least it refuses, of the payable's child and of the one the facade hands
// out alone.
std::vector<HostRow> FindByValueRows() {
  const std::string refused = "EExpected Valor do vencimento inválido para a procura.";
  const struct {
    const char* name;
    double value;
    std::string answer;
  } values[] = {
      {"1e308", 1e308, refused},
      {"the greatest double", DBL_MAX, refused},
      {"the least double", -DBL_MAX, refused},
      {"922337203685478, the first beyond", 922337203685478.0, refused},
      {"-922337203685478", -922337203685478.0, refused},
      {"922337203685477.5, which its 15 digits take beyond", 922337203685477.5, refused},
      {"922337203685477, the greatest searched", 922337203685477.0, "found"},
      {"-922337203685477", -922337203685477.0, "not found"},
  };
  std::vector<HostRow> rows;
  for (const bool alone : {true, false}) {
    for (const auto& v : values) {
      const double value = v.value;
      rows.push_back({std::string(alone ? "alone, " : "the payable's child, ") + v.name,
                      [alone, value](IFinanceiro& f) {
                        IPtr<daruz::IContasaPagar> payable = f.GetContasaPagar();
                        IPtr<daruz::IVencimentosaPagar> instalments = f.GetVencimentosaPagar();
                        if (!alone) {
                          payable->Find(u"P1");
                          instalments = payable->GetVencimentosaPagar();
                        }
                        bool found = false;
                        const std::string answer = ClassAndMessage(
                            [&] { found = instalments->FindByValue(u"11444777000161", 45383, value); });
                        return answer != "done" ? answer : found ? "found" : "not found";
                      },
                      v.answer, "select count(*) from VCP", "1"});
    }
  }
  return rows;
}

// A text holding a character the connection (WIN1252) cannot carry, set by the host in a field
// that a save's look-up, audit row or statement binds under a name of its own: the refusal names
// the field and shows the character escaped.
std::vector<HostRow> CharacterSetRows() {
  const struct {
    const char* name;
    std::u16string character;
    std::string shown;
  } characters[] = {
      {"NEL, a C1 control", u"\u0085", "\\x85 (U+0085)"},
      {"a line separator", u"\u2028", "\\u2028 (U+2028)"},
      {"a right-to-left override", u"\u202E", "\\u202E (U+202E)"},
  };
  const auto refusal = [](const std::string& field, const std::string& shown) {
    const std::string quoted = "\"" + shown.substr(0, shown.find(' ')) + "\"" + shown.substr(shown.find(' '));
    return "EExpected O campo " + field + " contém o caractere " + quoted +
           ", que a conexão com o banco de dados (WIN1252) não aceita.";
  };
  std::vector<HostRow> rows;
  for (const auto& c : characters) {
    const std::u16string ch = c.character;
    // Looked up with the registry's other codes before the save.
    rows.push_back({std::string("receivable's establishment, ") + c.name,
                    [ch](IFinanceiro& f) {
                      IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
                      FillHostReceivable(*receivable, u"0001", u"01", 970);
                      receivable->SetEstabelecimento(u"0" + ch + u"1");
                      return ClassAndMessage([&] { receivable->Post(); });
                    },
                    refusal("EST_CODIGO", c.shown), "select count(*) from CRE where CODIGO <> 'R1'", "0"});
    // Written into the row's audit text at its Post.
    rows.push_back({std::string("receivable service row's service, ") + c.name,
                    [ch](IFinanceiro& f) {
                      IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
                      AppendHostReceivable(*receivable, u"NF-1");
                      IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
                      services->Append();
                      services->SetServico(u"9" + ch + u"9");
                      services->SetModalidade(u"01");
                      services->SetValor(10);
                      return ClassAndMessage([&] { services->Post(); });
                    },
                    refusal("SER_CODIGO", c.shown),
                    "select count(*) from AUD where MODULO = 'SCR' and DADOS containing 'SER_CODIGO=9'", "0"});
    // Looked up for the item's weight and defaults at its Post.
    rows.push_back({std::string("order item's product, ") + c.name,
                    [ch](IFinanceiro& f) {
                      IPtr<daruz::IPedidoDeVenda> order = f.GetPedidoDeVenda();
                      order->Append();
                      order->SetEST_Codigo(u"01");
                      order->SetCLI_Codigo(u"000001");
                      order->SetData(45352);
                      IPtr<daruz::IItensPedidoDeVenda> items = order->GetItensPedidoDeVenda();
                      items->Append();
                      items->SetPRO_Codigo(u"P" + ch);
                      items->SetQTDE(1);
                      items->SetValor(1);
                      return ClassAndMessage([&] { items->Post(); });
                    },
                    refusal("PRO_CODIGO", c.shown), "select count(*) from AUD where MODULO = 'IPV'", "0"});
    // Stored in its own column.
    rows.push_back({std::string("receivable's document, ") + c.name,
                    [ch](IFinanceiro& f) {
                      IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
                      FillHostReceivable(*receivable, u"0001", u"01", 970);
                      receivable->SetDocumento(u"NF" + ch);
                      return ClassAndMessage([&] { receivable->Post(); });
                    },
                    refusal("DOCUMENTO", c.shown), "select count(*) from CRE where CODIGO <> 'R1'", "0"});
  }
  return rows;
}

// Beside kRows, the stored texts the refusals of EscapedTextRows repeat: class D|1 of entry
// nature, customers 0000A1 and 0000A2 of identifier A|B, and customer A|1 of CNPJ
// 11222333000181.
const std::string kEscapedTextRows =
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', 'D|1', 'Entrada', 'E');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, IDENTIFICADOR, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '0000A1', 'Um', '06990590000123', 'A|B', 0, 0, 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, IDENTIFICADOR, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '0000A2', 'Dois', '60746948000112', 'A|B', 0, 0, 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', 'A|1', 'Tres', '11222333000181', 0, 0, 0);";

// The refusals, and a refused renegotiation's answer, that repeat a text of the host's or one
// stored by it: each shows "|" as "\x7C", so the text before the first "|" is the whole sentence.
std::vector<HostRow> EscapedTextRows() {
  using daruz::IContasaPagar;
  return {
      {"customers sharing the identifier A|B",
       [](IFinanceiro& f) {
         IPtr<daruz::ICliente> customers = f.GetCliente();
         customers->FindIdentificador(u"A|B");
         return ClassAndMessage([&] { customers->CancelamentoTodosServicosAtivos(45383, u"fim"); });
       },
       "Exception Mais de um cliente cadastrado com o mesmo identificador (A\\x7CB).",
       "select count(*) from SCL where DTCANCEL is not null", "0"},
      {"a payable's class D|1",
       [](IFinanceiro& f) {
         IPtr<IContasaPagar> payable = f.GetContasaPagar();
         AppendHostPayable(*payable, u"D-9", u"D|1");
         return ClassAndMessage([&] { payable->Post(); });
       },
       "Exception Despesa D\\x7C1 não possui natureza de saída.", "select count(*) from CPG where CODIGO <> 'P1'", "0"},
      {"an expense line's class D|1",
       [](IFinanceiro& f) {
         IPtr<IContasaPagar> payable = f.GetContasaPagar();
         AppendHostPayable(*payable, u"D-9", u"");
         IPtr<daruz::IDespesasaPagar> lines = payable->GetDespesasaPagar();
         lines->Append();
         lines->SetDespesa(u"D|1");
         lines->SetEstabelecimento(u"01");
         lines->SetCentroResultados(u"01");
         lines->SetValor(10);
         return ClassAndMessage([&] { lines->Post(); });
       },
       "Exception Despesa D\\x7C1 não possui natureza de saída.", "select count(*) from DCP", "0"},
      {"a customer of the CNPJ/CPF of customer A|1",
       [](IFinanceiro& f) {
         IPtr<daruz::ICliente> customers = f.GetCliente();
         customers->Append();
         customers->SetNome(u"Novo");
         customers->SetCNPJCPF(u"11222333000181");
         return ClassAndMessage([&] { customers->Post(true); });
       },
       "Exception Cliente \"A\\x7C1\" já cadastrado com este CNPJ/CPF.", "select count(*) from CLI where NOME = 'Novo'",
       "0"},
      {"a renegotiation of receivable R|9, which is not stored",
       [](IFinanceiro& f) { return U8(f.RenegociarCRE(u"01", u"R|9", 45383, 0, 0, 0, 0)); },
       "Contas a Receber não encontrado. CRE: R\\x7C9\r\n", "select count(*) from CRE where CODIGO <> 'R1'", "0"},
  };
}

class TextRefusalHost : public HostRowsTest {};

TEST_F(TextRefusalHost, EachRefusalNamesItsCauseAndTheHostsTextEscapedOneToOne) {
  std::vector<HostRow> rows = ChildAppendRows();
  for (std::vector<HostRow> more : {RevenueRows(), FindByValueRows(), CharacterSetRows(), EscapedTextRows()})
    rows.insert(rows.end(), more.begin(), more.end());
  ExpectRows(kRows + kEscapedTextRows, rows);
}

// What Call raised: its class name and its message before the "|", or "done".
std::string ClassNameAndMessage(const std::function<void()>& call) {
  try {
    call();
    return "done";
  } catch (const daruz::Exception& e) {
    return U8(e.ClassName()) + " " + U8(e.Message().substr(0, e.Message().find(u'|')));
  }
}

// The Append and, where the interface has one, the Open of a child the facade hands out alone
// (Get), of Child's table under its master's (their descriptions), which hold Stored rows of Table.
template <class C>
void AloneChildRows(std::vector<HostRow>& rows, IPtr<C> (IFinanceiro::*get)(), const std::string& child,
                    const std::string& master, const std::string& table, const std::string& stored) {
  const std::string refusal = "EInvalidCast Este módulo de " + child + " foi obtido sozinho da fachada, sem " + master +
                              ": não inclui (Append) nem abre (Open) linhas; use o módulo entregue pelo registro de " +
                              master + ".";
  const std::string count = "select count(*) from " + table;
  rows.push_back({table + ", Append",
                  [get](IFinanceiro& f) {
                    IPtr<C> alone = (f.*get)();
                    return ClassNameAndMessage([&] { alone->Append(); });
                  },
                  refusal, count, stored});
  if constexpr (requires(C& c) { c.Open(); })
    rows.push_back({table + ", Open",
                    [get](IFinanceiro& f) {
                      IPtr<C> alone = (f.*get)();
                      return ClassNameAndMessage([&] { alone->Open(); });
                    },
                    refusal, count, stored});
}

// The eleven children the facade hands out alone have no master: their Append and Open, which
// work over the master's current record, refuse in the host's words naming that cause, in the
// platform's class for a module used as what it is not, and nothing is written.
TEST_F(TextRefusalHost, TheChildrenTheFacadeHandsOutAloneRefuseAppendAndOpenNamingTheCause) {
  using namespace daruz;
  std::vector<HostRow> rows;
  const std::string cpg = "Documento do Contas a Pagar";
  AloneChildRows(rows, &IFinanceiro::GetItensSaida, "Itens da Saída de Material", "Saída de Material", "ISI", "0");
  AloneChildRows(rows, &IFinanceiro::GetItensEntrada, "Itens da Entrada", "Entrada", "IEN", "0");
  AloneChildRows(rows, &IFinanceiro::GetItensTransferenciaEstoque, "Itens da Transferência entre Centros de Estoque",
                 "Transferência entre Centros de Estoque", "ITE", "0");
  AloneChildRows(rows, &IFinanceiro::GetItensDevolucao, "Itens da devolução de item para fornecedor",
                 "Devolução de item para fornecedor", "IDF", "0");
  AloneChildRows(rows, &IFinanceiro::GetItensDevolucaoSaida, "Itens da devolução de item para consumo",
                 "Devolução de item para consumo", "IDI", "0");
  AloneChildRows(rows, &IFinanceiro::GetItensRequisicao, "Itens da Requisição", "Requisição de Itens", "IRE", "0");
  AloneChildRows(rows, &IFinanceiro::GetRateioLancamento, "Receitas/Despesas dos Lançamentos", "Lançamento", "RDL",
                 "0");
  AloneChildRows(rows, &IFinanceiro::GetVencimentosaPagar, "Vencimento do Contas a Pagar", cpg, "VCP", "1");
  AloneChildRows(rows, &IFinanceiro::GetDespesasaPagar, "Despesas do Contas a Pagar", cpg, "DCP", "0");
  AloneChildRows(rows, &IFinanceiro::GetDocContasaPagar, "Documentos do Contas a Pagar", cpg, "CPD", "0");
  AloneChildRows(rows, &IFinanceiro::GetParcelasDoPrazoDePagamento, "Parcelas dos Prazos de Pagamento",
                 "Tabela de Prazos de Pagamento", "PPP", "0");
  ExpectRows(kRows, rows);
}

// Whether this process was started with "/log", the switch that has the library write the session
// log beside the program (its path with ".log").
bool StartedWithLog() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return line.find(std::string("\0/log\0", 6)) != std::string::npos;
}

// The codes of RevenueLogLines: each beside the text its escape would read as unescaped.
const std::u16string kLoggedCodes[] = {u"ZZ|X", u"ZZ\\x7CX", u"3\x1B[2J", u"3\\x1B[2J"};

// A host program started with "/log" posts a receivable of each code of kLoggedCodes: its session
// log shows each code as the revenue's look-up read it, escaped as the refusal shows it ("|" too),
// so that no two show alike and none holds a control character. The test runs again as that
// program (the library reads the switch when it is loaded), which answers the refusals it met on
// its output.
TEST_F(TextRefusalHost, TheSessionLogShowsEachCodeEscapedOneToOne) {
  if (StartedWithLog()) {
    EmbeddedDatabase database(SchemaScripts() + kRows);
    IPtr<IFinanceiro> facade = OpenFacade(database.Path());
    for (const std::u16string& code : kLoggedCodes) {
      IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
      FillHostReceivable(*receivable, u"0001", u"01", 970);
      receivable->SetReceita(code);
      std::printf("%s\n", ClassAndMessage([&] { receivable->Post(); }).c_str());
      receivable->Cancel();
    }
    facade->Close();
    return;
  }
  char program[4096];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  ASSERT_GT(length, 0);
  const std::string path(program, static_cast<std::size_t>(length));
  const std::string log = path + ".log";
  std::remove(log.c_str());
  int status = -1;
  const std::string output = RunCommand("'" + path + "' --gtest_brief=1 " +
                                            "--gtest_filter=TextRefusalHost.TheSessionLogShowsEachCodeEscapedOneToOne /log",
                                        status);
  std::ifstream in(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(log.c_str());
  ASSERT_EQ(status, 0) << output;
  const struct {
    const char* refusal;  // the message's part before the first "|"
    const char* logged;   // the code in the session log's line of the look-up
  } shown[] = {
      {"ZZ\\x7CX", "ZZ\\x7CX"},
      {"ZZ\\\\x7CX", "ZZ\\\\x7CX"},
      {"3\\x1B[2J", "3\\x1B[2J"},
      {"3\\\\x1B[2J", "3\\\\x1B[2J"},
  };
  for (const auto& c : shown) {
    SCOPED_TRACE(c.logged);
    EXPECT_NE(output.find("Exception Receita " + std::string(c.refusal) + " não possui natureza de entrada.\n"),
              std::string::npos)
        << output;
    EXPECT_NE(text.find("Codigo = '" + std::string(c.logged) + "'"), std::string::npos) << text;
  }
  EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
}

// "lost connection" when Call raised the database's own report of the drop alone before the "|",
// or the refusal of the transaction lost with it; else its class and that part.
std::string DropAnswer(const std::function<void()>& call) {
  const std::string answer = ClassAndMessage(call);
  const bool own = answer == "Exception connection shutdown" || answer == "EExpected " + kDroppedTransactionRefusal;
  return own ? "lost connection" : answer;
}

// A save that meets a connection the server dropped, inside the host's transaction and without
// one: a service's and a supplier's Post, whose codes are drawn by reading the greatest stored one,
// a customer's, which first looks its CNPJ up, and a receivable's, which reads its customer.
TEST_F(TextRefusalHost, ASaveMeetingADroppedConnectionNamesThatCauseAlone) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  const struct {
    const char* name;
    std::function<std::function<void()>(IFinanceiro&)> save;  // fills the record, answers its Post
  } saves[] = {
      {"service",
       [](IFinanceiro& f) -> std::function<void()> {
         IPtr<daruz::IServicos> services = f.GetServicos();
         services->Append();
         services->SetNome(u"Novo");
         return [services] { services->Post(); };
       }},
      {"supplier",
       [](IFinanceiro& f) -> std::function<void()> {
         IPtr<daruz::IFornecedor> suppliers = f.GetFornecedor();
         suppliers->Append();
         suppliers->SetNome(u"Novo");
         return [suppliers] { suppliers->Post(); };
       }},
      {"customer",
       [](IFinanceiro& f) -> std::function<void()> {
         IPtr<daruz::ICliente> customers = f.GetCliente();
         customers->Append();
         customers->SetNome(u"Novo");
         customers->SetCNPJCPF(u"06990590000123");
         return [customers] { customers->Post(); };
       }},
      {"receivable",
       [](IFinanceiro& f) -> std::function<void()> {
         IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
         FillHostReceivable(*receivable, u"0001", u"01", 970);
         return [receivable] { receivable->Post(); };
       }},
  };
  for (const bool transaction : {true, false}) {
    for (const auto& s : saves) {
      SCOPED_TRACE(std::string(s.name) + (transaction ? ", in the host's transaction" : ", without one"));
      if (transaction) facade->StartTransaction();
      const std::function<void()> post = s.save(*facade);
      database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
      EXPECT_EQ(DropAnswer(post), "lost connection");
      if (transaction) facade->Rollback();
    }
  }
  facade->Close();
  database.Detach();
  const std::vector<HostRow> stored = {
      {"nothing of the saves", nullptr, "",
       "select (select count(*) from SER where NOME = 'Novo') + (select count(*) from FRN where NOME = 'Novo') + "
       "(select count(*) from CLI where NOME = 'Novo') + (select count(*) from CRE where CODIGO <> 'R1') "
       "from rdb$database",
       "0"},
  };
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  EXPECT_EQ(answers[0], stored[0].isqlAnswer);
}

}  // namespace
