// Registry codes without their rows, as a host saves them through the public header alone: a code
// of a record, or of a row its save inserts or changes, naming no row of its registry (NOPE, or
// NOPE cut to a narrower column) is refused at the record's Post as EExpected naming the registry
// and the code, with nothing stored; the record stays in its insert or edit state, and once the
// code is mended the same Post stores it. The stored rows are read with the test's own attachment
// while the host holds the file, and with isql-fb once it has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostDocuments.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;
using Code = const std::u16string&;

// Besides the host company's rows: one more row of each registry a slot mends its code with
// (establishment 02, result centres 02 and 03 (02 gets a child), services 0002 and 0003, modality 02,
// collection agent 0002, account 0002, customer 000002), the rows of the registries the host
// company lacks, and a row of each code a settlement's postings are mended with (accounts K1 to
// K4, classes D1 to J4, centres CD, CJ and CM) or a posting's (establishments 05 and 06, account K5,
// centres C5 and C6, classes R5 and R6). No stored record names any of them. The debts the
// settlements collect: receivable R1 of revenue 3.02 and result centre 01 with a plain, a cheque
// and a card instalment of 1000 each, and payable P1 of class 4.01 with an instalment of 1000 due
// 01/04/2024.
const std::string kRows =
    std::string(kHostCompanyRows) +
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '02', 'Filial', 0);"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '03', 'Oficina');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '0002', 'Encadernacao', 1);"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '0003', 'Laminacao', 1);"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '02', 'Especial', 1);"
    "insert into AES (EMP_CODIGO, EST_CODIGO, MDS_CODIGO, ALIQISS) values ('01', '02', '01', 3);"
    "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0002', 'Carteira');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3.05', 'Adiantamentos', 'A', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Material', 'S');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 1);"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Filial');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Grafica Ipe', '11444777000161');"
    "insert into GCL (EMP_CODIGO, CODIGO, NOME) values ('01', 'G1', 'Varejo');"
    "insert into IND (EMP_CODIGO, CODIGO, NOME) values ('01', 'I1', 'IGPM');"
    "insert into TRA (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Transportes');"
    "insert into TPP (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'A vista');"
    "insert into HIS (EMP_CODIGO, CODIGO, DESCRICAO) values ('01', 'H1', 'Venda');"
    "insert into REQ (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Almoxarife');"
    "insert into TDC (EMP_CODIGO, CODIGO, NOME) values ('01', 'NF', 'Nota fiscal');"
    "insert into BAN (EMP_CODIGO, CODIGO, NOME) values ('01', '001', 'Banco');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Caixa');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', '0002', 'Banco');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000002', 'Livraria', '11222333000181', 0, 0, 0);"
    "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Vendedor');"
    "insert into USU (CODIGO, NOME) values ('U1', 'Operador');"
    "insert into CFOP (CODIGO, NOME) values ('5102', 'Venda');"
    "insert into CFOP (CODIGO, NOME) values ('1102', 'Compra');"
    "insert into CFOP (CODIGO, NOME) values ('5103', 'Venda fora');"
    "insert into STA (CODIGO, NOME) values ('0', 'Nacional');"
    "insert into STB (CODIGO, NOME) values ('00', 'Tributada');"
    "insert into STBSN (CODIGO, NOME) values ('101', 'Com credito');"
    "insert into UFD (SIGLA, CODIGO, NOME) values ('SP', '35', 'Sao Paulo');"
    "insert into UFD (SIGLA, CODIGO, NOME) values ('RJ', '33', 'Rio de Janeiro');"
    "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '50308', 'Sao Paulo');" +
    [] {
      // The lambda runs while kRows is being initialised and turns short lists of codes into one
      // insert per code. The code K1, for instance, gives a CON row with CODIGO 'K1' and NOME
      // 'Conta'. Each piece must end in its own semicolon, because the pieces are joined with the
      // inserts before and after them into a single script.
      std::string rows;
      // K0 is the account each settlement starts from. K1, K2, K3 and K4 are the mended accounts
      // of the money, cheque, card and payable settlement in turn. Those four slots count rows of
      // the same column, LAN.CON_CODIGO, so they can't share a code: with one account for two of
      // them the count would be 2 where 1 is expected.
      for (const char* account : {"K0", "K1", "K2", "K3", "K4"})
        rows += "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', '" + std::string(account) + "', 'Conta');";
      // These classes have NATUREZA 'E'. D1, J1 and M1 mend the discount, interest and fine of the
      // money settlement, D2 and J2 those of the cheque settlement, T3 the fee of the card
      // settlement. They are kept apart because their slots look in the same column,
      // LAN.CRD_CODIGO.
      for (const char* revenue : {"D1", "J1", "M1", "D2", "J2", "T3"})
        rows += "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '" + std::string(revenue) +
                "', 'Receita', 'E');";
      // D4 and J4 have NATUREZA 'S' and mend the discount and interest classes of the payable
      // settlement, which are also counted in LAN.CRD_CODIGO.
      for (const char* expense : {"D4", "J4"})
        rows += "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '" + std::string(expense) +
                "', 'Despesa', 'S');";
      // CD, CJ and CM mend the result centres of the money settlement's discount, interest and
      // fine, and C5 that of a plain posting: four slots on LAN.CRS_CODIGO, hence four codes. C6
      // mends the centre of an apportionment row, which is counted in RDL.
      for (const char* centre : {"CD", "CJ", "CM", "C5", "C6"})
        rows += "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '" + std::string(centre) + "', 'Centro');";
      // 05 is for the posting (LAN.EST_CODIGO) and 06 for its apportionment row (RDL.EST_CODIGO).
      // They are separate from 02, which the slots of the advance, the stock documents, the order
      // and the invoices are mended with.
      for (const char* establishment : {"05", "06"})
        rows += "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '" +
                std::string(establishment) + "', 'Filial', 0);";
      // K5 mends the account of a plain posting, whose builder starts from 0001. K1 to K4 can't
      // serve again, as the settlements' slots count them in the same column.
      rows += "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'K5', 'Conta');";
      // R5 mends the class of a plain posting in LAN, R6 that of an apportionment row in RDL.
      rows += "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', 'R5', 'Receita', 'E');";
      rows += "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', 'R6', 'Despesa', 'S');";
      return rows;
    }() +
    "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, EXPORTAXW) "
    "  values ('01', 'R1', '01', '000001', '3.02', '01', 3000, 0);"
    "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', 'R1', 1, '2024-04-01', 1000);"
    "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', 'R1', 1, '2024-04-01', 1000);"
    "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', 'R1', 1, '2024-04-01', 1000);"
    "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, VALORBRUTO, "
    "  EXPORTAXW) values ('01', 'P1', '01', '000001', '4.01', '01', 1000, 1000, 0);"
    "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) "
    "  values ('01', 'P1', '2024-04-01', 1, 1000, 0);";

// What a record's Post may store: its tables' rows, the postings, the stock balances, the audit
// rows.
const char* const kStored =
    "select (select count(*) from CLI) || ' ' || (select count(*) from SCL) || ' ' || (select count(*) from FRN) || "
    "' ' || (select count(*) from PRO) || ' ' || (select count(*) from TRA) || ' ' || (select count(*) from VRP) || "
    "' ' || (select count(*) from CRS) || ' ' || (select count(*) from ACL) || ' ' || (select count(*) from LAN) || "
    "' ' || (select count(*) from ENT) || ' ' || (select count(*) from IEN) || ' ' || (select count(*) from SIT) || "
    "' ' || (select count(*) from ISI) || ' ' || (select count(*) from DIF) || ' ' || (select count(*) from IDF) || "
    "' ' || (select count(*) from DIC) || ' ' || (select count(*) from IDI) || ' ' || (select count(*) from TES) || "
    "' ' || (select count(*) from ITE) || ' ' || (select count(*) from RIT) || ' ' || (select count(*) from IRE) || "
    "' ' || (select count(*) from PEV) || ' ' || (select count(*) from IPV) || ' ' || (select count(*) from SPV) || "
    "' ' || (select count(*) from NFS) || ' ' || (select count(*) from PNF) || ' ' || (select count(*) from NFE) || "
    "' ' || (select count(*) from CRE) || ' ' || (select count(*) from ICR) || ' ' || (select count(*) from SDP) || "
    "' ' || (select count(*) from BVD) || ' ' || (select count(*) from BVH) || ' ' || (select count(*) from BVC) || "
    "' ' || (select count(*) from BVP) || ' ' || (select count(*) from RDL) || ' ' || (select count(*) from ORL) || "
    "' ' || (select count(*) from AUD) from rdb$database";

// A record the host is editing: its Post and Cancel, and the change of the code under test (on the
// record, or on its row, which is edited and posted again).
struct Edited {
  // Both functions hold the module's own pointer, so the record being edited outlives the builder
  // that made it. post may be called again after a refusal, and it acts on the same record; cancel
  // is for a record that is given up.
  std::function<void()> post, cancel;
  // Only changes the code: nothing goes to the database until post is called afterwards. For a
  // code on a child row it runs the row's Edit and Post as well, so the row is complete again by
  // the time the record is posted.
  std::function<void(Code)> set;
};

// Writes the code last, over whatever the builder had put in that column. The advance, for
// example, comes with establishment 01, which becomes NOPE here and 02 when the test mends it,
// while its other codes stay as built.
template <class Module>
Edited Header(IPtr<Module> m, const std::function<void(Module&, Code)>& set, Code code) {
  set(*m, code);
  // The setter is kept beside the module, so the mend goes through exactly the call that wrote the
  // refused code. In the braces the order is that of Edited's members: post, cancel, set.
  return {[m] { m->Post(); }, [m] { m->Cancel(); }, [m, set](Code c) { set(*m, c); }};
}

