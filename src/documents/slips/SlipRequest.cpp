/*
 * Turns a request for payment slips into one PDF. The requested instalments are stored as rows
 * sharing a freshly drawn id, the slip query is limited to that id and the issue period, the pages
 * are prepared while the PDF is being written, and the rows are deleted again on success and on
 * failure. A layout file beside the module can replace the form's layout, with its image paths
 * redirected to a local folder. Errors raised while printing become an error result, whereas
 * earlier ones, such as an empty query, reach the caller as exceptions. The facade gets the entry
 * point through the registration at the end.
 */
#include "documents/slips/SlipRequest.h"

#include <cmath>
#include <memory>
#include <vector>

#include "documents/slips/SlipForm.h"
#include "documents/slips/SlipPdfWriter.h"
#include "documents/slips/SlipQuery.h"
#include "facade/VtArquivos.h"
#include "facade/VtDocumentosPDF.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtFactories.h"
#include "facade/VtModulos.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpPDFFilter.h"

namespace {

// Table and column names cannot be bound as parameters, so they are pasted into the SQL text. This
// check limits them to ASCII letters, digits and underscores, and refuses an empty name.
bool Identificador(StringView s) {
  if (s.empty()) return false;
  for (Char c : s)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) return false;
  return true;
}

// Extra items of a list line from field 3 on, up to the first blank field.
struct TExtras {
  // Set by the first non-blank item, even one whose key is not recognised; values that were not
  // given stay 0.
  bool Algum = false;
  TDateTime Data = 0;
  double Juros = 0;
  double Multa = 0;
};

// Items have the form key=value and are matched by the start of the key. "10;1;PercentualMulta=2"
// gives Algum true, Multa 2, and Data and Juros 0. In "10;1;;PercentualMulta=2" field 3 is blank,
// so reading stops there and the fine is ignored.
TExtras LerExtras(const String& linha) {
  TExtras extras;
  for (int campo = 3;; ++campo) {
    const String item = GetToken(linha, campo, u';');
    if (IsBlank(item)) break;
    extras.Algum = true;
    const String valor = GetToken(item, 2, u'=');
    auto comeca = [&item](StringView chave) {
      return item.size() >= chave.size() && SameText(StringView(item).substr(0, chave.size()), chave);
    };
    if (comeca(u"DataVencimento")) extras.Data = SafeStrToDate(valor);
    else if (comeca(u"PercentualJurosMensal")) extras.Juros = SafeStrToFloat(valor);
    else if (comeca(u"PercentualMulta")) extras.Multa = SafeStrToFloat(valor);
  }
  return extras;
}

// Interest and fine percentages are amounts a slip prints and charges: never below zero.
bool PercentualValido(double percentual) { return std::isfinite(percentual) && percentual >= 0; }

// NaN and infinity fail as well as negative values. The text in `onde` goes after the closing full
// stop, so it must bring its own leading space.
void ValidaJurosMulta(double juros, double multa, const String& onde) {
  if (PercentualValido(juros) && PercentualValido(multa)) return;
  throw EExpected(u"Os percentuais de juros e multa devem ser números não negativos. Juros: " + FloatToStr(juros) +
                  u"; Multa: " + FloatToStr(multa) + u"." + onde);
}

}  // namespace

// Returns the id shared by the inserted rows, or 0 for an empty list, in which case no id is
// drawn. Names are checked first, so a bad name raises even without rows. Fields A and B with
// IdColumn Id build the columns "A, B, Id" and the values ":A, :B, :Id".
int InserirSelecao(const String& Table, const String& IdColumn, const std::vector<String>& Fields,
                   const std::vector<std::vector<String>>& Rows) {
  if (!Identificador(Table) || !Identificador(IdColumn)) throw EExpected(u"Nome de tabela ou coluna inválido.");
  for (const String& field : Fields)
    if (!Identificador(field)) throw EExpected(u"Nome de coluna inválido: " + EscapeControlCharacters(field, u"|"));
  if (Rows.empty()) return 0;
  String colunas, parametros;
  for (const String& field : Fields) {
    colunas += field + u", ";
    parametros += u":" + field + u", ";
  }
  colunas += IdColumn;
  parametros += u":" + IdColumn;

  // Firebird generators work outside transaction control: simultaneous requests draw different
  // ids, and a rollback does not give one back. The same generator serves whichever table is
  // passed in.
  const IPtr<IAutoQuery> gerador = NewAutoQuery();
  TNqQuery* numero = gerador->NewQuery(u"select gen_id(GEN_MVDR_ID, 1) as ID from RDB$DATABASE");
  numero->Open();
  const int id = numero->FieldByName(u"ID")->AsInteger();
  numero->Close();

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* insert = holder->NewQuery(u"INSERT INTO " + Table + u" (" + colunas + u") VALUES (" + parametros + u")");
  // One unit for the whole selection (inside the caller's transaction, when one is open).
  insert->CheckServer();
  TUnidadeTrabalho unidade(insert->Server(), u"Seleção de boletos Server is Missing");
  for (const std::vector<String>& row : Rows) {
    insert->ParamByName(IdColumn)->SetAsInteger(id);
    // The loop follows Fields, not the row: a short row is filled up with empty strings and
    // surplus values are ignored.
    for (std::size_t i = 0; i < Fields.size(); ++i)
      insert->ParamByName(Fields[i])->SetAsString(i < row.size() ? row[i] : String());
    insert->ExecSQL();
  }
  // Reached once all rows are in; an exception in the loop leaves the unit unconfirmed.
  unidade.Confirma();
  return id;
}

