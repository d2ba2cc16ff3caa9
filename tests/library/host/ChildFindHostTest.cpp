// A child handed out by its master works on its master's current rows, through the public header
// alone: its Find and Open keep the rows pending for the master's Post (a posted edit and a posted
// insert) and the master's Post stores them once; a Find of another record's row has the master
// read that record while nothing is pending, through a fresh module and a kept one, and is refused
// while the master edits a record or holds pending rows, nothing of it stored and nothing dropped;
// the master's own Find of another record gives the pending rows up, and is refused, as its Open
// is, while a child row is unposted; a Find of a set and each
// ApplyUpdates entry are refused while rows are pending, and Find, Open and ApplyUpdates while a
// row is unposted, nothing lost; a Find tells rows apart by every key column, and one of a child
// the facade hands out alone answers false for a code no statement could hold. Each answer is
// checked against isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024

// Beside the plain host company's rows: result centres 01 to 03, modality 01 with the services
// (and CFOP codes) the rows name, seller 0001, stock centres X and Y, and products that may go
// negative: P1 to P3 for the rows, PA to PE for one stock document each, Q00001 and Q00002 for
// two sales orders.
const std::string kRows = [] {
  std::string rows =
      kHostPlainCompanyRows +
      "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
      "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Vendedor');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Central');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'Y', 'Filial');";
  for (const char* centre : {"01", "02", "03"})
    rows += "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '" + std::string(centre) + "', 'Centro');";
  // The numbers the rows take serve as their services' and items' CFOP codes.
  for (const char* number : {"1", "2", "9", "30", "31", "60", "61", "90", "99"})
    rows += "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '" + std::string(number) + "', 'Servico');"
            "insert into CFOP (CODIGO, NOME) values ('" + std::string(number) + "', 'Operacao');";
  for (const char* product : {"P1", "P2", "P3", "PA", "PB", "PC", "PD", "PE", "Q00001", "Q00002"})
    rows += "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', '" + std::string(product) +
            "', 'Produto', 1);";
  return rows;
}();

std::u16string Text(int value) { return daruz::FromUtf8(std::to_string(value)); }

// A child module as the host reaches it from its kept master, and that master.
struct Kept {
  // The master: Append of record Tag with the rows it needs beside the child's, Find, Edit, Post,
  // Cancel, Delete and its current code.
  std::function<void(int tag)> append;
  std::function<void(const std::u16string&)> find;
  std::function<void()> edit, post, cancel, remove;
  // Its Open (a new record's empty set); empty where it has none.
  std::function<void()> openRecord;
  std::function<std::u16string()> code;
  // The child: Append of a row with that mark carrying Share (1 or 0) of its record's amount,
  // posted when Post; Edit of the current row to a mark, posted; Edit left unposted; Post and
  // Cancel of its row; its first row (Find of the stored first where it has no moves); the number
  // of rows it lists.
  std::function<void(int mark, int share, bool post)> appendRow;
  std::function<void(int mark)> editRow;
  std::function<void()> editUnposted, postRow, cancelRow;
  std::function<void(const std::u16string& code)> first;
  std::function<int()> listed;
  // Find of a stored record's row 1 or 2 (marked 30 and 60 when saved) by its every key, Open and
  // ApplyUpdates<table>; empty where the child has none.
  std::function<bool(const std::u16string& code, int row)> findRow;
  std::function<bool()> open;
  std::function<void()> applyUpdates;
  // A selection of a set of the stored record's rows (both marked); empty where the child has none.
  std::function<bool()> selectSet;
};

// The child's part of Kept for a module M whose rows get Fill's columns and their mark through Mark.
template <class M>
void Child(Kept& k, IPtr<M> m, std::function<void(M&, int mark, int share)> fill,
           std::function<void(M&, int mark)> mark) {
  k.appendRow = [m, fill, mark](int n, int share, bool post) {
    m->Append();
    fill(*m, n, share);
    mark(*m, n);
    if (post) m->Post();
  };
  k.editRow = [m, mark](int n) {
    m->Edit();
    mark(*m, n);
    m->Post();
  };
  k.editUnposted = [m] { m->Edit(); };
  k.postRow = [m] { m->Post(); };
  k.cancelRow = [m] { m->Cancel(); };
  if constexpr (requires { m->First(); }) {
    k.first = [m](const std::u16string&) { m->First(); };
    k.listed = [m] {
      int n = 0;
      for (m->First(); !m->Eof(); m->Next()) ++n;
      return n;
    };
  }
  if constexpr (requires { m->Open(); }) k.open = [m] { return m->Open(); };
}

// Find, Edit, Post, Cancel and Delete of the master M.
template <class M>
void Master(Kept& k, IPtr<M> m) {
  k.find = [m](const std::u16string& code) { m->Find(code); };
  k.edit = [m] { m->Edit(); };
  k.post = [m] { m->Post(); };
  k.cancel = [m] { m->Cancel(); };
  k.remove = [m] { m->Delete(); };
  if constexpr (requires { m->Open(); }) k.openRecord = [m] { m->Open(); };
}

// A receivable whose child under test is Child: beside that child's rows, a service of 100 (unless
// the child holds the services) and a plain instalment of the total (unless it holds instalments).
enum class OfReceivable { Instalments, Services, Items, Other };

Kept Receivable(IPtr<daruz::IContasaReceber> r, OfReceivable child) {
  Kept k;
  Master(k, r);
  k.code = [r] { return r->GetCodigo(); };
  k.append = [r, child](int tag) {
    r->Append();
    r->SetCliente(u"45723174000110");
    r->SetEstabelecimento(u"01");
    r->SetReceita(u"3.02");
    r->SetCentroResultados(u"01");
    r->SetDocumento(u"NF-" + Text(tag));
    r->SetEmissao(kMarch2024);
    if (child != OfReceivable::Services) {
      IPtr<daruz::IServicosaReceber> s = r->GetServicosaReceber();
      s->Append();
      s->SetServico(u"1");
      s->SetModalidade(u"01");
      s->SetValor(100);
      s->Post();
    }
    if (child != OfReceivable::Instalments) {
      IPtr<daruz::IVencimentosaReceber> v = r->GetVencimentosaReceber();
      v->Append();
      v->SetVencimento(kApril2024);
      v->SetValor(child == OfReceivable::Items ? 150 : 100);  // the items add 50
      v->Post();
    }
  };
  return k;
}

// A payable with a plain instalment of 100 beside its rows, unless its instalments are the child.
Kept Payable(IPtr<daruz::IContasaPagar> p, bool instalments) {
  Kept k;
  Master(k, p);
  k.code = [p] { return p->GetCodigo(); };
  k.append = [p, instalments](int tag) {
    AppendHostPayable(*p, u"NF-" + Text(tag));
    if (instalments) return;
    IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
    v->Append();
    v->SetVencimento(kApril2024);
    v->SetValor(100);
    v->Post();
  };
  return k;
}

// A stock document in centre X (a transfer's origin) whose items move Product, their quantity
// the mark; Apply is its items' ApplyUpdates<table>.
template <class Document, class Items>
Kept Stock(IPtr<Document> d, IPtr<Items> items, const std::u16string& product, void (Items::*apply)(),
           std::function<void(Items&)> item = [](Items&) {}) {
  Kept k;
  Master(k, d);
  k.code = [d] { return d->GetCodigo(); };
  k.append = [d](int) {
    d->Append();
    d->SetData(kMarch2024);
    if constexpr (requires { d->SetCentroDeEstoqueOrigem(u""); }) {
      d->SetCentroDeEstoqueOrigem(u"X");
      d->SetCentroDeEstoqueDestino(u"Y");
    } else {
      d->SetCentroDeEstoque(u"X");
    }
  };
  Child<Items>(
      k, items,
      [product, item](Items& i, int, int) {
        i.SetItem(product);
        i.SetLOT_Sequencial(0);
        item(i);
      },
      [](Items& i, int n) { i.SetQuantidade(n); });
  k.findRow = [items](const std::u16string& code, int row) { return items->Find(code, row); };
  k.applyUpdates = [items, apply] { ((*items).*apply)(); };
  return k;
}

