// The entries of a child handed out by its master that write at once write their own row alone,
// through the public header alone, outside the host's transaction and inside it: a Delete of a
// payable's document or of a payment term's instalment stores that row's deletion (and its audit
// row) and nothing else pending, and the deletion of a row not yet stored writes nothing; an
// instalment's CancelarVencimento stores that row's cancellation alone, and of a row not yet
// stored only its audit row. A Delete of a payable's instalment or expense line within the
// payable's edit writes the instalment's audit row alone, the deletion going with the payable's
// Post. Every other pending change waits for the master's Post and its checks, or goes with the
// master's Cancel, which keeps what was written. A child the facade hands out alone writes its
// whole cache instead, and a Delete with no row selected says so. Each answer of the library is
// checked against isql-fb on the same database, once the facade has closed it.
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

// Beside the plain host company's rows: expense class 4.02, result centres 01 and 02, service 0001
// (withholds nothing), modality 01, collection agent 0001, bank 001 and card administrator 01.
const std::string kRows =
    kHostPlainCompanyRows +
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Frete', 'S');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Impressao');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
    "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Banco');"
    "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, NOME) values ('01', '001', '001', 'Banco do Brasil');"
    "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Cartoes');";

// Those rows, and a rule of the database that refuses the audit row of every instalment's
// cancellation.
const std::string kRefusal = kRows +
                             "create exception E_RECUSA 'Recusado pela regra do banco';"
                             "set term ^ ;"
                             "create trigger AUD_RECUSA for AUD before insert as begin "
                             "  if (new.MODULO starting with 'CANCELV') then exception E_RECUSA; "
                             "end^"
                             "set term ; ^";

std::string Tagged(const std::string& base, bool transaction) { return base + (transaction ? "-T" : ""); }
std::string InTransaction(bool transaction) { return transaction ? ", in the host's transaction" : ""; }

// The payable's modules: its instalments, expense lines and documents.
struct PayableModules {
  IPtr<daruz::IContasaPagar> payable;
  IPtr<daruz::IVencimentosaPagar> instalments;
  IPtr<daruz::IDespesasaPagar> expenses;
  IPtr<daruz::IDocContasaPagar> documents;

  explicit PayableModules(daruz::IFinanceiro& f)
      : payable(f.GetContasaPagar()),
        instalments(payable->GetVencimentosaPagar()),
        expenses(payable->GetDespesasaPagar()),
        documents(payable->GetDocContasaPagar()) {}

  // An instalment of Value due Due, an expense line of Value (class Expense, result centre
  // Centre) and a document, each posted.
  void Add(double value, daruz::TDateTime due, const char16_t* expense, const char16_t* centre) const {
    instalments->Append();
    instalments->SetVencimento(due);
    instalments->SetValor(value);
    instalments->Post();
    expenses->Append();
    expenses->SetDespesa(expense);
    expenses->SetEstabelecimento(u"01");
    expenses->SetCentroResultados(centre);
    expenses->SetValor(value);
    expenses->Post();
    documents->Append();
    documents->SetData(due);
    documents->Post();
  }
  // Appends the payable tagged Tag with rows of 30 and 60.
  void Append(const std::u16string& tag) const {
    AppendHostPayable(*payable, tag, u"");
    Add(30, kApril2024, u"4.01", u"01");
    Add(60, kApril2024 + 30, u"4.02", u"01");
  }
  // The second row of each module deleted: each answer.
  std::string DeleteSeconds() const {
    std::string answer;
    const auto second = [&answer](auto& m) {
      m.First();
      m.Next();
      answer += (answer.empty() ? "" : " ") + Saved([&m] { m.Delete(); });
    };
    second(*instalments);
    second(*expenses);
    second(*documents);
    return answer;
  }
  std::string ListedRows() const {
    return Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& m) { return Number(m.GetValor()); }) + ", " +
           Listed<daruz::IDespesasaPagar>(*expenses, [](auto& m) { return Number(m.GetValor()); }) + ", " +
           Listed<daruz::IDocContasaPagar>(*documents, [](auto& m) { return Number(m.GetSequencial()); });
  }
};

