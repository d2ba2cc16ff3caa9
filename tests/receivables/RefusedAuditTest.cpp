// Saves of the receivables' modules whose audit row the database refuses. A child row refused at
// its own Post or Delete stays as it was (in its insert or edit state, or not deleted), so Cancel
// gives it up, a corrected Post posts it once, and the receivable's save stores only what was
// posted. A collection agent refused on Post or Delete, and an instalment's cancellation, store
// nothing.
#include <gtest/gtest.h>

#include <functional>

#include "AuditRefusal.h"
#include "ContasaReceberFixture.h"
#include "framework/data/NqQuery.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtContasaReceber.h"
#include "receivables/VtServicosaReceber.h"
#include "receivables/VtVencimentosaReceber.h"

namespace {

class RefusedAudit : public ContasaReceberFixture {
 protected:
  // A stored receivable of 1000 without taxes (service S2 in modality M0, one instalment), found
  // and being edited.
  void EditStored() {
    SaveUntaxedReceivable(1000);
    ASSERT_TRUE(receivable_->Find(receivable_->GetCodigo()));
    receivable_->Edit();
  }
  // The audit rows of a service row of service S1 and of a deleted service row (module "SCR"),
  // and of an instalment titled "Recusar" (module "VDR").
  static constexpr const char16_t* kLinhasRecusadas =
      u"(new.Modulo = 'SCR' and (new.Dados containing 'SER_CODIGO=S1' or new.Operacao = 'E'))"
      u" or (new.Modulo = 'VDR' and new.Dados containing 'TITULO=Recusar')";
};

// The refused row was posted into the cache all the same: Cancel kept it, the receivable's save
// stored it, and the corrected Post found no row to post.
TEST_F(RefusedAudit, AChildRowRefusedAtItsPostStaysInItsInsertOrEditStateForCancelOrACorrection) {
  const AuditRefusal recusa(*Connection(), kLinhasRecusadas);
  struct Case {
    const char* name;
    // Leaves the child row in its insert or edit state with values whose audit row is refused.
    std::function<void()> refused;
    // The child module and its main query.
    std::function<IDBEditActions&()> child;
    std::function<TNqQuery*()> query;
    TDataSetState state;
    // After Cancel: what the receivable still needs to be saved.
    std::function<void()> afterCancel;
    // The row corrected and posted, and what the receivable then needs.
    std::function<void()> corrected;
    String table, columns;
    String cancelled, stored;
  };
  const auto services = [this]() -> IDBEditActions& { return *services_; };
  const auto instalments = [this]() -> IDBEditActions& { return *instalments_; };
  const auto servicesQuery = [this] { return Module().fServicosaReceber->qrySCR; };
  const auto instalmentsQuery = [this] { return Module().fVencimentosaReceber->qryVDR; };
  const Case cases[] = {
      {"a new service row",
       [&] {
         NewReceivable();
         AddInstalment(1000);
         services_->Append();
         services_->SetServico(u"S1");
         services_->SetModalidade(u"M0");
         services_->SetValor(1000);
       },
       services, servicesQuery, TDataSetState::dsInsert, [&] { AddService(1000, u"S2", u"M0"); },
       [&] {
         services_->SetServico(u"S2");
         services_->Post();
       },
       u"SCR", u"SER_Codigo, Valor", u"S2|1000", u"S2|1000"},
      {"an edited service row",
       [&] {
         EditStored();
         services_->Edit();
         services_->SetValor(800);
         services_->SetServico(u"S1");
       },
       services, servicesQuery, TDataSetState::dsEdit, [] {},
       [&] {
         services_->SetServico(u"S2");
         services_->Post();
         instalments_->Edit();
         instalments_->SetValor(800);
         instalments_->Post();
       },
       u"SCR", u"SER_Codigo, Valor", u"S2|1000", u"S2|800"},
      {"a new instalment",
       [&] {
         NewReceivable();
         AddService(1000, u"S2", u"M0");
         instalments_->Append();
         instalments_->SetVencimento(EncodeDate(2015, 4, 15));
         instalments_->SetValor(1000);
         instalments_->SetTitulo(u"Recusar");
       },
       instalments, instalmentsQuery, TDataSetState::dsInsert, [&] { AddInstalment(1000); },
       [&] {
         instalments_->SetTitulo(u"NF-1/1");
         instalments_->Post();
       },
       u"VDR", u"Sequencial, Valor, Titulo", u"1|1000|", u"1|1000|NF-1/1"},
      {"an edited instalment",
       [&] {
         EditStored();
         instalments_->Edit();
         instalments_->SetTitulo(u"Recusar");
       },
       instalments, instalmentsQuery, TDataSetState::dsEdit, [] {},
       [&] {
         instalments_->SetTitulo(u"NF-1/1");
         instalments_->Post();
       },
       u"VDR", u"Sequencial, Valor, Titulo", u"1|1000|", u"1|1000|NF-1/1"},
  };
  for (const Case& c : cases) {
    for (const bool correct : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (correct ? ", corrected" : ", cancelled"));
      Script("delete from VDR; delete from SCR; delete from CRE; delete from AUD");
      c.refused();
      EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { c.child().Post(); })));
      EXPECT_EQ(c.query()->State(), c.state);
      if (correct) {
        c.corrected();
      } else {
        c.child().Cancel();
        c.afterCancel();
      }
      EXPECT_EQ(Failure([&] { receivable_->Post(); }), u"");
      EXPECT_EQ(Rows(c.table, c.columns), correct ? c.stored : c.cancelled);
    }
  }
}

