// Writing the summed work tables as tax payables, and the accounting export of the instance.
#include "facade/VtAccountingExport.h"
#include "facade/VtConversoes.h"
#include "facade/VtInclusoes.h"
#include "facade/VtModulos.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqUtils.h"
#include "framework/ui/NqFeed.h"
#include "framework/ui/NqMessageBox.h"
#include "payables/VtTributosCPG.h"
#include "payables/VtTributosCPGComum.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "receivables/VtBaixas.h"

namespace {

// Order of dltDCP when taxes are grouped. Due date and establishment must stay in front, as the
// range set for each tax payable gives values for these two fields.
constexpr StringView kIndiceDCP = u"CPG_DtVencimento;EST_Codigo;CRD_Codigo;CRS_Codigo";

// One apportionment line of a tax payable, as summed.
struct TLinhaRateio {
  String EST, CRD, CRS;
  // As read from the work table; rounding happens when the line is written.
  double Valor;
};

}  // namespace

// Each row of dltCPG becomes one tax payable. An open payable found for the same key is replaced
// under a new code, while a settled one is kept and the row is not written. The lines of dltDCP
// that share the row's key then become the payable's apportionment. The work tables must have been
// summed before the call.
void TDataModuleTributosCPG::GeraContasPagarTributos(const String& TDC, const String& CON, const String& Tributo) {
  const String empresa = EmpresaSessao();
  const bool separa = ConfiguracaoEmpresaLigada(u"NAOAGRCONTPAGTRIB");
  const bool anoMes = ConfiguracaoEmpresaLigada(u"UTILIZARMESANO");
  String nome;
  NomeTributo(Tributo, nome);
  TfrmFeed feed(u"Reprocessamento de Tributos");
  feed.Show();
  feed.SetPosition(0);
  feed.Max(dltCPG->RecordCount());
  // Runs on the normal and on the failing way out. It leaves dltDCP without a range and in its
  // grouped order for the next run, and drops fInclusaoVIC, which IncluiContaPagarTributo creates
  // on first need and reuses for the following rows.
  const auto restaura = [&] {
    fInclusaoVIC.reset();
    dltDCP->CancelRange();
    dltDCP->SetIndexFieldNames(String(kIndiceDCP));
    feed.Close();
  };
  try {
    dltCPG->First();
    // A cancel is noticed between two rows, so a payable is not left without its lines. The loop
    // then ends without an error, and the rows already handled are not undone here.
    while (!dltCPG->Eof() && !feed.Cancelado()) {
      const TDateTime vencimento = dltCPG->FieldByName(u"DtVencimento")->AsDateTime();
      const String est = dltCPG->FieldByName(u"EST_Codigo")->AsString();
      const String origemLinha = dltCPG->FieldByName(u"ORIGEM")->AsString();
      const double total = dltCPG->FieldByName(u"Valor")->AsFloat();
      // Only runs that do not group taxes search by origin; a grouped payable is searched with an
      // empty one, because it may sum several origins.
      const String origem = separa ? origemLinha : String();
      bool baixa = false;
      String existente;
      LocalizaContaPagarTributo(est, origem, Tributo, vencimento, baixa, existente);
      if (existente.empty() || !baixa) {
        // The establishment goes into the removal entry, so it is read before
        // ExcluiContaPagarTributo takes the old payable away.
        if (!existente.empty()) {
          // Its exported postings go when the instance is freed, after the run committed.
          fRemocoes.push_back({empresa, existente, tributos_cpg::EstabelecimentoContaPagar(empresa, existente)});
          ExcluiContaPagarTributo(existente);
        }
        String codigo;
        GeraCodigoContaPagar(empresa, anoMes, codigo, vencimento);
        // Queues the new code in dltXWOnline; nothing is sent to the accounting service until
        // EnviaTributosContabilidade walks that table.
        RegistraExportacaoTributo(empresa, codigo, est);
        IncluiContaPagarTributo(empresa, codigo, Tributo, 1, total, vencimento,
                                dltCPG->FieldByName(u"DtEmissao")->AsDateTime(), origemLinha, CON,
                                dltCPG->FieldByName(u"CRD_Codigo")->AsString(),
                                dltCPG->FieldByName(u"CRS_Codigo")->AsString(), TDC,
                                dltCPG->FieldByName(u"FRN_Codigo")->AsString(), est);

        // The range of the previous row is lifted before the index changes, and the new range is
        // set only after it, because its values are matched to the index fields by position.
        dltDCP->CancelRange();
        if (separa) {
          // The origin joins the key here. Without it, two payables with the same due date and
          // establishment but different origins would each receive the lines of both.
          dltDCP->SetIndexFieldNames(u"CPG_DtVencimento;EST_Codigo;CPG_Origem");
          dltDCP->SetRange({Variant::FromDate(vencimento), Variant(est), Variant(origemLinha)},
                           {Variant::FromDate(vencimento), Variant(est), Variant(origemLinha)});
        } else {
          dltDCP->SetIndexFieldNames(String(kIndiceDCP));
          dltDCP->SetRange({Variant::FromDate(vencimento), Variant(est)},
                           {Variant::FromDate(vencimento), Variant(est)});
        }
        // Copied out of the table first, so that the number of lines is known before writing: the
        // last one is treated differently, and an empty list skips the apportionment.
        std::vector<TLinhaRateio> linhas;
        for (dltDCP->First(); !dltDCP->Eof(); dltDCP->Next())
          linhas.push_back({dltDCP->FieldByName(u"EST_Codigo")->AsString(),
                            dltDCP->FieldByName(u"CRD_Codigo")->AsString(),
                            dltDCP->FieldByName(u"CRS_Codigo")->AsString(), dltDCP->FieldByName(u"Valor")->AsFloat()});
        // A payable without lines keeps the class and centre it was inserted with.
        if (!linhas.empty()) LimpaClassificacaoContaPagar(codigo);
        // Rounded lines; the last takes what rounding left over, so they add up to the total.
        double escrito = 0;
        // Example: a total of 100.00 in three lines of 33.3333 gives 33.33 each. On the last line
        // escrito is 99.99, so 0.01 is added and 33.34 is written.
        for (std::size_t i = 0; i < linhas.size(); ++i) {
          double valor = Arredonda(2, false, linhas[i].Valor);
          escrito += valor;
          if (i + 1 == linhas.size()) valor += total - escrito;
          IncluirDCP(empresa, codigo, linhas[i].EST, linhas[i].CRS, linhas[i].CRD, String(),
                     u"Documento Rateado de tributo gerado pelo sistema.", valor);
        }
      } else if (!separa) {
        // Shown only when taxes are grouped. In a run split by origin a settled payable is passed
        // over without a message.
        ShowWarning(u"Existe baixa no contas a pagar de tributo de " + nome + u"(" + existente + u")." +
                    u"\rO tributo não será gerado.");
      }
      dltCPG->Next();
      feed.Tick(nome + u" - Aplicando reprocessamento no banco de dados...");
    }
  } catch (...) {
    restaura();
    throw;
  }
  restaura();
}

