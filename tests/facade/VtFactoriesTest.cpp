/*
 * Checks the table of callables through which the facade creates its entities and reaches its
 * services. A call on the facade looks up its slot and hands the facade itself to the creator
 * found there; an empty slot ends in an EExpected that names the operation. Registrations merge
 * slot by slot, so separate libraries can each add their own in any order. The table is shared by
 * all the tests here and outlives each of them, so every test counts on finding it empty.
 */
#include "facade/VtFactories.h"

#include <gtest/gtest.h>

#include <thread>

#include "FacadeTestSupport.h"
#include "framework/system/NqException.h"
#include "platform/Strings.h"

namespace {

// The facade's factory operations and services go through the table; each test leaves it empty.
class Factories : public ::testing::Test {
 protected:
  // Runs even when an assertion ends a test early. Several creators hold references to a test's
  // local variables, so one left in the table could later be called after those variables are
  // gone.
  void TearDown() override { ClearFacadeServices(); }
};

TEST_F(Factories, AnEmptySlotRefusesTheOperation) {
  FacadePtr facade = NewFacade();
  // Pairs the name expected in the message with the call that should produce it. RenegociarCRE
  // shows that an operation with arguments is refused in the same way as a plain getter.
  for (const auto& [operation, call] :
       std::initializer_list<std::pair<const char16_t*, std::function<void()>>>{
           {u"GetCliente", [&] { facade->GetCliente(); }},
           {u"GetAgenteCobrador", [&] { facade->GetAgenteCobrador(); }},
           {u"RenegociarCRE", [&] { facade->RenegociarCRE(u"01", u"20240100001", 45370, 1, 0, 0, 0); }}}) {
    SCOPED_TRACE(StringToUtf8(operation));
    try {
      call();
      // Unlike FAIL, this does not leave the function, so the remaining operations are still
      // checked.
      ADD_FAILURE() << "no refusal";
    } catch (const EExpected& e) {
      EXPECT_EQ(e.Message(), u"Operação não disponível nesta versão da biblioteca: " + String(operation) + u".");
    }
  }
}

TEST_F(Factories, ARegistrationFillsOnlyItsOwnSlots) {
  FacadePtr facade = NewFacade();
  TdmdVtFinanceiro* builtFor = nullptr;
  int first = 0;
  int second = 0;
  TFacadeServices factories;
  // An empty pointer is enough as a result, because the test looks only at how often the creator
  // runs and which facade it receives.
  factories.GetCliente = [&](TdmdVtFinanceiro& financeiro) {
    builtFor = &financeiro;
    ++first;
    return IPtr<ICliente>();
  };
  RegisterFacadeServices(factories);
  facade->GetCliente();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(builtFor, facade.get());

  // A later registration replaces the slots it fills and leaves the others.
  TFacadeServices later;
  later.GetAgenteCobrador = [&](TdmdVtFinanceiro&) {
    ++second;
    return IPtr<IAgenteCobrador>();
  };
  RegisterFacadeServices(later);
  facade->GetCliente();
  facade->GetAgenteCobrador();
  // The second registration left GetCliente unset, and that does not erase the earlier creator: it
  // runs again and the count goes from 1 to 2.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);

  ClearFacadeServices();
  EXPECT_THROW(facade->GetCliente(), EExpected);
}

// Every factory operation of the facade reads its own slot: registered, it builds through the
// creator; cleared, it is refused with its own name.
TEST_F(Factories, EveryOperationReachesItsSlot) {
  FacadePtr facade = NewFacade();
// Operation serves as the slot's name, the facade method's name and, turned into a string, the
// name in the refusal, so the three have to agree. The slot is cleared while calls is still in
// scope, since the creator refers to it.
#define DARUZ_CHECK_SLOT(Interface, Operation)                                                     \
  {                                                                                                \
    SCOPED_TRACE(#Operation);                                                                      \
    int calls = 0;                                                                                 \
    TFacadeServices factories;                                                                    \
    factories.Operation = [&](TdmdVtFinanceiro&) {                                                 \
      ++calls;                                                                                     \
      return IPtr<Interface>();                                                                    \
    };                                                                                             \
    RegisterFacadeServices(factories);                                                            \
    facade->Operation();                                                                           \
    EXPECT_EQ(calls, 1);                                                                           \
    ClearFacadeServices();                                                                        \
    try {                                                                                          \
      facade->Operation();                                                                         \
      ADD_FAILURE() << "no refusal";                                                               \
    } catch (const EExpected& e) {                                                                 \
      EXPECT_EQ(e.Message(), NotAvailableText(Utf8ToString(#Operation)));                                \
    }                                                                                              \
  }
  // Expands to one block for each entry of the list, so an operation added there is checked
  // without a change here.
  DARUZ_ENTITY_FACTORIES(DARUZ_CHECK_SLOT)
#undef DARUZ_CHECK_SLOT
}

// Two libraries registering at once (each its own slots) while another thread reads the table:
// no registration is lost and, under ThreadSanitizer, no access goes unlocked.
TEST_F(Factories, RegistrationsFromTwoThreadsAreKeptWhileTheTableIsRead) {
  constexpr int kRounds = 200;
  // The two writers fill different slots. Were a registration to store the whole table instead of
  // its filled slots, one writer would wipe out the other's entries.
  const auto registerReceivables = [] {
    for (int i = 0; i < kRounds; ++i) {
      TFacadeServices services;
      services.GetCliente = [](TdmdVtFinanceiro&) { return IPtr<ICliente>(); };
      services.RenegociacaoCRE = [](const String&, const String& cre, TDateTime, std::int32_t, double, double,
                                    double) { return cre; };
      RegisterFacadeServices(services);
    }
  };
  const auto registerDocuments = [] {
    for (int i = 0; i < kRounds; ++i) {
      TFacadeServices services;
      services.GeradorBoletosPDF = [](const String&, const std::vector<String>&, String&, TDateTime, TDateTime,
                                      double, double) { return std::int32_t{7}; };
      RegisterFacadeServices(services);
      // Assigning an empty callable clears this one slot and must leave the neighbours alone, even
      // while the other writer is busy.
      SetFacadeService(&TFacadeServices::AccountingExport, {});
    }
  };
  const auto read = [] {
    for (int i = 0; i < kRounds; ++i) {
      // Held by value, so the check and the call below use the same callable even if the slot is
      // replaced between them. It may be empty, because the reader can start before the first
      // registration.
      const TRenegociacaoCRE renegociacao = FacadeService(&TFacadeServices::RenegociacaoCRE);
      if (renegociacao) { EXPECT_EQ(renegociacao(u"01", u"R2", 0, 1, 0, 0, 0), u"R2"); }
    }
  };
  std::thread receivables(registerReceivables);
  std::thread documents(registerDocuments);
  std::thread reader(read);
  // The final checks need both writers to have finished; only then is the content of the table
  // settled.
  receivables.join();
  documents.join();
  reader.join();

  EXPECT_TRUE(FacadeService(&TFacadeServices::GetCliente));
  String retorno;
  EXPECT_EQ(FacadeService(&TFacadeServices::GeradorBoletosPDF)(u"01", {}, retorno, 0, 0, 0, 0), 7);
  EXPECT_EQ(FacadeService(&TFacadeServices::RenegociacaoCRE)(u"01", u"R1", 0, 1, 0, 0, 0), u"R1");
  EXPECT_FALSE(FacadeService(&TFacadeServices::AccountingExport));
  EXPECT_FALSE(FacadeService(&TFacadeServices::Almoxarifado)) << "a slot no one registered stays empty";
}

}  // namespace
