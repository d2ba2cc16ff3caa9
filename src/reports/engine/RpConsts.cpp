#include "reports/engine/RpConsts.h"

#include <cstdlib>

#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Presenter.h"

namespace {

const TRpLocaleStrings kEnglish = {
    u"Printing in progress...",  // LS_PrintingInProgressStr
    u"Saving report...",  // LS_FilterInProgressStr
    u"Preparing report...",  // LS_PreparingReportStr
    u"Printer not found",  // LS_PrinterNotFoundStr
    u"Invalid printer path",  // LS_NoPathToPrinterStr
    u"Load default configuration",  // LS_LoadDefaultConfigStr
    u"Printer driver error",  // LS_PrinterDriverErrorStr
    u"Page",  // LS_PageStr
    u"Error while preparing report",  // LS_PrepareErrorStr
    u"Continues...",  // LS_PageBreakStr
    u"Continuation",  // LS_PageMendStr
    u"End",  // LS_ReportEndStr
    u"File not found",  // LS_FileNotFoundStr
    u"File Name",  // LS_FileNameStr
    u"All files",  // LS_AllFileTypesStr
    u"Load report",  // LS_LoadReportStr
    u"Not found",  // LS_NotFoundStr
    u"Wait...",  // LS_WaitStr
    u"Finished",  // LS_FinishedStr
    u"Cancel",  // LS_CancelStr
    u"Close",  // LS_CloseStr
    u"Save",  // LS_SaveStr
    u"Send",  // LS_SendStr
    u"Print",  // LS_PrintStr
    u"About",  // LS_AboutTheStr
    u"Preview",  // LS_PreviewStr
    u"of",  // LS_OfStr
    u"Zoom",  // LS_ZoomStr
    u"First page",  // LS_FirstPageStr
    u"Prior page",  // LS_PriorPageStr
    u"Next page",  // LS_NextPageStr
    u"Last page",  // LS_LastPageStr
    u"Entire page",  // LS_EntirePageStr
    u"Entire width",  // LS_EntireWidthStr
    u"Multiple pages",  // LS_MultiplePagesStr
    u"Configure printer",  // LS_ConfigPrinterStr
    u"Save to file",  // LS_SaveToFileStr
    u"Send to",  // LS_SendToStr
    u"Printer",  // LS_PrinterStr
    u"Name",  // LS_NameStr
    u"Print to file",  // LS_PrintToFileStr
    u"Print in background",  // LS_PrintInBackgroundStr
    u"Options",  // LS_OptionsStr
    u"Save in background",  // LS_SaveInBackground
    u"Page range",  // LS_PageRangeStr
    u"Copy as image",  // LS_CopyAsImageStr
    u"from",  // LS_RangeFromStr
    u"to",  // LS_RangeToStr
    u"All",  // LS_AllStr
    u"Pages",  // LS_PagesStr
    u"Selection",  // LS_SelectionStr
    u"Copies",  // LS_CopiesStr
    u"Number of copies",  // LS_NumberOfCopiesStr
    u"Ok",  // LS_OkStr
    u"Divide the screen",  // LS_DivideScreenStr
    u"Invalid name",  // LS_InvalidNameStr
    u"Name already in use",  // LS_DuplicateNameStr
    u"Use filter",  // LS_UseFilterStr
    u"Web page",  // LS_WebPageStr
    u"RichText Format",  // LS_RichFormatStr
    u"PDF Document",  // LS_PDFFormatStr
    u"Excel spreadsheet",  // LS_XLSFormatStr
    u"at",  // LS_AtStr
    u"Form",  // LS_FormStr
    u"Default",  // LS_DefaultStr
    u"Increase zoom",  // LS_ZoomInStr
    u"Decrease zoom",  // LS_ZoomOutStr
    u"Copy",  // LS_CopyStr
    u"Edit",  // LS_EditStr
    u"Find",  // LS_FindCaptionStr
    u"Te&xt",  // LS_TextToFindStr
    u"Find &Next",  // LS_FindNextStr
    u"&Whole words only",  // LS_WholeWordsStr
    u"&Match Case",  // LS_MatchCaseStr
    u"&Up",  // LS_DirectionUpStr
    u"&Down",  // LS_DirectionDownStr
    u"Direction",  // LS_DirectionCaptionStr
    u"Columns",  // LS_ColumnsStr
    u"Setup...",  // LS_SetupStr
    u"Font size error",  // LS_FontSizeError
    u"Odd",  // LS_OddPages
    u"Even",  // LS_EvenPages
    u"Odd pages only",  // LS_OddPagesOnly
    u"Even pages only",  // LS_EvenPagesOnly
    u"All",  // LS_AllOddAndEven
    u"Problems with print dialog",  // LS_PrintDialogError
    u"Separate page numbers or page intervals with \";\". i.e.: 1;3;5-12;4",  // LS_PageSelectionHint
    u"Report \"%s\"",  // LS_DefaultJobTitle
    u"",  // LS_LastFooMsg
};

const TRpLocaleStrings kPortuguese = {
    u"Imprimindo o relatório...",  // LS_PrintingInProgressStr
    u"Salvando o relatório...",  // LS_FilterInProgressStr
    u"Preparando o relatório...",  // LS_PreparingReportStr
    u"Nenhuma impressora encontrada",  // LS_PrinterNotFoundStr
    u"Caminho inválido para a impressora",  // LS_NoPathToPrinterStr
    u"Será carregada a configuração padrão",  // LS_LoadDefaultConfigStr
    u"Erro no driver da impressora",  // LS_PrinterDriverErrorStr
    u"Página",  // LS_PageStr
    u"Erro durante a preparação do relatório",  // LS_PrepareErrorStr
    u"Continua...",  // LS_PageBreakStr
    u"Continuação",  // LS_PageMendStr
    u"Fim",  // LS_ReportEndStr
    u"Arquivo não encontrado",  // LS_FileNotFoundStr
    u"Nome do arquivo",  // LS_FileNameStr
    u"Todos os arquivos",  // LS_AllFileTypesStr
    u"Carregar relatório",  // LS_LoadReportStr
    u"Não encontrado",  // LS_NotFoundStr
    u"Aguarde...",  // LS_WaitStr
    u"Concluído",  // LS_FinishedStr
    u"Cancelar",  // LS_CancelStr
    u"Fechar",  // LS_CloseStr
    u"Salvar",  // LS_SaveStr
    u"Enviar",  // LS_SendStr
    u"Imprimir",  // LS_PrintStr
    u"Sobre o",  // LS_AboutTheStr
    u"Pré-visualização",  // LS_PreviewStr
    u"de",  // LS_OfStr
    u"Zoom",  // LS_ZoomStr
    u"Primeira página",  // LS_FirstPageStr
    u"Página anterior",  // LS_PriorPageStr
    u"Próxima página",  // LS_NextPageStr
    u"Última página",  // LS_LastPageStr
    u"Página inteira",  // LS_EntirePageStr
    u"Largura da página",  // LS_EntireWidthStr
    u"Várias páginas",  // LS_MultiplePagesStr
    u"Configurar impressora",  // LS_ConfigPrinterStr
    u"Salvar em disco",  // LS_SaveToFileStr
    u"Enviar para",  // LS_SendToStr
    u"Impressora",  // LS_PrinterStr
    u"Nome",  // LS_NameStr
    u"Imprimir em arquivo",  // LS_PrintToFileStr
    u"Imprimir em segundo plano",  // LS_PrintInBackgroundStr
    u"Opções",  // LS_OptionsStr
    u"Salvar em segundo plano",  // LS_SaveInBackground
    u"Intervalo de páginas",  // LS_PageRangeStr
    u"Copiar como imagem",  // LS_CopyAsImageStr
    u"de",  // LS_RangeFromStr
    u"até",  // LS_RangeToStr
    u"Tudo",  // LS_AllStr
    u"Páginas",  // LS_PagesStr
    u"Seleção",  // LS_SelectionStr
    u"Cópias",  // LS_CopiesStr
    u"Número de cópias",  // LS_NumberOfCopiesStr
    u"Ok",  // LS_OkStr
    u"Dividir a tela",  // LS_DivideScreenStr
    u"Nome inválido",  // LS_InvalidNameStr
    u"Nome já utilizado",  // LS_DuplicateNameStr
    u"Usar Filtro",  // LS_UseFilterStr
    u"Página da Web",  // LS_WebPageStr
    u"Formato RichText",  // LS_RichFormatStr
    u"Documento PDF",  // LS_PDFFormatStr
    u"Planilha Excel",  // LS_XLSFormatStr
    u"em",  // LS_AtStr
    u"Formulário",  // LS_FormStr
    u"Padrão",  // LS_DefaultStr
    u"Aumentar o zoom",  // LS_ZoomInStr
    u"Diminuir o zoom",  // LS_ZoomOutStr
    u"Copiar",  // LS_CopyStr
    u"Editar",  // LS_EditStr
    u"Procurar",  // LS_FindCaptionStr
    u"Te&xto",  // LS_TextToFindStr
    u"&Próxima",  // LS_FindNextStr
    u"Palavras &inteiras",  // LS_WholeWordsStr
    u"Diferenciar &maiúsculas de minúsculas",  // LS_MatchCaseStr
    u"A&cima",  // LS_DirectionUpStr
    u"A&baixo",  // LS_DirectionDownStr
    u"Direção",  // LS_DirectionCaptionStr
    u"Colunas",  // LS_ColumnsStr
    u"Configuração",  // LS_SetupStr
    u"Erro no cálculo das fontes",  // LS_FontSizeError
    u"Ímpares",  // LS_OddPages
    u"Pares",  // LS_EvenPages
    u"Somente Ímpares",  // LS_OddPagesOnly
    u"Somente Pares",  // LS_EvenPagesOnly
    u"Todas",  // LS_AllOddAndEven
    u"Problemas com o diálogo da impressora",  // LS_PrintDialogError
    u"Separe com ponto-e-vírgula os números ou intervalos de páginas a imprimir. Ex.: 1;3;5-12;4",  // LS_PageSelectionHint
    u"Relatório \"%s\"",  // LS_DefaultJobTitle
    u"",  // LS_LastFooMsg
};

}  // namespace

