#include "facade/VtFactories.h"

#include <gtest/gtest.h>

#include "FacadeTestSupport.h"
#include "framework/system/NqException.h"
#include "platform/Strings.h"

namespace {

// The facade's factory operations go through the registry; each test leaves it empty.
class Factories : public ::testing::Test {
 protected:
  void TearDown() override { ClearEntityFactories(); }
};

TEST_F(Factories, AnEmptySlotRefusesTheOperation) {
  FacadePtr facade = NewFacade();
  for (const auto& [operation, call] :
       std::initializer_list<std::pair<const char16_t*, std::function<void()>>>{
           {u"GetCliente", [&] { facade->GetCliente(); }},
           {u"GetAgenteCobrador", [&] { facade->GetAgenteCobrador(); }}}) {
    SCOPED_TRACE(StringToUtf8(operation));
    try {
      call();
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
  TEntityFactories factories;
  factories.GetCliente = [&](TdmdVtFinanceiro& financeiro) {
    builtFor = &financeiro;
    ++first;
    return IPtr<ICliente>();
  };
  RegisterEntityFactories(factories);
  facade->GetCliente();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(builtFor, facade.get());

  // A later registration replaces the slots it fills and leaves the others.
  TEntityFactories later;
  later.GetAgenteCobrador = [&](TdmdVtFinanceiro&) {
    ++second;
    return IPtr<IAgenteCobrador>();
  };
  RegisterEntityFactories(later);
  facade->GetCliente();
  facade->GetAgenteCobrador();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);

  ClearEntityFactories();
  EXPECT_THROW(facade->GetCliente(), EExpected);
}

// Every factory operation of the facade reads its own slot: registered, it builds through the
// creator; cleared, it is refused with its own name.
TEST_F(Factories, EveryOperationReachesItsSlot) {
  FacadePtr facade = NewFacade();
#define DARUZ_CHECK_SLOT(Interface, Operation)                                                     \
  {                                                                                                \
    SCOPED_TRACE(#Operation);                                                                      \
    int calls = 0;                                                                                 \
    TEntityFactories factories;                                                                    \
    factories.Operation = [&](TdmdVtFinanceiro&) {                                                 \
      ++calls;                                                                                     \
      return IPtr<Interface>();                                                                    \
    };                                                                                             \
    RegisterEntityFactories(factories);                                                            \
    facade->Operation();                                                                           \
    EXPECT_EQ(calls, 1);                                                                           \
    ClearEntityFactories();                                                                        \
    try {                                                                                          \
      facade->Operation();                                                                         \
      ADD_FAILURE() << "no refusal";                                                               \
    } catch (const EExpected& e) {                                                                 \
      EXPECT_EQ(e.Message(), NotAvailableText(Utf8ToString(#Operation)));                                \
    }                                                                                              \
  }
  DARUZ_ENTITY_FACTORIES(DARUZ_CHECK_SLOT)
#undef DARUZ_CHECK_SLOT
}

}  // namespace