// Adds one child row to the record and puts the code under test in it. The returned post and
// cancel act on the record, not on the row, since the refusal is expected when the record is
// posted; only set works on the row.
template <class Module, class Row>
Edited OnRow(IPtr<Module> m, IPtr<Row> row, const std::function<void(Row&)>& fill,
             const std::function<void(Row&, Code)>& set, Code code) {
  // The order matters: Append opens the new row, fill gives it valid values, and the code comes
  // after them so that it replaces fill's value when both write the same column. A service row is
  // first 0001 in modality 01, and the modality slot then turns the 01 into NOPE.
  row->Append();
  fill(*row);
  set(*row, code);
  // Posts the row alone and has to accept a code without a row. The refusal test builds its record
  // outside its try block, so an exception thrown here would end the whole test and not just fail
  // this slot.
  row->Post();
  return {[m] { m->Post(); }, [m] { m->Cancel(); }, [row, set](Code c) {
            // Edit takes the row the child module stands on. With a single row that is the one
            // just posted, so no move is needed before it.
            row->Edit();
            set(*row, c);
            // The row must be posted again before the record is: the mended code reaches the
            // record through this call, and the record's Post follows separately through Edited's
            // post.
            row->Post();
          }};
}

// The same on the middle one of three rows, the host on it again (Prior) before the Post: the mend
// edits the row the host is on, which the refused Post leaves the refused one.
// Fill is told each row's number, from 1.
template <class Module, class Row>
Edited OnMiddleRow(IPtr<Module> m, IPtr<Row> row, const std::function<void(Row&, int)>& fill,
                   const std::function<void(Row&, Code)>& set, Code code) {
  // Three rows are posted and only the one at index 1, the second, gets the code under test. The
  // first and third keep fill's valid codes, so the refusal can come from the second row alone,
  // with a good row on either side of it.
  for (int i = 0; i < 3; ++i) {
    row->Append();
    // Fill gets 1, 2 and 3. The customer's services use the number to tell apart rows that are
    // otherwise alike; the order items ignore it.
    fill(*row, i + 1);
    // Set after fill, so the code replaces the valid one that fill may just have written to the
    // same column.
    if (i == 1) set(*row, code);
    row->Post();
  }
  // After the loop the module stands on the third row, the last one posted; one step back puts it
  // on the second. Without this move the mend would change the third row and leave NOPE in the
  // second, and the record would be refused again.
  row->Prior();
  return {[m] { m->Post(); }, [m] { m->Cancel(); }, [row, set](Code c) {
            // There is deliberately no search for the row here: the edit depends on the refused
            // Post leaving the module on the middle row. Had the position moved, the mended record
            // would still hold NOPE and the slot would fail.
            row->Edit();
            set(*row, c);
            row->Post();
          }};
}

// The records, appended and filled but for the code under test.
IPtr<daruz::ICliente> Customer(IFinanceiro& f) {
  // The builder writes no registry code itself. Whatever the slot sets, be it a collection agent,
  // a group or a seller, is then the only such code given to the customer, and the refusal can be
  // matched against one message.
  IPtr<daruz::ICliente> m = f.GetCliente();
  m->Append();
  m->SetNome(u"Exterior");
  m->SetExterior(1);
  return m;
}
// Gives the supplier a name and no registry code, so the slot's code is the one to be refused. The
// municipality slot adds state SP itself, through inSaoPaulo.
IPtr<daruz::IFornecedor> Supplier(IFinanceiro& f) {
  IPtr<daruz::IFornecedor> m = f.GetFornecedor();
  m->Append();
  m->SetNome(u"Fornecedor");
  return m;
}
// As with the supplier, a name alone, which leaves class, CFOP and both tax situations for the
// slots to set one at a time.
IPtr<daruz::IItens> Product(IFinanceiro& f) {
  IPtr<daruz::IItens> m = f.GetItens();
  m->Append();
  m->SetNome(u"Produto");
  return m;
}
// Leaves state, municipality, supplier and plate's state unset; each has a slot of its own.
IPtr<daruz::ITransportadora> Carrier(IFinanceiro& f) {
  IPtr<daruz::ITransportadora> m = f.GetTransportadora();
  m->Append();
  m->SetNOME(u"Transportadora");
  return m;
}
// Unlike the other registry builders this one sets a code besides the name, T1, together with the
// commission type and the IRRF flag. None of the seller's slots touches these three, so they are
// the same in each of its records.
IPtr<daruz::IVendedorRepresentante> Seller(IFinanceiro& f) {
  IPtr<daruz::IVendedorRepresentante> m = f.GetVendedorRepresentante();
  m->Append();
  m->SetNome(u"Vendedor");
  m->SetTVE_Codigo(u"T1");
  m->SetTipoComiss(u"P");
  m->SetRetemIRRF(0);
  return m;
}
// Four codes of the advance have slots, and here they start as valid ones: establishment 01,
// account 0001, centre 01, customer 000001. The slots are mended to 02, 0002, 03 and 000002, never
// to the starting value. An advance stored by one slot thus doesn't add to the count of another.
IPtr<daruz::IAdiantamentoCliente> Advance(IFinanceiro& f) {
  IPtr<daruz::IAdiantamentoCliente> m = f.GetAdiantamentoCliente();
  m->Append();
  m->SetEstabelecimento(u"01");
  m->SetContaFinanceira(u"0001");
  // A TDateTime counts whole days: 45352 is 01/03/2024, so 45356 is four days later.
  m->SetData(45356);  // 05/03/2024
  m->SetCentroResultados(u"01");
  // 3.05 is the class that kRows inserts with TIPO 'A', apart from the classes used for ordinary
  // revenue.
  m->SetReceitaAdiantamento(u"3.05");
  m->SetCliente(u"000001");
  m->SetValor(100);
  return m;
}
// Shared by the five stock documents, each of which passes its own way of adding an item. The
// header comes before the item because the item is posted as a child of the record being built.
// Append isn't called here, so FillStockHeader has to leave the module on a new record.
template <class Header, class Fill>
IPtr<Header> Stock(IPtr<Header> m, Fill item) {
  host_documents::FillStockHeader(*m, u"01");
  // The requires test asks whether this module has the setter at all. For a module without it the
  // call is dropped at compile time, so one template fits the transfer, which needs a destination,
  // and the documents that have none. 02 is the second stock centre that kRows inserts.
  if constexpr (requires { m->SetCentroDeEstoqueDestino(u""); }) m->SetCentroDeEstoqueDestino(u"02");
  item(*m);
  return m;
}
// The entry sets a conversion factor besides product and quantity, which the items of the other
// stock documents don't have. The codes its slots test (establishment, supplier, carrier, result
// centre) belong to the header, so this item is the same and valid in each of them.
IPtr<daruz::IEntradas> Entry(IFinanceiro& f) {
  return Stock(f.GetEntradas(), [](daruz::IEntradas& m) {
    host_documents::PostChild(m.GetItensEntrada(), [](daruz::IItensEntrada& i) {
      i.SetItem(u"P1");
      i.SetQuantidade(2);
      i.SetFatorConversao(1);
    });
  });
}
// One unit of P1 goes out. Requester and the two result centres are left to the slots, which write
// them over the header after the item has been posted.
IPtr<daruz::ISaidas> Issue(IFinanceiro& f) {
  return Stock(f.GetSaidas(), [](daruz::ISaidas& m) {
    host_documents::PostChild(m.GetItensSaida(), [](daruz::IItensSaida& i) {
      i.SetItem(u"P1");
      i.SetQuantidade(1);
    });
  });
}
// Like the issue, with the child that GetItensDevolucao hands out; the slots then set the
// establishment or the supplier of the header.
IPtr<daruz::IDevolucoesEntrada> PurchaseReturn(IFinanceiro& f) {
  return Stock(f.GetDevolucoesEntrada(), [](daruz::IDevolucoesEntrada& m) {
    host_documents::PostChild(m.GetItensDevolucao(), [](daruz::IItensDevolucoesEntrada& i) {
      i.SetItem(u"P1");
      i.SetQuantidade(1);
    });
  });
}
// The slots of this document set the establishment, the result centre or the destination result
// centre; the last two are separate columns of DIC, so both can be mended with 02.
IPtr<daruz::IDevolucoesSaida> SalesReturn(IFinanceiro& f) {
  return Stock(f.GetDevolucoesSaida(), [](daruz::IDevolucoesSaida& m) {
    host_documents::PostChild(m.GetItensDevolucoesSaida(), [](daruz::IItensDevolucoesSaida& i) {
      i.SetItem(u"P1");
      i.SetQuantidade(1);
    });
  });
}
// The one stock document here that goes from one stock centre to another: Stock sees that the
// module takes a destination and sets 02.
IPtr<daruz::ITransferenciaEstoque> Transfer(IFinanceiro& f) {
  return Stock(f.GetTransferenciaEstoque(), [](daruz::ITransferenciaEstoque& m) {
    host_documents::PostChild(m.GetItensTransferenciaEstoque(), [](daruz::IItensTransferenciaEstoque& i) {
      i.SetItem(u"P1");
      i.SetQuantidade(1);
    });
  });
}
// Built without Stock, as it sets only a date and an item. Establishment, result centre,
// requester, responsible user and stock centre are all left unset, so each slot adds just the code
// it tests.
IPtr<daruz::IRequisicoes> Requisition(IFinanceiro& f) {
  IPtr<daruz::IRequisicoes> m = f.GetRequisicoes();
  m->Append();
  m->SetData(host_documents::kMarch2024);
  host_documents::PostChild(m->GetItensRequisicao(), [](daruz::IItensRequisicao& i) {
    i.SetItem(u"P1");
    i.SetQuantidade(1);
  });
  return m;
}
// Adds no item. The header slots post the order as it leaves here, while the item and service
// slots add their row through OnRow or OnMiddleRow. Customer 000001 and establishment 01 are
// starting values, which the slots mend to 000002 and 02.
IPtr<daruz::IPedidoDeVenda> Order(IFinanceiro& f) {
  IPtr<daruz::IPedidoDeVenda> m = f.GetPedidoDeVenda();
  m->Append();
  m->SetEST_Codigo(u"01");
  m->SetCLI_Codigo(u"000001");
  m->SetData(host_documents::kMarch2024);
  return m;
}
// Returned without a line: the header slots post a valid InvoiceLine themselves, and the line
// slots post one that carries the code under test. The 10 given to FillHostInvoice equals the
// value of that line, one unit at 10, so the two change together.
IPtr<daruz::INotasFiscaisSaida> Invoice(IFinanceiro& f) {
  IPtr<daruz::INotasFiscaisSaida> m = f.GetNotasFiscaisSaida();
  m->Append();
  FillHostInvoice(*m, 10);
  return m;
}
// Has an establishment, a date and a number, but no supplier, CFOP or line. The supplier and CFOP
// slots add their code to an otherwise complete header.
IPtr<daruz::INotasFiscaisEntrada> IncomingInvoice(IFinanceiro& f) {
  IPtr<daruz::INotasFiscaisEntrada> m = f.GetNotasFiscaisEntrada();
  m->Append();
  m->SetEstabelecimento(u"01");
  m->SetDtEntrada(host_documents::kMarch2024);
  m->SetNumero(u"123");
  return m;
}