// The row was deleted in the cache all the same, and the receivable's save deleted it.
TEST_F(RefusedAudit, AChildRowRefusedAtItsDeleteStaysForTheReceivablesSave) {
  const AuditRefusal recusa(*Connection(), kLinhasRecusadas);
  NewReceivable();
  AddService(600, u"S2", u"M0");
  AddService(400, u"S2", u"M0");
  AddInstalment(1000);
  receivable_->Post();
  ASSERT_TRUE(receivable_->Find(receivable_->GetCodigo()));
  receivable_->Edit();
  services_->First();
  EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { services_->Delete(); })));
  EXPECT_EQ(Module().fServicosaReceber->qrySCR->RecordCount(), 2);
  EXPECT_EQ(Failure([&] { receivable_->Post(); }), u"");
  EXPECT_EQ(Rows(u"SCR", u"Sequencial, Valor"), u"1|600\n2|400");
}

// The agent was stored (or deleted) and its audit row refused afterwards, outside any unit.
TEST_F(RefusedAudit, ACollectionAgentRefusedAtItsAuditRowIsNeitherStoredNorDeleted) {
  const AuditRefusal recusa(*Connection(),
                            u"new.Modulo = 'COB' and (new.Dados containing 'Recusar' or new.Operacao = 'E')");
  IPtr<IAgenteCobrador> agent = facade_->GetAgenteCobrador();
  agent->Append();
  agent->SetNome(u"Banco Guardado");
  agent->Post();
  const String code = agent->GetCodigo();
  agent->Append();
  agent->SetNome(u"Banco Recusar");
  EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { agent->Post(); })));
  ASSERT_TRUE(agent->Find(code));
  EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { agent->Delete(); })));
  EXPECT_EQ(agent->GetCodigo(), code);
  EXPECT_EQ(Committed("select list(NOME) from COB where NOME starting with 'Banco'"), "Banco Guardado");
}

// The cancellation was applied and committed before its audit row was refused.
TEST_F(RefusedAudit, AnInstalmentsCancellationRefusedAtItsAuditRowStoresNothing) {
  Script(
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO) values ('01', 'BB', '001');"
      "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'VISA', 'Visa')");
  IPtr<IVencimentosChequesaReceber> cheques = receivable_->GetVencimentosChequesaReceber();
  IPtr<IVencimentosCartoesaReceber> cards = receivable_->GetVencimentosCartoesaReceber();
  NewReceivable();
  AddService(300, u"S2", u"M0");
  AddInstalment(100);
  cheques->Append();
  cheques->SetBancoNumero(u"001");
  cheques->SetNumero(u"000123");
  cheques->SetVencimento(EncodeDate(2015, 4, 20));
  cheques->SetValor(120);
  cheques->Post();
  cards->Append();
  cards->SetAdministradora(u"VISA");
  cards->SetVencimento(EncodeDate(2015, 4, 30));
  cards->SetValor(80);
  cards->Post();
  receivable_->Post();

  const AuditRefusal recusa(*Connection(), u"new.Modulo starting with 'CANCEL'");
  const struct {
    const char* table;
    std::function<void()> cancel;
  } cases[] = {
      {"VDR", [&] { instalments_->CancelarVencimento(EncodeDate(2015, 5, 1), u"Acordo"); }},
      {"VHR", [&] { cheques->CancelarVencimento(EncodeDate(2015, 5, 1), u"Devolvido"); }},
      {"VCR", [&] { cards->CancelarVencimento(EncodeDate(2015, 5, 1), u"Estorno"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_TRUE(AuditRefusal::Refused(Failure(c.cancel)));
    EXPECT_EQ(Committed(std::string("select count(*) from ") + c.table + " where DTCANCEL is null"), "1");
  }
  // Nothing of the refused cancellations waits in the modules for the receivable's next save.
  receivable_->Edit();
  receivable_->SetDocumento(u"Revisto");
  EXPECT_EQ(Failure([&] { receivable_->Post(); }), u"");
  for (const char* table : {"VDR", "VHR", "VCR"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Committed(std::string("select count(*) from ") + table + " where DTCANCEL is null"), "1");
  }
  EXPECT_EQ(Committed("select DOCUMENTO from CRE"), "Revisto");
}

}  // namespace
