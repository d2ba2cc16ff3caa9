// Deletions that the database refuses (at their audit row or at the record's row), outside the
// host's transaction and inside it: the record is current again and still stored, and the module
// holds nothing of the deletion, so the next save through it stores its own record and deletes
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "AuditRefusal.h"
#include "RegistriesFixture.h"
#include "facade/IntfFinanceiro.h"
#include "platform/Strings.h"

namespace {

// A date counted in whole days, so adding n moves it n days: the outgoing invoices fall on the 6th
// and 7th, and the edit with + 9 on the 14th.
constexpr TDateTime kMarch5 = 45356;  // 05/03/2024

using RefusedDeletion = RegistriesFixture;

TEST_F(RefusedDeletion, ARefusedDeletionLeavesTheRecordCurrentAndNothingPendingForTheNextSave) {
  // Rows that the orders, requisitions and advances name by code. They are created once and are
  // not among the tables cleared between passes.
  Script(
      "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Cliente');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Matriz');"
      "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '001', 'Livre');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3.01', 'Adiantamento', 'A', 'E')");
  // Each module is obtained once and used for all its passes. The save after the refusal must go
  // through the same object as the deletion, or a deletion left pending in it would go unnoticed.
  IPtr<INotasFiscaisEntrada> invoice = facade_->GetNotasFiscaisEntrada();
  IPtr<IAdiantamentoCliente> advance = facade_->GetAdiantamentoCliente();
  IPtr<INotasFiscaisSaida> outgoing = facade_->GetNotasFiscaisSaida();
  IPtr<IPedidoDeVenda> order = facade_->GetPedidoDeVenda();
  IPtr<IRequisicoes> requisition = facade_->GetRequisicoes();
  IPtr<ICentroEstoque> centre = facade_->GetCentrosEstoque();
  // Deletions without an audit row are refused at the record's row.
  const auto atTheRow = [this](const char16_t* table) {
    // Returns a maker and not the rule itself, so the rule exists only while a pass needs it. The
    // condition 1 = 1 refuses the deletion of any row of the table.
    return [this, table] {
      return std::make_unique<RowRefusal>(*Connection(), String(table) + u" before delete", u"1 = 1");
    };
  };
  struct Case {
    const char* module;
    // Saves the record numbered 1 or 2 through the module; its code.
    std::function<String(int)> save;
    // The code of the module's current record, compared after the refusal with the one that save
    // returned.
    std::function<String()> code;
    // Deletes whichever record is current, so it depends on save having left record 2 there.
    std::function<void()> erase;
    // The next save through the module: an edit of the current record.
    std::function<void()> saveAgain;
    // What is stored: before that save, and after it (and the host's Commit).
    std::string stored, before, after;
    // Makes the rule that refuses the deletion; none: the module's audit row is refused.
    std::function<std::unique_ptr<RowRefusal>()> refuse{};
  };
  // The functions capture the interfaces above by reference, so the table must not outlive them.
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
         // Fills a field that save leaves empty, so only record 2 changes from "102:-" to
         // "102:NF". The query writes a null as '-', because joining text to a null would give
         // null and list would skip the row.
         invoice->Edit();
         invoice->SetEspecie(u"NF");
         invoice->Post();
       },
       "select list(T) from (select NUMERO || ':' || coalesce(ESPECIE, '-') as T from NFE order by SEQUENCIAL)",
       "101:-,102:-", "101:-,102:NF"},
      {"NFS",
       [&](int n) {
         outgoing->Append();
         outgoing->SetDTEMISSAO(kMarch5 + n);
         outgoing->Post();
         return outgoing->GetCODIGO();
       },
       [&] { return outgoing->GetCODIGO(); }, [&] { outgoing->Delete(); },
       [&] {
         // No number is set here, so the date is what tells the records apart: "6,7" becomes
         // "6,14".
         outgoing->Edit();
         outgoing->SetDTEMISSAO(kMarch5 + 9);
         outgoing->Post();
       },
       "select list(T) from (select extract(day from DTEMISSAO) as T from NFS order by CODIGO)", "6,7", "6,14"},
      {"PEV",
       [&](int n) {
         order->Append();
         order->SetEST_Codigo(u"01");
         order->SetCLI_Codigo(u"000001");
         order->SetData(kMarch5);
         order->SetDocumento(u"P" + IntToStr(n));
         order->Post();
         return order->GetPEV_Codigo();
       },
       [&] { return order->GetPEV_Codigo(); }, [&] { order->Delete(); },
       [&] {
         order->Edit();
         order->SetDocumento(u"Revisto");
         order->Post();
       },
       "select list(DOCUMENTO) from (select DOCUMENTO from PEV order by CODIGO)", "P1,P2", "P1,Revisto"},
      {"RIT",
       [&](int n) {
         requisition->Append();
         requisition->SetCentroDeResultados(u"001");
         requisition->SetData(kMarch5);
         requisition->SetDocumento(u"R" + IntToStr(n));
         requisition->Post();
         return requisition->GetCodigo();
       },
       [&] { return requisition->GetCodigo(); }, [&] { requisition->Delete(); },
       [&] {
         requisition->Edit();
         requisition->SetDocumento(u"Revisto");
         requisition->Post();
       },
       "select list(DOCUMENTO) from (select DOCUMENTO from RIT order by CODIGO)", "R1,R2", "R1,Revisto",
       atTheRow(u"RIT")},
      {"CES",
       [&](int n) {
         // The names begin with "Centro " because both the query and the clean-up select by that
         // prefix, which leaves any other stock centre alone.
         centre->Append();
         centre->SetNome(u"Centro " + IntToStr(n));
         centre->Post();
         return centre->GetCodigo();
       },
       [&] { return centre->GetCodigo(); }, [&] { centre->Delete(); },
       [&] {
         centre->Edit();
         centre->SetNome(u"Centro revisto");
         centre->Post();
       },
       "select list(NOME) from (select NOME from CES where NOME starting with 'Centro ' order by CODIGO)",
       "Centro 1,Centro 2", "Centro 1,Centro revisto", atTheRow(u"CES")},
      // With the posting it names.
      {"ACL",
       [&](int n) {
         // The query pairs each advance with its posting's value and then counts all postings. A
         // posting deleted alone, left unchanged by the edit or stored twice would show, as the
         // expected text has equal pairs and a count of 2.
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
    // Each module runs twice, as the refusal has to be undone both when the module saves on its
    // own and when the host has a transaction open.
    for (const bool transaction : {false, true}) {
      SCOPED_TRACE(std::string(c.module) + (transaction ? ", in the host's transaction" : ""));
      // Both passes expect the same text, so the records of the one before must go first. This
      // needs the previous rule to be gone, since those on RIT and CES refuse every deletion.
      Script(
          "delete from NFE; delete from NFS; delete from PEV; delete from RIT; delete from ACL; delete from LAN;"
          "delete from CES where NOME starting with 'Centro '; delete from AUD");
      c.save(1);
      // Saved last, so record 2 is the current one when the deletion runs.
      const String code = c.save(2);
      {
        // Held to the end of this block, so it is still in force during the next save: a deletion
        // left pending would be refused again there. The edit itself passes, since the rules cover
        // only deletions.
        const std::unique_ptr<RowRefusal> refusal =
            c.refuse ? c.refuse()
                     : std::make_unique<AuditRefusal>(
                           *Connection(), u"new.Modulo = '" + Utf8ToString(c.module) + u"' and new.Operacao = 'E'");
        // Opened after both records were saved, so it holds only the refused deletion and the edit
        // that follows.
        if (transaction) facade_->StartTransaction();
        const String failure = Failure(c.erase);
        // Checks that the error is the one the rule raised, so a deletion failing for another
        // reason does not pass.
        EXPECT_TRUE(c.refuse ? RowRefusal::Refused(failure) : AuditRefusal::Refused(failure)) << StringToUtf8(failure);
        EXPECT_EQ(c.code(), code);
        // Read before the next save, and while the host's transaction is still open when there is
        // one.
        EXPECT_EQ(StringToUtf8(Current(Utf8ToString(c.stored))), c.before);
        // An empty text means that the call raised nothing.
        EXPECT_EQ(Failure(c.saveAgain), u"");
        if (transaction) facade_->Commit();
      }
      // Record 2 must be there with its edit and record 1 untouched, so a late deletion would show
      // here even if the save had raised no error.
      EXPECT_EQ(Committed(c.stored), c.after);
    }
  }
}

}  // namespace
