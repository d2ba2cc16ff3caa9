// Saves whose audit row the database refuses, through the public header alone: a Post or Delete
// that raises has changed nothing, outside the host's transaction and through its Commit, the
// host's earlier work inside it staying whole; and a customer that another program stored with NUL
// in its name is found, edited and saved again. Each answer of the library is checked against
// isql-fb on the same database, once the facade has closed it.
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

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// Beside the host company's rows: customer 000009, whose sales orders are refused, and a rule of
// the database that refuses the audit row of a customer, supplier, product, receivable or sales
// order that is deleted, that holds "Recusar" in its text, or that is an order of customer 000009.
const std::string kRefusal = std::string(kHostCompanyRows) +
                             "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
                             "  values ('01', '000009', 'Cliente recusado', '06990590000123', 0, 0, 0);"
                             "create exception E_RECUSA 'Recusado pela regra do banco';"
                             "set term ^ ;"
                             "create trigger AUD_RECUSA for AUD before insert as begin "
                             "  if (new.MODULO in ('CLI', 'FRN', 'PRO', 'CRE', 'PEV') and (new.OPERACAO = 'E' or "
                             "      new.DADOS containing 'Recusar' or new.DADOS containing 'CLI_CODIGO=000009')) then "
                             "    exception E_RECUSA; "
                             "end^"
                             "set term ; ^";

// A module got from the facade, as a host keeps it.
struct Kept {
  // Appends a record whose tag (a name or document) is Tag.
  std::function<void(const std::u16string& Tag)> append;
  // Writes into the record in progress what the rule refuses, tagged Tag.
  std::function<void(const std::u16string& Tag)> refuse;
  std::function<bool(const std::u16string& Code)> find;
  std::function<std::u16string()> code;
  std::function<void()> edit, post, cancel, erase;
};

template <class Module>
Kept Keep(daruz::IPtr<Module> m, std::function<void(Module&, const std::u16string&)> append,
          std::function<void(Module&, const std::u16string&)> refuse,
          std::function<bool(Module&, const std::u16string&)> find, std::function<std::u16string(Module&)> code) {
  return {[m, append](const std::u16string& t) { append(*m, t); },
          [m, refuse](const std::u16string& t) { refuse(*m, t); },
          [m, find](const std::u16string& c) { return find(*m, c); },
          [m, code] { return code(*m); },
          [m] { m->Edit(); },
          [m] { m->Post(); },
          [m] { m->Cancel(); },
          [m] { m->Delete(); }};
}

struct Registry {
  const char* name;
  // The table, the column that holds a record's tag and what isql-fb shows of each record.
  std::string table, tagColumn, shown;
  // isql-fb's count of the child rows of the records, for a record that has them ("" for none).
  std::vector<std::string> children;
  std::function<Kept(daruz::IFinanceiro&)> keep;
};

