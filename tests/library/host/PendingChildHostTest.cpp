// A child row is stored only through its own Post, through the public header alone. While a child
// row of a kept master is unposted (its Post refused at its audit row, never called, or a move of
// it refused), the master's Post and Delete are refused and store nothing; once the row is posted
// (or cancelled) the master is stored once, with its rows and audit rows each once, in and out of
// the host's transaction. A child's moves, Append and Edit are refused while its own row is
// unposted, and a receivable service's while a commission row of it is. Each answer is checked
// against isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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

// Beside the host company's rows: products P1 and "Recusar", seller 0001, and a rule of the
// database that refuses the audit row of an instalment of a receivable or an item of a sales order
// that holds "Recusar".
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'Recusar', 'Recusado');"
                          "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Vendedor');"
                          "create exception E_RECUSA 'Recusado pela regra do banco';"
                          "set term ^ ;"
                          "create trigger AUD_RECUSA for AUD before insert as begin "
                          "  if (new.MODULO in ('VDR', 'IPV') and new.DADOS containing 'Recusar') then "
                          "    exception E_RECUSA; "
                          "end^"
                          "set term ; ^";

// What an operation answered: "done"; "pending" for the refusal that names the unposted row of
// Child (the description of its table); "refused" for the database rule's; else "raised" and the
// message.
std::string Step(const std::function<void()>& action, const std::string& child) {
  try {
    action();
  } catch (const daruz::Exception& e) {
    const std::string message = U8(e.Message());
    if (message.rfind("Há uma linha de " + child + " não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|", 0) == 0)
      return "pending";
    if (message.find("Recusado pela regra do banco") != std::string::npos) return "refused";
    return "raised " + message;
  }
  return "done";
}

// A master a host keeps, with the child module whose row is left unposted.
struct Master {
  // The description of the child's table.
  std::string child;
  // Appends a record tagged Tag with every row it needs but the child row under test.
  std::function<void(const std::u16string& Tag)> append{};
  // Appends the child row with columns the rule accepts; Refuse writes into it what the rule
  // refuses (unset for a child that writes no audit row at its Post), Accept what it accepts.
  std::function<void()> appendChild{}, refuse{}, accept{};
  // A move of the child's query (or its Append where it has no moves).
  std::function<void()> move{};
  std::function<void()> postChild{}, cancelChild{}, post{}, erase{};
};

Master Receivable(daruz::IFinanceiro& f) {
  IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
  IPtr<daruz::IVencimentosaReceber> instalments = r->GetVencimentosaReceber();
  Master m{"Vencimentos Diversos do Contas a Receber"};
  m.append = [r](const std::u16string& tag) {
    r->Append();
    r->SetCliente(u"45723174000110");
    r->SetEstabelecimento(u"01");
    r->SetReceita(u"3.02");
    r->SetCentroResultados(u"01");
    r->SetDocumento(tag);
    r->SetEmissao(kMarch2024);
    IPtr<daruz::IServicosaReceber> services = r->GetServicosaReceber();
    services->Append();
    services->SetServico(u"0001");
    services->SetModalidade(u"01");
    services->SetValor(1000);
    services->Post();
  };
  m.appendChild = [instalments] {
    instalments->Append();
    instalments->SetVencimento(kApril2024);
    instalments->SetValor(970);  // 1000 less ISS of 30
  };
  m.refuse = [instalments] { instalments->SetTitulo(u"Recusar"); };
  m.accept = [instalments] { instalments->SetTitulo(u"T1"); };
  m.move = [instalments] { instalments->Next(); };
  m.postChild = [instalments] { instalments->Post(); };
  m.cancelChild = [instalments] { instalments->Cancel(); };
  m.post = [r] { r->Post(); };
  m.erase = [r] { r->Delete(); };
  return m;
}