// An inflow posting of 10 from account 0001 of establishment 01, without a result centre or class.
IPtr<daruz::ILancamentos> Posting(IFinanceiro& f) {
  // With centre and class left out, the slots that test them on the posting add the only one
  // given, and the apportionment slots can put both on their row instead.
  IPtr<daruz::ILancamentos> m = f.GetLancamento();
  m->Append();
  m->SetEstabelecimento(u"01");
  m->SetConta(u"0001");
  m->SetData(host_documents::kMarch2024);
  m->SetNatureza(u"E");
  // The apportionment row takes this same 10, the whole posting. Whoever changes one amount has to
  // change the other.
  m->SetValor(10);
  return m;
}

// A stored order, invoice and receivable need a row each: an item worth 10, a line worth 10.
void OrderItem(daruz::IItensPedidoDeVenda& i) {
  i.SetPRO_Codigo(u"P1");
  i.SetQTDE(1);
  i.SetValor(10);
}
// Used in two ways: by the line slots as a fill on which the code is then set, and by the header
// slots as a complete valid line, so that only the header's code can be refused.
void InvoiceLine(daruz::IItensNotaFiscalSaida& i) {
  i.SetItem(u"P1");
  i.SetQUANTIDADE(1);
  i.SetValor(10);
}

// 45 days after 45352, which is 01/03/2024, and two weeks after the instalments' due date, 45383.
constexpr daruz::TDateTime kApril15 = 45397;  // 15/04/2024

// A settlement of 1 on 15/04/2024 of the first instalment of R1 (of P1 due 01/04/2024) into
// account K0, appended and filled; Amounts sets its other amounts.
template <class Module>
IPtr<Module> Settlement(IPtr<Module> m, const std::function<void(Module&)>& amounts) {
  // Builds a settlement for four different modules. The debts they settle, R1 and P1, are rows
  // that kRows inserts, so no receivable or payable has to be made through the library first.
  m->Append();
  // A module that takes a CPG code settles a payable, any other a receivable. The choice is made
  // at compile time, as neither kind has the setters of the other branch.
  if constexpr (requires { m->SetCPG_Codigo(u""); }) {
    m->SetCPG_Codigo(u"P1");
    // Has to equal the date of P1's instalment in kRows, '2024-04-01': the payable's instalment is
    // named by its date together with its number, while those of R1 are named by number alone.
    m->SetDataVencimento(45383);  // 01/04/2024
  } else {
    m->SetCRE_Codigo(u"R1");
  }
  // kRows gives number 1 to each instalment: the plain, the cheque and the card one of R1, which
  // lie in three tables, and that of P1.
  m->SetSequencialVencimento(1);
  m->SetData(kApril15);
  // A small part of the 1000 due, as one instalment serves many slots. The seven money slots
  // settle 7 in all and the two with a discount take off 2 more, which leaves the plain instalment
  // far from paid when the last of them runs.
  m->SetValor(1);
  // A starting value that the account slots overwrite. The other settlement slots keep K0, so
  // their postings never add to the counts of K1 to K4.
  m->SetLAN_ContaFinanceira(u"K0");
  // The amounts go in before the slot's code is set. The class and centre slots give a discount,
  // interest, fine or fee of 1 here, so that there is an amount for the tested class or centre to
  // belong to.
  amounts(*m);
  return m;
}

// A settlement of Module made by Get, with Amounts, whose code under test Set sets.
template <class Module>
std::function<Edited(IFinanceiro&, Code)> Settling(IPtr<Module> (IFinanceiro::*get)(),
                                                    std::function<void(Module&)> amounts,
                                                    std::function<void(Module&, Code)> set) {
  // Captures by value, because the function returned is kept in the static slot table long after
  // the arguments are gone. The module is asked of the facade on each call through the member
  // pointer, so nothing is bound to one facade: each test opens its own.
  return [get, amounts, set](IFinanceiro& f, Code c) {
    return Header<Module>(Settlement<Module>((f.*get)(), amounts), set, c);
  };
}

// One column under test, with the code that mends it and the way to build a record around it. The
// tests are loops over these entries, so a new column is covered by a new entry alone, provided
// its registry rows are in kRows.
struct Slot {
  // Shown in the trace of a failure, and it should be unlike the others: several slots share a
  // column, so the column alone wouldn't tell which one failed.
  const char* name;
  // Used three times: the refusal has to contain it after a "|", the table before the point and
  // the column after it make up the closing query, and the second test leaves out slots by it.
  std::string column;  // TABLE.COLUMN
  // Has to name an existing row, and must be stored in this column by no other slot, seed row or
  // builder, since exactly one row is expected to hold it at the end. Two slots on one column
  // therefore need two codes, as 5102 and 5103 for the order items' CFOP.
  std::u16string good;
  // Compared whole with the text before the "|". Where the code was cut to the width of its column
  // it is shown with an ellipsis: NO… for a customer's state, N… for a product's tax situation A.
  // Elsewhere NOPE appears in full. MoreOptionalSlots leaves this empty, as its test never expects
  // a refusal.
  std::string message;  // the refusal of NOPE, before the "|"
  // The record appended and filled with the code given.
  std::function<Edited(IFinanceiro&, Code)> edit;
  // isql-fb's count of the rows holding the mended code, "|", and of those holding NOPE.
  std::string stored = "1|0";
};

// A slot of a record's own column, set by Set.
template <class Module>
std::function<Edited(IFinanceiro&, Code)> OnRecord(IPtr<Module> (*make)(IFinanceiro&),
                                                  std::function<void(Module&, Code)> set) {
  // The builder runs each time the slot is edited, so each call starts a new record. That is
  // needed by the second test, which builds the same slot three times, once for each way of
  // leaving the code out.
  return [make, set](IFinanceiro& f, Code c) { return Header<Module>(make(f), set, c); };
}