// With a blank Company the delete goes by id alone. The condition is tested twice, for the SQL and
// for the parameter, and both tests must agree because the parameter exists only when its clause
// was added.
void ExcluirSelecao(const String& Company, const String& Table, const String& IdColumn, int Id) {
  if (!Identificador(Table) || !Identificador(IdColumn)) throw EExpected(u"Nome de tabela ou coluna inválido.");
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  String sql = u"DELETE FROM " + Table + u"\r WHERE " + IdColumn + u" = :ID\r";
  if (!IsBlank(Company)) sql += u"AND EMP_Codigo = :EMP_CODIGO";
  TNqQuery* query = holder->NewQuery(sql);
  query->ParamByName(u"ID")->SetAsInteger(Id);
  if (!IsBlank(Company)) query->ParamByName(u"EMP_CODIGO")->SetAsString(Company);
  query->ExecSQL();
}

// Keeps the file name of each image and puts Folder in front of it. With Folder "D:\app\Arquivos",
// "C:&#92;img&#92;logo.png" becomes "D:&#92;app&#92;Arquivos&#92;logo.png". Names are collected
// from Text before Result is edited, so the replacements do not shift the scan.
void AjustarCaminhosImagens(const String& Text, const String& Folder, String& Result) {
  Result = Text;
  std::vector<String> nomes;
  const String abre = u"<filename>", fecha = u"</filename>";
  for (std::size_t at = Text.find(abre); at != String::npos; at = Text.find(abre, at + abre.size())) {
    const std::size_t inicio = at + abre.size();
    const std::size_t fim = Text.find(fecha, inicio);
    if (fim == String::npos) continue;
    nomes.push_back(Text.substr(inicio, fim - inicio));
  }
  for (const String& nome : nomes) {
    // The layout holds backslashes as character references; they are decoded here so that the last
    // separator can be found, and encoded again below.
    const String caminho = StringReplace(nome, u"&#92;", u"\\", rfReplaceAll | rfIgnoreCase);
    const std::size_t corte = caminho.find_last_of(u"/\\:");
    String base = Trim(corte == String::npos ? caminho : caminho.substr(corte + 1));
    // After the cut the name may itself be "..", which would lead out of Folder. A name with two
    // dots in a row anywhere is dropped, leaving the bare folder path.
    if (base.find(u"..") != String::npos) base.clear();
    const String novo = StringReplace(IncludeTrailingPathDelimiter(Folder) + base, u"\\", u"&#92;", rfReplaceAll);
    const String alvo = UpperCase(nome);
    // The position is found in an upper-cased copy but applied to Result, which relies on
    // UpperCase keeping the length.
    const std::size_t onde = UpperCase(Result).find(alvo);
    if (onde != String::npos) Result.replace(onde, nome.size(), novo);
  }
}

// Layout stays empty when the file, a matching line or the driver row is absent, and the caller
// then keeps the form's own layout. For company "01" and establishment "002", the line "01|002|15"
// loads driver 15.
void CarregarDriverBoleto(const String& CRE, String& Layout) {
  Layout.clear();
  const String pasta = IncludeTrailingPathDelimiter(DiretorioModulo());
  const String arquivo = pasta + u"DriversRelatoriosDaRuz.txt";
  if (!FileExists(arquivo)) return;
  TStringList linhas;
  linhas.LoadFromFile(arquivo);
  const String empresa = EmpresaSessao();
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* cre = holder->NewQuery(u"select est_codigo from cre where cre.emp_codigo=:emp_codigo and cre.codigo=:codigo");
  cre->ParamByName(u"emp_codigo")->SetAsString(empresa);
  cre->ParamByName(u"codigo")->SetAsString(CRE);
  cre->Open();
  const String estabelecimento = cre->Eof() ? String() : cre->FieldByName(u"est_codigo")->AsString();
  cre->Close();
  for (int i = 0; i < linhas.Count(); ++i) {
    const String linha = linhas.Strings(i);
    if (GetToken(linha, 1, u'|') != empresa || GetToken(linha, 2, u'|') != estabelecimento) continue;
    const IPtr<IAutoQuery> drvHolder = NewAutoQuery();
    TNqQuery* drv =
        drvHolder->NewQuery(u"select formulario from drv where drv.class_codigo=:class_codigo and codigo=:codigo");
    drv->ParamByName(u"class_codigo")->SetAsInteger(7);
    drv->ParamByName(u"codigo")->SetAsInteger(SafeStrToInt(GetToken(linha, 3, u'|')));
    drv->Open();
    if (!drv->Eof()) AjustarCaminhosImagens(drv->FieldByName(u"formulario")->AsString(), pasta + u"Arquivos", Layout);
    // The first matching line decides, even when its driver code has no row.
    return;
  }
}

