// The child modules of a master module that a host keeps, through the public header alone: after
// each step that makes another record current (a save, Find, Append, Cancel, Open, Delete) they
// list that record's rows and no other, so an edit made through them reaches that record alone.
// What they list is checked against the rows the database holds for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

// Beside the plain host company's rows: result centre 01, services 1, 2 and 9 in modality 01,
// CFOP codes 1, 2, 3 and 9 (the items' marks), products P1 and P2 (P2 may go negative), stock
// centres X and Y; and a rule of the database that refuses a customer or payment term named
// "Recusar".
const std::string kCompany =
    kHostPlainCompanyRows +
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Impressao');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '2', 'Arte');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '9', 'Acabamento');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
    "insert into CFOP (CODIGO, NOME) values ('1', 'Um');"
    "insert into CFOP (CODIGO, NOME) values ('2', 'Dois');"
    "insert into CFOP (CODIGO, NOME) values ('3', 'Tres');"
    "insert into CFOP (CODIGO, NOME) values ('9', 'Nove');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 0);"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P2', 'Tinta', 1);"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Central');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'Y', 'Filial');"
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger CLI_RECUSA for CLI before insert or update as begin"
    "  if (new.NOME = 'Recusar') then exception E_RECUSA; end^"
    "create trigger TPP_RECUSA for TPP before insert or update as begin"
    "  if (new.NOME = 'Recusar') then exception E_RECUSA; end^"
    "set term ; ^";

// A TDateTime counts days from 30/12/1899, so whole numbers step by day: kMarch2024 + 1 is 45353,
// 02/03/2024. The payable case relies on this to give its two records different days.
constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024

// Text and Number carry a mark into a text column and back: 9 becomes "9" and reads as 9 again. An
// empty column reads as 0, a mark no test gives, so a row without its mark shows up as a
// difference. Text that does not begin with a number makes stoi throw.
std::u16string Text(int value) { return daruz::FromUtf8(std::to_string(value)); }
int Number(const std::u16string& text) { return text.empty() ? 0 : std::stoi(daruz::ToUtf8(text)); }

// Each child row carries a mark, a number its record gives it: what a module lists is the sorted
// marks of its rows.
using Marks = std::vector<int>;

// A child module as the host reaches it from its kept master.
struct Child {
  const char* name;
  // Its table, the column of its record's code, and the SQL of a row's mark.
  std::string table, recordColumn, mark;
  // The marks of the rows it lists.
  std::function<Marks()> listed;
  // Append of a row of its record with that mark (columns filled, Post).
  std::function<void(int)> append;
  // Its first row's mark becomes Mark: Edit, the column, Post.
  std::function<void(int)> editFirst;
};

// A child with moves, whose rows get Fill's columns and a mark that Get and Set read and write.
template <class M>
Child Navigable(const char* name, std::string table, std::string recordColumn, std::string mark, IPtr<M> module,
                std::function<void(M&)> fill, std::function<int(M&)> get, std::function<void(M&, int)> set) {
  // The values follow the order of Child's fields, since the braces fill them by position. Each
  // function holds its own copy of the module's pointer, so all three work on the one module taken
  // from the master at the start; taking it again at each call would hide a module left on an
  // earlier record's rows.
  return {name,
          std::move(table),
          std::move(recordColumn),
          std::move(mark),
          [module, get] {
            // The walk leaves the module past its last row, so whoever edits afterwards has to
            // move it first. Sorting makes the result independent of the order in which the module
            // keeps its rows.
            Marks marks;
            for (module->First(); !module->Eof(); module->Next()) marks.push_back(get(*module));
            std::sort(marks.begin(), marks.end());
            return marks;
          },
          [module, fill, set](int m) {
            // The mark is set after the common columns, so that nothing fill writes can replace
            // it, and before Post, which ends the row. The master must already be in an append or
            // edit of its own; its Post comes later, from the test.
            module->Append();
            fill(*module);
            set(*module, m);
            module->Post();
          },
          [module, set](int m) {
            // First is needed because an earlier listing may have left the module at its end. In
            // the tests a record has one row in each child, so changing the first row changes its
            // whole list, {2} to {9}.
            module->First();
            module->Edit();
            set(*module, m);
            module->Post();
          }};
}