// The table is built on the first call and kept, so references and pointers into it stay valid for
// the whole run, which the second test relies on. Its order is also the order of the run: the
// slots share one facade and one database, and each record saved is there for those that follow.
const std::vector<Slot>& Slots() {
  using Money = daruz::IBaixaVencimentoaReceber;
  using Cheque = daruz::IBaixaVencimentoChequeaReceber;
  using Card = daruz::IBaixaVencimentoCartaoaReceber;
  using Paying = daruz::IBaixaVencimentoaPagar;
  using daruz::ICliente;
  using daruz::IServicosCliente;
  // A customer's service row: service 0001 in modality 01 unless the slot sets it.
  const auto service = [](std::function<void(IServicosCliente&, Code)> set) {
    // The outer lambda takes the setter of one column and returns a slot's edit function, with a
    // new customer at each call. The setter is copied into it, since it lives on in the static
    // table.
    return [set](IFinanceiro& f, Code c) {
      IPtr<ICliente> m = Customer(f);
      return OnRow<ICliente, IServicosCliente>(
          m, m->GetServicosCliente(),
          [](IServicosCliente& s) {
            // Both are valid codes. The service slot overwrites the first and the modality slot
            // the second; the index, establishment and result centre slots add a third code beside
            // them.
            s.SetServico(u"0001");
            s.SetModalidade(u"01");
          },
          set, c);
    };
  };
  const auto orderItem = [](std::function<void(daruz::IItensPedidoDeVenda&, Code)> set) {
    // A slot on an item needs an order around it, so each call makes a new one. The code goes on
    // the item, after OrderItem's values, and the refusal is awaited from the order.
    return [set](IFinanceiro& f, Code c) {
      IPtr<daruz::IPedidoDeVenda> m = Order(f);
      return OnRow<daruz::IPedidoDeVenda, daruz::IItensPedidoDeVenda>(m, m->GetItensPedidoDeVenda(), OrderItem, set,
                                                                      c);
    };
  };
  const auto invoiceLine = [](std::function<void(daruz::IItensNotaFiscalSaida&, Code)> set) {
    // The same pattern for the invoice: the line with the tested code is the only line, so no
    // second line is to be added by the slot.
    return [set](IFinanceiro& f, Code c) {
      IPtr<daruz::INotasFiscaisSaida> m = Invoice(f);
      return OnRow<daruz::INotasFiscaisSaida, daruz::IItensNotaFiscalSaida>(m, m->GetItensNotaFiscalSaida(),
                                                                            InvoiceLine, set, c);
    };
  };
  // A receivable with one service, one item and one instalment, where the item holds the code
  // under test. The parts are posted in that order, so that the instalment is entered once the
  // amounts it has to cover are there.
  const auto receivableItem = [](std::function<void(daruz::IItensaReceber&, Code)> set) {
    return [set](IFinanceiro& f, Code c) {
      IPtr<daruz::IContasaReceber> m = f.GetContasaReceber();
      AppendHostReceivable(*m, u"NF-1");
      host_documents::PostChild(m->GetServicosaReceber(), [](daruz::IServicosaReceber& s) {
        s.SetServico(u"0001");
        s.SetModalidade(u"01");
        s.SetValor(1000);
      });
      // Kept and not returned at once, as the instalment is still to come. That one is posted in
      // another child, so the item module stays on the row which set will edit.
      Edited edited = OnRow<daruz::IContasaReceber, daruz::IItensaReceber>(
          m, m->GetItensaReceber(),
          [](daruz::IItensaReceber& i) {
            i.SetItem(u"P1");
            i.SetQuantidade(1);
            i.SetValor(10);
          },
          set, c);
      // The service of 1000 less its 3% ISS, 30, gives 970; the item of 10 brings it to 980. A
      // change to either amount, or to the tax rate, has to be carried over to this value.
      host_documents::PostChild(m->GetVencimentosaReceber(), [](daruz::IVencimentosaReceber& v) {
        v.SetVencimento(45383);  // 01/04/2024
        v.SetValor(980);
      });
      return edited;
    };
  };
  // An apportionment of the whole posting to establishment 01, centre 01 and revenue 3.02 unless
  // the slot sets one.
  const auto apportionment = [](std::function<void(daruz::IRateioLancamentos&, Code)> set) {
    // The posting has neither centre nor class of its own here, and its one row supplies both. A
    // slot replaces one of the three codes of the row; the other two stay valid.
    return [set](IFinanceiro& f, Code c) {
      IPtr<daruz::ILancamentos> m = Posting(f);
      return OnRow<daruz::ILancamentos, daruz::IRateioLancamentos>(
          m, m->GetRateioLancamentos(),
          [](daruz::IRateioLancamentos& r) {
            r.SetEstabelecimento(u"01");
            r.SetCentroResultados(u"01");
            r.SetReceitaDespesa(u"3.02");
            r.SetNatureza(u"E");
            // Equals the 10 of Posting, so a single row shares out the full value.
            r.SetValor(10);
          },
          set, c);
    };
  };
  // A customer or supplier with its municipality's state.
  const auto inSaoPaulo = [](auto set) {
    // Wraps a setter of the state so that the slot's function sets state and municipality
    // together. The lambda inside is generic, which lets the same wrapper take customers and
    // suppliers, and the state is written again at each mend.
    return [set](auto& m, Code c) {
      set(m, u"SP");
      // kRows has the municipality 50308 under SP only, and a municipality is found by its state
      // and code together. The state has to be SP for the mend to succeed. It also keeps these
      // records out of the state slots' counts, which look for RJ.
      m.SetCidade(c);
    };
  };
  // Unless an entry says otherwise it expects "1|0" at the end: one row with the mended code and
  // none with NOPE. The entries are grouped by record, and the groups that need a row or an amount
  // use the helpers above in place of OnRecord.
  static const std::vector<Slot> slots = {
      {"customer, collection agent", "CLI.COB_CODIGO", u"0002", "Agente Cobrador NOPE não cadastrado.",
       OnRecord<ICliente>(Customer, [](ICliente& m, Code c) { m.SetAgenteCobrador(c); })},
      {"customer, group", "CLI.GCL_CODIGO", u"G1", "Grupo de Clientes NOPE não cadastrado.",
       OnRecord<ICliente>(Customer, [](ICliente& m, Code c) { m.SetGrupo(c); })},
      {"customer, revenue class", "CLI.CRD_CODIGO", u"3.02", "Receita NOPE não cadastrada.",
       OnRecord<ICliente>(Customer, [](ICliente& m, Code c) { m.SetReceita(c); })},
      {"customer, seller", "CLI.VRP_CODIGO", u"0001", "Vendedor/Representante NOPE não cadastrado.",
       OnRecord<ICliente>(Customer, [](ICliente& m, Code c) { m.SetVendedorRepresentante(c); })},
      {"customer, result centre", "CLI.CRS_CODIGO", u"02", "Centro de Resultados NOPE não cadastrado.",
       OnRecord<ICliente>(Customer, [](ICliente& m, Code c) { m.SetCentroResultado(c); })},
      {"customer, state", "CLI.MUN_UFD_SIGLA", u"RJ", "Estado NO… não cadastrado.",
       OnRecord<ICliente>(Customer, [](ICliente& m, Code c) { m.SetUF(c); })},
      {"customer, municipality", "CLI.MUN_CODIGO", u"50308", "Município NOPE não cadastrado.",
       OnRecord<ICliente>(Customer, inSaoPaulo([](ICliente& m, Code c) { m.SetUF(c); }))},
      {"customer's service, service", "SCL.SER_CODIGO", u"0002", "Serviço NOPE não cadastrado.",
       service([](IServicosCliente& s, Code c) { s.SetServico(c); })},
      {"customer's service, the middle one of three's service", "SCL.SER_CODIGO", u"0003",
       "Serviço NOPE não cadastrado.",
       [](IFinanceiro& f, Code c) {
         // The single-row slot on the same column already stores a service 0002, so this one is
         // mended with 0003. The other two rows hold 0001, which no slot counts.
         IPtr<ICliente> m = Customer(f);
         return OnMiddleRow<ICliente, IServicosCliente>(
             m, m->GetServicosCliente(),
             [](IServicosCliente& s, int n) {
               s.SetServico(u"0001");
               s.SetModalidade(u"01");
               // The three rows have the same service and modality, so the number 1, 2 or 3 is
               // what sets them apart. The tested row is the one numbered 2.
               s.SetSequencial(n);
             },
             [](IServicosCliente& s, Code code) { s.SetServico(code); }, c);
       }},
      {"customer's service, modality", "SCL.MDS_CODIGO", u"02", "Modalidade NO… não cadastrada.",
       service([](IServicosCliente& s, Code c) { s.SetModalidade(c); })},
      {"customer's service, index", "SCL.IND_CODIGO", u"I1", "Indexador NOPE não cadastrado.",
       service([](IServicosCliente& s, Code c) { s.SetIndexador(c); })},
      {"customer's service, establishment", "SCL.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       service([](IServicosCliente& s, Code c) { s.SetEstabelecimento(c); })},
      {"customer's service, result centre", "SCL.CRS_CODIGO", u"02", "Centro de Resultados NOPE não cadastrado.",
       service([](IServicosCliente& s, Code c) { s.SetCRS_Codigo(c); })},

      {"supplier, state", "FRN.MUN_UFD_SIGLA", u"RJ", "Estado NO… não cadastrado.",
       OnRecord<daruz::IFornecedor>(Supplier, [](daruz::IFornecedor& m, Code c) { m.SetUF(c); })},
      {"supplier, municipality", "FRN.MUN_CODIGO", u"50308", "Município NOPE não cadastrado.",
       OnRecord<daruz::IFornecedor>(Supplier, inSaoPaulo([](daruz::IFornecedor& m, Code c) { m.SetUF(c); }))},
      {"supplier, class", "FRN.CRD_CODIGO", u"4.01", "Receita NOPE não cadastrada.",
       OnRecord<daruz::IFornecedor>(Supplier, [](daruz::IFornecedor& m, Code c) { m.SetReceita(c); })},
      {"supplier, bank", "FRN.BAN_CODIGO", u"001", "Banco NOPE não cadastrado.",
       OnRecord<daruz::IFornecedor>(Supplier, [](daruz::IFornecedor& m, Code c) { m.SetBanco(c); })},

      {"product, class", "PRO.CRD_CODIGO", u"3.02", "Receita NOPE não cadastrada.",
       OnRecord<daruz::IItens>(Product, [](daruz::IItens& m, Code c) { m.SetCRD_CODIGO(c); })},
      {"product, CFOP", "PRO.CFOP_CODIGODENTROESTADO", u"5102", "CFOP NOPE não cadastrado.",
       OnRecord<daruz::IItens>(Product, [](daruz::IItens& m, Code c) { m.SetCFOP_CODIGODENTROESTADO(c); })},
      {"product, tax situation A", "PRO.STA_CODIGO", u"0", "Situação Tributária A N… não cadastrada.",
       OnRecord<daruz::IItens>(Product, [](daruz::IItens& m, Code c) { m.SetSTA_CODIGO(c); })},
      {"product, tax situation B", "PRO.STB_CODIGO", u"00", "Situação Tributária B NO… não cadastrada.",
       OnRecord<daruz::IItens>(Product, [](daruz::IItens& m, Code c) { m.SetSTB_CODIGO(c); })},

      {"carrier, state", "TRA.MUN_UFD_SIGLA", u"RJ", "Estado NO… não cadastrado.",
       OnRecord<daruz::ITransportadora>(Carrier,
                                         [](daruz::ITransportadora& m, Code c) { m.SetMUN_UFD_SIGLA(c); })},
      {"carrier, municipality", "TRA.MUN_CODIGO", u"50308", "Município NOPE não cadastrado.",
       OnRecord<daruz::ITransportadora>(Carrier,
                                         [](daruz::ITransportadora& m, Code c) {
                                           // The same pairing as inSaoPaulo, written out because
                                           // the carrier's setters have other names. SP goes first
                                           // and 50308 is then looked for within it; with no state
                                           // there would be no such municipality to mend the
                                           // record with.
                                           m.SetMUN_UFD_SIGLA(u"SP");
                                           m.SetMUN_CODIGO(c);
                                         })},
      {"carrier, supplier", "TRA.FRN_CODIGO", u"000001", "Fornecedor NOPE não cadastrado.",
       OnRecord<daruz::ITransportadora>(Carrier, [](daruz::ITransportadora& m, Code c) { m.SetFRN_CODIGO(c); })},
      {"carrier, plate's state", "TRA.UFPLACA", u"RJ", "Estado NO… não cadastrado.",
       OnRecord<daruz::ITransportadora>(Carrier, [](daruz::ITransportadora& m, Code c) { m.SetUFPLACA(c); })},

      {"seller, state", "VRP.MUN_UFD_SIGLA", u"RJ", "Estado NO… não cadastrado.",
       OnRecord<daruz::IVendedorRepresentante>(
           Seller, [](daruz::IVendedorRepresentante& m, Code c) { m.SetMUN_UFD_Sigla(c); })},
      {"seller, municipality", "VRP.MUN_CODIGO", u"50308", "Município NOPE não cadastrado.",
       OnRecord<daruz::IVendedorRepresentante>(Seller,
                                               [](daruz::IVendedorRepresentante& m, Code c) {
                                                 // State and municipality go together here too, and
                                                 // for the seller as for the carrier SP is not the
                                                 // state its own slot counts, RJ.
                                                 m.SetMUN_UFD_Sigla(u"SP");
                                                 m.SetMUN_Codigo(c);
                                               })},
      {"seller, user", "VRP.USU_CODIGO", u"U1", "Usuário NOPE não cadastrado.",
       OnRecord<daruz::IVendedorRepresentante>(
           Seller, [](daruz::IVendedorRepresentante& m, Code c) { m.SetUSU_Codigo(c); })},
      {"seller, supplier", "VRP.FRN_CODIGO", u"000001", "Fornecedor NOPE não cadastrado.",
       OnRecord<daruz::IVendedorRepresentante>(
           Seller, [](daruz::IVendedorRepresentante& m, Code c) { m.SetFRN_Codigo(c); })},

      {"result centre, mother centre", "CRS.CRS_CODIGO_MAE", u"02", "Centro de Resultados NOPE não cadastrado.",
       [](IFinanceiro& f, Code c) {
         // The new centre's code, 02001, begins with the 02 that mends its mother. The code is
         // fixed, so this entry can store its record only once; the second test, which stores each
         // slot three times, leaves it out and takes the entry of MoreOptionalSlots.
         IPtr<daruz::ICentroDeResultado> m = f.GetCentroDeResultado();
         m->Append();
         m->SetCodigo(u"02001");
         m->SetNome(u"Vitrine");
         return Header<daruz::ICentroDeResultado>(
             m, [](daruz::ICentroDeResultado& r, Code code) { r.SetCRS_Codigo_Mae(code); }, c);
       }},

      {"advance, establishment", "ACL.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::IAdiantamentoCliente>(Advance,
                                             [](daruz::IAdiantamentoCliente& m, Code c) { m.SetEstabelecimento(c); })},
      {"advance, financial account", "ACL.CON_CODIGO", u"0002", "Conta Financeira NOPE não cadastrada.",
       OnRecord<daruz::IAdiantamentoCliente>(Advance,
                                             [](daruz::IAdiantamentoCliente& m, Code c) { m.SetContaFinanceira(c); })},
      {"advance, result centre", "ACL.CRS_CODIGO", u"03", "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::IAdiantamentoCliente>(
           Advance, [](daruz::IAdiantamentoCliente& m, Code c) { m.SetCentroResultados(c); })},
      {"advance, customer", "ACL.CLI_CODIGO", u"000002", "Cliente NOPE não cadastrado.",
       OnRecord<daruz::IAdiantamentoCliente>(Advance, [](daruz::IAdiantamentoCliente& m, Code c) { m.SetCliente(c); })},

      {"stock entry, establishment", "ENT.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::IEntradas>(Entry, [](daruz::IEntradas& m, Code c) { m.SetEstabelecimento(c); })},
      {"stock entry, supplier", "ENT.FRN_CODIGO", u"000001", "Fornecedor NOPE não cadastrado.",
       OnRecord<daruz::IEntradas>(Entry, [](daruz::IEntradas& m, Code c) { m.SetFornecedor(c); })},
      {"stock entry, carrier", "ENT.TRA_CODIGO", u"000001", "Transportadora NOPE não cadastrada.",
       OnRecord<daruz::IEntradas>(Entry, [](daruz::IEntradas& m, Code c) { m.SetTransportadora(c); })},
      {"stock entry, result centre", "ENT.CRS_CODIGO", u"02", "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::IEntradas>(Entry, [](daruz::IEntradas& m, Code c) { m.SetCentroDeResultados(c); })},
      {"stock issue, establishment", "SIT.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::ISaidas>(Issue, [](daruz::ISaidas& m, Code c) { m.SetEstabelecimento(c); })},
      {"stock issue, result centre", "SIT.CRS_CODIGO", u"02", "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::ISaidas>(Issue, [](daruz::ISaidas& m, Code c) { m.SetCentroDeResultados(c); })},
      {"stock issue, origin result centre", "SIT.CRS_CODIGOORIGEM", u"02",
       "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::ISaidas>(Issue, [](daruz::ISaidas& m, Code c) { m.SetCentroDeResultadosOrigem(c); })},
      {"stock issue, requester", "SIT.REQ_CODIGO", u"000001", "Requisitante NOPE não cadastrado.",
       OnRecord<daruz::ISaidas>(Issue, [](daruz::ISaidas& m, Code c) { m.SetRequisitante(c); })},
      {"purchase return, establishment", "DIF.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::IDevolucoesEntrada>(PurchaseReturn,
                                           [](daruz::IDevolucoesEntrada& m, Code c) { m.SetEstabelecimento(c); })},
      {"purchase return, supplier", "DIF.FRN_CODIGO", u"000001", "Fornecedor NOPE não cadastrado.",
       OnRecord<daruz::IDevolucoesEntrada>(PurchaseReturn,
                                           [](daruz::IDevolucoesEntrada& m, Code c) { m.SetFornecedor(c); })},
      {"sales return, establishment", "DIC.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::IDevolucoesSaida>(SalesReturn,
                                         [](daruz::IDevolucoesSaida& m, Code c) { m.SetEstabelecimento(c); })},
      {"sales return, result centre", "DIC.CRS_CODIGO", u"02", "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::IDevolucoesSaida>(SalesReturn,
                                         [](daruz::IDevolucoesSaida& m, Code c) { m.SetCentroDeResultados(c); })},
      {"sales return, destination result centre", "DIC.CRS_CODIGODESTINO", u"02",
       "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::IDevolucoesSaida>(
           SalesReturn, [](daruz::IDevolucoesSaida& m, Code c) { m.SetCentroDeResultadosDestino(c); })},
      {"stock transfer, establishment", "TES.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::ITransferenciaEstoque>(
           Transfer, [](daruz::ITransferenciaEstoque& m, Code c) { m.SetEstabelecimento(c); })},
      {"requisition, establishment", "RIT.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::IRequisicoes>(Requisition, [](daruz::IRequisicoes& m, Code c) { m.SetEstabelecimento(c); })},
      {"requisition, result centre", "RIT.CRS_CODIGO", u"02", "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::IRequisicoes>(Requisition,
                                     [](daruz::IRequisicoes& m, Code c) { m.SetCentroDeResultados(c); })},
      {"requisition, requester", "RIT.REQ_CODIGO", u"000001", "Requisitante NOPE não cadastrado.",
       OnRecord<daruz::IRequisicoes>(Requisition, [](daruz::IRequisicoes& m, Code c) { m.SetRequisitante(c); })},
      {"requisition, responsible user", "RIT.USU_RESPONSAVEL", u"U1", "Usuário NOPE não cadastrado.",
       OnRecord<daruz::IRequisicoes>(Requisition,
                                     [](daruz::IRequisicoes& m, Code c) { m.SetUsuarioResponsavel(c); })},

      {"sales order, establishment", "PEV.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::IPedidoDeVenda>(Order, [](daruz::IPedidoDeVenda& m, Code c) { m.SetEST_Codigo(c); })},
      {"sales order, payment term", "PEV.TPP_CODIGO", u"0001", "Prazo de Pagamento NOPE não cadastrado.",
       OnRecord<daruz::IPedidoDeVenda>(Order, [](daruz::IPedidoDeVenda& m, Code c) { m.SetTPP_Codigo(c); })},
      {"sales order, document type", "PEV.TDC_CODIGO", u"NF", "Tipo do Documento NOPE não cadastrado.",
       OnRecord<daruz::IPedidoDeVenda>(Order, [](daruz::IPedidoDeVenda& m, Code c) { m.SetTDC_Codigo(c); })},
      {"sales order, collection agent", "PEV.COB_CODIGO", u"0001", "Agente Cobrador NOPE não cadastrado.",
       OnRecord<daruz::IPedidoDeVenda>(Order, [](daruz::IPedidoDeVenda& m, Code c) { m.SetCOB_Codigo(c); })},
      {"sales order, user", "PEV.USU_CODIGO", u"U1", "Usuário NOPE não cadastrado.",
       OnRecord<daruz::IPedidoDeVenda>(Order, [](daruz::IPedidoDeVenda& m, Code c) { m.SetUSU_CODIGO(c); })},
      {"sales order, history", "PEV.HIS_CODIGO", u"H1", "Histórico NOPE não cadastrado.",
       OnRecord<daruz::IPedidoDeVenda>(Order, [](daruz::IPedidoDeVenda& m, Code c) { m.SetHIS_CODIGO(c); })},
      {"sales order item, CFOP", "IPV.CFOP_CODIGO", u"5102", "CFOP NOPE não cadastrado.",
       orderItem([](daruz::IItensPedidoDeVenda& i, Code c) { i.SetCFOP_Codigo(c); })},
      {"sales order item, the middle one of three's CFOP", "IPV.CFOP_CODIGO", u"5103", "CFOP NOPE não cadastrado.",
       [](IFinanceiro& f, Code c) {
         // The items are alike but for the CFOP of the second, and the row number is ignored. 5103
         // is used because the slot before has stored an item with 5102, and both count
         // IPV.CFOP_CODIGO.
         IPtr<daruz::IPedidoDeVenda> m = Order(f);
         return OnMiddleRow<daruz::IPedidoDeVenda, daruz::IItensPedidoDeVenda>(
             m, m->GetItensPedidoDeVenda(), [](daruz::IItensPedidoDeVenda& i, int) { OrderItem(i); },
             [](daruz::IItensPedidoDeVenda& i, Code code) { i.SetCFOP_Codigo(code); }, c);
       }},
      {"sales order item, tax situation A", "IPV.STA_CODIGO", u"0", "Situação Tributária A NOPE não cadastrada.",
       orderItem([](daruz::IItensPedidoDeVenda& i, Code c) { i.SetSTA_Codigo(c); })},
      {"sales order item, tax situation B", "IPV.STB_CODIGO", u"00", "Situação Tributária B NOPE não cadastrada.",
       orderItem([](daruz::IItensPedidoDeVenda& i, Code c) { i.SetSTB_Codigo(c); })},
      {"sales order item, tax situation B of the simple regime", "IPV.STBSN_CODIGO", u"101",
       "Situação Tributária B do Simples Nacional NOPE não cadastrada.",
       orderItem([](daruz::IItensPedidoDeVenda& i, Code c) { i.SetSTBSN_Codigo(c); })},
      {"sales order service, modality", "SPV.MDS_CODIGO", u"02", "Modalidade NOPE não cadastrada.",
       [](IFinanceiro& f, Code c) {
         // This order has a service and no item. The service is valid and worth 10, and only its
         // modality is under test; 02 is the second modality, inserted by kRows.
         IPtr<daruz::IPedidoDeVenda> m = Order(f);
         return OnRow<daruz::IPedidoDeVenda, daruz::IServicosPedidoDeVenda>(
             m, m->GetServicosPedidoDeVenda(),
             [](daruz::IServicosPedidoDeVenda& s) {
               s.SetSER_Codigo(u"0001");
               s.SetValor(10);
             },
             [](daruz::IServicosPedidoDeVenda& s, Code code) { s.SetMDS_Codigo(code); }, c);
       }},

      {"outgoing invoice, establishment", "NFS.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       [](IFinanceiro& f, Code c) {
         // The valid line is posted before the header's code is changed. A refusal at the
         // invoice's Post can then only concern the establishment, and the mend has to touch the
         // header alone.
         IPtr<daruz::INotasFiscaisSaida> m = Invoice(f);
         host_documents::PostChild(m->GetItensNotaFiscalSaida(), InvoiceLine);
         return Header<daruz::INotasFiscaisSaida>(
             m, [](daruz::INotasFiscaisSaida& n, Code code) { n.SetEST_CODIGO(code); }, c);
       }},
      {"outgoing invoice, CFOP", "NFS.CFOP_CODIGO", u"5102", "CFOP NOPE não cadastrado.",
       [](IFinanceiro& f, Code c) {
         // The mended code is 5102, as in the slot of the line's CFOP below. That is no clash,
         // because this one is counted in NFS and the other in PNF.
         IPtr<daruz::INotasFiscaisSaida> m = Invoice(f);
         host_documents::PostChild(m->GetItensNotaFiscalSaida(), InvoiceLine);
         return Header<daruz::INotasFiscaisSaida>(
             m, [](daruz::INotasFiscaisSaida& n, Code code) { n.SetCFOP_CODIGO(code); }, c);
       }},
      {"outgoing invoice line, CFOP", "PNF.CFOP_CODIGO", u"5102", "CFOP NOPE não cadastrado.",
       invoiceLine([](daruz::IItensNotaFiscalSaida& i, Code c) { i.SetCFOP_CODIGO(c); })},
      {"outgoing invoice line, tax situation A", "PNF.STA_CODIGO", u"0", "Situação Tributária A NOPE não cadastrada.",
       invoiceLine([](daruz::IItensNotaFiscalSaida& i, Code c) { i.SetSTA_CODIGO(c); })},
      {"outgoing invoice line, tax situation B", "PNF.STB_CODIGO", u"00", "Situação Tributária B NOPE não cadastrada.",
       invoiceLine([](daruz::IItensNotaFiscalSaida& i, Code c) { i.SetSTB_CODIGO(c); })},

      {"incoming invoice, establishment", "NFE.EST_CODIGO", u"02", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::INotasFiscaisEntrada>(IncomingInvoice,
                                             [](daruz::INotasFiscaisEntrada& m, Code c) { m.SetEstabelecimento(c); })},
      {"incoming invoice, CFOP", "NFE.CFOP_CODIGO", u"1102", "CFOP NOPE não cadastrado.",
       OnRecord<daruz::INotasFiscaisEntrada>(IncomingInvoice,
                                             [](daruz::INotasFiscaisEntrada& m, Code c) { m.SetCFOP_Codigo(c); })},
      {"incoming invoice, supplier", "NFE.FRN_CODIGO", u"000001", "Fornecedor NOPE não cadastrado.",
       OnRecord<daruz::INotasFiscaisEntrada>(IncomingInvoice,
                                             [](daruz::INotasFiscaisEntrada& m, Code c) { m.SetFRN_Codigo(c); })},

      {"receivable item, CFOP", "ICR.CFOP_CODIGO", u"5102", "CFOP NOPE não cadastrado.",
       receivableItem([](daruz::IItensaReceber& i, Code c) { i.SetCFOP_Codigo(c); })},
      {"receivable item, tax situation A", "ICR.STA_CODIGO", u"0", "Situação Tributária A NOPE não cadastrada.",
       receivableItem([](daruz::IItensaReceber& i, Code c) { i.SetSTA_Codigo(c); })},
      {"receivable item, tax situation B", "ICR.STB_CODIGO", u"00", "Situação Tributária B NOPE não cadastrada.",
       receivableItem([](daruz::IItensaReceber& i, Code c) { i.SetSTB_Codigo(c); })},

      {"posting, establishment", "LAN.EST_CODIGO", u"05", "Estabelecimento NOPE não cadastrado.",
       OnRecord<daruz::ILancamentos>(Posting, [](daruz::ILancamentos& m, Code c) { m.SetEstabelecimento(c); })},
      {"posting, financial account", "LAN.CON_CODIGO", u"K5", "Conta Financeira NOPE não cadastrada.",
       OnRecord<daruz::ILancamentos>(Posting, [](daruz::ILancamentos& m, Code c) { m.SetConta(c); })},
      {"posting, result centre", "LAN.CRS_CODIGO", u"C5", "Centro de Resultados NOPE não cadastrado.",
       OnRecord<daruz::ILancamentos>(Posting, [](daruz::ILancamentos& m, Code c) { m.SetCentroResultados(c); })},
      {"posting, class", "LAN.CRD_CODIGO", u"R5", "Receita NOPE não cadastrada.",
       OnRecord<daruz::ILancamentos>(Posting, [](daruz::ILancamentos& m, Code c) { m.SetReceitaDespesa(c); })},
      {"posting's apportionment, establishment", "RDL.EST_CODIGO", u"06", "Estabelecimento NOPE não cadastrado.",
       apportionment([](daruz::IRateioLancamentos& r, Code c) { r.SetEstabelecimento(c); })},
      {"posting's apportionment, result centre", "RDL.CRS_CODIGO", u"C6", "Centro de Resultados NOPE não cadastrado.",
       apportionment([](daruz::IRateioLancamentos& r, Code c) { r.SetCentroResultados(c); })},
      {"posting's apportionment, class", "RDL.CRD_CODIGO", u"R6", "Receita NOPE não cadastrada.",
       apportionment([](daruz::IRateioLancamentos& r, Code c) { r.SetReceitaDespesa(c); })},

      // The postings of a settlement take its account, and the classes and centres of its amounts.
      {"money settlement, account", "LAN.CON_CODIGO", u"K1", "Conta Financeira NOPE não cadastrada.",
       Settling<Money>(&IFinanceiro::GetBaixaVencimentoaReceber, [](Money&) {},
                       [](Money& m, Code c) { m.SetLAN_ContaFinanceira(c); })},
      {"money settlement, discount's class", "LAN.CRD_CODIGO", u"D1", "Receita NOPE não cadastrada.",
       Settling<Money>(&IFinanceiro::GetBaixaVencimentoaReceber, [](Money& m) { m.SetDesconto(1); },
                       [](Money& m, Code c) { m.SetLAN_CRD_Desconto(c); })},
      {"money settlement, interest's class", "LAN.CRD_CODIGO", u"J1", "Receita NOPE não cadastrada.",
       Settling<Money>(&IFinanceiro::GetBaixaVencimentoaReceber, [](Money& m) { m.SetJuros(1); },
                       [](Money& m, Code c) { m.SetLAN_CRD_Juros(c); })},
      {"money settlement, fine's class", "LAN.CRD_CODIGO", u"M1", "Receita NOPE não cadastrada.",
       Settling<Money>(&IFinanceiro::GetBaixaVencimentoaReceber, [](Money& m) { m.SetMulta(1); },
                       [](Money& m, Code c) { m.SetLAN_CRD_Multa(c); })},
      {"money settlement, discount's result centre", "LAN.CRS_CODIGO", u"CD",
       "Centro de Resultados NOPE não cadastrado.",
       Settling<Money>(&IFinanceiro::GetBaixaVencimentoaReceber, [](Money& m) { m.SetDesconto(1); },
                       [](Money& m, Code c) { m.SetLAN_CRS_Desconto(c); })},
      {"money settlement, interest's result centre", "LAN.CRS_CODIGO", u"CJ",
       "Centro de Resultados NOPE não cadastrado.",
       Settling<Money>(&IFinanceiro::GetBaixaVencimentoaReceber, [](Money& m) { m.SetJuros(1); },
                       [](Money& m, Code c) { m.SetLAN_CRS_Juros(c); })},
      {"money settlement, fine's result centre", "LAN.CRS_CODIGO", u"CM", "Centro de Resultados NOPE não cadastrado.",
       Settling<Money>(&IFinanceiro::GetBaixaVencimentoaReceber, [](Money& m) { m.SetMulta(1); },
                       [](Money& m, Code c) { m.SetLAN_CRS_Multa(c); })},
      {"cheque settlement, account", "LAN.CON_CODIGO", u"K2", "Conta Financeira NOPE não cadastrada.",
       Settling<Cheque>(&IFinanceiro::GetBaixaVencimentoChequeaReceber, [](Cheque&) {},
                        [](Cheque& m, Code c) { m.SetLAN_ContaFinanceira(c); })},
      {"cheque settlement, discount's class", "LAN.CRD_CODIGO", u"D2", "Receita NOPE não cadastrada.",
       Settling<Cheque>(&IFinanceiro::GetBaixaVencimentoChequeaReceber, [](Cheque& m) { m.SetDesconto(1); },
                        [](Cheque& m, Code c) { m.SetLAN_CRD_Desconto(c); })},
      {"cheque settlement, interest's class", "LAN.CRD_CODIGO", u"J2", "Receita NOPE não cadastrada.",
       Settling<Cheque>(&IFinanceiro::GetBaixaVencimentoChequeaReceber, [](Cheque& m) { m.SetJuros(1); },
                        [](Cheque& m, Code c) { m.SetLAN_CRD_Juros(c); })},
      {"card settlement, account", "LAN.CON_CODIGO", u"K3", "Conta Financeira NOPE não cadastrada.",
       Settling<Card>(&IFinanceiro::GetBaixaVencimentoCartaoaReceber, [](Card&) {},
                      [](Card& m, Code c) { m.SetLAN_ContaFinanceira(c); })},
      {"card settlement, fee's class", "LAN.CRD_CODIGO", u"T3", "Receita NOPE não cadastrada.",
       Settling<Card>(&IFinanceiro::GetBaixaVencimentoCartaoaReceber, [](Card& m) { m.SetTaxa(1); },
                      [](Card& m, Code c) { m.SetLAN_CRD_Taxa(c); })},
      {"payable settlement, account", "LAN.CON_CODIGO", u"K4", "Conta Financeira NOPE não cadastrada.",
       Settling<Paying>(&IFinanceiro::GetBaixaVencimentoaPagar, [](Paying&) {},
                        [](Paying& m, Code c) { m.SetLAN_ContaFinanceira(c); })},
      {"payable settlement, discount's class", "LAN.CRD_CODIGO", u"D4", "Receita NOPE não cadastrada.",
       Settling<Paying>(&IFinanceiro::GetBaixaVencimentoaPagar, [](Paying& m) { m.SetDesconto(1); },
                        [](Paying& m, Code c) { m.SetLAN_CRD_Desconto(c); })},
      {"payable settlement, interest's class", "LAN.CRD_CODIGO", u"J4", "Receita NOPE não cadastrada.",
       Settling<Paying>(&IFinanceiro::GetBaixaVencimentoaPagar, [](Paying& m) { m.SetJuros(1); },
                        [](Paying& m, Code c) { m.SetLAN_CRD_Juros(c); })},
  };
  // Returned by reference to the one static table, so callers may keep the addresses of its
  // entries.
  return slots;
}