const std::vector<Registry>& Registries() {
  using daruz::IFinanceiro;
  using Tag = const std::u16string&;
  static const std::vector<Registry> registries = {
      {"customer", "CLI", "NOME", "NOME", {},
       [](IFinanceiro& f) {
         return Keep<daruz::ICliente>(
             f.GetCliente(),
             [](daruz::ICliente& m, Tag t) {
               static int taxpayer = 0;
               m.Append();
               m.SetNome(t);
               m.SetCNPJCPF(daruz::FromUtf8(std::to_string(10000000000000 + ++taxpayer)));
             },
             [](daruz::ICliente& m, Tag t) { m.SetNome(t); },
             [](daruz::ICliente& m, Tag c) { return m.FindCodigo(c); },
             [](daruz::ICliente& m) { return m.GetCodigo(); });
       }},
      {"supplier", "FRN", "NOME", "NOME", {},
       [](IFinanceiro& f) {
         return Keep<daruz::IFornecedor>(
             f.GetFornecedor(),
             [](daruz::IFornecedor& m, Tag t) {
               m.Append();
               m.SetNome(t);
             },
             [](daruz::IFornecedor& m, Tag t) { m.SetNome(t); },
             [](daruz::IFornecedor& m, Tag c) { return m.FindCodigo(c); },
             [](daruz::IFornecedor& m) { return m.GetCodigo(); });
       }},
      {"product", "PRO", "NOME", "NOME", {},
       [](IFinanceiro& f) {
         return Keep<daruz::IItens>(
             f.GetItens(),
             [](daruz::IItens& m, Tag t) {
               m.Append();
               m.SetNome(t);
             },
             [](daruz::IItens& m, Tag t) { m.SetNome(t); }, [](daruz::IItens& m, Tag c) { return m.FindCodigo(c); },
             [](daruz::IItens& m) { return m.GetCodigo(); });
       }},
      // Already one unit: rows that hold.
      {"receivable", "CRE", "DOCUMENTO", "DOCUMENTO", {"SCR", "VDR"},
       [](IFinanceiro& f) {
         return Keep<daruz::IContasaReceber>(
             f.GetContasaReceber(),
             [](daruz::IContasaReceber& m, Tag t) {
               FillHostReceivable(m, u"0001", u"01", 970);  // 1000 less ISS of 30
               m.SetDocumento(t);
             },
             [](daruz::IContasaReceber& m, Tag t) { m.SetDocumento(t); },
             [](daruz::IContasaReceber& m, Tag c) { return m.Find(c); },
             [](daruz::IContasaReceber& m) { return m.GetCodigo(); });
       }},
      {"sales order", "PEV", "DOCUMENTO", "DOCUMENTO || ':' || CLI_CODIGO", {"SPV"},
       [](IFinanceiro& f) {
         return Keep<daruz::IPedidoDeVenda>(
             f.GetPedidoDeVenda(),
             [](daruz::IPedidoDeVenda& m, Tag t) {
               m.Append();
               m.SetEST_Codigo(u"01");
               m.SetCLI_Codigo(u"000001");
               m.SetData(kMarch2024);
               m.SetDocumento(t);
               daruz::IPtr<daruz::IServicosPedidoDeVenda> services = m.GetServicosPedidoDeVenda();
               services->Append();
               services->SetSER_Codigo(u"0001");
               services->SetMDS_Codigo(u"01");
               services->SetQTDSERVICOS(1);
               services->SetValor(100);
               services->Post();
             },
             [](daruz::IPedidoDeVenda& m, Tag t) {
               m.SetCLI_Codigo(u"000009");
               m.SetDocumento(t);
             },
             [](daruz::IPedidoDeVenda& m, Tag c) { return m.Find(c); },
             [](daruz::IPedidoDeVenda& m) { return m.GetPEV_Codigo(); });
       }},
  };
  return registries;
}

enum class Operation { Insert, Edit, Delete };