std::int32_t GerarBoletosPDF(const String& EMP, const std::vector<String>& ListaBOL, String& Retorno,
                             TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros, double Multa) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::NumeracaoDeBoletos);
  ValidaJurosMulta(Juros, Multa, String());
  std::int32_t resultado = 0;
  auto form = std::make_unique<TfrmRpEmiBolCodBarra>(nullptr);
  form->ImageFolder = IncludeTrailingPathDelimiter(DiretorioModulo()) + u"Arquivos";
  // Stays 0 until the rows are stored, which tells both exits below whether there is anything to
  // delete.
  int selecao = 0;
  try {
    // One layout serves the whole PDF, chosen by the receivable on the first list line.
    if (!ListaBOL.empty()) {
      String layout;
      CarregarDriverBoleto(GetToken(ListaBOL.front(), 1, u';'), layout);
      if (!layout.empty()) form->SetAsXML(layout);
    }
    std::vector<std::vector<String>> linhas;
    linhas.reserve(ListaBOL.size());
    for (const String& linha : ListaBOL) {
      const String cre = GetToken(linha, 1, u';');
      const String seq = GetToken(linha, 2, u';');
      const TExtras extras = LerExtras(linha);
      // Checked before anything is inserted, so one bad line stops the request with no selection
      // stored.
      ValidaJurosMulta(extras.Juros, extras.Multa, u" Contas a Receber: " + cre + u" Parcela: " + seq);
      if (extras.Algum) form->AddDadosExtras(cre, SafeStrToInt(seq), extras.Data, extras.Juros, extras.Multa);
      linhas.push_back({EMP, cre, seq});
    }
    // An empty list yields 0, which the slip query takes as no selection: the period alone then
    // decides.
    selecao = InserirSelecao(u"MVDR", u"Id", {u"EMP_CODIGO", u"CRE_CODIGO", u"VDR_SEQUENCIAL"}, linhas);
    std::vector<std::vector<String>>().swap(linhas);  // inserted: not kept through printing

    TSlipQuery* slips = form->Slips;
    slips->DtIni = DtInicialEmi;
    slips->DtFim = DtFinalEmi;
    slips->Juros = Juros;
    slips->Multa = Multa;
    slips->FMVDR_Selector = selecao;
    slips->NaoEhSegundaVia = true;
    slips->NaoInformarValor = false;
    slips->VencContraApres = false;
    slips->CorrespondenteBancario = false;
    slips->Taxa_Boleto = 0;
    form->TipoEndereco = 0;
    form->DiscriminaServicos = false;
    form->NomeEST = false;
    form->NaoExibirVenc = false;
    form->OpenQuery();
    if (slips->dqrMain->IsEmpty()) throw EExpected(u"Não há boletos a serem impressos a partir desses filtros.");

    try {
      form->rrpMain->SetShowProgress(false);
      // The slips' audit rows go in as one unit (inside the caller's transaction, when one is
      // open): kept with the PDF, taken back on any other way out (an error result, or an
      // error of any kind that reaches the host).
      TUnidadeTrabalho auditoria(DefaultServerConnection(), u"Impressão de boletos Server is Missing");
      // The PDF is written on a second thread while the pages are prepared.
      TEscritorPDF escritor(form->rrpMain->Pages());
      const bool preparado = form->rrpMain->Prepare();
      // A false result without a message is not treated as an error, and the run goes on to finish
      // the PDF.
      if (!preparado && !form->rrpMain->PrepareErrorMessage().empty())
        throw Exception(form->rrpMain->PrepareErrorMessage());
      form->ConcluirAuditoria();
      // The pages are stored: the slip rows are not read again, and their memory goes (closing
      // the query gives it back) before the result text's, which is packed after the heap is
      // trimmed.
      slips->dqrMain->Close();
      // So are the per-slip tables the print handlers read; closing a temporary table drops its rows.
      slips->dltNumeraBoletos->Close();
      slips->dltVenc->Close();
      slips->dttDadosExtras->Close();
      String pdf;
      // Finishing the PDF comes before confirming the audit rows, so a failure here leaves them
      // unconfirmed. Retorno receives the PDF last, after the confirmation has succeeded.
      const std::int32_t tamanho = escritor.Concluir(pdf);
      auditoria.Confirma();
      Retorno = std::move(pdf);
      resultado = tamanho;
    } catch (const Exception& e) {
      // The audit unit and the writer are already destroyed when this handler runs. Execution then
      // continues to the normal delete below; exceptions of other types go to the outer handler.
      resultado = RetornoErro(e.Message(), Retorno);
    }
  } catch (...) {
    if (selecao != 0) ExcluirSelecao(EMP, u"MVDR", u"ID", selecao);
    throw;
  }
  if (selecao != 0) ExcluirSelecao(EMP, u"MVDR", u"ID", selecao);
  return resultado;
}

// The facade calls GerarBoletosPDF through this field, so its signature must stay in step with the
// field's type.
void RegisterSlipDocuments() {
  TFacadeServices services;
  services.GeradorBoletosPDF = GerarBoletosPDF;
  RegisterFacadeServices(services);
}
