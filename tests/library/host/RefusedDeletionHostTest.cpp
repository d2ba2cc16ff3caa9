// Deletions the database refuses beside changes still pending in the same modules, through the
// public header alone, outside the host's transaction and inside it: the refused deletion alone is
// taken back (the row is current again, an unsaved insert too), every other pending row stays, and
// the master's next save stores them all. Each answer of the library is checked against isql-fb on
// the same database, once the facade has closed it.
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
// P2 (P2 may go negative) and stock centre X; and rules of the database that refuse every deletion
// of a payable's instalment, expense line or document, of a requisition and of a stock issue, and
// the audit row of a deleted payable, payment-term instalment, receivable or sales order, or of a
// deleted instalment titled "RECUSAR".
const std::string kRefusal = std::string(kHostCompanyRows) +
                             "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) "
                             "  values ('01', '000001', 'Grafica Ipe', '11444777000161');"
                             "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Material', 'S');"
                             "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Frete', 'S');"
                             "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 0);"
                             "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P2', 'Tinta', 1);"
                             "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Central');"
                             "create exception E_RECUSA 'Recusado pela regra do banco';"
                             "set term ^ ;"
                             "create trigger VCP_RECUSA for VCP before delete as begin exception E_RECUSA; end^"
                             "create trigger DCP_RECUSA for DCP before delete as begin exception E_RECUSA; end^"
                             "create trigger CPD_RECUSA for CPD before delete as begin exception E_RECUSA; end^"
                             "create trigger RIT_RECUSA for RIT before delete as begin exception E_RECUSA; end^"
                             "create trigger SIT_RECUSA for SIT before delete as begin exception E_RECUSA; end^"
                             "create trigger AUD_RECUSA for AUD before insert as begin "
                             "  if (new.OPERACAO = 'E' and (new.MODULO in ('CPG', 'PPP', 'CRE', 'PEV') or "
                             "      (new.MODULO = 'VCP' and new.DADOS containing 'NUMTIT=RECUSAR'))) then "
                             "    exception E_RECUSA; "
                             "end^"
                             "set term ; ^";

// "refused" when Action raised the rule's refusal; "done" when it raised nothing.
std::string Refused(const std::function<void()>& action) {
  try {
    action();
  } catch (const daruz::Exception& e) {
    return e.Message().find(u"Recusado pela regra do banco") != std::u16string::npos ? "refused"
                                                                                        : "raised " + U8(e.Message());
  }
  return "done";
}

// "saved" when Save raised nothing, else its message.
std::string Saved(const std::function<void()>& save) {
  try {
    save();
  } catch (const daruz::Exception& e) {
    return "raised " + U8(e.Message());
  }
  return "saved";
}

std::string Number(double value) { return std::to_string(static_cast<long long>(value)); }

// What a child module lists, row by row, as Value reads each.
template <class Module>
std::string Listed(Module& module, const std::function<double(Module&)>& value) {
  std::string listed;
  for (module.First(); !module.Eof(); module.Next()) listed += (listed.empty() ? "" : " ") + Number(value(module));
  return listed;
}

// isql-fb's list of Column of the rows of Table whose Parent column holds the code of the record of
// Master whose Tag column is Tag, in ascending order of Column.
std::string StoredList(const std::string& table, const std::string& column, const std::string& parent,
                       const std::string& master, const std::string& tag, const std::string& value) {
  return "(select coalesce(list(V, ' '), '') from (select cast(" + column + " as integer) as V from " + table +
         " where " + parent + " = (select CODIGO from " + master + " where " + tag + " = '" + value +
         "') order by 1))";
}