// A master module got once from the facade and kept.
struct Master {
  // The order matters: the tests append and edit the children from first to last, so a child that
  // hangs on another one has to come after it.
  std::vector<Child> children;
  // Append of record Number (1 or 2) with its own columns; its child rows follow.
  std::function<void(int)> append;
  // All of these act on whatever record is current in the kept module; none takes a code. A test
  // that wants a given record edited or removed has to make it current through finds first.
  std::function<void()> edit, post, cancel, remove;
  // Empty for a module without Open.
  std::function<void()> open;
  // Each way of finding record Number, whose code is Code.
  std::vector<std::pair<const char*, std::function<void(int, const std::u16string&)>>> finds;
  // Read anew at each call, as the current record changes from step to step. The tests take an
  // empty code to mean that no stored record is current.
  std::function<std::u16string()> code;
  // Each way of having the appended record's save refused that gives the record up (a master
  // whose refused save keeps the record for correction has none).
  std::vector<std::pair<const char*, std::function<void()>>> refusals;
};

// Edit, Post, Cancel and Delete of Master's module.
template <class M>
void EditActions(Master& master, IPtr<M> module) {
  // Each action keeps its own copy of the pointer and calls the method without arguments. A module
  // whose Edit is called with one, such as the payable's, sets its four actions itself.
  master.edit = [module] { module->Edit(); };
  master.post = [module] { module->Post(); };
  master.cancel = [module] { module->Cancel(); };
  master.remove = [module] { module->Delete(); };
}

// A stock document's module, its header filled by Header: items of product P2 without batch (Item
// fills the rest), their quantity the mark.
template <class Document, class Items>
Master StockDocument(IPtr<Document> document, IPtr<Items> items, std::string itemsTable, std::string recordColumn,
                      std::string quantity, std::function<void(Document&)> header,
                     std::function<void(Items&)> item = [](Items&) {}) {
  // The stock documents differ in their table and column names, in the header and at times in an
  // extra item column; those come in as parameters and the rest is shared here. The returned
  // Master holds the document and items pointers inside its functions.
  Master m;
  // The quantity is cut to an integer both in the SQL and in the getter below. The marks are whole
  // numbers, so the two sides agree: a quantity of 2 gives mark 2 in both.
  m.children = {Navigable<Items>(
      "items", itemsTable, recordColumn, "cast(" + quantity + " as integer)", items,
      [item](Items& i) {
        // P2 is the product allowed to go negative, which lets a document take out stock that no
        // entry brought in. The extra item step runs last, so it may override these columns, but
        // the quantity is set after it.
        i.SetItem(u"P2");
        i.SetLOT_Sequencial(0);
        item(i);
      },
      [](Items& i) { return static_cast<int>(i.GetQuantidade()); },
      [](Items& i, int v) { i.SetQuantidade(v); })};
  // The number is ignored: two documents of a case have equal headers and are told apart by their
  // codes and by their items' quantities, 1 and 2. The date is set before header runs, so a header
  // can change it.
  m.append = [document, header](int) {
    document->Append();
    document->SetData(kMarch2024);
    header(*document);
  };
  EditActions(m, document);
  m.open = [document] { document->Open(); };
  // Finding goes by code, so the number is unused; finds has one signature for all masters because
  // some searches need the number instead.
  m.finds = {{"Find", [document](int, const std::u16string& code) { document->Find(code); }}};
  m.code = [document] { return document->GetCodigo(); };
  return m;
}

// The CNPJ of customer Number.
std::u16string Cnpj(int number) { return number == 1 ? u"11222333000181" : u"60746948000112"; }

struct Case {
  const char* module;
  // Takes the master and its child modules from the facade once and returns functions bound to
  // them. Each call builds a separate Master, so a test calls it once per case and keeps the
  // result through all its steps.
  std::function<Master(daruz::IFinanceiro&)> keep;
};