// The host's receivable with its service, and an apportionment row of its whole value, which
// stands for its revenue and result centre; its instalment is the caller's.
IPtr<daruz::IContasaReceber> ApportionedReceivable(IFinanceiro& f) {
  // Used for the optional codes of a receivable and its instalments. Since the row posted below
  // names revenue 3.02 and centre 01, the record's own revenue and centre can be emptied and the
  // save still has both.
  IPtr<daruz::IContasaReceber> m = f.GetContasaReceber();
  AppendHostReceivable(*m, u"NF-1");
  host_documents::PostChild(m->GetServicosaReceber(), [](daruz::IServicosaReceber& s) {
    s.SetServico(u"0001");
    s.SetModalidade(u"01");
    s.SetValor(1000);
  });
  // The apportionment takes the 1000 of the service, before tax, and not the 970 that the
  // instalment will ask for. The two amounts differ by the ISS of 30, so they are not to be made
  // equal.
  host_documents::PostChild(m->GetRateiosaReceber(), [](daruz::IRateiosaReceber& r) {
    r.SetEstabelecimento(u"01");
    r.SetCentroDeResultados(u"01");
    r.SetReceita(u"3.02");
    r.SetValor(1000);
  });
  return m;
}

// That receivable's instalment of 970 (1000 less the 3% ISS) in the child Get hands out, whose code
// under test Set sets.
template <class Row>
std::function<Edited(IFinanceiro&, Code)> OnInstalment(IPtr<Row> (daruz::IContasaReceber::*get)(),
                                                       std::function<void(Row&, Code)> set) {
  // The getter is a member pointer so that the plain, the cheque and the card instalments can
  // share this code: they lie in different children, but each has a due date and a value. Each
  // call makes a new receivable with one instalment, which carries the code under test.
  return [get, set](IFinanceiro& f, Code c) {
    IPtr<daruz::IContasaReceber> m = ApportionedReceivable(f);
    return OnRow<daruz::IContasaReceber, Row>(
        m, ((*m).*get)(),
        [](Row& v) {
          v.SetVencimento(45383);  // 01/04/2024
          // 970 and not the 980 of receivableItem, as this receivable has a service and no item.
          v.SetValor(970);
        },
        set, c);
  };
}