// A sales order of customer 000001.
Kept SalesOrder(IPtr<daruz::IPedidoDeVenda> o) {
  Kept k;
  Master(k, o);
  k.code = [o] { return o->GetPEV_Codigo(); };
  k.append = [o](int) {
    o->Append();
    o->SetEST_Codigo(u"01");
    o->SetCLI_Codigo(u"000001");
    o->SetData(kMarch2024);
  };
  return k;
}

// One of the children a master hands out.
struct Case {
  const char* name;
  // The descriptions of the child's table and of its master's, as the refusals name them.
  std::string child, master;
  // The child's table, its column of the record's code and the SQL of a row's mark.
  std::string table, recordColumn, mark;
  // Its Find selects a set: the database compares a column the module does not hold.
  bool setFind;
  // It has an Open.
  bool hasOpen;
  // The kept master with its child; Product is what a stock document's items move.
  std::function<Kept(daruz::IFinanceiro&, const std::u16string& product)> keep;
};

// What a row takes by its mark: First for 30, Second for 60, Other for the one appended.
std::u16string Nth(int mark, const char16_t* first, const char16_t* second, const char16_t* other) {
  return mark == 30 ? first : mark == 60 ? second : other;
}

const std::vector<Case>& Cases() {
  using namespace daruz;
  static const std::vector<Case> cases = {
      {"receivable's plain instalments", "Vencimentos Diversos do Contas a Receber", "Contas a Receber", "VDR",
       "CRE_CODIGO", "cast(TITULO as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         IPtr<IVencimentosaReceber> v = r->GetVencimentosaReceber();
         Kept k = Receivable(r, OfReceivable::Instalments);
         Child<IVencimentosaReceber>(
             k, v,
             [](IVencimentosaReceber& i, int, int share) {
               i.SetVencimento(kApril2024);
               i.SetValor(50 * share);
             },
             [](IVencimentosaReceber& i, int n) { i.SetTitulo(Text(n)); });
         k.findRow = [v](const std::u16string& code, int row) { return v->Find(code, row); };
         return k;
       }},
      {"receivable's cheque instalments", "Vencimentos em Cheques do Contas a Receber", "Contas a Receber", "VHR",
       "CRE_CODIGO", "cast(TITULAR as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         IPtr<IVencimentosChequesaReceber> v = r->GetVencimentosChequesaReceber();
         Kept k = Receivable(r, OfReceivable::Instalments);
         Child<IVencimentosChequesaReceber>(
             k, v,
             [](IVencimentosChequesaReceber& i, int, int share) {
               i.SetVencimento(kApril2024);
               i.SetValor(50 * share);
             },
             [](IVencimentosChequesaReceber& i, int n) { i.SetTitular(Text(n)); });
         k.findRow = [v](const std::u16string& code, int row) { return v->Find(code, row); };
         return k;
       }},
      {"receivable's card instalments", "Vencimentos do Cartão do Contas a Receber", "Contas a Receber", "VCR",
       "CRE_CODIGO", "cast(TAD_VALOR as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         IPtr<IVencimentosCartoesaReceber> v = r->GetVencimentosCartoesaReceber();
         Kept k = Receivable(r, OfReceivable::Instalments);
         Child<IVencimentosCartoesaReceber>(
             k, v,
             [](IVencimentosCartoesaReceber& i, int, int share) {
               i.SetVencimento(kApril2024);
               i.SetValor(50 * share);
             },
             [](IVencimentosCartoesaReceber& i, int n) { i.SetTAD_Valor(n); });
         k.findRow = [v](const std::u16string& code, int row) { return v->Find(code, row); };
         return k;
       }},
      {"receivable's services", "Serviços do Contas a Receber", "Contas a Receber", "SCR", "CRE_CODIGO",
       "cast(SER_CODIGO as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         IPtr<IServicosaReceber> s = r->GetServicosaReceber();
         Kept k = Receivable(r, OfReceivable::Services);
         Child<IServicosaReceber>(
             k, s,
             [](IServicosaReceber& i, int, int share) {
               i.SetModalidade(u"01");
               i.SetValor(50 * share);
             },
             [](IServicosaReceber& i, int n) { i.SetServico(Text(n)); });
         k.findRow = [s](const std::u16string& code, int row) { return s->Find(code, row); };
         k.applyUpdates = [s] { s->ApplyUpdatesSCR(); };
         return k;
       }},
      {"receivable service's commissions", "Comissões do Serviços do Contas a Receber", "Serviços do Contas a Receber",
       "CSR", "CRE_CODIGO", "cast(PERCENTUAL as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         IPtr<IComissionadosServicosaReceber> c = r->GetServicosaReceber()->GetComissionadosServicosaReceber();
         Kept k = Receivable(r, OfReceivable::Other);
         Child<IComissionadosServicosaReceber>(
             k, c, [](IComissionadosServicosaReceber& i, int, int) { i.SetVendedorRepresentante(u"0001"); },
             [](IComissionadosServicosaReceber& i, int n) { i.SetPercentualComissao(n); });
         k.findRow = [c](const std::u16string& code, int row) { return c->Find(code, 1, u"0001", row); };
         return k;
       }},
      {"receivable's items", "Itens do Contas a Receber", "Contas a Receber", "ICR", "CRE_CODIGO",
       "cast(CFOP_CODIGO as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         IPtr<IItensaReceber> i = r->GetItensaReceber();
         Kept k = Receivable(r, OfReceivable::Items);
         Child<IItensaReceber>(
             k, i,
             [](IItensaReceber& m, int, int share) {
               m.SetItem(u"P1");
               m.SetQuantidade(1);
               m.SetValor(25 * share);
             },
             [](IItensaReceber& m, int n) { m.SetCFOP_Codigo(Text(n)); });
         k.findRow = [i](const std::u16string& code, int row) { return i->Find(code, row); };
         k.applyUpdates = [i] { i->ApplyUpdatesICR(); };
         return k;
       }},
      {"receivable's apportionments", "Rateio das Receitas do Contas a Receber", "Contas a Receber", "RRR",
       "CRE_CODIGO", "cast(cast(OBS as varchar(10)) as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaReceber> r = f.GetContasaReceber();
         IPtr<IRateiosaReceber> a = r->GetRateiosaReceber();
         Kept k = Receivable(r, OfReceivable::Other);
         // Each row of its own result centre: they are the rows' key.
         Child<IRateiosaReceber>(
             k, a,
             [](IRateiosaReceber& m, int mark, int share) {
               m.SetEstabelecimento(u"01");
               m.SetReceita(u"3.02");
               m.SetCentroDeResultados(Nth(mark, u"01", u"02", u"03"));
               m.SetValor(50 * share);
             },
             [](IRateiosaReceber& m, int n) { m.SetObservacao(Text(n)); });
         k.findRow = [a](const std::u16string&, int row) {
           return a->Find(u"01", u"3.02", row == 1 ? u"01" : u"02");
         };
         k.applyUpdates = [a] { a->ApplyUpdatesRRR(); };
         k.selectSet = [a] { return a->Find(u"", u"3.02", u""); };
         return k;
       }},
      {"customer's services", "Serviço do cliente", "Clientes", "SCL", "CLI_CODIGO",
       "cast(cast(OBS as varchar(10)) as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<ICliente> c = f.GetCliente();
         IPtr<IServicosCliente> s = c->GetServicosCliente();
         Kept k;
         Master(k, c);
         k.find = [c](const std::u16string& code) { c->FindCodigo(code); };
         k.code = [c] { return c->GetCodigo(); };
         k.append = [c](int tag) {
           c->Append();
           c->SetNome(u"Cliente " + Text(tag));
           c->SetCNPJCPF(u"9900" + Text(1000000000 + tag));
         };
         // Each row of its own service, numbered 1.
         Child<IServicosCliente>(
             k, s,
             [](IServicosCliente& m, int mark, int) {
               m.SetServico(Nth(mark, u"1", u"2", u"9"));
               m.SetEstabelecimento(u"01");
               m.SetModalidade(u"01");
             },
             [](IServicosCliente& m, int n) { m.SetObservacao(Text(n)); });
         k.findRow = [s](const std::u16string& code, int row) { return s->Find(code, row == 1 ? u"1" : u"2", 1); };
         return k;
       }},
      {"posting's apportionments", "Receitas/Despesas dos Lançamentos", "Lançamento", "RDL", "LAN_CODIGO",
       "cast(cast(HISTORICO as varchar(10)) as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<ILancamentos> l = f.GetLancamento();
         IPtr<IRateioLancamentos> a = l->GetRateioLancamentos();
         Kept k;
         Master(k, l);
         k.code = [l] { return l->GetCodigo(); };
         k.append = [l](int) {
           l->Append();
           l->SetEstabelecimento(u"01");
           l->SetData(kMarch2024);
           l->SetNatureza(u"E");
           l->SetValor(100);
         };
         Child<IRateioLancamentos>(
             k, a,
             [](IRateioLancamentos& m, int, int share) {
               m.SetEstabelecimento(u"01");
               m.SetCentroResultados(u"01");
               m.SetReceitaDespesa(u"3.02");
               m.SetNatureza(u"E");
               m.SetValor(50 * share);
             },
             [](IRateioLancamentos& m, int n) { m.SetHistorico(Text(n)); });
         k.findRow = [a](const std::u16string& code, int row) { return a->Find(code, row); };
         return k;
       }},
      {"payable's instalments", "Vencimento do Contas a Pagar", "Documento do Contas a Pagar", "VCP", "CPG_CODIGO",
       "cast(NUMTIT as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaPagar> p = f.GetContasaPagar();
         IPtr<IVencimentosaPagar> v = p->GetVencimentosaPagar();
         Kept k = Payable(p, true);
         Child<IVencimentosaPagar>(
             k, v,
             [](IVencimentosaPagar& m, int, int share) {
               m.SetVencimento(kApril2024);
               m.SetValor(50 * share);
             },
             [](IVencimentosaPagar& m, int n) { m.SetTitulo(Text(n)); });
         k.findRow = [v](const std::u16string& code, int row) { return v->Find(code, kApril2024, row); };
         k.selectSet = [v] { return v->FindByValue(u"11444777000161", kApril2024, 50); };
         return k;
       }},
      {"payable's expenses", "Despesas do Contas a Pagar", "Documento do Contas a Pagar", "DCP", "CPG_CODIGO",
       "cast(cast(OBS as varchar(10)) as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaPagar> p = f.GetContasaPagar();
         IPtr<IDespesasaPagar> d = p->GetDespesasaPagar();
         Kept k = Payable(p, false);
         // Each row of its own result centre: they are the rows' key.
         Child<IDespesasaPagar>(
             k, d,
             [](IDespesasaPagar& m, int mark, int share) {
               m.SetDespesa(u"4.01");
               m.SetEstabelecimento(u"01");
               m.SetCentroResultados(Nth(mark, u"01", u"02", u"03"));
               m.SetValor(50 * share);
             },
             [](IDespesasaPagar& m, int n) { m.SetObs(Text(n)); });
         k.findRow = [d](const std::u16string& code, int row) {
           return d->Find(code, u"4.01", u"01", row == 1 ? u"01" : u"02");
         };
         return k;
       }},
      {"payable's documents", "Documentos do Contas a Pagar", "Documento do Contas a Pagar", "CPD", "CPG_CODIGO",
       "cast(cast(OBSERVACAO as varchar(10)) as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IContasaPagar> p = f.GetContasaPagar();
         IPtr<IDocContasaPagar> d = p->GetDocContasaPagar();
         Kept k = Payable(p, false);
         Child<IDocContasaPagar>(
             k, d, [](IDocContasaPagar& m, int, int) { m.SetData(kMarch2024); },
             [](IDocContasaPagar& m, int n) { m.SetObservacao(Text(n)); });
         k.findRow = [d](const std::u16string& code, int row) { return d->Find(code, row); };
         return k;
       }},
      {"stock issue's items", "Itens da Saída de Material", "Saída de Material", "ISI", "SIT_CODIGO",
       "cast(QTDE as integer)", false, true,
       [](IFinanceiro& f, const std::u16string& product) {
         IPtr<ISaidas> d = f.GetSaidas();
         return Stock<ISaidas, IItensSaida>(d, d->GetItensSaida(), product, &IItensSaida::ApplyUpdatesISI);
       }},
      {"stock entry's items", "Itens da Entrada", "Entrada", "IEN", "ENT_CODIGO", "cast(QUANTIDADE as integer)", false, true,
       [](IFinanceiro& f, const std::u16string& product) {
         IPtr<IEntradas> d = f.GetEntradas();
         return Stock<IEntradas, IItensEntrada>(d, d->GetItensEntrada(), product, &IItensEntrada::ApplyUpdatesIEN,
                                                [](IItensEntrada& i) { i.SetFatorConversao(1); });
       }},
      {"stock transfer's items", "Itens da Transferência entre Centros de Estoque",
       "Transferência entre Centros de Estoque", "ITE", "TES_CODIGO", "cast(QUANTIDADE as integer)", false, true,
       [](IFinanceiro& f, const std::u16string& product) {
         IPtr<ITransferenciaEstoque> d = f.GetTransferenciaEstoque();
         return Stock<ITransferenciaEstoque, IItensTransferenciaEstoque>(
             d, d->GetItensTransferenciaEstoque(), product, &IItensTransferenciaEstoque::ApplyUpdatesITE);
       }},
      {"purchase return's items", "Itens da devolução de item para fornecedor", "Devolução de item para fornecedor",
       "IDF", "DIF_CODIGO", "cast(QTDE as integer)", false, true,
       [](IFinanceiro& f, const std::u16string& product) {
         IPtr<IDevolucoesEntrada> d = f.GetDevolucoesEntrada();
         return Stock<IDevolucoesEntrada, IItensDevolucoesEntrada>(d, d->GetItensDevolucao(), product,
                                                                   &IItensDevolucoesEntrada::ApplyUpdatesIDF);
       }},
      {"sales return's items", "Itens da devolução de item para consumo", "Devolução de item para consumo", "IDI",
       "DIC_CODIGO", "cast(QTDE as integer)", false, true,
       [](IFinanceiro& f, const std::u16string& product) {
         IPtr<IDevolucoesSaida> d = f.GetDevolucoesSaida();
         return Stock<IDevolucoesSaida, IItensDevolucoesSaida>(d, d->GetItensDevolucoesSaida(), product,
                                                               &IItensDevolucoesSaida::ApplyUpdatesIDI);
       }},
      {"requisition's items", "Itens da Requisição", "Requisição de Itens", "IRE", "RIT_CODIGO",
       "cast(cast(OBSERVACAO as varchar(10)) as integer)", true, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IRequisicoes> r = f.GetRequisicoes();
         IPtr<IItensRequisicao> i = r->GetItensRequisicao();
         Kept k;
         Master(k, r);
         k.code = [r] { return r->GetCodigo(); };
         k.append = [r](int) {
           r->Append();
           r->SetEstabelecimento(u"01");
           r->SetCentroDeResultados(u"01");
           r->SetData(kMarch2024);
         };
         // Each row of its own product: they are the rows' key.
         Child<IItensRequisicao>(
             k, i,
             [](IItensRequisicao& m, int mark, int) {
               m.SetItem(Nth(mark, u"P1", u"P2", u"P3"));
               m.SetQuantidade(1);
             },
             [](IItensRequisicao& m, int n) { m.SetOBS(Text(n)); });
         k.findRow = [i](const std::u16string& code, int row) { return i->Find(code, row); };
         k.applyUpdates = [i] { i->ApplyUpdatesIRE(); };
         return k;
       }},
      {"payment term's instalments", "Parcelas dos Prazos de Pagamento", "Tabela de Prazos de Pagamento", "PPP",
       "TPP_CODIGO", "PRAZO", false, false,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IPrazoDePagamento> t = f.GetPrazoDepagamento();
         IPtr<IParcelasDoPrazoDePagamento> p = t->GetParcelas();
         Kept k;
         Master(k, t);
         k.code = [t] { return t->GetCodigo(); };
         k.append = [t](int tag) {
           t->Append();
           t->SetNome(u"Prazo " + Text(tag));
         };
         // The term in days is the mark and the row's key; without moves, the first row is found.
         Child<IParcelasDoPrazoDePagamento>(
             k, p, [](IParcelasDoPrazoDePagamento&, int, int) {},
             [](IParcelasDoPrazoDePagamento& m, int n) { m.SetPrazo(n); });
         k.first = [p](const std::u16string& code) { p->Find(code, 30); };
         k.findRow = [p](const std::u16string& code, int row) { return p->Find(code, row == 1 ? 30 : 60); };
         return k;
       }},
      {"outgoing invoice's lines", "Parcelas das Notas Fiscais", "Notas Fiscais", "PNF", "NFS_CODIGO",
       "cast(UNIDADE as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<INotasFiscaisSaida> i = f.GetNotasFiscaisSaida();
         IPtr<IItensNotaFiscalSaida> l = i->GetItensNotaFiscalSaida();
         Kept k;
         Master(k, i);
         k.code = [i] { return i->GetCODIGO(); };
         k.append = [i](int) {
           i->Append();
           FillHostInvoice(*i, 20);
         };
         Child<IItensNotaFiscalSaida>(
             k, l,
             [](IItensNotaFiscalSaida& m, int, int share) {
               m.SetItem(u"P1");
               m.SetQUANTIDADE(1);
               m.SetValor(10 * share);
             },
             [](IItensNotaFiscalSaida& m, int n) { m.SetUNIDADE(Text(n)); });
         k.findRow = [l](const std::u16string& code, int row) { return l->Find(code, row); };
         return k;
       }},
      {"sales order's items", "Itens do Pedido de Venda", "Pedido de Venda", "IPV", "PEV_CODIGO",
       "cast(COMPDESCRICAO as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IPedidoDeVenda> o = f.GetPedidoDeVenda();
         IPtr<IItensPedidoDeVenda> i = o->GetItensPedidoDeVenda();
         Kept k = SalesOrder(o);
         Child<IItensPedidoDeVenda>(
             k, i,
             [](IItensPedidoDeVenda& m, int, int) {
               m.SetPRO_Codigo(u"P1");
               m.SetQTDE(1);
               m.SetValor(10);
             },
             [](IItensPedidoDeVenda& m, int n) { m.SetCOMPDESCRICAO(Text(n)); });
         k.findRow = [i](const std::u16string& code, int row) { return i->Find(code, row); };
         return k;
       }},
      {"sales order's services", "Serviços do Pedido de Venda", "Pedido de Venda", "SPV", "PEV_CODIGO",
       "cast(cast(OBSERVACAO as varchar(10)) as integer)", false, true,
       [](IFinanceiro& f, const std::u16string&) {
         IPtr<IPedidoDeVenda> o = f.GetPedidoDeVenda();
         IPtr<IServicosPedidoDeVenda> s = o->GetServicosPedidoDeVenda();
         Kept k = SalesOrder(o);
         Child<IServicosPedidoDeVenda>(
             k, s,
             [](IServicosPedidoDeVenda& m, int, int) {
               m.SetSER_Codigo(u"1");
               m.SetMDS_Codigo(u"01");
               m.SetQTDSERVICOS(1);
               m.SetValor(100);
             },
             [](IServicosPedidoDeVenda& m, int n) { m.SetObservacao(Text(n)); });
         k.findRow = [s](const std::u16string& code, int row) { return s->Find(code, row); };
         return k;
       }},
  };
  return cases;
}