// The list is built on the first call and then shared by the tests. It holds no module: keep
// receives the facade of the running test, so nothing here outlives that test's database.
const std::vector<Case>& Cases() {
  using namespace daruz;
  static const std::vector<Case> cases = {
      {"receivable",
       [](IFinanceiro& f) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         // Held in a local because two children come from it: the services themselves and their
         // commissions. The services stand before the commissions in the list, so a record's
         // service row has been posted by the time its commission is appended.
         IPtr<IServicosaReceber> services = r->GetServicosaReceber();
         Master m;
         // Services 100 and items 50 are the instalments' 150 (nothing withheld) and the
         // apportionments'.
         m.children = {
             Navigable<IVencimentosaReceber>(
                 "instalments", "VDR", "CRE_CODIGO", "cast(TITULO as integer)", r->GetVencimentosaReceber(),
                 [](IVencimentosaReceber& v) {
                   // This instalment, the cheque one and the card one are worth 50 each, together
                   // the 150 that the services and items add up to. A change to one amount has to
                   // be balanced in the others.
                   v.SetVencimento(kApril2024);
                   v.SetValor(50);
                 },
                 [](IVencimentosaReceber& v) { return Number(v.GetTitulo()); },
                 [](IVencimentosaReceber& v, int n) { v.SetTitulo(Text(n)); }),
             Navigable<IVencimentosChequesaReceber>(
                 "cheque instalments", "VHR", "CRE_CODIGO", "cast(TITULAR as integer)",
                 r->GetVencimentosChequesaReceber(),
                 [](IVencimentosChequesaReceber& v) {
                   v.SetVencimento(kApril2024);
                   v.SetValor(50);
                 },
                 [](IVencimentosChequesaReceber& v) { return Number(v.GetTitular()); },
                 [](IVencimentosChequesaReceber& v, int n) { v.SetTitular(Text(n)); }),
             Navigable<IVencimentosCartoesaReceber>(
                 "card instalments", "VCR", "CRE_CODIGO", "cast(TAD_VALOR as integer)",
                 r->GetVencimentosCartoesaReceber(),
                 [](IVencimentosCartoesaReceber& v) {
                   v.SetVencimento(kApril2024);
                   v.SetValor(50);
                 },
                 [](IVencimentosCartoesaReceber& v) { return static_cast<int>(v.GetTAD_Valor()); },
                 [](IVencimentosCartoesaReceber& v, int n) { v.SetTAD_Valor(n); }),
             Navigable<IServicosaReceber>(
                 "services", "SCR", "CRE_CODIGO", "cast(SER_CODIGO as integer)", services,
                 [](IServicosaReceber& s) {
                   // The mark is the service code itself, so each mark used has to exist in SER: 1
                   // and 2 for the saved records and 9 for the edit. A new mark in the tests needs
                   // a new service among the company's rows.
                   s.SetModalidade(u"01");
                   s.SetValor(100);
                 },
                 [](IServicosaReceber& s) { return Number(s.GetServico()); },
                 [](IServicosaReceber& s, int n) { s.SetServico(Text(n)); }),
             Navigable<IComissionadosServicosaReceber>(
                 "services' commissions", "CSR", "CRE_CODIGO", "cast(PERCENTUAL as integer)",
                 services->GetComissionadosServicosaReceber(), [](IComissionadosServicosaReceber&) {},
                 [](IComissionadosServicosaReceber& c) { return static_cast<int>(c.GetPercentualComissao()); },
                 [](IComissionadosServicosaReceber& c, int n) { c.SetPercentualComissao(n); }),
             Navigable<IItensaReceber>(
                 "items", "ICR", "CRE_CODIGO", "cast(CFOP_CODIGO as integer)", r->GetItensaReceber(),
                 [](IItensaReceber& i) {
                   // The mark goes to the CFOP code, which has rows for the marks in the same way.
                   // One unit at 50 gives the items' share of the 150.
                   i.SetItem(u"P1");
                   i.SetQuantidade(1);
                   i.SetValor(50);
                 },
                 [](IItensaReceber& i) { return Number(i.GetCFOP_Codigo()); },
                 [](IItensaReceber& i, int n) { i.SetCFOP_Codigo(Text(n)); }),
             Navigable<IRateiosaReceber>(
                 "apportionments", "RRR", "CRE_CODIGO", "cast(cast(OBS as varchar(10)) as integer)",
                 r->GetRateiosaReceber(),
                 [](IRateiosaReceber& a) {
                   // One row carries the full 150, so the apportionment stays equal to the total.
                   // Its mark is the note, which the SQL reads through varchar(10): a mark has to
                   // be digits alone and no longer than ten characters.
                   a.SetEstabelecimento(u"01");
                   a.SetCentroDeResultados(u"01");
                   a.SetReceita(u"3.02");
                   a.SetValor(150);
                 },
                 [](IRateiosaReceber& a) { return Number(a.GetObservacao()); },
                 [](IRateiosaReceber& a, int n) { a.SetObservacao(Text(n)); })};
         m.append = [r](int n) {
           r->Append();
           r->SetCliente(u"45723174000110");
           r->SetEstabelecimento(u"01");
           r->SetReceita(u"3.02");
           r->SetCentroResultados(u"01");
           // The number goes into the document, NF-1 and NF-2, so the two receivables differ there
           // as well as in their children's marks.
           r->SetDocumento(u"NF-" + Text(n));
           r->SetEmissao(kMarch2024);
         };
         EditActions(m, r);
         m.open = [r] { r->Open(); };
         m.finds = {{"Find", [r](int, const std::u16string& code) { r->Find(code); }}};
         m.code = [r] { return r->GetCodigo(); };
         return m;
       }},
      {"payable",
       [](IFinanceiro& f) {
         IPtr<IContasaPagar> p = f.GetContasaPagar();
         Master m;
         m.children = {
             Navigable<IVencimentosaPagar>(
                 "instalments", "VCP", "CPG_CODIGO", "cast(NUMTIT as integer)", p->GetVencimentosaPagar(),
                 [](IVencimentosaPagar& v) {
                   // The instalment's 100 equals the single expense's 100 below; the two amounts
                   // have to change together.
                   v.SetVencimento(kApril2024);
                   v.SetValor(100);
                 },
                 [](IVencimentosaPagar& v) { return Number(v.GetTitulo()); },
                 [](IVencimentosaPagar& v, int n) { v.SetTitulo(Text(n)); }),
             Navigable<IDespesasaPagar>(
                 "expenses", "DCP", "CPG_CODIGO", "cast(cast(OBS as varchar(10)) as integer)", p->GetDespesasaPagar(),
                 [](IDespesasaPagar& e) {
                   e.SetDespesa(u"4.01");
                   e.SetEstabelecimento(u"01");
                   e.SetCentroResultados(u"01");
                   e.SetValor(100);
                 },
                 [](IDespesasaPagar& e) { return Number(e.GetObs()); },
                 [](IDespesasaPagar& e, int n) { e.SetObs(Text(n)); }),
             Navigable<IDocContasaPagar>(
                 "documents", "CPD", "CPG_CODIGO", "cast(cast(OBSERVACAO as varchar(10)) as integer)",
                 p->GetDocContasaPagar(), [](IDocContasaPagar& d) { d.SetData(kMarch2024); },
                 [](IDocContasaPagar& d) { return Number(d.GetObservacao()); },
                 [](IDocContasaPagar& d, int n) { d.SetObservacao(Text(n)); })};
         // Record N is issued on day N of March, so that the open payable of a day is one.
         m.append = [p](int n) {
           // Record 1 is dated 45352 + 1 - 1, the first of March, and record 2 is dated 45353, the
           // second.
           AppendHostPayable(*p, u"NF-" + Text(n), u"4.01", kMarch2024 + n - 1);
         };
         // Edit is called with an argument here, so these four are written out instead of coming
         // from EditActions, which calls it with none.
         m.edit = [p] { p->Edit(false); };
         m.post = [p] { p->Post(); };
         m.cancel = [p] { p->Cancel(); };
         m.remove = [p] { p->Delete(); };
         m.open = [p] { p->Open(); };
         m.finds = {{"Find", [p](int, const std::u16string& code) { p->Find(code); }},
                    {"FindContasaPagarEmAberto", [p](int n, const std::u16string&) {
                       // The day is worked out exactly as in the append above; the two formulas
                       // have to stay the same, or the search for record 1 would look at a day on
                       // which it was not issued. The code is unused, as this search goes by date.
                       p->FindContasaPagarEmAberto(u"000001", kMarch2024 + n - 1);
                     }}};
         m.code = [p] { return p->GetCodigo(); };
         return m;
       }},
      {"posting",
       [](IFinanceiro& f) {
         IPtr<ILancamentos> l = f.GetLancamento();
         Master m;
         m.children = {Navigable<IRateioLancamentos>(
             "apportionments", "RDL", "LAN_CODIGO", "cast(cast(HISTORICO as varchar(10)) as integer)",
             l->GetRateioLancamentos(),
             [](IRateioLancamentos& a) {
               // Nature and amount repeat those the posting gets below, E and 100, so that its one
               // apportionment covers it in full.
               a.SetEstabelecimento(u"01");
               a.SetCentroResultados(u"01");
               a.SetReceitaDespesa(u"3.02");
               a.SetNatureza(u"E");
               a.SetValor(100);
             },
             [](IRateioLancamentos& a) { return Number(a.GetHistorico()); },
             [](IRateioLancamentos& a, int n) { a.SetHistorico(Text(n)); })};
         // The number is unused: both postings get the same columns and differ in their code and
         // in the mark of their apportionment.
         m.append = [l](int) {
           l->Append();
           l->SetEstabelecimento(u"01");
           l->SetData(kMarch2024);
           l->SetNatureza(u"E");
           l->SetValor(100);
         };
         EditActions(m, l);
         m.open = [l] { l->Open(); };
         m.finds = {{"Find", [l](int, const std::u16string& code) { l->Find(code); }}};
         m.code = [l] { return l->GetCodigo(); };
         return m;
       }},
      {"customer",
       [](IFinanceiro& f) {
         IPtr<ICliente> c = f.GetCliente();
         Master m;
         m.children = {Navigable<IServicosCliente>(
             "services", "SCL", "CLI_CODIGO", "cast(cast(OBS as varchar(10)) as integer)", c->GetServicosCliente(),
             [](IServicosCliente& s) {
               // Service 1 and modality 01 come from the company's rows and are the same for both
               // customers, so the note alone tells their rows apart.
               s.SetServico(u"1");
               s.SetEstabelecimento(u"01");
               s.SetModalidade(u"01");
             },
             [](IServicosCliente& s) { return Number(s.GetObservacao()); },
             [](IServicosCliente& s, int n) { s.SetObservacao(Text(n)); })};
         m.append = [c](int n) {
           // Name and CNPJ follow the number, because a second customer with the first one's CNPJ
           // is one of the refusals below. Number 3 gets the same CNPJ as number 2; that is no
           // conflict here, as the test cancels record 3 without saving it.
           c->Append();
           c->SetNome(u"Cliente " + Text(n));
           c->SetCNPJCPF(Cnpj(n));
         };
         EditActions(m, c);
         // FindCodigo stands first on purpose: the test uses the first entry to go back to the
         // second record by its code. The other search goes by CNPJ and so takes the number. Open
         // is left unset for this module, and the test skips that step.
         m.finds = {{"FindCodigo", [c](int, const std::u16string& code) { c->FindCodigo(code); }},
                    {"Find", [c](int n, const std::u16string&) { c->Find(Cnpj(n)); }}};
         m.code = [c] { return c->GetCodigo(); };
         // Its query is read again.
         m.refusals = {{"a name the database refuses", [c] { c->SetNome(u"Recusar"); }},
                       {"the first customer's CNPJ", [c] { c->SetCNPJCPF(Cnpj(1)); }}};
         return m;
       }},
      {"stock issue",
       [](IFinanceiro& f) {
         IPtr<ISaidas> d = f.GetSaidas();
         return StockDocument<ISaidas, IItensSaida>(d, d->GetItensSaida(), "ISI", "SIT_CODIGO", "QTDE",
                                                    [](ISaidas& s) { s.SetCentroDeEstoque(u"X"); });
       }},
      {"stock entry",
       [](IFinanceiro& f) {
         // The one stock document here that passes an item step: its rows get a conversion factor
         // of 1 besides product, batch and quantity.
         IPtr<IEntradas> d = f.GetEntradas();
         return StockDocument<IEntradas, IItensEntrada>(
             d, d->GetItensEntrada(), "IEN", "ENT_CODIGO", "QUANTIDADE",
             [](IEntradas& e) { e.SetCentroDeEstoque(u"X"); },
             [](IItensEntrada& i) { i.SetFatorConversao(1); });
       }},
      {"stock transfer",
       [](IFinanceiro& f) {
         IPtr<ITransferenciaEstoque> d = f.GetTransferenciaEstoque();
         return StockDocument<ITransferenciaEstoque, IItensTransferenciaEstoque>(
             d, d->GetItensTransferenciaEstoque(), "ITE", "TES_CODIGO", "QUANTIDADE",
             [](ITransferenciaEstoque& t) {
               // Origin and destination are two different centres, X and Y, both among the
               // company's rows.
               t.SetCentroDeEstoqueOrigem(u"X");
               t.SetCentroDeEstoqueDestino(u"Y");
             });
       }},
      {"purchase return",
       [](IFinanceiro& f) {
         IPtr<IDevolucoesEntrada> d = f.GetDevolucoesEntrada();
         return StockDocument<IDevolucoesEntrada, IItensDevolucoesEntrada>(
             d, d->GetItensDevolucao(), "IDF", "DIF_CODIGO", "QTDE",
             [](IDevolucoesEntrada& r) { r.SetCentroDeEstoque(u"X"); });
       }},
      {"sales return",
       [](IFinanceiro& f) {
         IPtr<IDevolucoesSaida> d = f.GetDevolucoesSaida();
         return StockDocument<IDevolucoesSaida, IItensDevolucoesSaida>(
             d, d->GetItensDevolucoesSaida(), "IDI", "DIC_CODIGO", "QTDE",
             [](IDevolucoesSaida& r) { r.SetCentroDeEstoque(u"X"); });
       }},
      {"requisition",
       [](IFinanceiro& f) {
         IPtr<IRequisicoes> r = f.GetRequisicoes();
         Master m;
         m.children = {Navigable<IItensRequisicao>(
             "items", "IRE", "RIT_CODIGO", "cast(cast(OBSERVACAO as varchar(10)) as integer)",
             r->GetItensRequisicao(),
             [](IItensRequisicao& i) {
               // Product and quantity are the same in both requisitions; the note holds the mark
               // that tells their rows apart.
               i.SetItem(u"P1");
               i.SetQuantidade(1);
             },
             [](IItensRequisicao& i) { return Number(i.GetOBS()); },
             [](IItensRequisicao& i, int n) { i.SetOBS(Text(n)); })};
         m.append = [r](int) {
           r->Append();
           r->SetEstabelecimento(u"01");
           r->SetCentroDeResultados(u"01");
           r->SetData(kMarch2024);
         };
         EditActions(m, r);
         m.open = [r] { r->Open(); };
         m.finds = {{"Find", [r](int, const std::u16string& code) { r->Find(code); }}};
         m.code = [r] { return r->GetCodigo(); };
         return m;
       }},
      {"payment term",
       [](IFinanceiro& f) {
         IPtr<IPrazoDePagamento> t = f.GetPrazoDepagamento();
         IPtr<IParcelasDoPrazoDePagamento> instalments = t->GetParcelas();
         Master m;
         // Its instalments module has no moves: it shows its current row alone, the term in days
         // the mark.
         m.children = {{"instalments", "PPP", "TPP_CODIGO", "PRAZO",
                        [instalments] {
                          // An empty term code is taken to mean that there is no current row,
                          // giving an empty list; otherwise the list has exactly one mark.
                          // Comparing it with the database therefore works only while a term has a
                          // single instalment, as the tests give it.
                          return instalments->GetTPP_Codigo().empty() ? Marks{} : Marks{instalments->GetPrazo()};
                        },
                        [instalments](int n) {
                          instalments->Append();
                          instalments->SetPrazo(n);
                          instalments->Post();
                        },
                        [instalments](int n) {
                          // There is no First to call, so the edit falls on the current row. With
                          // one instalment per term that is also its first.
                          instalments->Edit();
                          instalments->SetPrazo(n);
                          instalments->Post();
                        }}};
         m.append = [t](int n) {
           // The name has to differ from "Recusar", which the database's trigger turns down; the
           // refusal below sets exactly that name to make the save fail.
           t->Append();
           t->SetNome(u"Prazo " + Text(n));
         };
         EditActions(m, t);
         m.finds = {{"Find", [t](int, const std::u16string& code) { t->Find(code); }}};
         m.code = [t] { return t->GetCodigo(); };
         m.refusals = {{"a name the database refuses", [t] { t->SetNome(u"Recusar"); }}};
         return m;
       }},
      {"outgoing invoice",
       [](IFinanceiro& f) {
         IPtr<INotasFiscaisSaida> i = f.GetNotasFiscaisSaida();
         Master m;
         m.children = {Navigable<IItensNotaFiscalSaida>(
             "lines", "PNF", "NFS_CODIGO", "cast(UNIDADE as integer)", i->GetItensNotaFiscalSaida(),
             [](IItensNotaFiscalSaida& l) {
               // The unit, a text column, holds the mark as digits, since the SQL casts it to an
               // integer. One unit at 10 matches the 10 given to FillHostInvoice below, so change
               // both together.
               l.SetItem(u"P1");
               l.SetQUANTIDADE(1);
               l.SetValor(10);
             },
             [](IItensNotaFiscalSaida& l) { return Number(l.GetUNIDADE()); },
             [](IItensNotaFiscalSaida& l, int n) { l.SetUNIDADE(Text(n)); })};
         m.append = [i](int) {
           i->Append();
           FillHostInvoice(*i, 10);
         };
         EditActions(m, i);
         m.open = [i] { i->Open(); };
         m.finds = {{"Find", [i](int, const std::u16string& code) { i->Find(code); }}};
         m.code = [i] { return i->GetCODIGO(); };
         return m;
       }},
      {"sales order",
       [](IFinanceiro& f) {
         IPtr<IPedidoDeVenda> o = f.GetPedidoDeVenda();
         Master m;
         m.children = {
             Navigable<IServicosPedidoDeVenda>(
                 "services", "SPV", "PEV_CODIGO", "cast(cast(OBSERVACAO as varchar(10)) as integer)",
                 o->GetServicosPedidoDeVenda(),
                 [](IServicosPedidoDeVenda& s) {
                   // Service 1 and modality 01 are among the company's rows. The mark sits in the
                   // note, so it needs no row in another table.
                   s.SetSER_Codigo(u"1");
                   s.SetMDS_Codigo(u"01");
                   s.SetQTDSERVICOS(1);
                   s.SetValor(100);
                 },
                 [](IServicosPedidoDeVenda& s) { return Number(s.GetObservacao()); },
                 [](IServicosPedidoDeVenda& s, int n) { s.SetObservacao(Text(n)); }),
             Navigable<IItensPedidoDeVenda>(
                 "items", "IPV", "PEV_CODIGO", "cast(COMPDESCRICAO as integer)", o->GetItensPedidoDeVenda(),
                 [](IItensPedidoDeVenda& i) {
                   // Here the mark goes into the complementary text COMPDESCRICAO, leaving
                   // product, quantity and value equal in both orders.
                   i.SetPRO_Codigo(u"P1");
                   i.SetQTDE(1);
                   i.SetValor(10);
                 },
                 [](IItensPedidoDeVenda& i) { return Number(i.GetCOMPDESCRICAO()); },
                 [](IItensPedidoDeVenda& i, int n) { i.SetCOMPDESCRICAO(Text(n)); })};
         m.append = [o](int) {
           o->Append();
           o->SetEST_Codigo(u"01");
           o->SetCLI_Codigo(u"000001");
           o->SetData(kMarch2024);
         };
         EditActions(m, o);
         m.open = [o] { o->Open(); };
         m.finds = {{"Find", [o](int, const std::u16string& code) { o->Find(code); }}};
         m.code = [o] { return o->GetPEV_Codigo(); };
         return m;
       }},
  };
  return cases;
}