// A record of a master with two instalments of one kind, as a host keeps its modules.
struct Record {
  // Appends the record tagged Tag with instalments of 30 due 01/04/2024 and 60 due 01/05/2024,
  // and what balances them (a service of 90, expense lines of 30 and 60); Post when Store.
  std::function<void(const std::u16string& tag, bool store)> append;
  std::function<void()> edit, post, cancel;
  // Pending changes beside the instalment the rows cancel: the first instalment's value edited
  // and posted, and (receivables) a new instalment of 5 naming an unregistered code; the master's
  // Post refuses them with Refusal (the text before its first "|" or line break). Then Fix makes
  // them pass.
  std::function<void()> change, fix;
  // The instalments: to the first, next, last row; an edit of the current row's own column other
  // than its value and its cancellation (Own), posted; its CancelarVencimento; what the module
  // lists (value, "c" when cancelled, in the module's order).
  std::function<void()> first, next, last, own, cancelInstalment;
  std::function<std::string()> listed;
  // An edit of the current instalment's value, posted.
  std::function<void(double)> value;
};

struct Kind {
  const char* name;
  // The instalments' table, their column of the master's code; the master's table.
  std::string table, parent, master;
  // SQL text of the instalment's own column that Own edits ("-" when null).
  std::string own;
  // The master's Post's refusal of the pending changes.
  std::string refusal;
  Record (*keep)(daruz::IFinanceiro&);
};

template <class M>
void EditValue(M& m, double value) {
  m.Edit();
  m.SetValor(value);
  m.Post();
}

// Instalment steps of a module M whose own column Own sets and whose registry code Code sets.
template <class M>
void Instalments(Record& r, IPtr<M> m, std::function<void(M&)> own) {
  r.first = [m] { m->First(); };
  r.next = [m] { m->Next(); };
  r.last = [m] { m->Last(); };
  r.own = [m, own] {
    m->Edit();
    own(*m);
    m->Post();
  };
  r.cancelInstalment = [m] { m->CancelarVencimento(kApril2024 + 10, u"Motivo"); };
  r.value = [m](double value) { EditValue(*m, value); };
  r.listed = [m] {
    return Listed<M>(*m, [](M& i) { return Number(i.GetValor()) + (i.GetDtCancel() != 0 ? "c" : ""); });
  };
}

// A receivable of service 90 whose instalments are those of Child (M): Add appends one of a value
// and due date naming a registry code (empty: none), and Code sets the current one's code.
template <class M>
Record Receivable(daruz::IFinanceiro& f, IPtr<M> (daruz::IContasaReceber::*child)(),
                  std::function<void(M&, const std::u16string&)> code, std::function<void(M&)> own) {
  IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
  IPtr<M> m = (r.get()->*child)();
  const auto add = [m, code](double value, daruz::TDateTime due, const std::u16string& registry) {
    m->Append();
    m->SetVencimento(due);
    m->SetValor(value);
    if (!registry.empty()) code(*m, registry);
    m->Post();
  };
  Record k;
  k.append = [r, add](const std::u16string& tag, bool store) {
    AppendHostReceivable(*r, tag);
    IPtr<daruz::IServicosaReceber> s = r->GetServicosaReceber();
    s->Append();
    s->SetServico(u"0001");
    s->SetModalidade(u"01");
    s->SetValor(90);
    s->Post();
    add(30, kApril2024, {});
    add(60, kApril2024 + 30, {});
    if (store) r->Post();
  };
  k.edit = [r] { r->Edit(); };
  k.post = [r] { r->Post(); };
  k.cancel = [r] { r->Cancel(); };
  k.change = [m, add] {
    m->First();
    EditValue(*m, 25);
    add(5, kApril2024 + 60, u"NOPE");
  };
  k.fix = [m, code] {
    m->Last();
    m->Edit();
    code(*m, u"");
    m->Post();
  };
  Instalments<M>(k, m, own);
  return k;
}

