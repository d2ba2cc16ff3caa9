// A write over a record or row that another user deleted since the module read it, through the
// public header alone, the other user being a second connection of the host's process: a save, an
// own-row write and the payable's totals written with a browse-state deletion that update a row no
// longer stored are refused with EExpected naming the table and the code, the whole unit stored
// nothing (outside and inside the host's transaction, whose earlier work stays); a registry's
// module then holds none of the gone record, another module keeps it being edited, to be given up.
// A deletion of a row no longer stored stays done. Each answer of the library is checked against
// isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;

constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024

// The refusal's text before its "|" for the row of Key in the table described as Table.
std::string Gone(const std::string& key, const std::string& table) {
  return "EExpected O registro " + key + " da tabela " + table +
         " não está mais gravado: outro usuário o excluiu ou alterou sua chave. Nada foi gravado.";
}

// Answer with every occurrence of Code written "<code>".
std::string WithoutCode(std::string answer, const std::u16string& code) {
  const std::string text = U8(code);
  if (text.empty()) return answer;
  for (std::size_t at = answer.find(text); at != std::string::npos; at = answer.find(text, at))
    answer.replace(at, text.size(), "<code>");
  return answer;
}

// Beside the plain host company's rows: result centre 01, service 0001 and modality 01.
const std::string kRows = kHostPlainCompanyRows +
                          "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
                          "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Impressao');"
                          "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');";

// A record a host keeps its module on: Store appends it tagged Tag, saves it and answers its code;
// Delete is the other user's deletion of what Gone names; Change edits the record (or its row)
// and posts it into the module; Post saves it; State tells what the module holds afterwards.
struct Kept {
  std::function<std::u16string(const std::u16string& tag)> store;
  std::function<std::string(const std::string& code)> deletion;
  std::function<void()> change, post;
  std::function<std::string()> state;
};

struct Case {
  const char* name;
  // The refusal of the save (the code written "<code>").
  std::string refusal;
  // What the module holds then.
  std::string state;
  // isql-fb: what is stored of the record tagged Tag (code Code).
  std::function<std::string(const std::string& tag, const std::string& code)> stored;
  std::string storedAnswer;
  std::function<Kept(IFinanceiro&)> keep;
};

// "editing <value>" when the setter Set still takes a value (the record in insert or edit state),
// then Cancel; else what it raised.
std::string Editing(const std::function<void()>& set, const std::function<std::string()>& value,
                    const std::function<void()>& cancel) {
  const std::string answer = ClassAndMessage(set);
  if (answer != "done") return answer;
  const std::string shown = value();
  cancel();
  return "editing " + shown;
}

Kept Payable(IFinanceiro& f) {
  IPtr<daruz::IContasaPagar> m = f.GetContasaPagar();
  IPtr<daruz::IVencimentosaPagar> v = m->GetVencimentosaPagar();
  return {[m, v](const std::u16string& tag) {
            AppendHostPayable(*m, tag);
            for (const double value : {30.0, 60.0}) {
              v->Append();
              v->SetVencimento(kApril2024 + value);
              v->SetValor(value);
              v->Post();
            }
            m->Post();
            const std::u16string code = m->GetCodigo();
            m->Find(code);
            return code;
          },
          [](const std::string& code) {
            return "delete from VCP where CPG_CODIGO = '" + code + "'; delete from CPG where CODIGO = '" + code + "'";
          },
          [m] {
            m->Edit();
            m->SetOBS(u"gone");
          },
          [m] { m->Post(); },
          [m] {
            return Editing([m] { m->SetOBS(u"again"); }, [m] { return U8(m->GetOBS()); }, [m] { m->Cancel(); });
          }};
}