Master SalesOrder(daruz::IFinanceiro& f) {
  IPtr<daruz::IPedidoDeVenda> o = f.GetPedidoDeVenda();
  IPtr<daruz::IItensPedidoDeVenda> items = o->GetItensPedidoDeVenda();
  Master m{"Itens do Pedido de Venda"};
  m.append = [o](const std::u16string& tag) {
    o->Append();
    o->SetEST_Codigo(u"01");
    o->SetCLI_Codigo(u"000001");
    o->SetData(kMarch2024);
    o->SetDocumento(tag);
  };
  m.appendChild = [items] {
    items->Append();
    items->SetPRO_Codigo(u"P1");
    items->SetQTDE(1);
    items->SetValor(10);
  };
  m.refuse = [items] { items->SetPRO_Codigo(u"Recusar"); };
  m.accept = [items] { items->SetPRO_Codigo(u"P1"); };
  m.move = [items] { items->Last(); };
  m.postChild = [items] { items->Post(); };
  m.cancelChild = [items] { items->Cancel(); };
  m.post = [o] { o->Post(); };
  m.erase = [o] { o->Delete(); };
  return m;
}

Master PaymentTerm(daruz::IFinanceiro& f) {
  IPtr<daruz::IPrazoDePagamento> t = f.GetPrazoDepagamento();
  IPtr<daruz::IParcelasDoPrazoDePagamento> instalments = t->GetParcelas();
  Master m{"Parcelas dos Prazos de Pagamento"};
  m.append = [t](const std::u16string& tag) {
    t->Append();
    t->SetNome(tag);
  };
  m.appendChild = [instalments] {
    instalments->Append();
    instalments->SetPrazo(30);
  };
  // Its instalments have no moves: Append leaves the row too.
  m.move = [instalments] { instalments->Append(); };
  m.postChild = [instalments] { instalments->Post(); };
  m.cancelChild = [instalments] { instalments->Cancel(); };
  m.post = [t] { t->Post(); };
  m.erase = [t] { t->Delete(); };
  return m;
}

enum class Unposted { RefusedAtItsAuditRow, NeverPosted, Moved };

struct Kind {
  const char* name;
  // The master's table and the column of a record's tag; the child's table and its column of the
  // record's code.
  std::string table, tagColumn, childTable, childColumn;
  // Whether a child row's Post writes an audit row.
  bool childAudited;
  Master (*keep)(daruz::IFinanceiro&);
};

// A record with its child row left unposted: the master's Post is refused; the row is then posted
// (corrected, or cancelled and appended again after a refused move) and the master's Post stores
// the record; a new child row left unposted refuses the master's Delete, and is cancelled.
std::vector<HostRow> UnpostedChildRows() {
  const std::vector<Kind> kinds = {{"receivable", "CRE", "DOCUMENTO", "VDR", "CRE_CODIGO", true, Receivable},
                                   {"sales order", "PEV", "DOCUMENTO", "IPV", "PEV_CODIGO", true, SalesOrder},
                                   {"payment term", "TPP", "NOME", "PPP", "TPP_CODIGO", false, PaymentTerm}};
  std::vector<HostRow> rows;
  int n = 0;
  for (const Kind& kind : kinds) {
    for (const auto& [way, wayName] : {std::pair{Unposted::RefusedAtItsAuditRow, "refused at its audit row"},
                                       std::pair{Unposted::NeverPosted, "never posted"},
                                       std::pair{Unposted::Moved, "moved"}}) {
      if (way == Unposted::RefusedAtItsAuditRow && !kind.childAudited) continue;
      for (const bool transaction : {false, true}) {
        const std::string tag = "Pendente #" + std::to_string(++n);
        const Unposted unposted = way;
        const auto keep = kind.keep;
        auto host = [keep, unposted, transaction, tag](daruz::IFinanceiro& f) {
          Master m = keep(f);
          const auto step = [&m](const std::function<void()>& action) { return Step(action, m.child); };
          if (transaction) f.StartTransaction();
          m.append(daruz::FromUtf8(tag));
          m.appendChild();
          std::string answer;
          if (unposted == Unposted::RefusedAtItsAuditRow) {
            m.refuse();
            answer = step(m.postChild) + ", ";
          } else if (unposted == Unposted::Moved) {
            answer = step(m.move) + ", ";
          }
          answer += step(m.post);
          if (unposted == Unposted::RefusedAtItsAuditRow) m.accept();
          if (unposted == Unposted::Moved) {
            m.cancelChild();
            m.appendChild();
          }
          answer += ", " + step(m.postChild);
          answer += ", " + step(m.post);
          m.appendChild();
          answer += ", " + step(m.erase);
          m.cancelChild();
          if (transaction) f.Commit();
          return answer;
        };
        std::string expected = "pending, done, done, pending";
        if (way == Unposted::RefusedAtItsAuditRow) expected = "refused, " + expected;
        if (way == Unposted::Moved) expected = "pending, " + expected;
        // The records tagged so, their child rows, their audit rows and their child rows' audit rows.
        const std::string codes = "(select CODIGO from " + kind.table + " where EMP_CODIGO = '01' and " +
                                  kind.tagColumn + " = '" + tag + "')";
        const std::string sql =
            "select (select count(*) from " + kind.table + " where EMP_CODIGO = '01' and CODIGO in " + codes +
            ") || ' ' || (select count(*) from " + kind.childTable + " where EMP_CODIGO = '01' and " +
            kind.childColumn + " in " + codes + ") || ' ' || (select count(*) from AUD where MODULO = '" + kind.table +
            "' and CHAVE in " + codes + ") || ' ' || (select count(*) from AUD where MODULO = '" + kind.childTable +
            "' and CHAVE in " + codes + ") from rdb$database";
        rows.push_back({std::string(kind.name) + ", its child row " + wayName +
                            (transaction ? ", in the host's transaction" : ""),
                        host, expected, sql, kind.childAudited ? "1 1 1 1" : "1 1 1 0"});
      }
    }
  }
  return rows;
}

