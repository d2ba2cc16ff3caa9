// Deletions whose audit row the database refuses, outside the host's transaction and inside it:
// the record is current again and still stored, and the module holds nothing of the deletion, so
// the next save through it stores its own record and deletes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AuditRefusal.h"
#include "RegistriesFixture.h"
#include "facade/IntfFinanceiro.h"
#include "platform/Strings.h"

namespace {

constexpr TDateTime kMarch5 = 45356;  // 05/03/2024

using RefusedDeletion = RegistriesFixture;

TEST_F(RefusedDeletion, ADeletionRefusedAtItsAuditRowLeavesTheRecordCurrentAndNothingPendingForTheNextSave) {
  Script(
      "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Cliente');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '001', 'Livre');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3.01', 'Adiantamento', 'A', 'E')");
  IPtr<INotasFiscaisEntrada> invoice = facade_->GetNotasFiscaisEntrada();
  IPtr<IAdiantamentoCliente> advance = facade_->GetAdiantamentoCliente();
  struct Case {
    const char* module;
    // Saves the record numbered 1 or 2 through the module; its code.
    std::function<String(int)> save;
    std::function<String()> code;
    std::function<void()> erase;
    // The next save through the module: an edit of the current record.
    std::function<void()> saveAgain;
    // What is stored: before that save, and after it (and the host's Commit).
    std::string stored, before, after;
  };
  const Case cases[] = {
      {"NFE",
       [&](int n) {
         invoice->Append();
         invoice->SetNumero(IntToStr(100 + n));
         invoice->Post();
         return IntToStr(invoice->GetSequencial());
       },
       [&] { return IntToStr(invoice->GetSequencial()); }, [&] { invoice->Delete(); },
       [&] {
         invoice->Edit();
         invoice->SetEspecie(u"NF");
         invoice->Post();
       },
       "select list(T) from (select NUMERO || ':' || coalesce(ESPECIE, '-') as T from NFE order by SEQUENCIAL)",
       "101:-,102:-", "101:-,102:NF"},
      // With the posting it names.
      {"ACL",
       [&](int n) {
         advance->Append();
         advance->SetEstabelecimento(u"01");
         advance->SetContaFinanceira(u"CX");
         advance->SetData(kMarch5);
         advance->SetCentroResultados(u"001");
         advance->SetReceitaAdiantamento(u"3.01");
         advance->SetCliente(u"000001");
         advance->SetValor(100 * n);
         advance->Post();
         return advance->GetCodigo();
       },
       [&] { return advance->GetCodigo(); }, [&] { advance->Delete(); },
       [&] {
         advance->Edit();
         advance->SetValor(250);
         advance->Post();
       },
       "select (select list(T) from (select a.VALOR || '=' || l.VALOR as T from ACL a join LAN l on l.EMP_CODIGO = "
       "a.EMP_CODIGO and l.CODIGO = a.LAN_CODIGO order by a.CODIGO)) || ' ' || (select count(*) from LAN) from "
       "RDB$DATABASE",
       "100.00=100.00,200.00=200.00 2", "100.00=100.00,250.00=250.00 2"},
  };
  for (const Case& c : cases) {
    for (const bool transaction : {false, true}) {
      SCOPED_TRACE(std::string(c.module) + (transaction ? ", in the host's transaction" : ""));
      Script("delete from NFE; delete from ACL; delete from LAN; delete from AUD");
      c.save(1);
      const String code = c.save(2);
      {
        const AuditRefusal refusal(*Connection(),
                                   u"new.Modulo = '" + Utf8ToString(c.module) + u"' and new.Operacao = 'E'");
        if (transaction) facade_->StartTransaction();
        EXPECT_TRUE(AuditRefusal::Refused(Failure(c.erase)));
        EXPECT_EQ(c.code(), code);
        EXPECT_EQ(StringToUtf8(Current(Utf8ToString(c.stored))), c.before);
        EXPECT_EQ(Failure(c.saveAgain), u"");
        if (transaction) facade_->Commit();
      }
      EXPECT_EQ(Committed(c.stored), c.after);
    }
  }
}

}  // namespace