// The case of the child of that table.
const Case& OfTable(const std::string& table) {
  for (const Case& c : Cases())
    if (c.table == table) return c;
  throw std::logic_error(table);
}

// What an operation of Case's child answered: "1" or "0" for a find or an open, "done" for the
// others; "unposted" for the refusal that names an unposted row, "pending" for the one that
// names the child's pending rows and its master, "alone" for the one of a child the facade hands
// out alone, whose rows no save stores; else "raised" and the message.
std::string Ask(const Case& c, const std::function<std::string()>& action) {
  try {
    return action();
  } catch (const daruz::Exception& e) {
    const std::string message = U8(e.Message());
    const std::string user = message.substr(0, message.find('|'));
    if (user.rfind("Há uma linha de ", 0) == 0 &&
        user.find(" não gravada: grave-a (Post) ou cancele-a (Cancel) antes.") != std::string::npos)
      return "unposted";
    if (user == "As linhas de " + c.child + " são gravadas pelo Post de " + c.master + ": grave-o ou cancele-o antes.")
      return "pending";
    if (user == "Nenhuma gravação deste módulo armazena as linhas de " + c.child + ".") return "alone";
    return "raised " + message;
  }
}

std::string Ask(const Case& c, const std::function<bool()>& find) {
  return Ask(c, std::function<std::string()>([&] { return Found(find()); }));
}