// A record tagged "Guardado #n" is saved first; inside the host's transaction a second one,
// "Antes #n", is the host's earlier work. Then the operation is refused at the audit row (a
// record "Recusar #n" inserted, the stored record edited to it, or the stored record deleted) and
// cancelled, and the host commits. The stored records are the same as before, child rows
// included, and a refused deletion leaves the record current.
std::vector<HostRow> RefusedRows() {
  std::vector<HostRow> rows;
  int n = 0;
  for (const Registry& r : Registries()) {
    for (const auto& [operation, operationName] : {std::pair{Operation::Insert, "insert"},
                                                   std::pair{Operation::Edit, "edit"},
                                                   std::pair{Operation::Delete, "delete"}}) {
      for (const bool transaction : {false, true}) {
        const std::string suffix = " #" + std::to_string(++n);
        const std::u16string tag = daruz::FromUtf8(suffix);
        const Registry registry = r;
        const Operation op = operation;
        auto host = [registry, op, transaction, tag](daruz::IFinanceiro& f) {
          Kept kept = registry.keep(f);
          kept.append(u"Guardado" + tag);
          kept.post();
          const std::u16string stored = kept.code();
          if (transaction) {
            f.StartTransaction();
            kept.append(u"Antes" + tag);
            kept.post();
          }
          std::string answer;
          if (op == Operation::Delete) {
            kept.find(stored);
            answer = RefusedByRule(kept.erase);
            answer += kept.code() == stored ? ", current" : ", not current";
          } else {
            if (op == Operation::Insert) {
              kept.append(u"Recusar" + tag);
            } else {
              kept.find(stored);
              kept.edit();
            }
            kept.refuse(u"Recusar" + tag);
            answer = RefusedByRule(kept.post);
            kept.cancel();
          }
          if (transaction) f.Commit();
          return answer;
        };
        const std::string of = " from " + r.table + " where " + r.tagColumn + " like '%" + suffix + "'";
        std::string sql = "select (select coalesce(cast(list(T, ',') as varchar(500)), '') from (select " + r.shown +
                          " as T" + of + " order by 1))";
        std::string expected = transaction ? "Antes" + suffix + "," : "";
        expected += "Guardado" + suffix;
        if (r.table == "PEV") {
          expected = transaction ? "Antes" + suffix + ":000001," : "";
          expected += "Guardado" + suffix + ":000001";
        }
        for (const std::string& child : r.children) {
          sql += " || ' " + child + ":' || (select count(*) from " + child + " c where c.EMP_CODIGO = '01' and c." +
                 r.table + "_CODIGO in (select CODIGO" + of + "))";
          expected += " " + child + ":" + (transaction ? "2" : "1");
        }
        sql += " from rdb$database";
        rows.push_back({std::string(r.name) + ", " + operationName + (transaction ? ", in the host's transaction" : ""),
                        host, op == Operation::Delete ? "refused, current" : "refused", sql, expected});
      }
    }
  }
  return rows;
}

// Two records saved through one kept module, the second deleted at once and refused at its audit
// row (outside the host's transaction and inside it): the second stays current, and the host's
// next edit through the module stores that record alone, deleting nothing.
std::vector<HostRow> RefusedDeletionRows() {
  std::vector<HostRow> rows;
  int n = 0;
  for (const Registry& r : Registries()) {
    // A sales order's tag change is no refusal-free edit (the rule refuses its customer).
    if (r.table == "PEV") continue;
    for (const bool transaction : {false, true}) {
      const std::string suffix = " #d" + std::to_string(++n);
      const std::u16string tag = daruz::FromUtf8(suffix);
      const Registry registry = r;
      auto host = [registry, transaction, tag](daruz::IFinanceiro& f) {
        Kept kept = registry.keep(f);
        kept.append(u"Primeiro" + tag);
        kept.post();
        kept.append(u"Segundo" + tag);
        kept.post();
        const std::u16string second = kept.code();
        if (transaction) f.StartTransaction();
        std::string answer = RefusedByRule(kept.erase);
        answer += kept.code() == second ? ", current" : ", not current";
        kept.edit();
        kept.refuse(u"Revisto" + tag);
        answer += ", " + RefusedByRule(kept.post);
        if (transaction) f.Commit();
        return answer;
      };
      rows.push_back({std::string(r.name) + ", a deletion without a find" +
                          (transaction ? ", in the host's transaction" : ""),
                      host, "refused, current, done",
                      "select coalesce(cast(list(T, ',') as varchar(500)), '') from (select " + r.tagColumn +
                          " as T from " + r.table + " where " + r.tagColumn + " like '%" + suffix + "' order by CODIGO)",
                      "Primeiro" + suffix + ",Revisto" + suffix});
    }
  }
  return rows;
}