// Each test gets a fixture, and so a database and facade, of its own. Within a test all the cases
// share them, and rows saved by one case are still there for the next; the checks therefore go by
// the current record's code and not by what a whole table holds.
class ChildrenHost : public LoadedLibraryTest {
 protected:
  // Runs after the members are built, so the database file already exists when the facade opens
  // it.
  void SetUp() override { facade_ = OpenFacade(database_.Path()); }

  // The marks of the rows the database holds for the record Code ("" for a new one: none).
  Marks Stored(const Child& child, const std::u16string& code) {
    // The rows are gathered into one text because QueryText hands back a single value. Marks 2 and
    // 1 may come as "2 1" and end up as {1, 2}. The query reads the child's table directly and not
    // through the module, so the module is checked against an independent source.
    const std::string list = database_.QueryText("select list(m, ' ') from (select " + child.mark + " as m from " +
                                                 child.table + " where EMP_CODIGO = '01' and " + child.recordColumn +
                                                 " = '" + daruz::ToUtf8(code) + "')");
    Marks marks;
    // LIST over no rows gives null, which arrives as this text and stands for an empty list.
    if (list == "<null>") return marks;
    std::istringstream numbers(list);
    // Reading stops at the end of the text; the spaces between marks are skipped. LIST promises no
    // order, hence the sort, which matches the one in the modules' listing.
    for (int mark; numbers >> mark;) marks.push_back(mark);
    std::sort(marks.begin(), marks.end());
    return marks;
  }