TRpLocaleStrings CurrentLocaleStrings = kEnglish;
int RequiredPackMajor = 0;
int RequiredPackRelease = 0;
String RequiredPackComment;
bool NonInteractiveReports = false;
TRpComponentFactoryHook ComponentFactoryHook;

int PrimaryLanguageOfLocale(StringView localeName) {
  const std::size_t end = localeName.find_first_of(u"_.@");
  const String language = LowerCase(localeName.substr(0, end));
  static const struct {
    const char16_t* code;
    int id;
  } kLanguages[] = {{u"c", 9}, {u"posix", 9}, {u"de", 7}, {u"en", 9},  {u"es", 10},
                    {u"fr", 12}, {u"it", 16}, {u"pt", 22}, {u"sv", 29}};
  for (const auto& l : kLanguages)
    if (language == l.code) return l.id;
  return 0;
}

int SystemPrimaryLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return PrimaryLanguageOfLocale(Utf8ToString(value));
  }
  return 9;
}

TRpLocaleStrings LocaleStringsOfLanguage(int primaryLanguage) {
  if (primaryLanguage == 22) return kPortuguese;
  // Page, continues, continuation, end and not found in each of the other languages.
  static const struct {
    int id;
    const char16_t* texts[5];
  } kOthers[] = {
      {10, {u"Página", u"Continúa...", u"Continuación", u"Extremo", u"No encontrado"}},
      {12, {u"Page", u"Saut de page...", u"A suivre", u"Fin", u"Non trouvé"}},
      {16, {u"Page", u"Continua...", u"Continuazione", u"Fine", u"Non fondato"}},
      {29, {u"Seite", u"Setzt fort...", u"Fortsetzung", u"Ende", u"Finden Sie nicht"}},
  };
  TRpLocaleStrings strings = kEnglish;
  for (const auto& other : kOthers)
    if (other.id == primaryLanguage) {
      strings.LS_PageStr = other.texts[0];
      strings.LS_PageBreakStr = other.texts[1];
      strings.LS_PageMendStr = other.texts[2];
      strings.LS_ReportEndStr = other.texts[3];
      strings.LS_NotFoundStr = other.texts[4];
    }
  return strings;
}

void SelectLocaleStrings() { CurrentLocaleStrings = LocaleStringsOfLanguage(SystemPrimaryLanguage()); }

void CheckPackVersion(const TComponent* component) {
  if (component && component->HasState(csDesigning)) return;
  if (RequiredPackMajor == RpPackMajor && RequiredPackRelease == RpPackRelease && RequiredPackComment == RpPackComment)
    return;
  if (NonInteractiveReports) return;
  const String version = IntToStr(RpPackMajor) + u"." + IntToStr(RpPackRelease) + RpPackComment;
  CurrentPresenter().MessageBox(u"Sistema não está de acordo com a versão do BrumelReport.\r\rVersão atual " + version,
                                u"", MB_OK);
}

void TRpComponentFactory::CreateComponent(const TRpComponentClass& componentClass, TComponent* owner,
                                          TComponent*& component) {
  component = nullptr;
  if (ComponentFactoryHook) ComponentFactoryHook(componentClass, owner, component);
  if (!component) component = componentClass.Create(owner);
}