Kept Receivable(IFinanceiro& f) {
  IPtr<daruz::IContasaReceber> m = f.GetContasaReceber();
  return {[m](const std::u16string& tag) {
            FillHostReceivable(*m, u"0001", u"01", 1000);
            m->SetDocumento(tag);
            m->Post();
            const std::u16string code = m->GetCodigo();
            m->Find(code);
            return code;
          },
          [](const std::string& code) {
            return "delete from VDR where CRE_CODIGO = '" + code + "'; delete from SCR where CRE_CODIGO = '" + code +
                   "'; delete from CRE where CODIGO = '" + code + "'";
          },
          [m] {
            m->Edit();
            m->SetDocumento(u"gone");
          },
          [m] { m->Post(); },
          [m] {
            return Editing([m] { m->SetDocumento(u"again"); }, [m] { return U8(m->GetDocumento()); },
                           [m] { m->Cancel(); });
          }};
}

// A registry's module holds none of a gone record: its code reads "" and its Edit is refused.
template <class Module>
std::string HoldsNone(Module& m, const std::u16string& code) {
  return "on " + (code.empty() ? std::string("none") : U8(code)) + "; " + ClassAndMessage([&m] { m.Edit(); });
}

Kept Customer(IFinanceiro& f) {
  IPtr<daruz::ICliente> m = f.GetCliente();
  return {[m](const std::u16string& tag) {
            m->Append();
            m->SetNome(tag);
            m->SetExterior(1);
            m->Post(true);
            const std::u16string code = m->GetCodigo();
            m->FindCodigo(code);
            return code;
          },
          [](const std::string& code) { return "delete from CLI where CODIGO = '" + code + "'"; },
          [m] {
            m->Edit();
            m->SetNome(u"gone");
          },
          [m] { m->Post(true); }, [m] { return HoldsNone(*m, m->GetCodigo()); }};
}

Kept Carrier(IFinanceiro& f) {
  IPtr<daruz::ITransportadora> m = f.GetTransportadora();
  return {[m](const std::u16string& tag) {
            m->Append();
            m->SetNOME(tag);
            m->Post();
            const std::u16string code = m->GetCODIGO();
            m->Find(code);
            return code;
          },
          [](const std::string& code) { return "delete from TRA where CODIGO = '" + code + "'"; },
          [m] {
            m->Edit();
            m->SetNOME(u"gone");
          },
          [m] { m->Post(); }, [m] { return HoldsNone(*m, m->GetCODIGO()); }};
}

// A customer stored with service row 1, whose row alone the other user deletes: the customer's
// save of a change of that row is refused, the customer read again (still stored), without rows.
Kept CustomerService(IFinanceiro& f) {
  IPtr<daruz::ICliente> m = f.GetCliente();
  IPtr<daruz::IServicosCliente> s = m->GetServicosCliente();
  return {[m, s](const std::u16string& tag) {
            m->Append();
            m->SetNome(tag);
            m->SetExterior(1);
            s->Append();
            s->SetServico(u"0001");
            s->SetModalidade(u"01");
            s->SetEstabelecimento(u"01");
            s->SetSequencial(1);
            s->Post();
            m->Post(true);
            const std::u16string code = m->GetCodigo();
            m->FindCodigo(code);
            return code;
          },
          [](const std::string& code) { return "delete from SCL where CLI_CODIGO = '" + code + "'"; },
          [m, s] {
            m->Edit();
            s->First();
            s->Edit();
            s->SetContrato(u"gone");
            s->Post();
          },
          [m] { m->Post(true); },
          [m, s] {
            std::string rows;
            for (s->First(); !s->Eof(); s->Next()) rows += " " + std::to_string(s->GetSequencial());
            return "on " + (m->GetCodigo().empty() ? std::string("none") : std::string("it")) + ", rows:" + rows;
          }};
}