// A sales order's item left unposted, a new one (its order's second) or the first one edited: each
// move, Append and Edit of the items is refused; the item then posted and the order saved, its
// items are stored once, numbered and audited.
std::vector<HostRow> ChildMoveRows() {
  using Items = daruz::IItensPedidoDeVenda;
  std::vector<HostRow> rows;
  int n = 0;
  for (const auto& [operationName, operation] : std::vector<std::pair<const char*, void (*)(Items&)>>{
           {"First", [](Items& i) { i.First(); }},
           {"Last", [](Items& i) { i.Last(); }},
           {"Prior", [](Items& i) { i.Prior(); }},
           {"Next", [](Items& i) { i.Next(); }},
           {"Append", [](Items& i) { i.Append(); }},
           {"Edit", [](Items& i) { i.Edit(); }}}) {
    for (const bool edited : {false, true}) {
      const std::string tag = "Movido #" + std::to_string(++n);
      const auto op = operation;
      auto host = [op, edited, tag](daruz::IFinanceiro& f) {
        IPtr<daruz::IPedidoDeVenda> o = f.GetPedidoDeVenda();
        IPtr<Items> items = o->GetItensPedidoDeVenda();
        o->Append();
        o->SetEST_Codigo(u"01");
        o->SetCLI_Codigo(u"000001");
        o->SetData(kMarch2024);
        o->SetDocumento(daruz::FromUtf8(tag));
        const auto item = [&items](const std::u16string& mark) {
          items->Append();
          items->SetPRO_Codigo(u"P1");
          items->SetQTDE(1);
          items->SetValor(10);
          items->SetCOMPDESCRICAO(mark);
        };
        item(u"a");
        items->Post();
        if (edited) {
          o->Post();
          o->Edit();
          items->First();
          items->Edit();
          items->SetCOMPDESCRICAO(u"b");
        } else {
          item(u"b");
        }
        const auto step = [](const std::function<void()>& action) { return Step(action, "Itens do Pedido de Venda"); };
        std::string answer = step([&] { op(*items); });
        answer += ", " + step([&] { items->Post(); });
        return answer + ", " + step([&] { o->Post(); });
      };
      const std::string codes = "(select CODIGO from PEV where EMP_CODIGO = '01' and DOCUMENTO = '" + tag + "')";
      rows.push_back({std::string(operationName) + (edited ? ", an edited item" : ", a new item"), host,
                      "pending, done, done",
                      "select (select cast(list(SEQUENCIAL || ':' || COMPDESCRICAO, ',') as varchar(100)) from "
                      "(select SEQUENCIAL, COMPDESCRICAO from IPV where EMP_CODIGO = '01' and PEV_CODIGO in " +
                          codes + " order by SEQUENCIAL)) || ' ' || (select cast(list(OPERACAO, '') as varchar(10)) "
                          "from (select OPERACAO from AUD where MODULO = 'IPV' and CHAVE in " + codes +
                          " order by OPERACAO)) from rdb$database",
                      edited ? "1:b AI" : "1:a,2:b II"});
    }
  }
  return rows;
}