  // Each child module lists the rows of the master's current record, those the database holds.
  void ExpectCurrentRecordsRows(Master& m, const char* step) {
    // The code is asked once, before the children are walked, and all of them are held to it. Call
    // this only when the children have no changes waiting for the master's save, since the
    // database would not hold those yet.
    const std::u16string code = m.code();
    for (const Child& child : m.children) {
      SCOPED_TRACE(child.name);
      // A failed EXPECT lets the loop go on, so one run names every child that lists other rows.
      // If record 2 is current and a child still shows record 1's row, the message sets {1}
      // against {2}.
      EXPECT_EQ(child.listed(), Stored(child, code)) << "after " << step << " (record \"" << daruz::ToUtf8(code)
                                                     << "\")";
    }
  }

  // Appends record Number with one row of mark Number in each child module, and saves it.
  static std::u16string Save(Master& m, int number) {
    // The master's append opens the record the child rows belong to, and its Post saves them all,
    // so the children go in between. The code is read after Post, when the record has been saved.
    m.append(number);
    for (const Child& child : m.children) child.append(number);
    m.post();
    return m.code();
  }

  // Declared before facade_, so it is built first and destroyed last: the facade is released while
  // the database is still there.
  EmbeddedDatabase database_{SchemaScripts() + kCompany};
  daruz::IPtr<daruz::IFinanceiro> facade_;
};