std::string Count(const std::string& table, const std::string& condition) {
  return "(select count(*) from " + table + " where " + condition + ")";
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"payable", Gone("<code>", "Documento do Contas a Pagar"), "editing again",
       [](const std::string& tag, const std::string& code) {
         return Count("CPG", "DOCUMENTO = '" + tag + "' or OBS = 'gone'") + " || '|' || " +
                Count("AUD", "MODULO = 'CPG' and OPERACAO = 'A' and CHAVE = '" + code + "'");
       },
       "0|0", Payable},
      {"receivable", Gone("<code>", "Contas a Receber"), "editing again",
       [](const std::string& tag, const std::string& code) {
         return Count("CRE", "DOCUMENTO in ('" + tag + "', 'gone')") + " || '|' || " +
                Count("AUD", "MODULO = 'CRE' and OPERACAO = 'A' and CHAVE = '" + code + "'");
       },
       "0|0", Receivable},
      {"customer", Gone("<code>", "Clientes"),
       "on none; Exception Nenhum registro selecionado para alteração/exclusão.",
       [](const std::string& tag, const std::string& code) {
         return Count("CLI", "NOME in ('" + tag + "', 'gone')") + " || '|' || " +
                Count("AUD", "MODULO = 'CLI' and OPERACAO = 'A' and CHAVE = '" + code + "'");
       },
       "0|0", Customer},
      {"carrier", Gone("<code>", "Transportadoras"),
       "on none; Exception Nenhum registro selecionado para alteração/exclusão.",
       [](const std::string& tag, const std::string&) {
         return Count("TRA", "NOME in ('" + tag + "', 'gone')") + " || '|' || " +
                Count("AUD", "MODULO = 'TRA' and OPERACAO = 'A'");
       },
       "0|0", Carrier},
      {"customer's service row", Gone("<code> / 0001 / 1", "Serviço do cliente"), "on it, rows:",
       [](const std::string& tag, const std::string& code) {
         return Count("CLI", "NOME = '" + tag + "'") + " || '|' || " +
                Count("SCL", "CLI_CODIGO = '" + code + "' or CONTRATO = 'gone'") + " || '|' || " +
                Count("AUD", "MODULO = 'CLI' and OPERACAO = 'A' and CHAVE = '" + code + "'");
       },
       "1|0|0", CustomerService},
  };
  return cases;
}

using DeletedRecordHost = LoadedLibraryTest;

// Each record saved and found, then deleted by the other user, then changed and saved by the host:
// outside a transaction, and inside the host's, where a product saved before the refused Post is
// stored by the host's Commit.
TEST_F(DeletedRecordHost, ASaveOverARecordOrRowAnotherUserDeletedIsRefusedAndStoresNothing) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  HostRowTable table;
  for (const Case& c : Cases()) {
    for (const bool transaction : {false, true}) {
      const std::string tag = "R" + std::to_string(table.rows.size());
      auto code = std::make_shared<std::string>();
      table.Add(
          std::string(c.name) + (transaction ? ", inside the host's transaction" : ""),
          [&c, &database, tag, transaction, code](IFinanceiro& f) {
            Kept kept = c.keep(f);
            const std::u16string stored = kept.store(daruz::FromUtf8(tag));
            *code = U8(stored);
            database.ExecuteScript(kept.deletion(*code));
            // A product: a record of a registry no row of the table names, whose code the one
            // deleted would give.
            IPtr<daruz::IItens> earlier = f.GetItens();
            if (transaction) {
              f.StartTransaction();
              earlier->Append();
              earlier->SetNome(daruz::FromUtf8("before " + tag));
              earlier->Post();
            }
            kept.change();
            std::string answer = WithoutCode(ClassAndMessage(kept.post), stored);
            answer += "; " + kept.state();
            if (transaction) answer += "; commit " + ClassAndMessage([&f] { f.Commit(); });
            return answer;
          },
          c.refusal + "; " + c.state + (transaction ? "; commit done" : ""),
          [&c, tag, code, transaction] {
            return c.stored(tag, *code) + " || '|' || " + Count("PRO", "NOME = 'before " + tag + "'");
          },
          c.storedAnswer + (transaction ? "|1" : "|0"));
    }
  }
  const std::vector<std::string> host = HostAnswers(database.Path(), table.rows);
  database.Detach();
  table.WriteQueries();
  ExpectRowAnswers(table.rows, host, IsqlAnswers(database.Path(), table.rows));
}

// What a host's own-row write and browse-state deletion meet: a payable (tagged Tag) of
// instalments of 30 due 01/05/2024 and of 60 due 31/05/2024, or a receivable of one instalment of
// 1000 due 01/04/2024, stored and found; the other user's deletion; the host's write.
struct Write {
  const char* name;
  // The other user's deletion of the stored payable or receivable of code Code.
  std::function<std::string(const std::string& code)> deletion;
  std::function<std::string(IFinanceiro&, const std::u16string& tag, std::u16string& code,
                            const std::function<void(const std::string&)>& deleteNow)>
      host;
  std::string hostAnswer;
  std::function<std::string(const std::string& code)> stored;
  std::string storedAnswer;
};