// The payable's instalment of 100, expense line of 100 and document are stored; the host edits the
// payable and adds a second of each (50, 50 and a document), all pending, then deletes the first
// of each module, which the database refuses: each module lists both rows still, and the payable's
// Post stores them all.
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
    p->Append();
    p->SetCodigoFornecedor(u"000001");
    p->SetEstabelecimento(u"01");
    p->SetDespesa(u"");
    p->SetCentroResultados(u"01");
    p->SetDocumento(daruz::FromUtf8(tag));
    p->SetEmissao(kMarch2024);
    p->SetOrigem(u"O");
    add(100, kApril2024, u"4.01");
    p->Post();
    if (transaction) f.StartTransaction();
    p->Edit(false);
    add(50, kApril2024 + 30, u"4.02");
    std::string answer;
    answer += Refused([&] {
      instalments->First();
      instalments->Delete();
    });
    answer += " " + Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& m) { return m.GetValor(); });
    answer += ", " + Refused([&] {
      expenses->First();
      expenses->Delete();
    });
    answer += " " + Listed<daruz::IDespesasaPagar>(*expenses, [](auto& m) { return m.GetValor(); });
    answer += ", " + Refused([&] {
      documents->First();
      documents->Delete();
    });
    answer += " " + Listed<daruz::IDocContasaPagar>(*documents, [](auto& m) { return m.GetSequencial(); });
    answer += ", " + Saved([&] { p->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  const auto stored = [&tag](const std::string& table, const std::string& column) {
    return StoredList(table, column, "CPG_CODIGO", "CPG", "DOCUMENTO", tag);
  };
  return {"a payable's rows" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused 100 50, refused 100 50, refused 1 2, saved",
          stored("VCP", "VALOR") + " || ', ' || " + stored("DCP", "VALOR") + " || ', ' || " +
              stored("CPD", "SEQUENCIAL"),
          "50 100, 50 100, 1 2"};
}

// The payable's instalment of 100 is stored; the host edits the payable, adds an instalment of 77
// titled "RECUSAR" and deletes it unsaved, which the database refuses at its audit row: the
// instalment is current again, pending, and the payable's Post stores it.
HostRow UnsavedInstalmentRow(bool transaction) {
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
    p->Append();
    p->SetCodigoFornecedor(u"000001");
    p->SetEstabelecimento(u"01");
    p->SetDespesa(u"4.01");
    p->SetCentroResultados(u"01");
    p->SetDocumento(daruz::FromUtf8(tag));
    p->SetEmissao(kMarch2024);
    p->SetOrigem(u"O");
    add(100, kApril2024, u"1");
    p->Post();
    if (transaction) f.StartTransaction();
    p->Edit(false);
    add(77, kApril2024 + 30, u"RECUSAR");
    std::string answer = Refused([&] { instalments->Delete(); });
    answer += ", current " + Number(instalments->GetValor());
    answer += ", " + Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& m) { return m.GetValor(); });
    answer += ", " + Saved([&] { p->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  return {"an unsaved instalment" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused, current 77, 100 77, saved", StoredList("VCP", "VALOR", "CPG_CODIGO", "CPG", "DOCUMENTO", tag),
          "77 100"};
}

// A payment term with its instalment of 30 days stored; the host edits the term, changes the
// instalment to 31 days and adds one of 60, then deletes that unsaved one, which the database
// refuses at its audit row after the instalments' changes were written: the instalment of 60 is
// current again, the change to 31 pending still, and the term's Post stores both.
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
    std::string answer = Refused([&] { instalments->Delete(); });
    answer += ", current " + std::to_string(instalments->GetPrazo());
    answer += ", " + Saved([&] { term->Post(); });
    if (transaction) f.Commit();
    return answer;
  };
  return {"a payment term's instalment" + std::string(transaction ? ", in the host's transaction" : ""), host,
          "refused, current 60, saved", StoredList("PPP", "PRAZO", "TPP_CODIGO", "TPP", "NOME", tag), "31 60"};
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
    std::string answer = Refused([&] { r->Delete(); });
    answer += r->GetCodigo() == code ? ", current" : ", not current";
    answer += ", " + Listed<daruz::IServicosaReceber>(*services, [](auto& m) { return m.GetValor(); });
    answer += ", " + Listed<daruz::IVencimentosaReceber>(*instalments, [](auto& m) { return m.GetValor(); });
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
    std::string answer = Refused([&] { order->Delete(); });
    answer += order->GetPEV_Codigo() == code ? ", current" : ", not current";
    answer += ", " + Listed<daruz::IServicosPedidoDeVenda>(*services, [](auto& m) { return m.GetValor(); });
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
                              p->Append();
                              p->SetCodigoFornecedor(u"000001");
                              p->SetEstabelecimento(u"01");
                              p->SetDespesa(u"4.01");
                              p->SetCentroResultados(u"01");
                              p->SetDocumento(tag);
                              p->SetEmissao(kMarch2024);
                              p->SetOrigem(u"O");
                              add(1);
                              p->Post();
                            },
                            add, [p] { return p->GetCodigo(); },
                            [instalments] {
                              return Listed<daruz::IVencimentosaPagar>(*instalments,
                                                                       [](auto& m) { return m.GetValor(); });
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
                                                                     [](auto& m) { return m.GetQuantidade(); });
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
                              return Listed<daruz::IItensSaida>(*items, [](auto& m) { return m.GetQuantidade(); });
                            },
                            [s] { s->Delete(); },
                            [s] {
                              s->Edit();
                              s->Post();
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
    std::string answer = Refused(m.erase);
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

class RefusedDeletionHost : public LoadedLibraryTest {};

TEST_F(RefusedDeletionHost, ARefusedDeletionTakesBackItselfAloneAndThePendingRowsAreSavedAfter) {
  EmbeddedDatabase database(SchemaScripts() + kRefusal);
  std::vector<HostRow> rows;
  for (const bool transaction : {false, true}) {
    rows.push_back(PayableRow(transaction));
    rows.push_back(UnsavedInstalmentRow(transaction));
    rows.push_back(PaymentTermRow(transaction));
    rows.push_back(ReceivableRow(transaction));
    rows.push_back(SalesOrderRow(transaction));
    for (const Master& master : Masters()) rows.push_back(MasterRow(master, transaction));
  }
  const std::vector<std::string> answers = HostAnswers(database.Path(), rows);
  database.Detach();
  ExpectRowAnswers(rows, answers, IsqlAnswers(database.Path(), rows));
}

}  // namespace
