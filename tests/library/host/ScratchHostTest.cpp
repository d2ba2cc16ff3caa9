/*
 * Prints what a sales order module shows and accepts after the transaction that stored its order
 * is rolled back. Each pass posts an order with one item, rolls back, then reads, edits and posts
 * through the same module objects. A second order module, obtained afterwards, looks up the code
 * noted before the rollback. Outcomes go to standard output and nothing is asserted.
 */
#include <gtest/gtest.h>
#include "EmbeddedDatabase.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"
namespace {
using daruz::IPtr;
// The codes '01', '000001' and 'P1' must match those the test sets on the order and its item.
const std::string kR =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0);"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');";
// Turns a library exception into text, so the steps after a refused Edit or Post still run; other
// exception types propagate.
std::string A(const std::function<void()>& f) { try { f(); return "done"; } catch (const daruz::Exception& e) { return std::string("raised ") + e.what(); } }
class ScratchHost : public LoadedLibraryTest {};
TEST_F(ScratchHost, Try) {
  // The true pass also calls Find twice before the rollback, first with u"nada", then with the
  // order's own code. Each pass builds its own database.
  for (bool find : {false, true}) {
  EmbeddedDatabase db(SchemaScripts() + kR);
  IPtr<daruz::IFinanceiro> f = OpenFacade(db.Path());
  IPtr<daruz::IPedidoDeVenda> o = f->GetPedidoDeVenda();
  IPtr<daruz::IItensPedidoDeVenda> items = o->GetItensPedidoDeVenda();
  f->StartTransaction();
  o->Append(); o->SetEST_Codigo(u"01"); o->SetCLI_Codigo(u"000001"); o->SetData(45352); o->SetDocumento(u"A");
  items->Append(); items->SetPRO_Codigo(u"P1"); items->SetQTDE(1); items->SetValor(10); items->Post();
  o->Post();
  std::u16string x = o->GetPEV_Codigo();
  if (find) { o->Find(u"nada"); std::cout << "find " << o->Find(x) << "\n"; }
  f->Rollback();
  std::cout << "find=" << find << " shows '" << U8(o->GetPEV_Codigo()) << "' doc " << U8(o->GetDocumento()) << "\n";
  int n = 0; for (items->First(); !items->Eof(); items->Next()) ++n;
  std::cout << "items " << n << "\n";
  std::cout << "edit " << A([&]{ o->Edit(); o->SetDocumento(u"B"); }) << "\n";
  std::cout << "post " << A([&]{ o->Post(); }) << "\n";
  IPtr<daruz::IPedidoDeVenda> r = f->GetPedidoDeVenda();
  std::cout << "stored " << r->Find(x) << "\n";
  f->Close();
  }
}
}