std::string Do(const Case& c, const std::function<void()>& action) {
  return Ask(c, std::function<std::string()>([&] {
    action();
    return std::string("done");
  }));
}

// A record of Kept saved with two child rows marked 30 and 60, the master's code kept in Code.
std::u16string Saved(Kept& k, int tag, std::string& code) {
  k.append(tag);
  k.appendRow(30, 1, true);
  k.appendRow(60, 1, true);
  k.post();
  code = U8(k.code());
  return k.code();
}

// Records A and B of Kept saved so (Saved), their codes kept in Codes; the master on B.
std::pair<std::u16string, std::u16string> SavedTwo(Kept& k, int tag, std::pair<std::string, std::string>& codes) {
  std::u16string a = Saved(k, tag, codes.first);
  return {std::move(a), Saved(k, tag + 1, codes.second)};
}

using Rows = HostRowTable;

// The marks of the rows Case's table holds for the record Code, in order, joined by " ".
std::string Marks(const Case& c, const std::string& code) {
  return "select list(m, ' ') from (select " + c.mark + " as m from " + c.table + " where EMP_CODIGO = '01' and " +
         c.recordColumn + " = '" + code + "' order by 1)";
}

class ChildFindHost : public HostRowsTest {};

// A stored record's rows 30 and 60: the first edited to 31 and a row 90 appended, each posted
// into the child; then the child's Find of the second (edited to 61 once found) or its Open; the
// master's Post stores every row once (a Find or Open that read the rows again would give both
// changes up, and the Post would answer success without them). A Find of a set (a requisition's
// items) is refused instead, the rows kept.
TEST_F(ChildFindHost, AChildsFindAndOpenKeepTheRowsPendingForItsMastersPost) {
  Rows table;
  int tag = 0;
  for (const Case& c : Cases()) {
    for (const bool open : {false, true}) {
      if (open && !c.hasOpen) continue;
      const int t = ++tag;
      auto code = std::make_shared<std::string>();
      auto host = [&c, open, t, code](daruz::IFinanceiro& f) {
        Kept k = c.keep(f, u"P2");
        const std::u16string saved = Saved(k, t, *code);
        k.find(saved);
        k.edit();
        k.first(saved);
        k.editRow(31);
        k.appendRow(90, 0, true);
        std::string answer;
        if (open) {
          answer = Ask(c, [&] { return k.open(); });
          answer += " " + std::to_string(k.listed());
        } else {
          answer = Ask(c, [&] { return k.findRow(saved, 2); });
          if (answer == "1") k.editRow(61);
        }
        return answer + " " + Do(c, k.post);
      };
      const bool set = !open && c.setFind;
      table.Add(std::string(c.name) + (open ? ", Open" : ", Find"), host,
                open ? "1 3 done" : set ? "pending done" : "1 done", [&c, code] { return Marks(c, *code); },
                open || set ? "31 60 90" : "31 61 90");
    }
  }
  ExpectRows(kRows, table);
}