// A payable of instalments 30 and 60 apportioned to expense lines of 30 (4.01) and 60 (4.02).
Record Payable(daruz::IFinanceiro& f) {
  const PayableModules p(f);
  Record k;
  k.append = [p](const std::u16string& tag, bool store) {
    p.Append(tag);
    if (store) p.payable->Post();
  };
  k.edit = [p] { p.payable->Edit(false); };
  k.post = [p] { p.payable->Post(); };
  k.cancel = [p] { p.payable->Cancel(); };
  k.change = [p] {
    p.instalments->First();
    EditValue(*p.instalments, 31);
  };
  k.fix = [p] {
    p.expenses->First();
    EditValue(*p.expenses, 31);
  };
  Instalments<daruz::IVencimentosaPagar>(k, p.instalments, [](auto& i) { i.SetTitulo(u"T2"); });
  return k;
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"plain instalments", "VDR", "CRE_CODIGO", "CRE", "coalesce(TITULO, '-')", "Agente Cobrador NOPE não cadastrado.",
       [](daruz::IFinanceiro& f) {
         return Receivable<daruz::IVencimentosaReceber>(
             f, &daruz::IContasaReceber::GetVencimentosaReceber,
             [](auto& i, const std::u16string& c) { i.SetAgenteCobrador(c.empty() ? u"0001" : c); },
             [](auto& i) { i.SetTitulo(u"T2"); });
       }},
      {"cheque instalments", "VHR", "CRE_CODIGO", "CRE", "coalesce(NUMERO, '-')", "Banco NOPE não cadastrado.",
       [](daruz::IFinanceiro& f) {
         return Receivable<daruz::IVencimentosChequesaReceber>(
             f, &daruz::IContasaReceber::GetVencimentosChequesaReceber,
             [](auto& i, const std::u16string& c) { i.SetBanco(c.empty() ? u"001" : c); },
             [](auto& i) { i.SetNumero(u"T2"); });
       }},
      {"card instalments", "VCR", "CRE_CODIGO", "CRE",
       "coalesce(cast(cast(TAD_VALOR as integer) as varchar(10)), '-')", "Administradora NOPE não cadastrada.",
       [](daruz::IFinanceiro& f) {
         return Receivable<daruz::IVencimentosCartoesaReceber>(
             f, &daruz::IContasaReceber::GetVencimentosCartoesaReceber,
             [](auto& i, const std::u16string& c) { i.SetAdministradora(c.empty() ? u"01" : c); },
             [](auto& i) { i.SetTAD_Valor(2); });
       }},
      {"payable instalments", "VCP", "CPG_CODIGO", "CPG", "coalesce(NUMTIT, '-')",
       "Soma dos vencimentos difere da soma das despesas do Contas a Pagar. ", Payable},
  };
  return kinds;
}

// isql-fb's instalments of the record tagged Tag: value, own column and "a" (active) or "c".
std::string StoredInstalments(const Kind& kind, const std::string& tag) {
  return StoredOf(kind.table,
                  "cast(VALOR as integer) || ':' || " + kind.own + " || ':' || iif(DTCANCEL is null, 'a', 'c')",
                  kind.parent, kind.master, "DOCUMENTO", tag);
}

// isql-fb's "<the record's VALOR>=<the sum of its instalments' VALOR>".
std::string StoredSums(const Kind& kind, const std::string& tag) {
  const std::string code = "(select CODIGO from " + kind.master + " where DOCUMENTO = '" + tag + "')";
  return "(select cast(VALOR as integer) from " + kind.master + " where DOCUMENTO = '" + tag + "') || '=' || " +
         "(select cast(sum(VALOR) as integer) from " + kind.table + " where " + kind.parent + " = " + code + ")";
}

