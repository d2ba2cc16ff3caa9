// Deletions the database refuses beside changes still pending in the same modules, through the
// public header alone, outside the host's transaction and inside it: the refused deletion alone is
// taken back (the row is current again, with its own pending change), every other pending row
// stays, and the master's next save stores them all. A settlement's cancellation the database refuses takes
// back itself alone the same way. A master's deletion that stands writes none of its child rows
// still pending. Each answer of the library is checked against isql-fb on the same database, once
// the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024

// Beside the host company's rows: supplier 000001, expense classes 4.01 and 4.02, products P1 and
// P2 (P2 may go negative), stock centre X and financial accounts CX, LAN-1 and LAN-2 (a posting's,
// tagged in its account).
const std::string kRows = std::string(kHostCompanyRows) + kHostSupplierRows +
                          "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Frete', 'S');"
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 0);"
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P2', 'Tinta', 1);"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Central');"
                          "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
                          "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'LAN-1', 'Lancamento');"
                          "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'LAN-2', 'Lancamento');";

// Those rows, and rules of the database that refuse every deletion of a payable's instalment,
// expense line or document, of a requisition and of a stock issue, the audit row of a deleted
// payable, payment-term instalment, receivable, sales order, customer or posting, or of a deleted
// instalment titled "RECUSAR", the audit row of every settlement's cancellation, and a posting of
// 7 (a settlement's of 7).
const std::string kRefusal = kRows +
                             "create exception E_RECUSA 'Recusado pela regra do banco';"
                             "set term ^ ;"
                             "create trigger VCP_RECUSA for VCP before delete as begin exception E_RECUSA; end^"
                             "create trigger DCP_RECUSA for DCP before delete as begin exception E_RECUSA; end^"
                             "create trigger CPD_RECUSA for CPD before delete as begin exception E_RECUSA; end^"
                             "create trigger RIT_RECUSA for RIT before delete as begin exception E_RECUSA; end^"
                             "create trigger SIT_RECUSA for SIT before delete as begin exception E_RECUSA; end^"
                             "create trigger LAN_RECUSA for LAN before insert as begin "
                             "  if (new.VALOR = 7) then exception E_RECUSA; end^"
                             "create trigger AUD_RECUSA for AUD before insert as begin "
                             "  if ((new.OPERACAO = 'E' and (new.MODULO in ('CPG', 'PPP', 'CRE', 'PEV', 'CLI', 'LAN') or "
                             "      (new.MODULO = 'VCP' and new.DADOS containing 'NUMTIT=RECUSAR'))) or "
                             "      new.MODULO in ('CANCELBVD', 'CANCELBVH', 'CANCELBVC', 'CANCELBVP')) then "
                             "    exception E_RECUSA; "
                             "end^"
                             "set term ; ^";