// Writes the CPG row, then its single instalment, then the links to the origin payables in
// fLigacoes. Obs starts with texts taken from the origin, when the settings ask for them, followed
// by the tax's own history text or, if it has none, a fixed sentence.
void TDataModuleTributosCPG::IncluiContaPagarTributo(const String& Empresa, const String& Codigo,
                                                     const String& Tributo, int ExportaXW, double Valor,
                                                     TDateTime DtVencimento, TDateTime DtEmissao,
                                                     const String& Origem, const String& CON, const String& CRD,
                                                     const String& CRS, const String& TDC, const String& FRN,
                                                     const String& EST) {
  String historico = HistoricoTributo(Tributo);
  const String documentoOrigem = DocumentoContaPagarOrigem(Origem);
  String obs, documento;
  // Origin texts make sense only when the payable has one origin. With grouped taxes obs and
  // documento stay empty, so the Documento column is empty and @Documento@ is replaced by nothing.
  if (ConfiguracaoEmpresaLigada(u"NAOAGRCONTPAGTRIB")) {
    // Puts a line break between two texts, but none before the first.
    const auto acrescenta = [&obs](const String& texto) { obs = obs.empty() ? texto : obs + u"\r\n" + texto; };
    if (ConfiguracaoEmpresaLigada(u"UTILIZAOBSCPGORIGEM")) obs = ObsContaPagarOrigem(Origem);
    if (ConfiguracaoEmpresaLigada(u"DOCNOMEFRNCPGORIGEM")) acrescenta(documentoOrigem);
    if (ConfiguracaoEmpresaLigada(u"NOMEFRNCPGORIGEM")) acrescenta(FornecedorContaPagarOrigem(Origem));
    if (ConfiguracaoEmpresaLigada(u"DOCCPGORIGEM")) documento = documentoOrigem;
  }
  const String prefixo = IsBlank(obs) ? String() : obs + u"\r\n";
  String texto;
  if (!historico.empty()) {
    const unsigned todos = rfReplaceAll | rfIgnoreCase;
    // The placeholders are replaced wherever they occur and in either letter case.
    historico = StringReplace(historico, u"@Fornecedor@", NomeFornecedor(FRN), todos);
    historico = StringReplace(historico, u"@Estabelecimento@", NomeEstabelecimento(EST), todos);
    historico = StringReplace(historico, u"@Documento@", documento, todos);
    historico = StringReplace(historico, u"@Despesa@", NomeDespesa(CRD), todos);
    // With an origin text "NF 10" and a history "ISS retido", Obs becomes "NF 10", a line break
    // and " - ISS retido"; without the origin text it is just "ISS retido".
    texto = IsBlank(prefixo) ? historico : prefixo + u" - " + historico;
  } else {
    String nome;
    NomeTributo(Tributo, nome);
    texto = prefixo + u"Documento de \"" + nome + u"\" gerado pelo sistema.";
  }

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"insert into CPG (EMP_Codigo, Codigo, EST_Codigo, FRN_Codigo, TDC_Codigo, CRS_Codigo, CRD_Codigo, CON_Codigo,"
      u" Valor, ValorBruto, DtEmissao, DtEntrada, Documento, OrigemCPG, ExportaXW, Obs) values (:EMP_Codigo, :Codigo,"
      u" :EST_Codigo, :FRN_Codigo, :TDC_Codigo, :CRS_Codigo, :CRD_Codigo, :CON_Codigo, :Valor, :ValorBruto,"
      u" :DtEmissao, :DtEntrada, :Documento, :OrigemCPG, :ExportaXW, :Obs)");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  query->ParamByName(u"EST_Codigo")->SetAsString(EST);
  query->ParamByName(u"FRN_Codigo")->SetAsString(FRN);
  query->ParamByName(u"TDC_Codigo")->SetAsString(TDC);
  query->ParamByName(u"CRS_Codigo")->SetAsString(CRS);
  query->ParamByName(u"CRD_Codigo")->SetAsString(CRD);
  TNqParam* conta = query->ParamByName(u"CON_Codigo");
  // A blank account is stored as null, not as an empty code. The type is set by hand because no
  // value is there to give it.
  if (Trim(CON).empty()) {
    conta->SetDataType(TNqFieldType::ftString);
    conta->Clear();
  } else {
    conta->SetAsString(CON);
  }
  query->ParamByName(u"Valor")->SetAsFloat(Valor);
  query->ParamByName(u"ValorBruto")->SetAsFloat(Valor);
  query->ParamByName(u"DtEmissao")->SetAsDateTime(DtEmissao);
  query->ParamByName(u"DtEntrada")->SetAsDateTime(DtEmissao);
  query->ParamByName(u"Documento")->SetAsString(documento);
  query->ParamByName(u"OrigemCPG")->SetAsString(Tributo);
  query->ParamByName(u"ExportaXW")->SetAsInteger(ExportaXW);
  query->ParamByName(u"Obs")->SetAsMemo(texto);
  query->ExecSQL();

  // The CPG row is already written at this point and remains; 0.004, for instance, leaves a
  // payable without an instalment. Negative values end here too.
  if (CompareRounded(2, Valor, 0) <= 0) return;  // no instalment and no links for a value that rounds to 0
  IncluirVCP(Empresa, Codigo, String(), DtVencimento, 1, Valor);
  // The links of this due date and establishment (and origin, when taxes are not grouped),
  // compared exactly as the work tables' keys are, in the order the source gave them.
  const bool porOrigem = ConfiguracaoEmpresaLigada(u"NAOAGRCONTPAGTRIB");
  // Each link carries the whole tax payable's value.
  if (!fInclusaoVIC) fInclusaoVIC = std::make_unique<TInclusaoVIC>();
  for (const TLigacao& ligacao : fLigacoes) {
    if (ligacao.DtVencimentoTributo != DtVencimento || ligacao.EST != EST) continue;
    // In a grouped run this test is skipped, so each origin with the same due date and
    // establishment gets its link to the one tax payable.
    if (porOrigem && ligacao.Origem != Origem) continue;
    fInclusaoVIC->Inclui(Empresa, Codigo, ligacao.Origem, DtVencimento, Tributo, Valor, ligacao.Data,
                         ligacao.Sequencial);
  }
}