// isql-fb's count of the audit rows of Module and Operation with the code of the record tagged Tag
// as key.
std::string AuditRows(const std::string& module, const std::string& operation, const std::string& master,
                      const std::string& tagColumn, const std::string& tag) {
  return "(select count(*) from AUD where MODULO = '" + module + "' and OPERACAO = '" + operation +
         "' and CHAVE = (select CODIGO from " + master + " where " + tagColumn + " = '" + tag + "'))";
}

// A stored record is edited: its first instalment changed (30 to 25 beside a new one of 5 naming
// an unregistered code, or to 31 against the payable's expense lines of 30 and 60) and the
// second's own column, then the second cancelled. The master's Cancel gives up every change but
// the cancellation: the second is still cancelled in the module, and stored so with its old
// column. The master's Post refuses the changes by its checks and, once they pass, stores them,
// the second instalment cancelled with its own column.
HostRow CancelledRow(const Kind& kind, bool post, bool transaction) {
  const std::string tag = Tagged(std::string(kind.table) + (post ? "-post" : "-cancel"), transaction);
  auto host = [keep = kind.keep, tag, post, transaction](daruz::IFinanceiro& f) {
    const Record r = keep(f);
    r.append(daruz::FromUtf8(tag), true);
    if (transaction) f.StartTransaction();
    r.edit();
    r.change();
    r.first();
    r.next();
    r.own();
    std::string answer = Saved(r.cancelInstalment);
    if (post) {
      answer += ", " + RefusalLine(r.post);
      r.fix();
      answer += ", " + Saved(r.post);
    } else {
      r.cancel();
    }
    answer += ", listed " + r.listed();
    if (transaction) f.Commit();
    return answer;
  };
  const bool payable = kind.table == "VCP";
  const std::string own = kind.table == "VCR" ? "2" : "T2";
  std::string listed = "30 60c", stored = "30:-:a 60:-:c, 90=90";
  if (post) {
    listed = payable ? "31 60c" : "25 60c 5";
    stored = payable ? "31:-:a 60:" + own + ":c, 91=91" : "25:-:a 5:-:a 60:" + own + ":c, 90=90";
  }
  return {kind.name + std::string(", cancelled, then the master's ") + (post ? "Post" : "Cancel") +
              InTransaction(transaction),
          host, "saved, " + (post ? kind.refusal + ", saved, " : std::string()) + "listed " + listed,
          StoredInstalments(kind, tag) + " || ', ' || " + StoredSums(kind, tag), stored};
}

// A stored record's second instalment has its value edited (60 to 61) and is cancelled with a
// motive; the master's Cancel gives the edit up and keeps the cancellation whole: the instalment is
// stored cancelled, with its motive, at its stored value.
HostRow CancelledAsStoredRow(const Kind& kind) {
  const std::string tag = std::string(kind.table) + "-motive";
  auto host = [keep = kind.keep, tag](daruz::IFinanceiro& f) {
    const Record r = keep(f);
    r.append(daruz::FromUtf8(tag), true);
    r.edit();
    r.first();
    r.next();
    r.value(61);
    std::string answer = Saved(r.cancelInstalment);
    r.cancel();
    return answer + ", listed " + r.listed();
  };
  return {kind.name + std::string(", its value edited and the instalment cancelled, then the master's Cancel"), host,
          "saved, listed 30 60c",
          StoredOf(kind.table,
                   "cast(VALOR as integer) || ':' || coalesce(cast(MOTCANCEL as varchar(20)), '-') || ':' || "
                   "iif(DTCANCEL is null, 'a', 'c')",
                   kind.parent, kind.master, "DOCUMENTO", tag),
          "30:-:a 60:Motivo:c"};
}