// The optional codes the slots above leave out, each given its good code first: a receivable's
// revenue and result centre, its instalments' collection agent, document type, bank and card
// administrator and its commissions' seller, a payable's establishment, result centre, document
// type and account (its class is needed without expense lines and cleared with them) and its
// documents' type, an order's and an outgoing invoice's customer, a
// requisition's stock centre, and a result centre's and a stock centre's mother.
const std::vector<Slot>& MoreOptionalSlots() {
  using daruz::IContasaPagar;
  using daruz::IContasaReceber;
  // That receivable with its instalment.
  const auto receivable = [](IFinanceiro& f) {
    // For the header's own codes: the instalment is a plain one with valid values, so the slot has
    // only to write the revenue or the centre. The instalment slots don't use this, because they
    // post their own.
    IPtr<IContasaReceber> m = ApportionedReceivable(f);
    host_documents::PostChild(m->GetVencimentosaReceber(), [](daruz::IVencimentosaReceber& v) {
      v.SetVencimento(45383);  // 01/04/2024
      v.SetValor(970);
    });
    return m;
  };
  // A payable of class 4.01 and result centre 01 with an instalment of 100 due 01/04/2024.
  const auto payable = [](IFinanceiro& f) {
    // Serves the five payable entries. Its single instalment of 100 is complete, and a slot then
    // changes one header code, or adds a document row with a type.
    IPtr<IContasaPagar> m = f.GetContasaPagar();
    AppendHostPayable(*m, u"D-1");
    host_documents::PostChild(m->GetVencimentosaPagar(), [](daruz::IVencimentosaPagar& v) {
      v.SetVencimento(45383);
      v.SetValor(100);
    });
    return m;
  };
  // The message is empty in these entries and the expected counts are never read: only the test of
  // codes left out uses this table, and it checks for a save and for null. The good code still has
  // to exist, as one of the three ways sets it before clearing it.
  static const std::vector<Slot> slots = {
      {"receivable, revenue", "CRE.CRD_CODIGO", u"3.02", "",
       [receivable](IFinanceiro& f, Code c) {
         // The builder lambda is captured by copy, since the entry outlives the call that fills
         // the table. The receivable is complete before the revenue is written, and the
         // apportionment row still names 3.02 when it is emptied.
         return Header<IContasaReceber>(
             receivable(f), [](IContasaReceber& m, Code code) { m.SetReceita(code); }, c);
       }},
      {"receivable, result centre", "CRE.CRS_CODIGO", u"01", "",
       [receivable](IFinanceiro& f, Code c) {
         // As for the revenue: the centre is emptied on the record while the apportionment row
         // goes on naming 01.
         return Header<IContasaReceber>(
             receivable(f), [](IContasaReceber& m, Code code) { m.SetCentroResultados(code); }, c);
       }},
      {"receivable instalment, collection agent", "VDR.COB_CODIGO", u"0002", "",
       OnInstalment<daruz::IVencimentosaReceber>(
           &IContasaReceber::GetVencimentosaReceber,
           [](daruz::IVencimentosaReceber& v, Code c) { v.SetAgenteCobrador(c); })},
      {"receivable instalment, document type", "VDR.TDC_CODIGO", u"NF", "",
       OnInstalment<daruz::IVencimentosaReceber>(
           &IContasaReceber::GetVencimentosaReceber,
           [](daruz::IVencimentosaReceber& v, Code c) { v.SetTipoDocumento(c); })},
      {"receivable cheque instalment, bank", "VHR.BAN_CODIGO", u"001", "",
       OnInstalment<daruz::IVencimentosChequesaReceber>(
           &IContasaReceber::GetVencimentosChequesaReceber,
           [](daruz::IVencimentosChequesaReceber& v, Code c) { v.SetBanco(c); })},
      {"receivable card instalment, administrator", "VCR.ADC_CODIGO", u"A1", "",
       OnInstalment<daruz::IVencimentosCartoesaReceber>(
           &IContasaReceber::GetVencimentosCartoesaReceber,
           [](daruz::IVencimentosCartoesaReceber& v, Code c) { v.SetAdministradora(c); })},
      {"receivable service's commission, seller", "CSR.VRP_CODIGO", u"0001", "",
       [](IFinanceiro& f, Code c) {
         // FillHostReceivable makes the whole receivable, with the instalment of 970, so only the
         // commission remains to be added.
         IPtr<IContasaReceber> m = f.GetContasaReceber();
         FillHostReceivable(*m, u"0001", u"01", 970);
         // The commissions are a child of the service, itself a child of the receivable, so they
         // are reached through the service on which the record stands. The row gets a percentage
         // of 1 and the seller under test, and it is the receivable's Post that saves it.
         return OnRow<IContasaReceber, daruz::IComissionadosServicosaReceber>(
             m, m->GetServicosaReceber()->GetComissionadosServicosaReceber(),
             [](daruz::IComissionadosServicosaReceber& r) { r.SetPercentualComissao(1); },
             [](daruz::IComissionadosServicosaReceber& r, Code code) { r.SetVendedorRepresentante(code); }, c);
       }},
      {"payable, establishment", "CPG.EST_CODIGO", u"02", "",
       [payable](IFinanceiro& f, Code c) {
         // Writes over the establishment of a payable that is otherwise ready, so a failure to
         // save can be put down to this code.
         return Header<IContasaPagar>(
             payable(f), [](IContasaPagar& m, Code code) { m.SetEstabelecimento(code); }, c);
       }},
      {"payable, result centre", "CPG.CRS_CODIGO", u"02", "",
       [payable](IFinanceiro& f, Code c) {
         return Header<IContasaPagar>(
             payable(f), [](IContasaPagar& m, Code code) { m.SetCentroResultados(code); }, c);
       }},
      {"payable, document type", "CPG.TDC_CODIGO", u"NF", "",
       [payable](IFinanceiro& f, Code c) {
         return Header<IContasaPagar>(
             payable(f), [](IContasaPagar& m, Code code) { m.SetTipoDocumento(code); }, c);
       }},
      {"payable, financial account", "CPG.CON_CODIGO", u"0001", "",
       [payable](IFinanceiro& f, Code c) {
         return Header<IContasaPagar>(
             payable(f), [](IContasaPagar& m, Code code) { m.SetContaFinanceira(code); }, c);
       }},
      {"payable document, type", "CPD.TDC_CODIGO", u"NF", "",
       [payable](IFinanceiro& f, Code c) {
         // The type sits on a document row, so the row is added to the finished payable and given
         // a date, 01/03/2024, as its only other value.
         IPtr<IContasaPagar> m = payable(f);
         return OnRow<IContasaPagar, daruz::IDocContasaPagar>(
             m, m->GetDocContasaPagar(), [](daruz::IDocContasaPagar& d) { d.SetData(45352); },
             [](daruz::IDocContasaPagar& d, Code code) { d.SetTipoDocumento(code); }, c);
       }},
      {"sales order, customer", "PEV.CLI_CODIGO", u"000002", "",
       OnRecord<daruz::IPedidoDeVenda>(Order, [](daruz::IPedidoDeVenda& m, Code c) { m.SetCLI_Codigo(c); })},
      {"outgoing invoice, customer", "NFS.CLI_CODIGO", u"000002", "",
       [](IFinanceiro& f, Code c) {
         // The same preparation as in the header slots of the first table: one valid line, then
         // the customer's code on the header.
         IPtr<daruz::INotasFiscaisSaida> m = Invoice(f);
         host_documents::PostChild(m->GetItensNotaFiscalSaida(), InvoiceLine);
         return Header<daruz::INotasFiscaisSaida>(
             m, [](daruz::INotasFiscaisSaida& n, Code code) { n.SetCLI_CODIGO(code); }, c);
       }},
      {"requisition, stock centre", "RIT.CES_CODIGO", u"02", "",
       OnRecord<daruz::IRequisicoes>(Requisition, [](daruz::IRequisicoes& m, Code c) { m.SetCentroDeEstoque(c); })},
      // A result centre of a code of its own each time (02101, 02102, ...).
      {"result centre, mother centre", "CRS.CRS_CODIGO_MAE", u"02", "",
       [](IFinanceiro& f, Code c) {
         // Static, so that it goes on counting across calls: the entry is edited three times, once
         // for each way of leaving the mother out, and each of these centres is stored. With a
         // fixed code the second would meet the first.
         static int made = 0;
         IPtr<daruz::ICentroDeResultado> m = f.GetCentroDeResultado();
         m->Append();
         // Adding 100 and dropping the first digit pads the count to two places: 1 becomes "101",
         // then "01", and the code is 02101. The codes stay different for the first hundred calls,
         // far more than the three made here; after that they repeat.
         m->SetCodigo(u"021" + daruz::FromUtf8(std::to_string(++made + 100).substr(1)));
         m->SetNome(u"Balcao");
         return Header<daruz::ICentroDeResultado>(
             m, [](daruz::ICentroDeResultado& r, Code code) { r.SetCRS_Codigo_Mae(code); }, c);
       }},
      {"stock centre, mother centre", "CES.CES_CODIGO_MAE", u"01", "",
       [](IFinanceiro& f, Code c) {
         // No code is given to this centre, only a name, so it needs no counter like that of the
         // result centre.
         IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
         m->Append();
         m->SetNome(u"Prateleira");
         return Header<daruz::ICentroEstoque>(
             m, [](daruz::ICentroEstoque& s, Code code) { s.SetCES_Codigo_Mae(code); }, c);
       }},
  };
  return slots;
}