std::u16string StorePayable(IFinanceiro& f, daruz::IContasaPagar& m, const std::u16string& tag) {
  IPtr<daruz::IVencimentosaPagar> v = m.GetVencimentosaPagar();
  AppendHostPayable(m, tag);
  for (const double value : {30.0, 60.0}) {
    v->Append();
    v->SetVencimento(kApril2024 + value);
    v->SetValor(value);
    v->Post();
  }
  m.Post();
  (void)f;
  const std::u16string code = m.GetCodigo();
  m.Find(code);
  return code;
}

std::string Values(daruz::IVencimentosaPagar& v) {
  return Listed<daruz::IVencimentosaPagar>(v, [](auto& m) {
    return Number(m.GetValor()) + (m.GetDtCancel() != 0 ? "c" : "");
  });
}

const std::string kFirstInstalment = "CPG_CODIGO = '%' and SEQUENCIAL = 1";

std::string OnCode(std::string text, const std::string& code) {
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) text.replace(at, 1, code);
  return text;
}

const std::vector<Write>& Writes() {
  static const std::vector<Write> writes = {
      {"a payable's instalment cancelled, that instalment deleted",
       [](const std::string& code) { return OnCode("delete from VCP where " + kFirstInstalment, code); },
       [](IFinanceiro& f, const std::u16string& tag, std::u16string& code, const auto& deleteNow) {
         IPtr<daruz::IContasaPagar> m = f.GetContasaPagar();
         IPtr<daruz::IVencimentosaPagar> v = m->GetVencimentosaPagar();
         code = StorePayable(f, *m, tag);
         deleteNow(U8(code));
         v->First();
         const std::string answer = ClassAndMessage([&v] { v->CancelarVencimento(kApril2024 + 45, u"m"); });
         return answer + "; " + Values(*v);
       },
       Gone("<code> / 01/05/2024 / 1", "Vencimento do Contas a Pagar") + "; 30 60",
       [](const std::string& code) {
         return OnCode(Count("VCP", "CPG_CODIGO = '%' and DTCANCEL is not null") + " || '|' || " +
                           Count("AUD", "MODULO = 'CANCELVCP'"),
                       code);
       },
       "0|0"},
      {"a payable's instalment handed out alone, cancelled, that instalment deleted",
       [](const std::string& code) { return OnCode("delete from VCP where " + kFirstInstalment, code); },
       [](IFinanceiro& f, const std::u16string& tag, std::u16string& code, const auto& deleteNow) {
         IPtr<daruz::IContasaPagar> m = f.GetContasaPagar();
         code = StorePayable(f, *m, tag);
         IPtr<daruz::IVencimentosaPagar> v = f.GetVencimentosaPagar();
         const bool found = v->Find(code, kApril2024 + 30, 1);
         deleteNow(U8(code));
         const std::string answer = ClassAndMessage([&v] { v->CancelarVencimento(kApril2024 + 45, u"m"); });
         return Found(found) + " " + answer + "; " + Values(*v);
       },
       "1 " + Gone("<code> / 01/05/2024 / 1", "Vencimento do Contas a Pagar") + "; 30",
       [](const std::string& code) {
         return OnCode(Count("VCP", "CPG_CODIGO = '%' and DTCANCEL is not null") + " || '|' || " +
                           Count("AUD", "MODULO = 'CANCELVCP'"),
                       code);
       },
       "0|0"},
      {"a receivable's instalment cancelled, that instalment deleted",
       [](const std::string& code) { return "delete from VDR where CRE_CODIGO = '" + code + "'"; },
       [](IFinanceiro& f, const std::u16string&, std::u16string& code, const auto& deleteNow) {
         IPtr<daruz::IContasaReceber> m = f.GetContasaReceber();
         IPtr<daruz::IVencimentosaReceber> v = m->GetVencimentosaReceber();
         FillHostReceivable(*m, u"0001", u"01", 1000);
         m->Post();
         code = m->GetCodigo();
         m->Find(code);
         deleteNow(U8(code));
         v->First();
         const std::string answer = ClassAndMessage([&v] { v->CancelarVencimento(kApril2024, u"m"); });
         return answer + "; " + Number(v->GetValor()) + (v->GetDtCancel() != 0 ? "c" : "");
       },
       Gone("<code> / 1", "Vencimentos Diversos do Contas a Receber") + "; 1000",
       [](const std::string& code) {
         return Count("VDR", "CRE_CODIGO = '" + code + "'") + " || '|' || " + Count("AUD", "MODULO = 'CANCELVDR'");
       },
       "0|0"},
      {"a payable's instalment deleted from its browse state, the payable deleted",
       [](const std::string& code) {
         return OnCode("delete from VCP where CPG_CODIGO = '%'; delete from CPG where CODIGO = '%'", code);
       },
       [](IFinanceiro& f, const std::u16string& tag, std::u16string& code, const auto& deleteNow) {
         IPtr<daruz::IContasaPagar> m = f.GetContasaPagar();
         IPtr<daruz::IVencimentosaPagar> v = m->GetVencimentosaPagar();
         code = StorePayable(f, *m, tag);
         deleteNow(U8(code));
         v->Last();
         const std::string answer = ClassAndMessage([&v] { v->Delete(); });
         return answer + "; " + Values(*v);
       },
       Gone("<code>", "Documento do Contas a Pagar") + "; 30 60",
       [](const std::string& code) {
         return Count("CPG", "CODIGO = '" + code + "'") + " || '|' || " +
                Count("AUD", "OPERACAO = 'E' and CHAVE = '" + code + "'");
       },
       "0|0"},
      {"a payable's instalment deleted from its browse state, that instalment deleted",
       [](const std::string& code) {
         return OnCode("delete from VCP where CPG_CODIGO = '%' and SEQUENCIAL = 2", code);
       },
       [](IFinanceiro& f, const std::u16string& tag, std::u16string& code, const auto& deleteNow) {
         IPtr<daruz::IContasaPagar> m = f.GetContasaPagar();
         IPtr<daruz::IVencimentosaPagar> v = m->GetVencimentosaPagar();
         code = StorePayable(f, *m, tag);
         deleteNow(U8(code));
         v->Last();
         const std::string answer = ClassAndMessage([&v] { v->Delete(); });
         return answer + "; " + Values(*v) + "; " + Number(m->GetValor());
       },
       "done; 30; 30",
       [](const std::string& code) {
         return "(select cast(VALOR as integer) from CPG where CODIGO = '" + code + "') || '|' || " +
                Count("VCP", "CPG_CODIGO = '" + code + "'");
       },
       "30|1"},
  };
  return writes;
}

// Each row's stored record found, the other user's deletion, then the host's own-row write or
// browse-state deletion.
TEST_F(DeletedRecordHost, AnOwnRowWriteOrTheTotalsOfADeletionOverARowAnotherUserDeletedIsRefused) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  HostRowTable table;
  for (std::size_t i = 0; i < Writes().size(); ++i) {
    const Write& w = Writes()[i];
    auto code = std::make_shared<std::u16string>();
    const std::u16string tag = u"W" + daruz::FromUtf8(std::to_string(i));
    table.Add(
        w.name,
        [&w, &database, tag, code](IFinanceiro& f) {
          const auto deleteNow = [&w, &database](const std::string& c) { database.ExecuteScript(w.deletion(c)); };
          return WithoutCode(w.host(f, tag, *code, deleteNow), *code);
        },
        w.hostAnswer, [&w, code] { return w.stored(U8(*code)); }, w.storedAnswer);
  }
  const std::vector<std::string> host = HostAnswers(database.Path(), table.rows);
  database.Detach();
  table.WriteQueries();
  ExpectRowAnswers(table.rows, host, IsqlAnswers(database.Path(), table.rows));
}

}  // namespace