// A new record's second instalment cancelled before the record is stored: its audit row is
// written at once, the cancellation waits for the master's Post, which stores it with the row.
HostRow CancelOfANewRow(const Kind& kind, bool transaction) {
  const std::string tag = Tagged(std::string(kind.table) + "-new", transaction);
  auto host = [keep = kind.keep, tag, transaction](daruz::IFinanceiro& f) {
    const Record r = keep(f);
    if (transaction) f.StartTransaction();
    r.append(daruz::FromUtf8(tag), false);
    r.last();
    std::string answer = Saved(r.cancelInstalment);
    answer += ", " + Saved(r.post);
    answer += ", listed " + r.listed();
    if (transaction) f.Commit();
    return answer;
  };
  return {kind.name + std::string(", a new record's cancelled") + InTransaction(transaction), host,
          "saved, saved, listed 30 60c",
          StoredInstalments(kind, tag) + " || ', ' || " +
              AuditRows("CANCEL" + kind.table, "C", kind.master, "DOCUMENTO", tag),
          "30:-:a 60:-:c, 1"};
}

// The cancellation refused at its audit row beside an edit of the first instalment's own column:
// nothing of it is stored nor pending (the second instalment is active in the module), and the
// master's Post stores the edit alone.
HostRow RefusedCancelRow(const Kind& kind, bool transaction) {
  const std::string tag = Tagged(std::string(kind.table) + "-refused", transaction);
  auto host = [keep = kind.keep, tag, transaction](daruz::IFinanceiro& f) {
    const Record r = keep(f);
    r.append(daruz::FromUtf8(tag), true);
    if (transaction) f.StartTransaction();
    r.edit();
    r.first();
    r.own();
    r.next();
    std::string answer = RefusedByRule(r.cancelInstalment);
    answer += ", listed " + r.listed();
    answer += ", " + Saved(r.post);
    if (transaction) f.Commit();
    return answer;
  };
  const std::string own = kind.table == "VCR" ? "2" : "T2";
  return {kind.name + std::string(", a cancellation refused") + InTransaction(transaction), host,
          "refused, listed 30 60, saved", StoredInstalments(kind, tag), "30:" + own + ":a 60:-:a"};
}

// isql-fb's rows of the payable tagged Tag: instalments, expense lines, documents, its VALOR and
// the audit rows of its instalments' deletions.
std::string StoredPayable(const std::string& tag) {
  const auto stored = [&tag](const std::string& table, const std::string& column) {
    return StoredList(table, column, "CPG_CODIGO", "CPG", "DOCUMENTO", tag);
  };
  return stored("VCP", "VALOR") + " || ', ' || " + stored("DCP", "VALOR") + " || ', ' || " +
         stored("CPD", "SEQUENCIAL") + " || ', ' || (select cast(VALOR as integer) from CPG where DOCUMENTO = '" +
         tag + "') || ', ' || " + AuditRows("VCP", "E", "CPG", "DOCUMENTO", tag) + " || ' deleted'";
}

// A stored payable of rows 30 and 60 is edited: its first instalment and expense line changed to
// 31, rows of 90 added to each module (a document too); then the stored second row of each module
// is deleted. The master's Cancel gives up the edits, the new rows and the deletions of the
// instalment and the expense line, and keeps the document's and the instalment's audit row; its
// Post stores the rest, its VALOR the sum of its stored instalments and expense lines.
HostRow PayableDeleteRow(bool post, bool transaction) {
  const std::string tag = Tagged(post ? "CPG-delete-post" : "CPG-delete-cancel", transaction);
  auto host = [tag, post, transaction](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    p.Append(daruz::FromUtf8(tag));
    p.payable->Post();
    if (transaction) f.StartTransaction();
    p.payable->Edit(false);
    p.instalments->First();
    EditValue(*p.instalments, 31);
    p.expenses->First();
    EditValue(*p.expenses, 31);
    p.Add(90, kApril2024 + 60, u"4.01", u"02");
    std::string answer = p.DeleteSeconds();
    if (post)
      answer += ", " + Saved([&] { p.payable->Post(); });
    else
      p.payable->Cancel();
    answer += ", listed " + p.ListedRows();
    if (transaction) f.Commit();
    return answer;
  };
  return {std::string("a payable's rows deleted, then its ") + (post ? "Post" : "Cancel") + InTransaction(transaction),
          host,
          post ? "saved saved saved, saved, listed 31 90, 31 90, 1 3" : "saved saved saved, listed 30 60, 30 60, 1",
          StoredPayable(tag), post ? "31 90, 31 90, 1 3, 121, 1 deleted" : "30 60, 30 60, 1, 90, 1 deleted"};
}