// Two records A and B stored with rows 30 and 60; B found and edited, the child's Find of A's
// first row is refused and reads nothing: the current row, edited to 99, is B's, and A's rows
// stay as they were (a Find that read A's row would have B's Post store the edit into A, or give
// B's edit up).
TEST_F(ChildFindHost, AChildsFindOfAnotherRecordsRowIsRefusedWhileItsMasterEditsAndStoresNothingOfIt) {
  Rows table;
  int tag = 100;
  for (const Case& c : Cases()) {
    // An apportionment's key names no record: another's is the current one's.
    if (c.table == "RRR") continue;
    const int t = (tag += 2);
    auto codes = std::make_shared<std::pair<std::string, std::string>>();
    auto host = [&c, t, codes](daruz::IFinanceiro& f) {
      Kept k = c.keep(f, u"P2");
      const auto [a, b] = SavedTwo(k, t, *codes);
      k.find(b);
      k.edit();
      const std::string answer = Ask(c, [&] { return k.findRow(a, 1); });
      k.first(b);
      k.editRow(99);
      return answer + " " + Do(c, k.post);
    };
    table.Add(c.name, host, "pending done",
              [&c, codes] {
                return "select (" + Marks(c, codes->first) + ") || ' / ' || (select count(*) from " + c.table +
                       " where EMP_CODIGO = '01' and " + c.recordColumn + " = '" + codes->second + "' and " + c.mark +
                       " = 99) from rdb$database";
              },
              "30 60 / 1");
  }
  // A sales order B whose item is re-coded to an unknown product after the items' refused Find of
  // order A's item: the change is B's, refused by the registry check, and A keeps its product.
  auto codes = std::make_shared<std::pair<std::string, std::string>>();
  table.Add(
      "sales order's items, a product unknown",
      [codes](daruz::IFinanceiro& f) {
        IPtr<daruz::IPedidoDeVenda> o = f.GetPedidoDeVenda();
        IPtr<daruz::IItensPedidoDeVenda> items = o->GetItensPedidoDeVenda();
        const auto order = [&](const std::u16string& product, std::string& code) {
          o->Append();
          o->SetEST_Codigo(u"01");
          o->SetCLI_Codigo(u"000001");
          o->SetData(kMarch2024);
          items->Append();
          items->SetPRO_Codigo(product);
          items->SetQTDE(1);
          items->SetValor(10);
          items->Post();
          o->Post();
          code = U8(o->GetPEV_Codigo());
          return o->GetPEV_Codigo();
        };
        const std::u16string a = order(u"Q00001", codes->first);
        order(u"Q00002", codes->second);
        o->Edit();
        std::string answer = Ask(OfTable("IPV"), [&] { return items->Find(a, 1); });
        items->Edit();
        items->SetPRO_Codigo(u"QNOPE");
        items->Post();
        answer += " " + Refusal([&] { o->Post(); }, [&] { o->Cancel(); });
        return answer;
      },
      "pending Item QNOPE não cadastrado.",
      [codes] {
        return "select (select PRO_CODIGO from IPV where EMP_CODIGO = '01' and PEV_CODIGO = '" + codes->first +
               "') || ' ' || (select PRO_CODIGO from IPV where EMP_CODIGO = '01' and PEV_CODIGO = '" + codes->second +
               "') from rdb$database";
      },
      "Q00001 Q00002");
  ExpectRows(kRows, table);
}

// A row appended and not posted, then the first row edited and not posted: the child's Find and
// Open are refused each time, as its moves are, and nothing of the record changes.
TEST_F(ChildFindHost, AChildsFindAndOpenAreRefusedWhileItsRowIsUnposted) {
  Rows table;
  int tag = 200;
  for (const Case& c : Cases()) {
    const int t = ++tag;
    auto code = std::make_shared<std::string>();
    auto host = [&c, t, code](daruz::IFinanceiro& f) {
      Kept k = c.keep(f, u"P2");
      const std::u16string saved = Saved(k, t, *code);
      k.find(saved);
      k.edit();
      std::string answer;
      for (const bool inserted : {true, false}) {
        if (inserted) {
          k.appendRow(90, 0, false);
        } else {
          k.first(saved);
          k.editUnposted();
        }
        answer += Ask(c, [&] { return k.findRow(saved, 2); }) + " ";
        if (c.hasOpen) answer += Ask(c, [&] { return k.open(); }) + " ";
        k.cancelRow();
      }
      return answer + Do(c, k.cancel);
    };
    table.Add(c.name, host, c.hasOpen ? "unposted unposted unposted unposted done" : "unposted unposted done",
              [&c, code] { return Marks(c, *code); }, "30 60");
  }
  ExpectRows(kRows, table);
}

// With a row edited and posted into the child, a Find of a set of a receivable's apportionments
// and a payable instalment's FindByValue are refused, the rows kept for the master's Post; once
// it stored them, both select again.
TEST_F(ChildFindHost, ASetSelectionIsRefusedWhileRowsArePending) {
  Rows table;
  int tag = 300;
  for (const Case& c : Cases()) {
    if (std::string(c.table) != "RRR" && std::string(c.table) != "VCP") continue;
    const int t = ++tag;
    auto code = std::make_shared<std::string>();
    auto host = [&c, t, code](daruz::IFinanceiro& f) {
      Kept k = c.keep(f, u"P2");
      const std::u16string saved = Saved(k, t, *code);
      k.find(saved);
      k.edit();
      k.first(saved);
      k.editRow(31);
      std::string answer = Ask(c, [&] { return k.selectSet(); });
      answer += " " + Do(c, k.post);
      return answer + " " + Ask(c, [&] { return k.selectSet(); });
    };
    table.Add(c.name, host, "pending done 1", [&c, code] { return Marks(c, *code); }, "31 60");
  }
  ExpectRows(kRows, table);
}

