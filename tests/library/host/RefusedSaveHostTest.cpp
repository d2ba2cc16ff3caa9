// Saves the database refuses inside the host's own transaction, through the public header alone:
// the refused record leaves none of its rows for the host's Commit, the host's other work stays
// whole, and the record, corrected, is stored once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// Besides the host company's rows: the product of the invoice's line, a supplier, an expense class
// and the tax legislation a payable needs, and a rule of the database that refuses the child rows
// of a record marked "Recusar" (the refusal comes after the record's own row is written, as a key
// or a lock conflict would).
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
                          "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values "
                          "  ('01', '000001', 'Grafica Ipe', '11222333000181');"
                          "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Servicos', 'S');"
                          "insert into SLE (DATA, VLRMINIRRF, PISOINSS, TETOINSS) values ('2000-01-01', 10, 10, 600);"
                          "create exception E_RECUSA 'Recusado pela regra do banco';";

// The rule on Child, whose Link column holds the code of its record in Table, marked in Column.
std::string Refusal(const std::string& child, const std::string& link, const std::string& table,
                    const std::string& column) {
  return "set term ^ ;"
         "create trigger " + child + "_RECUSA for " + child + " before insert as begin "
         "  if (exists(select 1 from " + table + " t where t.EMP_CODIGO = new.EMP_CODIGO and t.CODIGO = new." +
         link + " and t." + column + " = 'Recusar')) then exception E_RECUSA; "
         "end^"
         "set term ; ^";
}

// A record module got once and kept, as a host keeps it.
struct Kept {
  std::function<void(const std::u16string& Mark)> append;  // the record and its child rows
  std::function<void(const std::u16string& Mark)> mark;    // writes the mark of the current record
  std::function<void()> post, cancel;
};

struct Case {
  const char* module;
  // The record's table with its marked column, and the tables its rows go to, its own first.
  std::string table, markColumn;
  std::vector<std::string> tables;
  std::string refusal;
  // A registry's module gives up at once a record the database refuses: it is appended again.
  bool givesUp;
  std::function<Kept(daruz::IFinanceiro&)> keep;
};

template <class Module>
Kept Keep(daruz::IPtr<Module> module, std::function<void(Module&, const std::u16string&)> fill,
          std::function<void(Module&, const std::u16string&)> mark) {
  return {[module, fill, mark](const std::u16string& m) {
            fill(*module, m);
            mark(*module, m);
          },
          [module, mark](const std::u16string& m) { mark(*module, m); }, [module] { module->Post(); },
          [module] { module->Cancel(); }};
}

const std::vector<Case>& Cases() {
  using daruz::IFinanceiro;
  using Mark = const std::u16string&;
  static const std::vector<Case> cases = {
      {"receivable", "CRE", "DOCUMENTO", {"CRE", "SCR", "VDR"}, Refusal("VDR", "CRE_CODIGO", "CRE", "DOCUMENTO"), false,
       [](IFinanceiro& f) {
         return Keep<daruz::IContasaReceber>(
             f.GetContasaReceber(),
             [](daruz::IContasaReceber& m, Mark) { FillHostReceivable(m, u"0001", u"01", 970); },
             [](daruz::IContasaReceber& m, Mark mark) { m.SetDocumento(mark); });
       }},
      {"outgoing invoice", "NFS", "NUMERO", {"NFS", "PNF"}, Refusal("PNF", "NFS_CODIGO", "NFS", "NUMERO"), false,
       [](IFinanceiro& f) {
         return Keep<daruz::INotasFiscaisSaida>(
             f.GetNotasFiscaisSaida(),
             [](daruz::INotasFiscaisSaida& m, Mark) {
               m.Append();
               FillHostInvoice(m, 10);
               PostHostInvoiceLine(*m.GetItensNotaFiscalSaida());
             },
             [](daruz::INotasFiscaisSaida& m, Mark mark) { m.SetNUMERO(mark); });
       }},
      {"payment term", "TPP", "NOME", {"TPP", "PPP"}, Refusal("PPP", "TPP_CODIGO", "TPP", "NOME"), true,
       [](IFinanceiro& f) {
         return Keep<daruz::IPrazoDePagamento>(
             f.GetPrazoDepagamento(),
             [](daruz::IPrazoDePagamento& m, Mark) {
               m.Append();
               daruz::IPtr<daruz::IParcelasDoPrazoDePagamento> instalments = m.GetParcelas();
               instalments->Append();
               instalments->SetPrazo(30);
               instalments->Post();
             },
             [](daruz::IPrazoDePagamento& m, Mark mark) { m.SetNome(mark); });
       }},
      {"payable", "CPG", "DOCUMENTO", {"CPG", "VCP", "DCP"}, Refusal("VCP", "CPG_CODIGO", "CPG", "DOCUMENTO"), false,
       [](IFinanceiro& f) {
         return Keep<daruz::IContasaPagar>(
             f.GetContasaPagar(),
             [](daruz::IContasaPagar& m, Mark) {
               m.Append();
               m.SetCodigoFornecedor(u"000001");
               m.SetEstabelecimento(u"01");
               m.SetDespesa(u"4.01");
               m.SetCentroResultados(u"01");
               m.SetEmissao(kMarch2024);
               m.SetOrigem(u"O");
               daruz::IPtr<daruz::IVencimentosaPagar> instalments = m.GetVencimentosaPagar();
               instalments->Append();
               instalments->SetVencimento(kMarch2024 + 30);
               instalments->SetValor(500);
               instalments->Post();
               daruz::IPtr<daruz::IDespesasaPagar> expenses = m.GetDespesasaPagar();
               expenses->Append();
               expenses->SetDespesa(u"4.01");
               expenses->SetEstabelecimento(u"01");
               expenses->SetCentroResultados(u"01");
               expenses->SetValor(500);
               expenses->Post();
             },
             [](daruz::IContasaPagar& m, Mark mark) { m.SetDocumento(mark); });
       }},
  };
  return cases;
}

