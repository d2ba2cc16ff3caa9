/*
 * Checks the two triggers that hand a record's postings to an accounting exporter: they stay
 * silent while the company setting is off, pass their arguments to an installed exporter when it
 * is on, and report the missing service when there is none. The exporter sits in a facade slot
 * that outlives a test, so the fixture fills it on demand and empties it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EntityHelpersFixture.h"
#include "ScriptedPresenter.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "platform/Strings.h"

namespace {

constexpr const char16_t* kNotAvailable =
    u"Operação não disponível nesta versão da biblioteca: exportação de lançamentos para a contabilidade.";

// The export triggers on a facade whose company "01" may have the export switched on.
class AccountingExport : public EntityHelpersFixture {
 protected:
  // The recorder's lambdas capture this fixture, so the slot is emptied before the fixture dies;
  // otherwise a later call would write to a destroyed calls_.
  void TearDown() override {
    SetFacadeService(&TFacadeServices::AccountingExport, {});
    EntityHelpersFixture::TearDown();
  }
  void SwitchOn() {
    // The setting is stored first, so it is already in place when the company is selected.
    Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'ENVIARLANWSCONTABIL', '1')");
    SelectCompany(u"01");
  }
  // Installs an exporter that records its calls.
  void InstallRecorder() {
    // Each call becomes one line of text, so a single comparison covers arguments and order: keys
    // "01" and "20240100001", no raise, establishment "0001" and tolCRE give "Send 01/20240100001
    // warn 0001 0". Both lambdas read two keys, so a shorter list would be read out of bounds.
    TAccountingExport recorder;
    recorder.Send = [this](TNqServerConnection&, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                           const String& establishment, bool raise) {
      calls_.push_back(u"Send " + keys[0].ToString() + u"/" + keys[1].ToString() + (raise ? u" raise " : u" warn ") +
                       establishment + u" " + IntToStr(origin));
    };
    recorder.Remove = [this](TNqServerConnection&, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                             const String& establishment) {
      calls_.push_back(u"Remove " + keys[0].ToString() + u"/" + keys[1].ToString() + u" " + establishment + u" " +
                       IntToStr(origin));
    };
    SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  }

  const std::vector<Variant> keys_{Variant(u"01"), Variant(u"20240100001")};
  std::vector<String> calls_;
};

TEST_F(AccountingExport, NothingHappensWhileTheCompanySettingIsOff) {
  InstallRecorder();
  SendPostingsToAccounting(*DefaultServerConnection(), keys_, u"0001", tolCRE);
  RemovePostingsFromAccounting(*DefaultServerConnection(), keys_, u"0001", tolCRE);
  EXPECT_TRUE(calls_.empty());
  // With the slot empty too, a removal still passes quietly, whereas the same call with the
  // setting on raises.
  SetFacadeService(&TFacadeServices::AccountingExport, {});
  RemovePostingsFromAccounting(*DefaultServerConnection(), keys_, u"0001", tolCRE);  // no exporter needed either
}

TEST_F(AccountingExport, TheInstalledExporterGetsTheRecordsKeys) {
  SwitchOn();
  InstallRecorder();
  SendPostingsToAccounting(*DefaultServerConnection(), keys_, u"0001", tolCRE);
  RemovePostingsFromAccounting(*DefaultServerConnection(), keys_, u"0002", tolBVD);
  SendPostingsToAccounting(*DefaultServerConnection(), keys_, u"0003", tolCPG, true);
  // A save's export never raises through the module unless asked to: the exporter warns.
  EXPECT_EQ(calls_, (std::vector<String>{u"Send 01/20240100001 warn 0001 0", u"Remove 01/20240100001 0002 9",
                                         u"Send 01/20240100001 raise 0003 1"}));
}

TEST_F(AccountingExport, WithoutAnExporterASaveWarnsAndADeletionIsRefused) {
  SwitchOn();
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  // The answer is scripted before the call, because the warning is shown during it.
  presenter.Press(u"Ok");
  SendPostingsToAccounting(*DefaultServerConnection(), keys_, u"0001", tolCRE);
  EXPECT_EQ(presenter.Last().Message, kNotAvailable);
  EXPECT_EQ(Failure([&] { SendPostingsToAccounting(*DefaultServerConnection(), keys_, u"0001", tolCPG, true); }),
            kNotAvailable);
  // Still one dialog: the raising call delivered its message as an exception instead of showing
  // it.
  EXPECT_EQ(presenter.Shown().size(), 1u);
  // Catching EExpected checks the type as well as the message; any unrelated exception escapes and
  // fails the test.
  try {
    RemovePostingsFromAccounting(*DefaultServerConnection(), keys_, u"0001", tolCRE);
    ADD_FAILURE() << "the deletion went on";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(), kNotAvailable);
  }
}

}  // namespace