// A stored record's rows 30 and 60 with a row 90 appended: the child's ApplyUpdates is refused
// while the row is unposted and, once posted, while it is pending; the master's Post stores it
// once, and then ApplyUpdates has nothing to do (one that took the row for stored would have the
// Post leave it out, a stock document's balance counting it all the same). A stock document's
// balance in centre X equals its items' movements.
TEST_F(ChildFindHost, EachApplyUpdatesIsRefusedWhileItsRowsArePending) {
  // The nine children with an ApplyUpdates; a stock document's items move a product of their
  // own, out of X (-1) or into it (1), their quantity in Column.
  struct Applied {
    const char* table;
    std::u16string product;
    int sign;
    const char* column;
  };
  const std::vector<Applied> applied = {{"SCR", u"", 0, ""},      {"ICR", u"", 0, ""},
                                        {"RRR", u"", 0, ""},      {"IRE", u"", 0, ""},
                                        {"ISI", u"PA", -1, "QTDE"}, {"IEN", u"PB", 1, "QUANTIDADE"},
                                        {"ITE", u"PC", -1, "QUANTIDADE"}, {"IDF", u"PD", -1, "QTDE"},
                                        {"IDI", u"PE", 1, "QTDE"}};
  Rows table;
  int tag = 400;
  for (const Case& c : Cases()) {
    for (const Applied& a : applied) {
      if (c.table != a.table) continue;
      const int t = ++tag;
      auto code = std::make_shared<std::string>();
      const std::u16string product = a.product;
      auto host = [&c, t, code, product](daruz::IFinanceiro& f) {
        Kept k = c.keep(f, product);
        const std::u16string saved = Saved(k, t, *code);
        k.find(saved);
        k.edit();
        k.appendRow(90, 0, false);
        std::string answer = Do(c, k.applyUpdates);
        k.postRow();
        answer += " " + Do(c, k.applyUpdates);
        answer += " " + Do(c, k.post);
        return answer + " " + Do(c, k.applyUpdates);
      };
      const std::string p = U8(a.product);
      const std::string column = a.column;
      std::string stored = "30 60 90";
      if (a.sign != 0) stored += " " + std::to_string(a.sign * 180) + " 180";
      table.Add(c.name, host, "unposted pending done done",
                [&c, code, p, column] {
                  std::string sql = "select (" + Marks(c, *code) + ")";
                  if (!p.empty())
                    sql += " || ' ' || (select first 1 cast(QUANTIDADE as integer) from SDP where EMP_CODIGO = '01' "
                           "and CES_CODIGO = 'X' and PRO_CODIGO = '" + p + "' order by DATA desc) || ' ' || (select "
                           "cast(sum(" + column + ") as integer) from " + c.table + " where EMP_CODIGO = '01' and "
                           "PRO_CODIGO = '" + p + "')";
                  return sql + " from rdb$database";
                },
                stored);
    }
  }
  // A receivable's service with a commission appended: the services' ApplyUpdatesSCR is refused
  // while the commission is unposted, then while it is pending.
  const Case& services = OfTable("SCR");
  auto code = std::make_shared<std::string>();
  table.Add(
      "receivable service's commission",
      [&services, code](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        IPtr<daruz::IServicosaReceber> s = r->GetServicosaReceber();
        IPtr<daruz::IComissionadosServicosaReceber> c = s->GetComissionadosServicosaReceber();
        Kept k = Receivable(r, OfReceivable::Other);
        k.append(500);
        k.post();
        *code = U8(k.code());
        k.find(k.code());
        k.edit();
        c->Append();
        c->SetVendedorRepresentante(u"0001");
        c->SetPercentualComissao(5);
        std::string answer = Do(services, [&] { s->ApplyUpdatesSCR(); });
        c->Post();
        answer += " " + Do(services, [&] { s->ApplyUpdatesSCR(); });
        return answer + " " + Do(services, k.post);
      },
      "unposted pending done",
      [code] {
        return "select count(*) from CSR where EMP_CODIGO = '01' and CRE_CODIGO = '" + *code + "'";
      },
      "1");
  // A stock issue's items module the facade hands out alone: a row edited in it is pending in a
  // cache no Post writes, and its ApplyUpdatesISI is refused saying that no save of it stores
  // them.
  const Case& issues = OfTable("ISI");
  auto issue = std::make_shared<std::string>();
  table.Add(
      "stock issue's items handed out alone",
      [&issues, issue](daruz::IFinanceiro& f) {
        Kept k = issues.keep(f, u"P2");
        const std::u16string saved = Saved(k, 600, *issue);
        IPtr<daruz::IItensSaida> alone = f.GetItensSaida();
        std::string answer = Found(alone->Find(saved, 1));
        alone->Edit();
        alone->SetQuantidade(31);
        alone->Post();
        return answer + " " + Do(issues, [&] { alone->ApplyUpdatesISI(); });
      },
      "1 alone", [&issues, issue] { return Marks(issues, *issue); }, "30 60");
  ExpectRows(kRows, table);
}

// What the tests of another record's rows add to the fixture: a second revenue, and a requisition
// item numbered as it is stored (the module writes no SEQUENCIAL, which its Find compares).
const char* const kMoreRows =
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.03', 'Outros servicos', 'E');"
    "set term ^ ;"
    "create trigger IRE_NUMERA for IRE before insert as begin "
    "  if (new.SEQUENCIAL is null) then new.SEQUENCIAL = (select coalesce(max(SEQUENCIAL), 0) + 1 from IRE "
    "    where EMP_CODIGO = new.EMP_CODIGO and RIT_CODIGO = new.RIT_CODIGO); end^"
    "set term ; ^";

// Each child but the apportionments, whose key names no record (theirs is the current one's).
std::vector<const Case*> OfRecords() {
  std::vector<const Case*> cases;
  for (const Case& c : Cases())
    if (c.table != "RRR") cases.push_back(&c);
  return cases;
}

// The marks of record A's rows, then of B's.
std::string MarksOfBoth(const Case& c, const std::pair<std::string, std::string>& codes) {
  return "select (" + Marks(c, codes.first) + ") || ' / ' || (" + Marks(c, codes.second) + ") from rdb$database";
}

// Records A and B stored with rows 30 and 60, nothing pending. A fresh module's child finds A's
// first row: true, the master on A, and the row's edit to 31, posted with A, goes to that row; then
// the kept module, on B, finds A's second row the same way, edited to 61 (a Find that answered
// false, or left the
// master on B, would have the edits go to B or nowhere).
TEST_F(ChildFindHost, AChildsFindOfAnotherRecordsRowReadsItThroughItsMaster) {
  // A's code as the Find gives it: as it is; a term's as a bare number, without its zeros on the
  // left; a stock issue's as a quoted SQL literal.
  using Given = std::function<std::u16string(const std::u16string&)>;
  const Given asItIs = [](const std::u16string& code) { return code; };
  std::vector<std::pair<const Case*, Given>> cases;
  for (const Case* c : OfRecords()) cases.emplace_back(c, asItIs);
  cases.emplace_back(&OfTable("PPP"), [](const std::u16string& code) { return code.substr(code.find_first_not_of(u'0')); });
  cases.emplace_back(&OfTable("ISI"), [](const std::u16string& code) { return u"'" + code + u"'"; });
  Rows table;
  int tag = 700;
  for (const auto& [c, given] : cases) {
    const int t = (tag += 2);
    auto codes = std::make_shared<std::pair<std::string, std::string>>();
    auto host = [c = c, given = given, t, codes](daruz::IFinanceiro& f) {
      Kept k = c->keep(f, u"P2");
      const std::u16string a = SavedTwo(k, t, *codes).first;
      std::string answer;
      Kept fresh = c->keep(f, u"P2");
      for (auto [kept, row, mark] : {std::tuple{&fresh, 1, 31}, std::tuple{&k, 2, 61}}) {
        answer += Ask(*c, [&] { return kept->findRow(given(a), row); });
        answer += kept->code() == a ? " A " : " not A ";
        kept->edit();
        kept->editRow(mark);
        answer += Do(*c, kept->post) + " ";
      }
      return answer;
    };
    table.Add(std::string(c->name) + (given(u"0001") == u"0001" ? "" : ", the code written otherwise"), host,
              "1 A done 1 A done ", [c = c, codes] { return MarksOfBoth(*c, *codes); }, "31 61 / 30 60");
  }
  ExpectRows(kRows + kMoreRows, table);
}