// A customer stored by another program with NUL in its name, edited by the host (outside its
// transaction and inside it): the new phone is stored, the name stays as it was, and the audit
// row shows the NUL as "<U+0000>".
std::vector<HostRow> NulRows() {
  std::vector<HostRow> rows;
  for (const auto& [code, transaction] : {std::pair{"000007", false}, std::pair{"000008", true}}) {
    const std::u16string customer = daruz::FromUtf8(code);
    const bool inside = transaction;
    rows.push_back(
        {std::string("customer ") + code + (transaction ? ", in the host's transaction" : ""),
         [customer, inside](daruz::IFinanceiro& f) {
           daruz::IPtr<daruz::ICliente> m = f.GetCliente();
           if (!m->FindCodigo(customer)) return std::string("not found");
           if (inside) f.StartTransaction();
           m->Edit();
           m->SetFone(u"33334444");
           std::string answer = Refusal([&] { m->Post(); }, [] {});
           if (inside) f.Commit();
           return answer + (m->GetNome() == std::u16string(u"Papel\0aria", 10) ? ", name kept" : ", name changed");
         },
         "saved, name kept",
         std::string("select (select count(*) from CLI where CODIGO = '") + code +
             "' and FONE = '33334444' and NOME = 'Papel' || ascii_char(0) || 'aria') || ' ' || (select count(*) from "
             "AUD where MODULO = 'CLI' and CHAVE = '" + code + "' and DADOS containing 'NOME=Papel<U+0000>aria') from "
             "rdb$database",
         "1 1"});
  }
  return rows;
}

// A customer stored by another program with NUL in its code, found by its CNPJ (a look-up given
// that code finds nothing): edited and saved again, then deleted; each audit row's key shows the
// NUL as "<U+0000>".
std::vector<HostRow> NulCodeRows() {
  const auto found = [](daruz::IFinanceiro& f) {
    daruz::IPtr<daruz::ICliente> m = f.GetCliente();
    return m->Find(u"06990590000123") ? m : nullptr;
  };
  const std::string key = "CHAVE = '00<U+0000>077' and MODULO = 'CLI'";
  return {
      {"customer 00 NUL 077, edited",
       [found](daruz::IFinanceiro& f) {
         daruz::IPtr<daruz::ICliente> m = found(f);
         if (!m) return std::string("not found");
         m->Edit();
         m->SetNome(u"Renomeado");
         return Refusal([&] { m->Post(); }, [] {});
       },
       "saved",
       "select count(*) from AUD where " + key + " and OPERACAO = 'A' and DADOS containing 'NOME=Renomeado' and "
       "DADOS containing 'CODIGO=00<U+0000>077'",
       "1"},
      {"customer 00 NUL 077, deleted",
       [found](daruz::IFinanceiro& f) {
         daruz::IPtr<daruz::ICliente> m = found(f);
         if (!m) return std::string("not found");
         return Refusal([&] { m->Delete(); }, [] {});
       },
       "saved",
       "select (select count(*) from CLI where CNPJCPF = '06990590000123') || ' ' || count(*) from AUD where " + key +
           " and OPERACAO = 'E'",
       "0 1"},
  };
}

class RefusedAuditHost : public HostRowsTest {};

TEST_F(RefusedAuditHost, APostOrDeleteRefusedAtItsAuditRowChangesNothing) {
  ExpectRows(kRefusal, RefusedRows());
}

TEST_F(RefusedAuditHost, ADeletionRefusedAtItsAuditRowLeavesItsRecordCurrentForTheNextEdit) {
  ExpectRows(kRefusal, RefusedDeletionRows());
}

TEST_F(RefusedAuditHost, ACustomerStoredWithNulInItsNameIsSavedAgain) {
  const std::string customers =
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
      "  values ('01', '000007', 'Papel' || ascii_char(0) || 'aria', '06990590000123', 0, 0, 0);"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
      "  values ('01', '000008', 'Papel' || ascii_char(0) || 'aria', '11222333000181', 0, 0, 0);";
  ExpectRows(kHostCompanyRows + customers, NulRows());
}

TEST_F(RefusedAuditHost, ACustomerStoredWithNulInItsCodeIsSavedAgainAndDeleted) {
  const std::string customer =
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
      "  values ('01', '00' || ascii_char(0) || '077', 'Papelaria', '06990590000123', 0, 0, 0);";
  ExpectRows(kHostCompanyRows + customer, NulCodeRows());
}

}  // namespace