// A new payable's second row of each module deleted before the payable is stored: nothing is
// raised nor written but the instalment's audit row, the rows leave the modules, and the payable's
// Post stores the others.
HostRow NewPayableDeleteRow(bool transaction) {
  const std::string tag = Tagged("CPG-delete-new", transaction);
  auto host = [tag, transaction](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    if (transaction) f.StartTransaction();
    p.Append(daruz::FromUtf8(tag));
    std::string answer = p.DeleteSeconds();
    answer += ", listed " + p.ListedRows();
    answer += ", " + Saved([&] { p.payable->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  return {"a new payable's rows deleted" + InTransaction(transaction), host,
          "saved saved saved, listed 30, 30, 1, saved", StoredPayable(tag), "30, 30, 1, 30, 1 deleted"};
}

// The payment term's modules.
struct TermModules {
  IPtr<daruz::IPrazoDePagamento> term;
  IPtr<daruz::IParcelasDoPrazoDePagamento> instalments;

  explicit TermModules(daruz::IFinanceiro& f) : term(f.GetPrazoDepagamento()), instalments(term->GetParcelas()) {}

  void Add(int days) const {
    instalments->Append();
    instalments->SetPrazo(days);
    instalments->Post();
  }
  void Append(const std::u16string& tag) const {
    term->Append();
    term->SetNome(tag);
    Add(30);
    Add(60);
  }
  // The term's instalments of 30, 31, 60 and 90 days its module holds (it has no moves).
  std::string ListedRows() const {
    std::string listed;
    for (const int days : {30, 31, 60, 90})
      if (instalments->Find(term->GetCodigo(), days)) listed += (listed.empty() ? "" : " ") + std::to_string(days);
    return listed;
  }
  // To the instalment of Days among those the module holds.
  void Go(int days) const { instalments->Find(term->GetCodigo(), days); }
};

// isql-fb's instalments of the term named Tag and the audit rows of their deletions.
std::string StoredTerm(const std::string& tag) {
  return StoredList("PPP", "PRAZO", "TPP_CODIGO", "TPP", "NOME", tag) + " || ', ' || " +
         AuditRows("PPP", "E", "TPP", "NOME", tag) + " || ' deleted'";
}

// A stored term of instalments 30 and 60 is edited: the first changed to 31, one of 90 added;
// then the stored 60 is deleted. The term's Cancel keeps only the deletion; its Post stores the
// rest.
HostRow TermDeleteRow(bool post, bool transaction) {
  const std::string tag = Tagged(post ? "Prazo post" : "Prazo cancel", transaction);
  auto host = [tag, post, transaction](daruz::IFinanceiro& f) {
    const TermModules t(f);
    t.Append(daruz::FromUtf8(tag));
    t.term->Post();
    if (transaction) f.StartTransaction();
    t.term->Edit();
    t.Go(30);
    t.instalments->Edit();
    t.instalments->SetPrazo(31);
    t.instalments->Post();
    t.Add(90);
    t.Go(60);
    std::string answer = Saved([&] { t.instalments->Delete(); });
    if (post)
      answer += ", " + Saved([&] { t.term->Post(); });
    else
      t.term->Cancel();
    answer += ", listed " + t.ListedRows();
    if (transaction) f.Commit();
    return answer;
  };
  return {std::string("a term's instalment deleted, then its ") + (post ? "Post" : "Cancel") +
              InTransaction(transaction),
          host, post ? "saved, saved, listed 31 90" : "saved, listed 30", StoredTerm(tag),
          post ? "31 90, 1 deleted" : "30, 1 deleted"};
}

// A new term's instalment of 60 deleted before the term is stored: nothing written nor raised, and
// the term's Post stores the other.
HostRow NewTermDeleteRow(bool transaction) {
  const std::string tag = Tagged("Prazo new", transaction);
  auto host = [tag, transaction](daruz::IFinanceiro& f) {
    const TermModules t(f);
    if (transaction) f.StartTransaction();
    t.Append(daruz::FromUtf8(tag));
    t.Go(60);
    std::string answer = Saved([&] { t.instalments->Delete(); });
    answer += ", listed " + t.ListedRows();
    answer += ", " + Saved([&] { t.term->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  return {"a new term's instalment deleted" + InTransaction(transaction), host, "saved, listed 30, saved",
          StoredTerm(tag), "30, 0 deleted"};
}

// Inside the host's transaction a stored payable's first instalment is cancelled and its second
// deleted; the host's Rollback takes both back: the module lists both rows active again, and the
// payable's next save stores them as they were.
HostRow RolledBackRow() {
  const std::string tag = "CPG-rollback";
  auto host = [tag](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    p.Append(daruz::FromUtf8(tag));
    p.payable->Post();
    f.StartTransaction();
    p.payable->Edit(false);
    p.instalments->First();
    std::string answer = Saved([&] { p.instalments->CancelarVencimento(kApril2024 + 10, u"Motivo"); });
    p.instalments->Next();
    answer += " " + Saved([&] { p.instalments->Delete(); });
    f.Rollback();
    answer += ", listed " + Listed<daruz::IVencimentosaPagar>(*p.instalments, [](auto& m) {
                return Number(m.GetValor()) + (m.GetDtCancel() != 0 ? "c" : "");
              });
    answer += ", " + Saved([&] {
      p.payable->Edit(false);
      p.payable->Post();
    });
    return answer;
  };
  const Kind& payable = Kinds().back();
  return {"a payable's instalments cancelled and deleted, then the host's Rollback", host,
          "saved saved, listed 30 60, saved", StoredInstalments(payable, tag) + " || ', ' || " + StoredSums(payable, tag),
          "30:-:a 60:-:a, 90=90"};
}

// The payable instalments the facade hands out alone, on a stored payable's instalment of 60: its
// title edited and posted, then its CancelarVencimento writes the module's whole cache, the title
// with the cancellation.
HostRow AloneCancelRow() {
  const std::string tag = "VCP-alone";
  auto host = [tag](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    p.Append(daruz::FromUtf8(tag));
    p.payable->Post();
    IPtr<daruz::IVencimentosaPagar> alone = f.GetVencimentosaPagar();
    std::string answer = Found(alone->Find(p.payable->GetCodigo(), kApril2024 + 30, 1));
    alone->Edit();
    alone->SetTitulo(u"T2");
    alone->Post();
    return answer + " " + Saved([&] { alone->CancelarVencimento(kApril2024 + 10, u"Motivo"); });
  };
  return {"the instalments handed out alone, a title edited, then the instalment cancelled", host, "1 saved",
          StoredInstalments(Kinds().back(), tag), "30:-:a 60:T2:c"};
}

// isql-fb's count of the rows of Table.
std::string Count(const std::string& table) { return "(select count(*) from " + table + ")"; }

// A Delete of a child with no row selected: of a payable found with no document, expense line or
// instalment stored, of a new payable and of a term found without instalments, and of the modules
// the facade hands out alone before any Find. Each refuses with the system's own message and
// writes nothing.
std::vector<HostRow> NoneSelectedRows() {
  const std::string refusal = "Exception Nenhum registro selecionado para alteração/exclusão.";
  // A stored payable of class 4.01 with no row at all (another program stored it so), and a term.
  const auto payable = [](daruz::IFinanceiro& f) {
    IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
    p->Find(u"P0");
    return p;
  };
  const auto term = [](daruz::IFinanceiro& f) {
    IPtr<daruz::IPrazoDePagamento> t = f.GetPrazoDepagamento();
    t->Find(u"T0");
    return t;
  };
  const auto newPayable = [](daruz::IFinanceiro& f) {
    IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
    AppendHostPayable(*p, u"CPG-none");
    return p;
  };
  const auto row = [&refusal](const std::string& name, std::function<void(daruz::IFinanceiro&)> remove,
                              const std::string& table) {
    return HostRow{name, [remove](daruz::IFinanceiro& f) { return ClassAndMessage([&] { remove(f); }); }, refusal,
                   Count(table), "0"};
  };
  return {
      row("the documents of a payable without rows", [payable](auto& f) { payable(f)->GetDocContasaPagar()->Delete(); },
          "CPD"),
      row("the expense lines of a payable without rows",
          [payable](auto& f) { payable(f)->GetDespesasaPagar()->Delete(); }, "DCP"),
      row("the instalments of a payable without rows",
          [payable](auto& f) { payable(f)->GetVencimentosaPagar()->Delete(); }, "VCP"),
      row("the documents of a new payable", [newPayable](auto& f) { newPayable(f)->GetDocContasaPagar()->Delete(); },
          "CPD"),
      row("the instalments of a term without instalments", [term](auto& f) { term(f)->GetParcelas()->Delete(); },
          "PPP"),
      row("the documents handed out alone", [](auto& f) { f.GetDocContasaPagar()->Delete(); }, "CPD"),
      row("the expense lines handed out alone", [](auto& f) { f.GetDespesasaPagar()->Delete(); }, "DCP"),
      row("the payable instalments handed out alone", [](auto& f) { f.GetVencimentosaPagar()->Delete(); }, "VCP"),
      row("the term instalments handed out alone", [](auto& f) { f.GetParcelasDoPrazoDePagamento()->Delete(); },
          "PPP"),
  };
}

class OwnRowWriteHost : public HostRowsTest {};

TEST_F(OwnRowWriteHost, AnInstalmentsCancellationWritesItsOwnRowAlone) {
  std::vector<HostRow> rows;
  for (const bool transaction : {false, true}) {
    for (const Kind& kind : Kinds()) {
      for (const bool post : {false, true}) rows.push_back(CancelledRow(kind, post, transaction));
      rows.push_back(CancelOfANewRow(kind, transaction));
    }
  }
  for (const Kind& kind : Kinds()) rows.push_back(CancelledAsStoredRow(kind));
  ExpectRows(kRows, rows);
}

TEST_F(OwnRowWriteHost, AChildsDeleteWritesItsOwnRowAloneAndNothingForARowNotStored) {
  std::vector<HostRow> rows;
  for (const bool transaction : {false, true}) {
    for (const bool post : {false, true}) {
      rows.push_back(PayableDeleteRow(post, transaction));
      rows.push_back(TermDeleteRow(post, transaction));
    }
    rows.push_back(NewPayableDeleteRow(transaction));
    rows.push_back(NewTermDeleteRow(transaction));
  }
  rows.push_back(RolledBackRow());
  ExpectRows(kRows, rows);
}

TEST_F(OwnRowWriteHost, AModuleHandedOutAloneWritesItsWholeCache) {
  ExpectRows(kRows, {AloneCancelRow()});
}

TEST_F(OwnRowWriteHost, ADeleteWithNoRowSelectedSaysSo) {
  ExpectRows(kRows +
                 "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, DOCUMENTO, "
                 "  DTEMISSAO, VALOR, VALORBRUTO, EXPORTAXW) "
                 "  values ('01', 'P0', '01', '000001', '4.01', '01', 'D0', '2024-03-01', 0, 0, 0);"
                 "insert into TPP (EMP_CODIGO, CODIGO, NOME) values ('01', 'T0', 'Sem parcelas');",
             NoneSelectedRows());
}

TEST_F(OwnRowWriteHost, ARefusedCancellationChangesNothing) {
  std::vector<HostRow> rows;
  for (const bool transaction : {false, true})
    for (const Kind& kind : Kinds()) rows.push_back(RefusedCancelRow(kind, transaction));
  ExpectRows(kRefusal, rows);
}

}  // namespace
