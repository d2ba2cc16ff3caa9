// Locale texts by the system language, the version check and the component factory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ScriptedPresenter.h"
#include "reports/engine/RpConsts.h"

namespace {

// Only the language part of the name counts; country, character set and modifier are ignored. C
// and POSIX count as English. A language that is not known, or an empty name, gives 0, for which
// the English table is used.
TEST(LocaleStringsTest, LocaleNamesGiveTheWindowsLanguage) {
  const struct {
    const char16_t* name;
    int id;
  } cases[] = {{u"pt_BR.UTF-8", 22}, {u"pt_PT", 22}, {u"en_US.UTF-8", 9}, {u"C", 9},   {u"POSIX", 9},
               {u"C.UTF-8", 9},      {u"es_AR", 10}, {u"fr_CA@euro", 12}, {u"it", 16}, {u"sv_SE", 29},
               {u"de_DE", 7},        {u"ja_JP", 0},  {u"", 0}};
  for (const auto& c : cases) EXPECT_EQ(PrimaryLanguageOfLocale(c.name), c.id) << StringToUtf8(c.name);
}

TEST(LocaleStringsTest, TablesByLanguage) {
  EXPECT_EQ(LocaleStringsOfLanguage(22).LS_PreparingReportStr, u"Preparando o relatório...");
  EXPECT_EQ(LocaleStringsOfLanguage(22).LS_MatchCaseStr, u"Diferenciar &maiúsculas de minúsculas");
  EXPECT_EQ(LocaleStringsOfLanguage(22).LS_DefaultJobTitle, u"Relatório \"%s\"");
  EXPECT_EQ(LocaleStringsOfLanguage(0).LS_PreparingReportStr, u"Preparing report...");
  EXPECT_EQ(LocaleStringsOfLanguage(7).LS_PageStr, u"Page") << "German systems get English";
  EXPECT_EQ(LocaleStringsOfLanguage(29).LS_PageStr, u"Seite");
  EXPECT_EQ(LocaleStringsOfLanguage(10).LS_ReportEndStr, u"Extremo");
  EXPECT_EQ(LocaleStringsOfLanguage(16).LS_NotFoundStr, u"Non fondato");
  EXPECT_EQ(LocaleStringsOfLanguage(12).LS_PageBreakStr, u"Saut de page...");
  EXPECT_TRUE(LocaleStringsOfLanguage(22).LS_LastFooMsg.empty());
}

// Runs SelectLocaleStrings with the locale variables set as given, then puts them back.
String PreparingCaptionUnder(const char* lcAll, const char* lang) {
  std::string saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // Remembers whether a variable was set at all, since one that was unset must be unset again and
  // not left as an empty text.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    // Copied, because the pointer from getenv may no longer hold once setenv or unsetenv has run.
    if (v) saved[i] = v;
  }
  ::unsetenv("LC_MESSAGES");
  lcAll ? ::setenv("LC_ALL", lcAll, 1) : ::unsetenv("LC_ALL");
  lang ? ::setenv("LANG", lang, 1) : ::unsetenv("LANG");
  SelectLocaleStrings();
  // Copied out before the second SelectLocaleStrings, which refills the global LocaleStrings from
  // the runner's own locale so that later tests are not affected.
  const String caption = LocaleStrings.LS_PreparingReportStr;
  for (int i = 0; i < 3; ++i) had[i] ? ::setenv(names[i], saved[i].c_str(), 1) : ::unsetenv(names[i]);
  SelectLocaleStrings();
  return caption;
}

TEST(LocaleStringsTest, TheSystemLocalePicksTheTable) {
  EXPECT_EQ(PreparingCaptionUnder(nullptr, "pt_BR.UTF-8"), u"Preparando o relatório...");
  EXPECT_EQ(PreparingCaptionUnder(nullptr, "C"), u"Preparing report...");
  EXPECT_EQ(PreparingCaptionUnder("C", "pt_BR.UTF-8"), u"Preparing report...") << "LC_ALL wins";
  EXPECT_EQ(PreparingCaptionUnder(nullptr, nullptr), u"Preparing report...");
}

class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetPresenter(&presenter_); }
  // The mode, the required version and the presenter are global; left as a test set them, they
  // would change what CheckPackVersion does in the next one.
  void TearDown() override {
    SetPresenter(previous_);
    NonInteractiveReports = false;
    RequiredPackMajor = RequiredPackRelease = 0;
    RequiredPackComment.clear();
  }
  ScriptedPresenter presenter_;
  TDialogPresenter* previous_ = nullptr;
};

TEST_F(VersionCheckTest, MessageOnlyWithAUserAndAnotherVersion) {
  TComponent report(nullptr);
  RpNonInteractive = true;
  CheckPackVersion(&report);
  EXPECT_TRUE(presenter_.Shown().empty()) << "the library's own mode";
  NonInteractiveReports = false;
  // Major 3, release 99 and comment x together are the pack's own version, so nothing is shown;
  // changing only the comment to y is enough for the message.
  RequiredPackMajor = 3;
  RequiredPackRelease = 99;
  RequiredPackComment = u"x";
  CheckPackVersion(&report);
  EXPECT_TRUE(presenter_.Shown().empty()) << "the pack's own version";
  RequiredPackComment = u"y";
  presenter_.AnswerMessageBox(IDOK);
  CheckPackVersion(&report);
  ASSERT_EQ(presenter_.Shown().size(), 1u);
  // The message gives the version in use, 3.99x, not the required one ending in y.
  EXPECT_EQ(presenter_.Last().Message, u"Sistema não está de acordo com a versão do BrumelReport.\r\rVersão atual 3.99x");
}

class TRpSample : public TComponent {
 public:
  DARUZ_CLASS_NAME(TRpSample)
  using TComponent::TComponent;
};
// Derived from TRpSample, so that the object made by the hook fits the TRpSample pointer the
// caller passes.
class TRpSampleHooked : public TRpSample {
 public:
  DARUZ_CLASS_NAME(TRpSampleHooked)
  using TRpSample::TRpSample;
};

TEST(ComponentFactoryTest, ConstructorUnlessTheHookSupplies) {
  TComponent owner(nullptr);
  TRpSample* made = nullptr;
  TRpComponentFactory::CreateComponent(&owner, made);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(typeid(*made), typeid(TRpSample));
  EXPECT_EQ(made->Owner(), &owner);

  // The hook steps in by assigning the component. For another class it leaves the pointer alone,
  // and the factory then uses the constructor. The type is compared exactly, so derived classes do
  // not match.
  ComponentFactoryHook = [](const TRpComponentClass& cls, TComponent* o, TComponent*& component) {
    if (*cls.Type == typeid(TRpSample)) component = new TRpSampleHooked(o);
  };
  TRpSample* hooked = nullptr;
  TRpComponentFactory::CreateComponent(&owner, hooked);
  EXPECT_EQ(typeid(*hooked), typeid(TRpSampleHooked));
  TComponent* plain = nullptr;
  TRpComponentFactory::CreateComponent(ComponentClassOf<TComponent>(), &owner, plain);
  EXPECT_EQ(typeid(*plain), typeid(TComponent)) << "the hook left it to the constructor";
  // The hook is global, so leaving it set would affect later creations through the factory.
  ComponentFactoryHook = nullptr;
}

}  // namespace
