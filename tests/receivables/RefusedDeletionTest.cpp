// Deletions that the database refuses after the record's row went, outside the host's transaction
// and inside it: the record is current again and still stored, and the module holds nothing of the
// deletion, so the next save through it stores its own record and deletes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "AuditRefusal.h"
#include "ContasaReceberFixture.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

using RefusedDeletion = ContasaReceberFixture;

TEST_F(RefusedDeletion, ARefusedDeletionLeavesTheRecordCurrentAndNothingPendingForTheNextSave) {
  IPtr<ILancamentos> posting = facade_->GetLancamento();
  IPtr<IBaixaVencimentoaReceber> settlement = facade_->GetBaixaVencimentoaReceber();
  settlement->SetLAN_ContaFinanceira(u"CX");
  settlement->SetLAN_Historico(u"Baixa");
  const auto settle = [&](std::int32_t instalment, double valor) {
    settlement->Append();
    settlement->SetCRE_Codigo(u"C1");
    settlement->SetSequencialVencimento(instalment);
    settlement->SetData(EncodeDate(2024, 3, 5));
    settlement->SetValor(valor);
    settlement->Post();
  };
  struct Case {
    const char* name;
    // Saves the record numbered 1 or 2 through the module; its code.
    std::function<String(int)> save;
    std::function<String()> code;
    std::function<void()> erase;
    // Makes the rule that refuses the deletion after the record's row went.
    std::function<std::unique_ptr<RowRefusal>()> refuse;
    bool (*refused)(const String&);
    // The next save through the module.
    std::function<void()> saveAgain;
    // What is stored: before that save, and after it (and the host's Commit).
    std::string stored, before, after;
  };
  const Case cases[] = {
      {"a posting",
       [&](int n) {
         posting->Append();
         posting->SetEstabelecimento(u"01");
         posting->SetConta(u"CX");
         posting->SetData(EncodeDate(2024, 3, 5));
         posting->SetReceitaDespesa(u"3.02");
         posting->SetCentroResultados(u"02");
         posting->SetNatureza(u"E");
         posting->SetValor(100 * n);
         posting->Post();
         return posting->GetCodigo();
       },
       [&] { return posting->GetCodigo(); }, [&] { posting->Delete(); },
       [&] { return std::make_unique<AuditRefusal>(*Connection(), u"new.Modulo = 'LAN' and new.Operacao = 'E'"); },
       &AuditRefusal::Refused,
       [&] {
         posting->Edit();
         posting->SetValor(250);
         posting->Post();
       },
       "select list(VALOR) from (select VALOR from LAN order by CODIGO)", "100.00,200.00", "100.00,250.00"},
      // The settlement's audit row comes before its row goes; the instalment's paid mark after.
      {"a settlement",
       [&](int n) {
         settle(1, n == 1 ? 40 : 60);
         return IntToStr(settlement->GetSequencial());
       },
       [&] { return IntToStr(settlement->GetSequencial()); }, [&] { settlement->Delete(); },
       [&] {
         return std::make_unique<RowRefusal>(*Connection(), u"VDR before update",
                                             u"old.QUITADO = 1 and new.QUITADO = 0");
       },
       &RowRefusal::Refused, [&] { settle(2, 100); },
       "select (select list(T) from (select VDR_SEQUENCIAL || '/' || SEQUENCIAL || ':' || VALOR as T from BVD "
       "order by VDR_SEQUENCIAL, SEQUENCIAL)) || ' ' || (select list(QUITADO) from (select QUITADO from VDR order by "
       "SEQUENCIAL)) from RDB$DATABASE",
       "1/1:40.00,1/2:60.00 1,0", "1/1:40.00,1/2:60.00,2/1:100.00 1,1"},
  };
  for (const Case& c : cases) {
    for (const bool transaction : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (transaction ? ", in the host's transaction" : ""));
      Script(
          "delete from ORL; delete from RDL; delete from LAN; delete from BVD; delete from VDR; delete from CRE;"
          "delete from AUD;"
          "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) values "
          "('01', 'C1', '01', '3.02', '02', 200);"
          "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'C1', 1, 100);"
          "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'C1', 2, 100)");
      c.save(1);
      const String code = c.save(2);
      {
        const std::unique_ptr<RowRefusal> refusal = c.refuse();
        if (transaction) facade_->StartTransaction();
        EXPECT_TRUE(c.refused(Failure(c.erase)));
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
