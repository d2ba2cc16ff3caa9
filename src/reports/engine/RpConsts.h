#pragma once
// The report pack's user texts in six languages, chosen once at start-up by the language of the
// system; the pack's version check; the switch for use without a user; and the factory through
// which the pack's dialogs create their controls.
#include <functional>
#include <typeinfo>

#include "platform/Component.h"
#include "platform/Exceptions.h"

// The user texts ("&" marks a dialog caption's accelerator letter; "%s" stands for a name).
struct TRpLocaleStrings {
  String LS_PrintingInProgressStr;
  String LS_FilterInProgressStr;
  String LS_PreparingReportStr;
  String LS_PrinterNotFoundStr;
  String LS_NoPathToPrinterStr;
  String LS_LoadDefaultConfigStr;
  String LS_PrinterDriverErrorStr;
  String LS_PageStr;
  String LS_PrepareErrorStr;
  String LS_PageBreakStr;
  String LS_PageMendStr;
  String LS_ReportEndStr;
  String LS_FileNotFoundStr;
  String LS_FileNameStr;
  String LS_AllFileTypesStr;
  String LS_LoadReportStr;
  String LS_NotFoundStr;
  String LS_WaitStr;
  String LS_FinishedStr;
  String LS_CancelStr;
  String LS_CloseStr;
  String LS_SaveStr;
  String LS_SendStr;
  String LS_PrintStr;
  String LS_AboutTheStr;
  String LS_PreviewStr;
  String LS_OfStr;
  String LS_ZoomStr;
  String LS_FirstPageStr;
  String LS_PriorPageStr;
  String LS_NextPageStr;
  String LS_LastPageStr;
  String LS_EntirePageStr;
  String LS_EntireWidthStr;
  String LS_MultiplePagesStr;
  String LS_ConfigPrinterStr;
  String LS_SaveToFileStr;
  String LS_SendToStr;
  String LS_PrinterStr;
  String LS_NameStr;
  String LS_PrintToFileStr;
  String LS_PrintInBackgroundStr;
  String LS_OptionsStr;
  String LS_SaveInBackground;
  String LS_PageRangeStr;
  String LS_CopyAsImageStr;
  String LS_RangeFromStr;
  String LS_RangeToStr;
  String LS_AllStr;
  String LS_PagesStr;
  String LS_SelectionStr;
  String LS_CopiesStr;
  String LS_NumberOfCopiesStr;
  String LS_OkStr;
  String LS_DivideScreenStr;
  String LS_InvalidNameStr;
  String LS_DuplicateNameStr;
  String LS_UseFilterStr;
  String LS_WebPageStr;
  String LS_RichFormatStr;
  String LS_PDFFormatStr;
  String LS_XLSFormatStr;
  String LS_AtStr;
  String LS_FormStr;
  String LS_DefaultStr;
  String LS_ZoomInStr;
  String LS_ZoomOutStr;
  String LS_CopyStr;
  String LS_EditStr;
  String LS_FindCaptionStr;
  String LS_TextToFindStr;
  String LS_FindNextStr;
  String LS_WholeWordsStr;
  String LS_MatchCaseStr;
  String LS_DirectionUpStr;
  String LS_DirectionDownStr;
  String LS_DirectionCaptionStr;
  String LS_ColumnsStr;
  String LS_SetupStr;
  String LS_FontSizeError;
  String LS_OddPages;
  String LS_EvenPages;
  String LS_OddPagesOnly;
  String LS_EvenPagesOnly;
  String LS_AllOddAndEven;
  String LS_PrintDialogError;
  String LS_PageSelectionHint;
  String LS_DefaultJobTitle;
  String LS_LastFooMsg;
};

// The texts every part of the pack reads: a copy of the table of the system's language
// (English until SelectLocaleStrings runs). LocaleStrings is the same record.
extern TRpLocaleStrings CurrentLocaleStrings;
inline TRpLocaleStrings& LocaleStrings = CurrentLocaleStrings;

// The Windows primary language identifier of a POSIX locale name ("pt_BR.UTF-8" gives 22,
// "en_US" 9, "C" and "POSIX" 9); 0 (neutral) for a language without one here.
int PrimaryLanguageOfLocale(StringView localeName);
// The system's primary language: of the first set of LC_ALL, LC_MESSAGES and LANG.
int SystemPrimaryLanguage();
// The table of a primary language: 22 Portuguese, 10 Spanish, 12 French, 16 Italian, 29 the
// German texts, every other id English. The tables other than English and Portuguese carry
// their own page texts (page, continues, continuation, end, not found) and English elsewhere.
TRpLocaleStrings LocaleStringsOfLanguage(int primaryLanguage);
// Fills CurrentLocaleStrings from the system's language (start-up).
void SelectLocaleStrings();

// ---- version check
// The pack version an application declares it was built for (0, 0 and "" unless set).
extern int RequiredPackMajor;
extern int RequiredPackRelease;
extern String RequiredPackComment;
// Set when the pack runs without a user (the library sets it at load): no version message,
// and a report whose preparation fails writes the error to the report log instead of showing
// it.
extern bool NonInteractiveReports;
inline bool& RpNonInteractive = NonInteractiveReports;
// The pack's own version: 3.99x.
inline constexpr int RpPackMajor = 3;
inline constexpr int RpPackRelease = 99;
inline constexpr char16_t RpPackComment[] = u"x";
// Nothing while the component is being designed, when the declared version is the pack's own,
// or when NonInteractiveReports is set; otherwise a message box says the versions differ.
void CheckPackVersion(const TComponent* component);

// ---- component factory
// A component class: its name and how to make one with an owner.
struct TRpComponentClass {
  const std::type_info* Type;
  TComponent* (*Create)(TComponent* owner);
};
template <class T>
TRpComponentClass ComponentClassOf() {
  return TRpComponentClass{&typeid(T), [](TComponent* owner) -> TComponent* { return new T(owner); }};
}
// May supply the component (leaving it null lets the class's constructor make it).
using TRpComponentFactoryHook =
    std::function<void(const TRpComponentClass& componentClass, TComponent* owner, TComponent*& component)>;
// Empty at load; never set by this library.
extern TRpComponentFactoryHook ComponentFactoryHook;

class TRpComponentFactory {
 public:
  // component := what the hook supplies, else a new component of the class owned by owner.
  static void CreateComponent(const TRpComponentClass& componentClass, TComponent* owner, TComponent*& component);
  // Typed form; EInvalidCast when the hook supplies a component that is not a T.
  template <class T>
  static void CreateComponent(TComponent* owner, T*& component) {
    TComponent* made = nullptr;
    CreateComponent(ComponentClassOf<T>(), owner, made);
    component = dynamic_cast<T*>(made);
    if (!component && made) throw EInvalidCast(u"Invalid class typecast");
  }
};