// A kept master's children kept the rows of the record saved before the current one: listed
// under it, edited through it and stored into the earlier record by the current one's save.
TEST_F(ChildrenHost, AKeptMastersChildrenHoldTheCurrentRecordsRowsAfterEachStep) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.module);
    Master m = c.keep(*facade_);
    // An exception of the library ends this case alone; the loop then goes on with the next
    // module.
    try {
      const std::u16string first = Save(m, 1);
      const std::u16string second = Save(m, 2);
      // Fatal, because equal codes would make the checks below compare a record with itself and
      // pass without showing anything.
      ASSERT_NE(first, second);
      ExpectCurrentRecordsRows(m, "the second record's Post");

      // The host edits the second record's rows as its children show them.
      std::vector<Marks> firstsRows;
      // Taken before the edit, in the order of m.children, so that index i below means the same
      // child in both lists.
      for (const Child& child : m.children) firstsRows.push_back(Stored(child, first));
      m.edit();
      // 9 is the mark of neither record. Had a child kept the first record's row, the edit would
      // turn that record's {1} into {9} or put a further row into the second one; the two checks
      // after the save cover both outcomes.
      for (const Child& child : m.children) child.editFirst(9);
      m.post();
      for (std::size_t i = 0; i < m.children.size(); ++i) {
        SCOPED_TRACE(m.children[i].name);
        EXPECT_EQ(Stored(m.children[i], first), firstsRows[i]) << "the first record's rows changed";
        EXPECT_EQ(Stored(m.children[i], second), Marks{9});
      }

      // The second record is made current before each search, so that finding the first one really
      // changes the record. Without that, a second way of finding would start on the first record
      // already and its check would prove little.
      const auto& findSecond = m.finds.front().second;
      for (const auto& [name, find] : m.finds) {
        findSecond(2, second);
        find(1, first);
        EXPECT_EQ(m.code(), first) << name;
        ExpectCurrentRecordsRows(m, name);
      }
      // No child rows are added to record 3, and it is not saved, so each child has to be empty
      // here. One that still shows the row of the first record, found just before, fails.
      m.append(3);
      ExpectCurrentRecordsRows(m, "Append");
      m.cancel();
      // Each search above ends on the first record, so that is the one Cancel has to return to.
      EXPECT_EQ(m.code(), first) << "Cancel makes the record before the new one current again";
      ExpectCurrentRecordsRows(m, "Cancel");
      if (m.open) {
        m.open();
        // Which record Open makes current is left free: the check asks the master for its code
        // afterwards and expects that record's rows.
        ExpectCurrentRecordsRows(m, "Open");
      }
      // Delete removes the current record, so the second one has to be found again first; the
      // first record stays in the database for the cases that follow.
      findSecond(2, second);
      ExpectCurrentRecordsRows(m, "the second record's Find");
      m.remove();
      EXPECT_EQ(m.code(), u"") << "the deleted record was the only one found";
      ExpectCurrentRecordsRows(m, "Delete");
    } catch (const daruz::Exception& e) {
      // The module's trace is still in scope here, so the failure names the case that threw.
      ADD_FAILURE() << e.what();
    }
  }
}