// For "CLI.COB_CODIGO" this gives CLI, and ColumnOf gives COB_CODIGO. A text without a point would
// come back whole from both, as the position not found plus one wraps to 0; the slots therefore
// have to be written as table, point, column.
std::string TableOf(const std::string& column) { return column.substr(0, column.find('.')); }
std::string ColumnOf(const std::string& column) { return column.substr(column.find('.') + 1); }

// Holds no database of its own. Each test makes one as a local, because the second needs an extra
// row and both have to close and detach it midway, before isql-fb reads the file.
class RegistryCodeHost : public LoadedLibraryTest {};

// For each slot: build the record with NOPE, post it and compare the refusal, check that the row
// counts are unchanged, mend the code and post again. The columns themselves are read once at the
// end for the whole table, after the file has been released.
TEST_F(RegistryCodeHost, ACodeWithoutItsRowIsRefusedWithNothingStoredAndTheMendedRecordIsSaved) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  // One facade and one database serve the whole loop, so what one slot leaves behind is there for
  // the next. The checks inside are EXPECTs, which let the remaining slots run after a failure.
  for (const Slot& s : Slots()) {
    SCOPED_TRACE(s.name);
    // Outside the try block on purpose: filling a record and posting its rows with NOPE is
    // expected to work, and only the record's Post is to refuse it.
    Edited edited = s.edit(*facade, u"NOPE");
    // Taken once the record has been built and just before it is posted, so the later comparison
    // is about the Post alone. The query joins the row counts of the listed tables into one text,
    // in which a single row added anywhere among them shows.
    const std::string before = database.QueryText(kStored);
    std::string answer;
    try {
      edited.post();
      // Reached only if nothing was thrown. The word then differs from the expected refusal, so a
      // record wrongly saved shows as "saved" in the failure.
      answer = "saved";
    } catch (const daruz::EExpected& e) {
      // The message has two parts divided by "|": the sentence for the user, then the column and a
      // colon. For the first slot that is "Agente Cobrador NOPE não cadastrado." followed by
      // "|CLI.COB_CODIGO: ".
      const std::u16string message = e.Message();
      // Only the sentence is compared in full. If there were no "|", substr would take the entire
      // message, and the check below would report the missing column.
      answer = U8(message.substr(0, message.find(u'|')));
      EXPECT_NE(message.find(u"|" + daruz::FromUtf8(s.column) + u": "), std::u16string::npos) << e.what();
    } catch (const daruz::Exception& e) {
      // Any other exception of the library becomes its class name and text. The comparison then
      // fails and says what came in place of EExpected, and the loop goes on.
      answer = daruz::ToUtf8(e.ClassName()) + ": " + e.what();
    }
    EXPECT_EQ(answer, s.message);
    // The same text as before means that neither the record nor its rows, postings, stock balances
    // or audit rows were left by the refused Post.
    EXPECT_EQ(database.QueryText(kStored), before);
    // Still in its insert or edit state: mended, the same record saves.
    const std::string mended = Saved([&] {
      // No Append and no refilling: the same record, still open, gets a valid code and is posted a
      // second time. This would fail if the refusal had closed the record or lost its rows.
      edited.set(s.good);
      edited.post();
    });
    EXPECT_EQ(mended, "saved");
    // A record still open would disturb the next slot that gets the same module. The cancel itself
    // goes through Saved, so that a failure there doesn't stop the loop either; its answer is not
    // needed.
    if (mended != "saved") Saved(edited.cancel);  // what is left of a record given up, for the next slot
  }
  // Both holders let go of the file in turn, the library first and then the test's own attachment,
  // before isql-fb opens it.
  facade->Close();
  database.Detach();

  // Each column holds its mended code in the one record of its slot, and no code without its row.
  std::vector<HostRow> rows;
  // Built from the same table as the loop above and in the same order, one query for each slot.
  // Slots that share a column ask for different codes in it, so each is checked on its own.
  for (const Slot& s : Slots()) {
    const std::string table = TableOf(s.column), column = ColumnOf(s.column);
    // Gives one text such as "1|0". The second count looks for NOPE and for its first three, two
    // and one letters, because a narrow column could only hold the cut form: NO in a state, N in a
    // tax situation A. Selecting from rdb$database, which has one row, makes the answer a single
    // line.
    rows.push_back({s.column, nullptr, "",
                    "select (select count(*) from " + table + " where " + column + " = '" + U8(s.good) +
                        "') || '|' || (select count(*) from " + table + " where " + column +
                        " in ('NOPE', 'NOP', 'NO', 'N')) from rdb$database",
                    s.stored});
  }
  // One answer is expected for each query, in the order of rows; the loop below pairs the two by
  // index.
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(answers[i], rows[i].isqlAnswer);
  }
}