// Records A and B stored with rows 30 and 60; B's first row edited to 31 and posted into the child,
// with B edited or not: the child's Find of A's first row is refused naming its master, and B's
// Post then stores the edit (a Find that read A would give it up, or store it into A). So with a
// row of another child of B's left unposted.
TEST_F(ChildFindHost, AChildsFindOfAnotherRecordsRowIsRefusedWhileRowsArePending) {
  Rows table;
  int tag = 800;
  for (const Case* c : OfRecords()) {
    for (const bool edited : {true, false}) {
      const int t = (tag += 2);
      auto codes = std::make_shared<std::pair<std::string, std::string>>();
      auto host = [c, t, edited, codes](daruz::IFinanceiro& f) {
        Kept k = c->keep(f, u"P2");
        const auto [a, b] = SavedTwo(k, t, *codes);
        k.find(b);
        if (edited) k.edit();
        k.first(b);
        k.editRow(31);
        const std::string answer = Ask(*c, [&] { return k.findRow(a, 1); });
        if (!edited) k.edit();
        return answer + " " + (k.code() == b ? "B " : "not B ") + Do(*c, k.post);
      };
      table.Add(std::string(c->name) + (edited ? ", master edited" : ", master not edited"), host, "pending B done",
                [c, codes] { return MarksOfBoth(*c, *codes); }, "30 60 / 31 60");
    }
  }
  // A receivable B, not edited, with a service row appended and not posted: the instalments' Find
  // of A's row is refused as a move is, and the row, posted then, is stored with B.
  auto codes = std::make_shared<std::pair<std::string, std::string>>();
  const Case& instalments = OfTable("VDR");
  table.Add(
      "receivable's plain instalments, a service row unposted",
      [&instalments, codes](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        IPtr<daruz::IServicosaReceber> s = r->GetServicosaReceber();
        IPtr<daruz::IVencimentosaReceber> v = r->GetVencimentosaReceber();
        Kept k = Receivable(r, OfReceivable::Other);
        for (std::string* code : {&codes->first, &codes->second}) {
          k.append(890);
          k.post();
          *code = U8(k.code());
        }
        s->Append();
        s->SetServico(u"9");
        s->SetModalidade(u"01");
        s->SetValor(0.5);
        std::string answer = Ask(instalments, [&] { return v->Find(daruz::FromUtf8(codes->first), 1); });
        s->Post();
        v->Append();
        v->SetVencimento(kApril2024);
        v->SetValor(0.5);
        v->Post();
        r->Edit();
        return answer + " " + Do(instalments, [&] { r->Post(); });
      },
      "unposted done",
      [codes] {
        return "select count(*) from SCR where EMP_CODIGO = '01' and CRE_CODIGO = '" + codes->second +
               "' and SER_CODIGO = '9'";
      },
      "1");
  ExpectRows(kRows + kMoreRows, table);
}

// Records A and B stored with rows 30 and 60; B's first row edited to 31 and a row 90 appended,
// both posted into the child, B edited or not; the master's own Find of A gives them up: A's Post
// stores A as it was, and neither record holds anything of them.
TEST_F(ChildFindHost, AMastersFindOfAnotherRecordGivesUpItsChildsPendingRows) {
  Rows table;
  int tag = 900;
  for (const Case& c : Cases()) {
    for (const bool edited : {false, true}) {
      const int t = (tag += 2);
      auto codes = std::make_shared<std::pair<std::string, std::string>>();
      auto host = [&c, t, edited, codes](daruz::IFinanceiro& f) {
        Kept k = c.keep(f, u"P2");
        const auto [a, b] = SavedTwo(k, t, *codes);
        k.find(b);
        if (edited) k.edit();
        k.first(b);
        k.editRow(31);
        k.appendRow(90, 0, true);
        std::string answer = Do(c, [&] { k.find(a); });
        k.edit();
        return answer + " " + Do(c, k.post);
      };
      table.Add(std::string(c.name) + (edited ? ", master edited" : ""), host, "done done",
                [&c, codes] { return MarksOfBoth(c, *codes); }, "30 60 / 30 60");
    }
  }
  ExpectRows(kRows + kMoreRows, table);
}

// Records A and B stored with rows 30 and 60; B found, edited or not, and a row 90 appended and
// filled, not posted: the master's Find of A and its Open are refused as its Post is, the row
// still there (B current), then posted and stored with B's Post. A Find or Open that read the
// rows again would drop the row without a word, and B's Post store B without it.
TEST_F(ChildFindHost, AMastersFindAndOpenAreRefusedWhileAChildRowIsUnposted) {
  Rows table;
  int tag = 1000;
  for (const Case& c : Cases()) {
    for (const bool edited : {true, false}) {
      const int t = (tag += 2);
      auto codes = std::make_shared<std::pair<std::string, std::string>>();
      auto host = [&c, t, edited, codes](daruz::IFinanceiro& f) {
        Kept k = c.keep(f, u"P2");
        const auto [a, b] = SavedTwo(k, t, *codes);
        k.find(b);
        if (edited) k.edit();
        k.appendRow(90, 0, false);
        std::string answer = Do(c, [&] { k.find(a); });
        if (k.openRecord) answer += " " + Do(c, k.openRecord);
        answer += k.code() == b ? " B " : " not B ";
        answer += Do(c, k.postRow);
        if (!edited) k.edit();
        return answer + " " + Do(c, k.post);
      };
      table.Add(std::string(c.name) + (edited ? ", master edited" : ", master not edited"), host,
                // A payment term and a customer have no Open.
                c.table == "PPP" || c.table == "SCL" ? "unposted B done done" : "unposted unposted B done done",
                [&c, codes] { return MarksOfBoth(c, *codes); }, "30 60 / 30 60 90");
    }
  }
  ExpectRows(kRows + kMoreRows, table);
}

// A record A stored with rows 30 and 60 and found by a kept master before the host's transaction;
// inside it the master appends a record left unsaved, saves a record B (rows 60 and 70), or
// deletes A, reading nothing, and the host's Rollback takes that back: the master shows A with its
// stored rows (on A with no rows listed, a save counted A without them, and a payable's instalment
// was numbered again beside the stored one); A's Edit, a row 90 and its Post store A whole, and
// nothing of B.
TEST_F(ChildFindHost, AfterTheHostsRollbackAMasterThatReadNothingInsideShowsItsRecordWithItsRows) {
  struct Inside {
    const char* name;
    std::function<void(Kept&, int tag)> run;
  };
  const Inside insides[] = {
      {"a record appended", [](Kept& k, int t) { k.append(t + 1); }},
      {"a record saved",
       [](Kept& k, int t) {
         k.append(t + 1);
         k.appendRow(60, 1, true);
         k.appendRow(70, 1, true);
         k.post();
       }},
      {"the record deleted", [](Kept& k, int) { k.remove(); }},
  };
  const std::string masters[] = {"IPV", "VDR", "VCP", "RDL", "ISI", "PNF", "IRE"};
  Rows table;
  int tag = 1300;
  for (const std::string& master : masters) {
    const Case& c = OfTable(master);
    for (const Inside& inside : insides) {
      const int t = (tag += 2);
      auto code = std::make_shared<std::string>();
      auto host = [&c, &inside, t, code](daruz::IFinanceiro& f) {
        Kept k = c.keep(f, u"P2");
        const std::u16string a = Saved(k, t, *code);
        k.find(a);
        f.StartTransaction();
        inside.run(k, t);
        f.Rollback();
        const std::u16string shown = k.code();
        std::string answer = shown == a ? "A " : shown.empty() ? "none " : "other ";
        answer += std::to_string(k.listed()) + " ";
        return answer + Do(c, [&] {
                 k.edit();
                 k.appendRow(90, 0, true);
                 k.post();
               });
      };
      table.Add(std::string(c.master) + ", " + inside.name, host, "A 2 done",
                [&c, code] {
                  return "select (" + Marks(c, *code) + ") || ' / ' || (select count(*) from " + c.table +
                         " where " + c.mark + " = 70) from rdb$database";
                },
                "30 60 90 / 0");
    }
  }
  ExpectRows(kRows + kMoreRows, table);
}