// Adds a row to the memory of what this instance has created. The establishment is kept with the
// code because the export needs it as a separate argument.
void TDataModuleTributosCPG::RegistraExportacaoTributo(const String& Empresa, const String& Codigo,
                                                       const String& EST) {
  dltXWOnline->Append();
  dltXWOnline->FieldByName(u"EMP_CODIGO")->SetAsString(Empresa);
  dltXWOnline->FieldByName(u"CPG_CODIGO")->SetAsString(Codigo);
  dltXWOnline->FieldByName(u"EST_CODIGO")->SetAsString(EST);
  dltXWOnline->Post();
}

// Sends the queued payables one by one. A failure is caught inside the loop, so the remaining
// payables are still sent, and the user sees all the failures in one warning at the end.
void TDataModuleTributosCPG::EnviaTributosContabilidade() {
  String falhas;
  for (dltXWOnline->First(); !dltXWOnline->Eof(); dltXWOnline->Next()) {
    const String codigo = dltXWOnline->FieldByName(u"CPG_CODIGO")->AsString();
    try {
      SendPostingsToAccounting(fConexao,
                               {Variant(dltXWOnline->FieldByName(u"EMP_CODIGO")->AsString()), Variant(codigo)},
                               dltXWOnline->FieldByName(u"EST_CODIGO")->AsString(), tolCPG, true);
    } catch (const Exception& e) {
      falhas += u"Contas a Pagar: " + codigo + u" " + e.Message() + LinhaSeparadora();
    }
  }
  if (!IsBlank(falhas))
    ShowWarning(u"Foram encontrados problemas ao enviar os contas a pagar de tributos para a contabilidade: |" +
                falhas);
}

// Takes the replaced payables out of the accounting service, using the company, code and
// establishment stored before their rows were deleted. The list is emptied afterwards, so a second
// call does not repeat the removals.
void TDataModuleTributosCPG::RemoveSubstituidosContabilidade() {
  String falhas;
  for (const TRemocao& r : fRemocoes) tributos_cpg::RemoveDaContabilidade(fConexao, r.Empresa, r.Codigo, r.EST, falhas);
  fRemocoes.clear();
  if (!IsBlank(falhas)) ShowWarning(falhas);
}