// A code the record may leave out, given empty, as blanks alone, or given and then cleared, is no
// code: the record is saved and the column holds null, never an empty text (a customer's
// collection agent, which the database's foreign key checks, among them). A customer's service
// names its service in its key and is stored with the text given; the result centre of the slots
// above has one code, so MoreOptionalSlots gives one of its own.
TEST_F(RegistryCodeHost, AnOptionalCodeLeftEmptyOrBlankIsStoredAsNone) {
  // The administrator A1 is added only here, for the card instalment's entry in MoreOptionalSlots;
  // the first test has no slot that needs it.
  EmbeddedDatabase database(SchemaScripts() + kRows +
                            "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'A1', 'Cartao');");
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  // Each way takes a slot and returns its record ready to be posted, so the loop below doesn't
  // need to know how the code was left out. The first two give the empty or blank text where the
  // first test gave NOPE.
  const struct {
    const char* name;
    std::function<Edited(IFinanceiro&, const Slot&)> edit;
  } ways[] = {
      {"empty", [](IFinanceiro& f, const Slot& s) { return s.edit(f, u""); }},
      {"blanks alone", [](IFinanceiro& f, const Slot& s) { return s.edit(f, u"   "); }},
      {"given, then cleared",
       [](IFinanceiro& f, const Slot& s) {
         // The valid code is really written first, and for a child row posted with it, before the
         // clearing. The record itself is posted only after that, so this tests that the earlier
         // value is taken back and not merely never set.
         Edited edited = s.edit(f, s.good);
         // For a code on a row this edits and posts the row again with the empty text.
         edited.set(u"");
         return edited;
       }},
  };
  // Pointers are enough, as both tables are static and never change after they are built.
  std::vector<const Slot*> slots;
  // The table's address tells which one is being read: the second goes in whole, the first without
  // some columns. The test on SCL.SER_CODIGO drops two entries, the single service and the middle
  // one of three, and that on CRS.CRS_CODIGO_MAE the centre with the fixed code 02001.
  for (const std::vector<Slot>* table : {&Slots(), &MoreOptionalSlots()})
    for (const Slot& s : *table)
      if (table == &MoreOptionalSlots() || (s.column != "SCL.SER_CODIGO" && s.column != "CRS.CRS_CODIGO_MAE"))
        slots.push_back(&s);
  // Each slot is saved three times, once for each way, in the same database. Its builder must
  // therefore be able to make several records that don't clash with one another.
  for (const Slot* s : slots) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(s->name) + ", " + way.name);
      // Optional because here the building is inside the guarded call as well: if filling the
      // record or posting its row throws, there is no Edited to assign, and the variable stays
      // empty.
      std::optional<Edited> edited;
      const std::string saved = Saved([&] {
        // Assigned before the post, so that a record refused at its Post can still be cancelled
        // afterwards.
        edited = way.edit(*facade, *s);
        edited->post();
      });
      EXPECT_EQ(saved, "saved");
      // Cancels only a record that was built and then not saved, to leave the module free for the
      // next way. With an empty optional there is nothing to call cancel on.
      if (saved != "saved" && edited) Saved(edited->cancel);
    }
  }
  // As in the first test, the library and the attachment both give up the file before it is read
  // from outside.
  facade->Close();
  database.Detach();

  // No column holds an empty text or blanks: each code left out is null.
  std::vector<HostRow> rows;
  // Firebird ignores trailing blanks when it compares texts, so the comparison with '' finds a
  // stored "   " too, while a null matches nothing. A count of 0 thus rules out both the empty
  // text and the blanks. Slots on the same column repeat the query, which does no harm.
  for (const Slot* s : slots)
    rows.push_back({s->column, nullptr, "",
                    "select count(*) from " + TableOf(s->column) + " where " + ColumnOf(s->column) + " = ''", "0"});
  // The answers come back in the order of the queries, and each failure is traced by the column it
  // concerns.
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(answers[i], rows[i].isqlAnswer);
  }
}

}  // namespace