// A refused save gave its new record up (or read the query again) and left the children holding
// its rows under the record now current.
TEST_F(ChildrenHost, ARefusedSaveThatGivesItsRecordUpLeavesTheChildrenOfTheRecordNowCurrent) {
  for (const Case& c : Cases()) {
    Master m = c.keep(*facade_);
    // Of the cases above, the customer and the payment term list refusals; the others are passed
    // over.
    if (m.refusals.empty()) continue;
    SCOPED_TRACE(c.module);
    try {
      // Gives the master a saved record before the refusals, and gives the CNPJ refusal a customer
      // to clash with.
      Save(m, 1);
      for (const auto& [name, refuse] : m.refusals) {
        SCOPED_TRACE(name);
        m.append(2);
        for (const Child& child : m.children) child.append(2);
        // Comes after the children's rows are posted, so that the save fails with rows of record 2
        // already held by them.
        refuse();
        // The macro catches the exception itself, so the check that follows still runs; a Post
        // that goes through is reported as a failure.
        EXPECT_THROW(m.post(), daruz::Exception);
        // The master's code tells which record is current now. If that is record 1, a child has to
        // list {1}; one still holding the refused record's row would list {2}.
        ExpectCurrentRecordsRows(m, "the refused Post");
        // Each round starts with its own Append, so whatever this one left open is closed first.
        m.cancel();
      }
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
