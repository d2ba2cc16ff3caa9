// Registries whose audit row the database refuses: a Post stores nothing and a Delete deletes
// nothing, the record deleted staying current.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AuditRefusal.h"
#include "RegistriesFixture.h"
#include "facade/IntfFinanceiro.h"
#include "platform/Strings.h"

namespace {

using RefusedRegistryAudit = RegistriesFixture;

// The record was stored (or deleted) and its audit row refused afterwards, outside any unit.
TEST_F(RefusedRegistryAudit, ARecordRefusedAtItsAuditRowIsNeitherStoredNorDeleted) {
  // Two ways to be refused: audit data containing 'Recusar', which the name "Registro Recusar"
  // brings about, or operation E, a deletion. "Registro Guardado" matches neither and is stored.
  // The rule stays in force for the whole test.
  const AuditRefusal recusa(*Connection(),
                            u"new.Modulo in ('SER', 'CRS', 'TRA', 'VRP', 'TPP', 'PPP') and "
                            u"(new.Dados containing 'Recusar' or new.Operacao = 'E')");
  IPtr<IServicos> services = facade_->GetServicos();
  IPtr<ICentroDeResultado> centres = facade_->GetCentroDeResultado();
  IPtr<ITransportadora> carriers = facade_->GetTransportadora();
  IPtr<IVendedorRepresentante> sellers = facade_->GetVendedorRepresentante();
  IPtr<IPrazoDePagamento> terms = facade_->GetPrazoDepagamento();
  struct Case {
    // Used as the trace label and also as the table name in the final query.
    const char* table;
    // Appends a record of that name and posts it; its code.
    std::function<String(const String& Nome)> save;
    std::function<bool(const String& Codigo)> find;
    std::function<String()> code;
    // Acts on the module's current record, so find has to come first.
    std::function<void()> erase;
  };
  const Case cases[] = {
      {"SER",
       [&](const String& nome) {
         services->Append();
         services->SetNome(nome);
         services->Post();
         return services->GetCODIGO();
       },
       [&](const String& c) { return services->FindCodigo(c); }, [&] { return services->GetCODIGO(); },
       [&] { services->Delete(); }},
      {"CRS",
       [&](const String& nome) {
         centres->Append();
         centres->SetNome(nome);
         centres->Post();
         return centres->GetCodigo();
       },
       [&](const String& c) { return centres->FindCodigo(c); }, [&] { return centres->GetCodigo(); },
       [&] { centres->Delete(); }},
      {"TRA",
       [&](const String& nome) {
         carriers->Append();
         carriers->SetNOME(nome);
         carriers->Post();
         return carriers->GetCODIGO();
       },
       [&](const String& c) { return carriers->Find(c); }, [&] { return carriers->GetCODIGO(); },
       [&] { carriers->Delete(); }},
      {"VRP",
       [&](const String& nome) {
         // A seller is given a type and a commission kind besides the name, which the other
         // registries do not need here.
         sellers->Append();
         sellers->SetTVE_Codigo(u"T1");
         sellers->SetTipoComiss(u"P");
         sellers->SetNome(nome);
         sellers->Post();
         return sellers->GetCodigo();
       },
       [&](const String& c) { return sellers->Find(c); }, [&] { return sellers->GetCodigo(); },
       [&] { sellers->Delete(); }},
      {"TPP",
       [&](const String& nome) {
         terms->Append();
         terms->SetNome(nome);
         terms->Post();
         return terms->GetCodigo();
       },
       [&](const String& c) { return terms->Find(c); }, [&] { return terms->GetCodigo(); },
       [&] { terms->Delete(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // The accepted record comes first, so that there is one to find and to try to delete after the
    // refused Post.
    const String code = c.save(u"Registro Guardado");
    EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { c.save(u"Registro Recusar"); })));
    // Brings the module back from the refused record to the stored one. The test stops if it is
    // not found, as the deletion would then act on some other record.
    ASSERT_TRUE(c.find(code));
    EXPECT_TRUE(AuditRefusal::Refused(Failure(c.erase)));
    EXPECT_EQ(c.code(), code);
    // One query checks both refusals: a stored "Registro Recusar" would add a second name, and a
    // deleted "Registro Guardado" would leave the list without its only one.
    EXPECT_EQ(Committed(std::string("select list(NOME) from ") + c.table + " where NOME starting with 'Registro'"),
              "Registro Guardado");
  }

  // A payment term's instalment is deleted at once.
  IPtr<IParcelasDoPrazoDePagamento> instalments = terms->GetParcelas();
  // The instalment is posted while its term is still being appended, and the term is posted last.
  // Neither is refused, as this is no deletion and the name "Trinta" does not contain 'Recusar'.
  terms->Append();
  terms->SetNome(u"Trinta");
  instalments->Append();
  instalments->SetPrazo(30);
  instalments->Post();
  terms->Post();
  // Found by the term's code and its 30, so that the deletion below acts on this instalment.
  ASSERT_TRUE(instalments->Find(terms->GetCodigo(), 30));
  EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { instalments->Delete(); })));
  EXPECT_EQ(instalments->GetPrazo(), 30);
  // Counts the whole table, which is enough because this is the only instalment the test creates.
  EXPECT_EQ(Committed("select count(*) from PPP"), "1");
}

}  // namespace