class PendingChildHost : public HostRowsTest {};

TEST_F(PendingChildHost, AMastersPostAndDeleteAreRefusedWhileAChildRowIsUnposted) {
  ExpectRows(kRows, UnpostedChildRows());
}

TEST_F(PendingChildHost, AChildsMovesAppendAndEditAreRefusedWhileItsRowIsUnposted) {
  ExpectRows(kRows, ChildMoveRows());
}

// A commission row left unposted under a receivable's service: every move, Append, Edit, Post and
// Delete of the services is refused, and so is the receivable's Post; the commission posted, the
// receivable is stored with its service and its commission once.
TEST_F(PendingChildHost, AnUnpostedCommissionBlocksItsServicesAndTheReceivable) {
  const std::vector<HostRow> rows = {
      {"a commission of the service",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
         IPtr<daruz::IServicosaReceber> services = r->GetServicosaReceber();
         IPtr<daruz::IComissionadosServicosaReceber> commissions = services->GetComissionadosServicosaReceber();
         FillHostReceivable(*r, u"0001", u"01", 970);
         r->SetDocumento(u"Comissao");
         commissions->Append();
         commissions->SetVendedorRepresentante(u"0001");
         commissions->SetPercentualComissao(5);
         const auto step = [](const std::function<void()>& action) {
           return Step(action, "Comissões do Serviços do Contas a Receber");
         };
         std::string answer;
         for (const auto& operation : std::vector<std::function<void()>>{
                  [&] { services->First(); }, [&] { services->Last(); }, [&] { services->Prior(); },
                  [&] { services->Next(); }, [&] { services->Append(); }, [&] { services->Edit(); },
                  [&] { services->Post(); }, [&] { services->Delete(); }, [&] { r->Post(); },
                  [&] { commissions->Post(); }, [&] { r->Post(); }})
           answer += (answer.empty() ? "" : " ") + step(operation);
         return answer;
       },
       "pending pending pending pending pending pending pending pending pending done done",
       "select (select count(*) from SCR s join CRE c on c.EMP_CODIGO = s.EMP_CODIGO and c.CODIGO = s.CRE_CODIGO "
       "where c.DOCUMENTO = 'Comissao') || ' ' || (select count(*) from CSR s join CRE c on c.EMP_CODIGO = "
       "s.EMP_CODIGO and c.CODIGO = s.CRE_CODIGO where c.DOCUMENTO = 'Comissao' and s.VRP_CODIGO = '0001') from "
       "rdb$database",
       "1 1"}};
  ExpectRows(kRows, rows);
}

// An instalment appended and not posted is the current row of the kept instalments: cancelling it
// is refused (it would store the row without its own Post); given up, the stored instalment is
// cancelled alone.
TEST_F(PendingChildHost, AnInstalmentsCancellationIsRefusedWhileItsRowIsUnposted) {
  const std::vector<HostRow> rows = {
      {"a receivable's new instalment cancelled before its Post",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
         IPtr<daruz::IVencimentosaReceber> instalments = r->GetVencimentosaReceber();
         FillHostReceivable(*r, u"0001", u"01", 970);
         r->SetDocumento(u"Cancelada");
         r->Post();
         r->Edit();
         instalments->Append();
         instalments->SetVencimento(kApril2024);
         instalments->SetValor(10);
         const auto step = [](const std::function<void()>& action) {
           return Step(action, "Vencimentos Diversos do Contas a Receber");
         };
         std::string answer = step([&] { instalments->CancelarVencimento(kApril2024, u"Motivo"); });
         instalments->Cancel();
         r->Cancel();
         instalments->First();
         return answer + " " + step([&] { instalments->CancelarVencimento(kApril2024, u"Motivo"); });
       },
       "pending done",
       "select count(*) || ' ' || count(v.DTCANCEL) from VDR v join CRE c on c.EMP_CODIGO = v.EMP_CODIGO and "
       "c.CODIGO = v.CRE_CODIGO where c.DOCUMENTO = 'Cancelada'",
       "1 1"}};
  ExpectRows(kRows, rows);
}

}  // namespace