std::string AllRefusals() {
  std::string script;
  for (const Case& c : Cases()) script += c.refusal;
  return script;
}

class RefusedSaveHost : public LoadedLibraryTest {
 protected:
  void SetUp() override { facade_ = OpenFacade(database_.Path()); }

  // Per table of the case: its rows' count, and the marks of the record's own rows in order.
  std::string Stored(const Case& c) {
    std::string stored = database_.QueryText("select list(" + c.markColumn + ", ',') from (select " + c.markColumn +
                                             " from " + c.table + " order by " + c.markColumn + ")");
    for (const std::string& table : c.tables) stored += " " + table + ":" + database_.QueryText("select count(*) from " + table);
    return stored;
  }

  EmbeddedDatabase database_{SchemaScripts() + kRows + AllRefusals()};
  daruz::IPtr<daruz::IFinanceiro> facade_;
};

// The refused record's own row stayed in the host's transaction without its child rows: the
// host's Commit stored half a record.
TEST_F(RefusedSaveHost, ARecordRefusedInsideTheHostsTransactionLeavesNoRowForItsCommit) {
  for (const Case& c : Cases()) {
    for (const bool corrected : {false, true}) {
      SCOPED_TRACE(std::string(c.module) + (corrected ? ", corrected and posted again" : ", cancelled"));
      for (auto table = c.tables.rbegin(); table != c.tables.rend(); ++table)
        database_.ExecuteScript("delete from " + *table);
      Kept kept = c.keep(*facade_);
      facade_->StartTransaction();
      kept.append(u"Antes");
      kept.post();
      kept.append(u"Recusar");
      EXPECT_THROW(kept.post(), daruz::Exception);
      if (corrected) {
        if (c.givesUp)
          kept.append(u"Corrigido");
        else
          kept.mark(u"Corrigido");
        kept.post();
      } else {
        kept.cancel();
        kept.append(u"Depois");
        kept.post();
      }
      facade_->Commit();
      // Two records, each with one row in every table of its own.
      std::string expected = corrected ? "Antes,Corrigido" : "Antes,Depois";
      for (const std::string& table : c.tables) expected += " " + table + ":2";
      EXPECT_EQ(Stored(c), expected);
    }
  }
}

// The host's Rollback empties a module that read inside it; the next Find reads its record from
// the database, and a refused save that reads the rows again (a customer's duplicate CNPJ) must
// read that record again, not leave the module as the Rollback left it.
TEST_F(RefusedSaveHost, AfterTheRollbackTheNextFindsRecordStaysThroughARefusedSaveThatReadsTheRowsAgain) {
  daruz::IPtr<daruz::ICliente> customers = facade_->GetCliente();
  facade_->StartTransaction();
  ASSERT_TRUE(customers->FindCodigo(u"000001"));
  facade_->Rollback();
  ASSERT_TRUE(customers->FindCodigo(u"000001"));
  customers->Append();
  customers->SetNome(u"Outra Papelaria");
  customers->SetCNPJCPF(u"45723174000110");
  try {
    customers->Post();
    ADD_FAILURE() << "a second customer of the same CNPJ was stored";
  } catch (const daruz::Exception& e) {
    EXPECT_NE(e.Message().find(u"já cadastrado com este CNPJ/CPF"), std::u16string::npos);
  }
  EXPECT_EQ(customers->GetCodigo(), u"000001");
  EXPECT_EQ(customers->GetNome(), u"Papelaria Central");
  EXPECT_EQ(database_.QueryText("select count(*) from CLI"), "1");
}

}  // namespace