// Rows that differ by one key column alone: two apportionments of one receivable by their revenue,
// two commissions of one seller and number under the receivable's services 1 and 2 (service 1
// current after the receivable's Find). Each Find answers the row of its key, among the rows
// held (a pending edit too) or, for another service, its commissions read; with a commission
// pending, the Find of another service's is refused.
TEST_F(ChildFindHost, AFindTellsRowsApartByEveryKeyColumn) {
  Rows table;
  auto apportioned = std::make_shared<std::string>();
  table.Add(
      "apportionments differing by revenue",
      [apportioned](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        IPtr<daruz::IRateiosaReceber> a = r->GetRateiosaReceber();
        Receivable(r, OfReceivable::Other).append(1000);
        for (const auto& [revenue, value] : {std::pair{u"3.02", 60}, std::pair{u"3.03", 40}}) {
          a->Append();
          a->SetEstabelecimento(u"01");
          a->SetCentroDeResultados(u"01");
          a->SetReceita(revenue);
          a->SetValor(value);
          a->Post();
        }
        r->Post();
        *apportioned = U8(r->GetCodigo());
        std::string answer;
        const auto value = [&](const char16_t* revenue) {
          answer += Found(a->Find(u"01", revenue, u"01"));
          answer += " " + std::to_string(static_cast<int>(a->GetValor())) + " ";
        };
        value(u"3.03");
        value(u"3.02");
        r->Edit();
        for (const auto& [revenue, changed] : {std::pair{u"3.03", 45}, std::pair{u"3.02", 55}}) {
          a->Find(u"01", revenue, u"01");
          a->Edit();
          a->SetValor(changed);
          a->Post();
        }
        value(u"3.03");
        value(u"3.02");
        r->Post();
        return answer;
      },
      "1 40 1 60 1 45 1 55 ",
      [apportioned] {
        return "select list(cast(VALOR as integer), ' ') from (select VALOR from RRR where EMP_CODIGO = '01' and "
               "CRE_CODIGO = '" + *apportioned + "' order by CRD_CODIGO)";
      },
      "55 45");
  auto commissioned = std::make_shared<std::string>();
  table.Add(
      "commissions of two services",
      [commissioned](daruz::IFinanceiro& f) {
        const Case& commissions = OfTable("CSR");
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        IPtr<daruz::IServicosaReceber> s = r->GetServicosaReceber();
        IPtr<daruz::IComissionadosServicosaReceber> c = s->GetComissionadosServicosaReceber();
        Receivable(r, OfReceivable::Services).append(1001);
        for (const auto& [service, percent] : {std::pair{u"1", 5}, std::pair{u"2", 7}}) {
          s->Append();
          s->SetServico(service);
          s->SetModalidade(u"01");
          s->SetValor(50);
          s->Post();
          c->Append();
          c->SetVendedorRepresentante(u"0001");
          c->SetPercentualComissao(percent);
          c->Post();
        }
        r->Post();
        const std::u16string code = r->GetCodigo();
        *commissioned = U8(code);
        r->Find(code);
        std::string answer = std::to_string(s->GetSequencial()) + " ";
        const auto percent = [&](int service) {
          answer += Ask(commissions, [&] { return c->Find(code, service, u"0001", 1); });
          answer += " " + std::to_string(static_cast<int>(c->GetPercentualComissao())) + " " +
                    std::to_string(s->GetSequencial()) + " ";
        };
        percent(2);
        percent(1);
        r->Edit();
        c->Edit();
        c->SetPercentualComissao(6);
        c->Post();
        percent(2);
        percent(1);
        r->Post();
        return answer;
      },
      "1 1 7 2 1 5 1 pending 6 1 1 6 1 ",
      [commissioned] {
        return "select list(cast(PERCENTUAL as integer), ' ') from (select PERCENTUAL from CSR where EMP_CODIGO = "
               "'01' and CRE_CODIGO = '" + *commissioned + "' order by SCR_SEQUENCIAL)";
      },
      "6 7");
  ExpectRows(kRows + kMoreRows, table);
}

// A child the facade hands out alone reads by its arguments, every value bound: a stored row's
// key finds it, and that code followed by a quote and more, by 100,000 characters, or by NUL
// finds nothing, without a database error (a code cut at its NUL, or a value pasted into the
// statement, would find the row or raise).
TEST_F(ChildFindHost, AChildHandedOutAloneFindsNothingForACodeNoStoredOneEquals) {
  using namespace daruz;
  const std::vector<std::pair<std::string, std::function<bool(IFinanceiro&, const std::u16string&)>>> alone = {
      {"ISI", [](IFinanceiro& f, const std::u16string& code) { return f.GetItensSaida()->Find(code, 1); }},
      {"IEN", [](IFinanceiro& f, const std::u16string& code) { return f.GetItensEntrada()->Find(code, 1); }},
      {"ITE", [](IFinanceiro& f, const std::u16string& code) { return f.GetItensTransferenciaEstoque()->Find(code, 1); }},
      {"IDF", [](IFinanceiro& f, const std::u16string& code) { return f.GetItensDevolucao()->Find(code, 1); }},
      {"IDI", [](IFinanceiro& f, const std::u16string& code) { return f.GetItensDevolucaoSaida()->Find(code, 1); }},
      {"IRE", [](IFinanceiro& f, const std::u16string& code) { return f.GetItensRequisicao()->Find(code, 1); }},
      {"VCP", [](IFinanceiro& f, const std::u16string& code) { return f.GetVencimentosaPagar()->Find(code, kApril2024, 1); }},
      {"DCP",
       [](IFinanceiro& f, const std::u16string& code) { return f.GetDespesasaPagar()->Find(code, u"4.01", u"01", u"01"); }},
      {"CPD", [](IFinanceiro& f, const std::u16string& code) { return f.GetDocContasaPagar()->Find(code, 1); }},
      {"RDL", [](IFinanceiro& f, const std::u16string& code) { return f.GetRateioLancamento()->Find(code, 1); }},
      {"PPP", [](IFinanceiro& f, const std::u16string& code) { return f.GetParcelasDoPrazoDePagamento()->Find(code, 30); }},
  };
  Rows table;
  int tag = 1000;
  for (const auto& [childTable, find] : alone) {
    const Case& c = OfTable(childTable);
    const int t = ++tag;
    auto code = std::make_shared<std::string>();
    auto host = [&c, t, code, find = find](daruz::IFinanceiro& f) {
      Kept k = c.keep(f, u"P2");
      const std::u16string a = Saved(k, t, *code);
      std::string answer;
      for (const std::u16string& key :
           {a, a + u"' or ''='", a + std::u16string(100000, u'x'), a + std::u16string(1, u'\0') + u"x"})
        answer += Ask(c, [&] { return find(f, key); }) + " ";
      return answer;
    };
    table.Add(c.name, host, "1 0 0 0 ", [&c, code] { return Marks(c, *code); }, "30 60");
  }
  ExpectRows(kRows + kMoreRows, table);
}

}  // namespace