// The payable's instalment of 100, expense line of 100 and document are stored; the host edits the
// payable and adds a second of each (50, 50 and a document), all pending, then deletes the first
// of each module. The document's deletion, written at once, the database refuses: the module lists
// both documents still. The instalment's and the expense line's go with the payable's Post, which
// the database refuses with them: nothing of it is stored.
HostRow PayableRow(bool transaction) {
  const std::string tag = transaction ? "NF-P2" : "NF-P1";
  auto host = [tag, transaction](daruz::IFinanceiro& f) {
    IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
    IPtr<daruz::IVencimentosaPagar> instalments = p->GetVencimentosaPagar();
    IPtr<daruz::IDespesasaPagar> expenses = p->GetDespesasaPagar();
    IPtr<daruz::IDocContasaPagar> documents = p->GetDocContasaPagar();
    const auto add = [&](double value, daruz::TDateTime due, const char16_t* expense) {
      instalments->Append();
      instalments->SetVencimento(due);
      instalments->SetValor(value);
      instalments->Post();
      expenses->Append();
      expenses->SetDespesa(expense);
      expenses->SetEstabelecimento(u"01");
      expenses->SetCentroResultados(u"01");
      expenses->SetValor(value);
      expenses->Post();
      documents->Append();
      documents->SetData(due);
      documents->Post();
    };
    AppendHostPayable(*p, daruz::FromUtf8(tag), u"");
    add(100, kApril2024, u"4.01");
    p->Post();
    if (transaction) f.StartTransaction();
    p->Edit(false);
    add(50, kApril2024 + 30, u"4.02");
    std::string answer;
    answer += RefusedByRule([&] {
      instalments->First();
      instalments->Delete();
    });
    answer += " " + Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& m) { return Number(m.GetValor()); });
    answer += ", " + RefusedByRule([&] {
      expenses->First();
      expenses->Delete();
    });
    answer += " " + Listed<daruz::IDespesasaPagar>(*expenses, [](auto& m) { return Number(m.GetValor()); });
    answer += ", " + RefusedByRule([&] {
      documents->First();
      documents->Delete();
    });
    answer += " " + Listed<daruz::IDocContasaPagar>(*documents, [](auto& m) { return Number(m.GetSequencial()); });
    answer += ", " + RefusedByRule([&] { p->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  const auto stored = [&tag](const std::string& table, const std::string& column) {
    return StoredList(table, column, "CPG_CODIGO", "CPG", "DOCUMENTO", tag);
  };
  return {"a payable's rows" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "done 50, done 50, refused 1 2, refused",
          stored("VCP", "VALOR") + " || ', ' || " + stored("DCP", "VALOR") + " || ', ' || " +
              stored("CPD", "SEQUENCIAL"),
          "100, 100, 1"};
}

// The payable's instalment of 100 titled "RECUSAR" is stored; the host edits the payable, adds an
// instalment of 77 and deletes the stored one, which the database refuses at its audit row: that
// instalment is current again, the new one pending, and the payable's Post stores both.
HostRow AuditRefusedInstalmentRow(bool transaction) {
  const std::string tag = transaction ? "NF-U2" : "NF-U1";
  auto host = [tag, transaction](daruz::IFinanceiro& f) {
    IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
    IPtr<daruz::IVencimentosaPagar> instalments = p->GetVencimentosaPagar();
    const auto add = [&](double value, daruz::TDateTime due, const char16_t* title) {
      instalments->Append();
      instalments->SetVencimento(due);
      instalments->SetValor(value);
      instalments->SetTitulo(title);
      instalments->Post();
    };
    AppendHostPayable(*p, daruz::FromUtf8(tag));
    add(100, kApril2024, u"RECUSAR");
    p->Post();
    if (transaction) f.StartTransaction();
    p->Edit(false);
    add(77, kApril2024 + 30, u"1");
    instalments->First();
    std::string answer = RefusedByRule([&] { instalments->Delete(); });
    answer += ", current " + Number(instalments->GetValor());
    answer += ", " + Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& m) { return Number(m.GetValor()); });
    answer += ", " + Saved([&] { p->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  return {"a stored instalment" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused, current 100, 100 77, saved", StoredList("VCP", "VALOR", "CPG_CODIGO", "CPG", "DOCUMENTO", tag),
          "77 100"};
}

// A payment term with its instalment of 30 days stored; the host edits the term, changes the
// instalment to 31 days and adds one of 60, then deletes the stored one, which the database
// refuses at its audit row: that instalment is current again with its change to 31, the one of 60
// pending still, and the term's Post stores both.
HostRow PaymentTermRow(bool transaction) {
  const std::string tag = transaction ? "Prazo 2" : "Prazo 1";
  auto host = [tag, transaction](daruz::IFinanceiro& f) {
    IPtr<daruz::IPrazoDePagamento> term = f.GetPrazoDepagamento();
    IPtr<daruz::IParcelasDoPrazoDePagamento> instalments = term->GetParcelas();
    term->Append();
    term->SetNome(daruz::FromUtf8(tag));
    instalments->Append();
    instalments->SetPrazo(30);
    instalments->Post();
    term->Post();
    const std::u16string code = term->GetCodigo();
    if (transaction) f.StartTransaction();
    term->Find(code);
    term->Edit();
    instalments->Edit();
    instalments->SetPrazo(31);
    instalments->Post();
    instalments->Append();
    instalments->SetPrazo(60);
    instalments->Post();
    instalments->Find(code, 31);
    std::string answer = RefusedByRule([&] { instalments->Delete(); });
    answer += ", current " + std::to_string(instalments->GetPrazo());
    answer += ", " + Saved([&] { term->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  return {"a payment term's instalment" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused, current 31, saved", StoredList("PPP", "PRAZO", "TPP_CODIGO", "TPP", "NOME", tag), "31 60"};
}

// A receivable of service 1000 and instalment 970 (less ISS of 30) is stored; the host adds a
// service of 100 and an instalment of 100, pending, and deletes the receivable, which the database refuses at its audit
// row: the receivable is current again, its children list the pending rows, and its next save
// stores them.
HostRow ReceivableRow(bool transaction) {
  const std::string tag = transaction ? "NF-R2" : "NF-R1";
  auto host = [tag, transaction](daruz::IFinanceiro& f) {
    IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
    IPtr<daruz::IServicosaReceber> services = r->GetServicosaReceber();
    IPtr<daruz::IVencimentosaReceber> instalments = r->GetVencimentosaReceber();
    FillHostReceivable(*r, u"0001", u"01", 970);
    r->SetDocumento(daruz::FromUtf8(tag));
    r->Post();
    const std::u16string code = r->GetCodigo();
    if (transaction) f.StartTransaction();
    services->Append();
    services->SetServico(u"0001");
    services->SetModalidade(u"01");
    services->SetValor(100);
    services->Post();
    instalments->Append();
    instalments->SetVencimento(kApril2024 + 30);
    instalments->SetValor(100);
    instalments->Post();
    std::string answer = RefusedByRule([&] { r->Delete(); });
    answer += r->GetCodigo() == code ? ", current" : ", not current";
    answer += ", " + Listed<daruz::IServicosaReceber>(*services, [](auto& m) { return Number(m.GetValor()); });
    answer += ", " + Listed<daruz::IVencimentosaReceber>(*instalments, [](auto& m) { return Number(m.GetValor()); });
    answer += ", " + Saved([&] {
      r->Edit();
      r->Post();
    });
    if (transaction) f.Commit();
    return answer;
  };
  const auto stored = [&tag](const std::string& table) {
    return StoredList(table, "VALOR", "CRE_CODIGO", "CRE", "DOCUMENTO", tag);
  };
  return {"a receivable" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused, current, 1000 100, 970 100, saved", stored("SCR") + " || ', ' || " + stored("VDR"),
          "100 1000, 100 970"};
}

// A sales order of one service of 100 is stored; the host adds a service of 50, pending, and
// deletes the order, which the database refuses at its audit row: the order is current again, its
// services list the pending row, and its next save stores it.
HostRow SalesOrderRow(bool transaction) {
  const std::string tag = transaction ? "PV-2" : "PV-1";
  auto host = [tag, transaction](daruz::IFinanceiro& f) {
    IPtr<daruz::IPedidoDeVenda> order = f.GetPedidoDeVenda();
    IPtr<daruz::IServicosPedidoDeVenda> services = order->GetServicosPedidoDeVenda();
    const auto add = [&](double value) {
      services->Append();
      services->SetSER_Codigo(u"0001");
      services->SetMDS_Codigo(u"01");
      services->SetQTDSERVICOS(1);
      services->SetValor(value);
      services->Post();
    };
    order->Append();
    order->SetEST_Codigo(u"01");
    order->SetCLI_Codigo(u"000001");
    order->SetData(kMarch2024);
    order->SetDocumento(daruz::FromUtf8(tag));
    add(100);
    order->Post();
    const std::u16string code = order->GetPEV_Codigo();
    if (transaction) f.StartTransaction();
    add(50);
    std::string answer = RefusedByRule([&] { order->Delete(); });
    answer += order->GetPEV_Codigo() == code ? ", current" : ", not current";
    answer += ", " + Listed<daruz::IServicosPedidoDeVenda>(*services, [](auto& m) { return Number(m.GetValor()); });
    answer += ", " + Saved([&] {
      order->Edit();
      order->Post();
    });
    if (transaction) f.Commit();
    return answer;
  };
  return {"a sales order" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused, current, 100 50, saved", StoredList("SPV", "VALOR", "PEV_CODIGO", "PEV", "DOCUMENTO", tag),
          "50 100"};
}

// A master module's steps, on a facade: a record whose child rows have values.
struct MasterSteps {
  // Appends a record tagged Tag with a child row of value 1, and saves it.
  std::function<void(const std::u16string& Tag)> store;
  // Adds a child row of Value (posted, pending).
  std::function<void(double Value)> add;
  std::function<std::u16string()> code;
  // The values of the child rows the child module lists.
  std::function<std::string()> listed;
  std::function<void()> erase, save;
};

// A master whose record is stored with one child row, then deleted with a second child row
// pending, and the database refuses the deletion: the record is current again, its child module
// lists both rows, and the record's next save stores the pending one.
struct Master {
  const char* name;
  // The master's table and the column of a record's tag; the child table, its column of the
  // master's code and of the child rows' values.
  std::string table, tagColumn, childTable, parentColumn, valueColumn;
  MasterSteps (*keep)(daruz::IFinanceiro&);
};

const std::vector<Master>& Masters() {
  static const std::vector<Master> masters = {
      {"a payable", "CPG", "DOCUMENTO", "VCP", "CPG_CODIGO", "VALOR",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
         IPtr<daruz::IVencimentosaPagar> instalments = p->GetVencimentosaPagar();
         auto add = [instalments](double value) {
           instalments->Append();
           instalments->SetVencimento(kApril2024);
           instalments->SetValor(value);
           instalments->Post();
         };
         return MasterSteps{[p, add](const std::u16string& tag) {
                              AppendHostPayable(*p, tag);
                              add(1);
                              p->Post();
                            },
                            add, [p] { return p->GetCodigo(); },
                            [instalments] {
                              return Listed<daruz::IVencimentosaPagar>(*instalments,
                                                                       [](auto& m) { return Number(m.GetValor()); });
                            },
                            [p] { p->Delete(); },
                            [p] {
                              p->Edit(false);
                              p->Post();
                            }};
       }},
      {"a requisition", "RIT", "DOCUMENTO", "IRE", "RIT_CODIGO", "QUANTIDADE",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::IRequisicoes> r = f.GetRequisicoes();
         IPtr<daruz::IItensRequisicao> items = r->GetItensRequisicao();
         // One row per product: value 1 of P1, 2 of P2.
         auto add = [items](double value) {
           items->Append();
           items->SetItem(value == 1 ? u"P1" : u"P2");
           items->SetQuantidade(value);
           items->Post();
         };
         return MasterSteps{[r, add](const std::u16string& tag) {
                              r->Append();
                              r->SetEstabelecimento(u"01");
                              r->SetCentroDeResultados(u"01");
                              r->SetData(kMarch2024);
                              r->SetDocumento(tag);
                              add(1);
                              r->Post();
                            },
                            add, [r] { return r->GetCodigo(); },
                            [items] {
                              return Listed<daruz::IItensRequisicao>(*items,
                                                                     [](auto& m) { return Number(m.GetQuantidade()); });
                            },
                            [r] { r->Delete(); },
                            [r] {
                              r->Edit();
                              r->Post();
                            }};
       }},
      {"a stock issue", "SIT", "DOCUMENTO", "ISI", "SIT_CODIGO", "QTDE",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::ISaidas> s = f.GetSaidas();
         IPtr<daruz::IItensSaida> items = s->GetItensSaida();
         auto add = [items](double value) {
           items->Append();
           items->SetItem(u"P2");
           items->SetLOT_Sequencial(0);
           items->SetQuantidade(value);
           items->Post();
         };
         return MasterSteps{[s, add](const std::u16string& tag) {
                              s->Append();
                              s->SetData(kMarch2024);
                              s->SetCentroDeEstoque(u"X");
                              s->SetDocumento(tag);
                              add(1);
                              s->Post();
                            },
                            add, [s] { return s->GetCodigo(); },
                            [items] {
                              return Listed<daruz::IItensSaida>(*items, [](auto& m) { return Number(m.GetQuantidade()); });
                            },
                            [s] { s->Delete(); },
                            [s] {
                              s->Edit();
                              s->Post();
                            }};
       }},
      {"a customer", "CLI", "NOME", "SCL", "CLI_CODIGO", "SEQUENCIAL",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::ICliente> c = f.GetCliente();
         IPtr<daruz::IServicosCliente> services = c->GetServicosCliente();
         // A service numbered Value.
         auto add = [services](double value) {
           services->Append();
           services->SetServico(u"0001");
           services->SetModalidade(u"01");
           services->SetEstabelecimento(u"01");
           services->SetSequencial(static_cast<std::int32_t>(value));
           services->Post();
         };
         return MasterSteps{[c, add](const std::u16string& tag) {
                              c->Append();
                              c->SetNome(tag);
                              c->SetCNPJCPF(u"11222333000181");
                              add(1);
                              c->Post(false);
                            },
                            add, [c] { return c->GetCodigo(); },
                            [services] {
                              return Listed<daruz::IServicosCliente>(*services,
                                                                     [](auto& m) { return Number(m.GetSequencial()); });
                            },
                            [c] { c->Delete(); },
                            [c] {
                              c->Edit();
                              c->Post(false);
                            }};
       }},
      {"a posting", "LAN", "CON_CODIGO", "RDL", "LAN_CODIGO", "VALOR",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::ILancamentos> l = f.GetLancamento();
         IPtr<daruz::IRateioLancamentos> shares = l->GetRateioLancamentos();
         auto add = [shares](double value) {
           shares->Append();
           shares->SetEstabelecimento(u"01");
           shares->SetCentroResultados(u"01");
           shares->SetReceitaDespesa(u"4.01");
           shares->SetNatureza(u"E");
           shares->SetValor(value);
           shares->Post();
         };
         // Tagged in its account; its value is its shares' (a value of 0 takes their balance).
         return MasterSteps{[l, add](const std::u16string& tag) {
                              l->Append();
                              l->SetEstabelecimento(u"01");
                              l->SetConta(tag);
                              l->SetData(kMarch2024);
                              l->SetNatureza(u"E");
                              add(1);
                              l->Post();
                            },
                            add, [l] { return l->GetCodigo(); },
                            [shares] {
                              return Listed<daruz::IRateioLancamentos>(*shares, [](auto& m) { return Number(m.GetValor()); });
                            },
                            [l] { l->Delete(); },
                            [l] {
                              l->Edit();
                              l->SetValor(0);
                              l->Post();
                            }};
       }},
  };
  return masters;
}

HostRow MasterRow(const Master& master, bool transaction) {
  const std::string tag = std::string(master.table) + (transaction ? "-2" : "-1");
  auto host = [keep = master.keep, tag, transaction](daruz::IFinanceiro& f) {
    const MasterSteps m = keep(f);
    m.store(daruz::FromUtf8(tag));
    const std::u16string code = m.code();
    if (transaction) f.StartTransaction();
    m.add(2);
    std::string answer = RefusedByRule(m.erase);
    answer += m.code() == code ? ", current" : ", not current";
    answer += ", " + m.listed() + ", " + Saved(m.save);
    if (transaction) f.Commit();
    return answer;
  };
  return {master.name + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused, current, 1 2, saved",
          StoredList(master.childTable, master.valueColumn, master.parentColumn, master.table, master.tagColumn, tag),
          "1 2"};
}

// A master whose record is stored with one child row is deleted with a second child row pending:
// the deletion stands (the schema takes the stored row), the child module lists no row, and
// neither row is stored.
HostRow StandingMasterRow(const Master& master, bool transaction) {
  const std::string tag = std::string(master.table) + (transaction ? "-2" : "-1");
  auto host = [keep = master.keep, tag, transaction](daruz::IFinanceiro& f) {
    const MasterSteps m = keep(f);
    m.store(daruz::FromUtf8(tag));
    if (transaction) f.StartTransaction();
    m.add(2);
    std::string answer = Saved(m.erase);
    answer += ", listed '" + m.listed() + "'";
    if (transaction) f.Commit();
    return answer;
  };
  return {master.name + std::string(transaction ? ", in the host's transaction" : ""), host, "saved, listed ''",
          "select (select count(*) from " + master.table + " where " + master.tagColumn + " = '" + tag +
              "') || ' ' || (select count(*) from " + master.childTable + ") from rdb$database",
          "0 0"};
}

// A settlement module as a host keeps it.
struct SettlementSteps {
  // Appends and posts a settlement of Value of instalment 1 of the debt the module was kept for.
  std::function<void(double Value)> settle;
  // Finds the settlement of instalment 1 numbered 1.
  std::function<void()> findFirst;
  // Cancels the current settlement.
  std::function<void()> cancel;
  // The current settlement's value and cancellation date.
  std::function<double()> value;
  std::function<daruz::TDateTime()> cancelled;
};

struct Settlement {
  const char* name;
  // The settlement table and its column of the debt's code; the instalment table and its column
  // of the debt's code.
  std::string table, debtColumn, instalmentTable, instalmentDebtColumn;
  // Whether a settlement whose Post is refused after its row was written stays in the module as a
  // pending row: the receivables' do; the payables' Post writes its settlement by statement and
  // keeps none.
  bool keepsRefused;
  SettlementSteps (*keep)(daruz::IFinanceiro&, const std::u16string& Debt);
};

template <class Module>
SettlementSteps ReceivableSettlement(IPtr<Module> s, const std::u16string& debt) {
  s->SetLAN_ContaFinanceira(u"CX");
  return {[s, debt](double value) {
            s->Append();
            s->SetCRE_Codigo(debt);
            s->SetSequencialVencimento(1);
            s->SetData(kApril2024 + 14);
            s->SetValor(value);
            s->Post();
          },
          [s, debt] { s->Find(debt, 1, 1); },
          [s] { s->CancelarBaixa(kApril2024 + 20, u"Estorno"); }, [s] { return s->GetValor(); },
          [s] { return s->GetDtCancel(); }};
}

const std::vector<Settlement>& Settlements() {
  static const std::vector<Settlement> settlements = {
      {"a plain settlement", "BVD", "VDR_CRE_CODIGO", "VDR", "CRE_CODIGO", true,
       [](daruz::IFinanceiro& f, const std::u16string& debt) {
         return ReceivableSettlement(f.GetBaixaVencimentoaReceber(), debt);
       }},
      {"a cheque settlement", "BVH", "VHR_CRE_CODIGO", "VHR", "CRE_CODIGO", true,
       [](daruz::IFinanceiro& f, const std::u16string& debt) {
         return ReceivableSettlement(f.GetBaixaVencimentoChequeaReceber(), debt);
       }},
      {"a card settlement", "BVC", "VCR_CRE_CODIGO", "VCR", "CRE_CODIGO", true,
       [](daruz::IFinanceiro& f, const std::u16string& debt) {
         return ReceivableSettlement(f.GetBaixaVencimentoCartaoaReceber(), debt);
       }},
      {"a payable's settlement", "BVP", "VCP_CPG_CODIGO", "VCP", "CPG_CODIGO", false,
       [](daruz::IFinanceiro& f, const std::u16string& debt) {
         IPtr<daruz::IBaixaVencimentoaPagar> s = f.GetBaixaVencimentoaPagar();
         s->SetLAN_ContaFinanceira(u"CX");
         return SettlementSteps{[s, debt](double value) {
                                  s->Append();
                                  s->SetCPG_Codigo(debt);
                                  s->SetDataVencimento(kApril2024);
                                  s->SetSequencialVencimento(1);
                                  s->SetData(kApril2024 + 14);
                                  s->SetValor(value);
                                  s->Post();
                                },
                                [s, debt] { s->Find(debt, 1, kApril2024, 1); },
                                [s] { s->CancelarBaixa(kApril2024 + 20, u"Estorno"); },
                                [s] { return s->GetValor(); }, [s] { return s->GetDtCancel(); }};
       }},
  };
  return settlements;
}

// Receivables C1 and C2 (class 3.02, result centre 01) with a plain, a cheque and a card
// instalment of 100 each, and payables P1 and P2 (class 4.01, result centre 01) with an
// instalment of 100 due 01/04/2024.
const std::string kDebts = [] {
  std::string rows;
  for (const char* n : {"1", "2"}) {
    const std::string c = std::string("'C") + n + "'";
    const std::string p = std::string("'P") + n + "'";
    rows += "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) "
            "  values ('01', " + c + ", '01', '000001', '3.02', '01', 100);";
    for (const char* table : {"VDR", "VHR", "VCR"})
      rows += std::string("insert into ") + table + " (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, QUITADO) "
              "  values ('01', " + c + ", 1, 100, 0);";
    rows += "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, VALORBRUTO, EXPORTAXW) "
            "  values ('01', " + p + ", '01', '4.01', '01', 100, 100, 0);"
            "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) "
            "  values ('01', " + p + ", '2024-04-01', 1, 100, 0);";
  }
  return rows;
}();

// "active" or "cancelled", as the module shows the current settlement.
std::string State(daruz::TDateTime cancelled) { return cancelled == 0 ? "active" : "cancelled"; }

// A settlement of 40 is stored. A receivable's settlement of 7, refused at its posting, stays in the
// module, pending and current; its cancellation, refused while it is unposted (it would post it),
// leaves it so (not the stored one current). The first settlement, found, is current and active after its cancellation is
// refused. A settlement of 60 then settles the instalment: the first is still active, and nothing
// of either cancellation, nor of the settlement of 7, is stored.
HostRow SettlementRow(const Settlement& settlement, bool transaction) {
  const std::u16string debt = std::u16string(settlement.table == "BVP" ? u"P" : u"C") + (transaction ? u"2" : u"1");
  auto host = [keep = settlement.keep, keepsRefused = settlement.keepsRefused, debt,
               transaction](daruz::IFinanceiro& f) {
    const SettlementSteps s = keep(f, debt);
    if (transaction) f.StartTransaction();
    // Each step in a statement of its own: the operands of one "+" may run in any order.
    const auto cancelled = [&s] {
      std::string step = ", " + RefusedByRule(s.cancel);
      return step + ", current " + Number(s.value()) + " " + State(s.cancelled());
    };
    std::string answer = RefusedByRule([&] { s.settle(40); });
    if (keepsRefused) {
      answer += ", " + RefusedByRule([&] { s.settle(7); });
      answer += cancelled();
    }
    s.findFirst();
    answer += cancelled();
    answer += ", " + RefusedByRule([&] { s.settle(60); });
    if (transaction) f.Commit();
    return answer;
  };
  const std::string code = "'" + U8(debt) + "'";
  return {settlement.name + std::string(transaction ? ", in the host's transaction" : ""), host,
          settlement.keepsRefused
              ? "done, refused, unposted, current 7 active, refused, current 40 active, done"
              : "done, refused, current 40 active, done",
          "select (select list(T, ' ') from (select SEQUENCIAL || ':' || cast(VALOR as integer) || ':' || "
          "trim(iif(DTCANCEL is null, 'active', 'cancelled')) as T from " + settlement.table + " where " +
              settlement.debtColumn + " = " + code + " order by SEQUENCIAL)) || ', paid ' || (select QUITADO from " +
              settlement.instalmentTable + " where " + settlement.instalmentDebtColumn + " = " + code +
              ") from rdb$database",
          "1:40:active 2:60:active, paid 1"};
}

class RefusedDeletionHost : public HostRowsTest {};

TEST_F(RefusedDeletionHost, ARefusedDeletionTakesBackItselfAloneAndThePendingRowsAreSavedAfter) {
  std::vector<HostRow> rows;
  for (const bool transaction : {false, true}) {
    rows.push_back(PayableRow(transaction));
    rows.push_back(AuditRefusedInstalmentRow(transaction));
    rows.push_back(PaymentTermRow(transaction));
    rows.push_back(ReceivableRow(transaction));
    rows.push_back(SalesOrderRow(transaction));
    for (const Master& master : Masters()) rows.push_back(MasterRow(master, transaction));
  }
  ExpectRows(kRefusal, rows);
}

TEST_F(RefusedDeletionHost, ARefusedCancellationOfASettlementTakesBackItselfAlone) {
  std::vector<HostRow> rows;
  for (const bool transaction : {false, true})
    for (const Settlement& settlement : Settlements()) rows.push_back(SettlementRow(settlement, transaction));
  ExpectRows(kRefusal + kDebts, rows);
}

TEST_F(RefusedDeletionHost, AMastersDeletionThatStandsWritesNoneOfItsPendingChildRows) {
  std::vector<HostRow> rows;
  for (const bool transaction : {false, true})
    for (const Master& master : Masters()) rows.push_back(StandingMasterRow(master, transaction));
  ExpectRows(kRows, rows);
}

}  // namespace
