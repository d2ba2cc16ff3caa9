// Demo of the accounting export's account mapping: opens a database with the library linked in,
// selects a company and prints, for its first receivable, the accounting codes of the
// establishment, the customer and the company's revenue classes, and the receivable's history
// from the template "HPPROVISAOCRE" with its 40-character complements; then the postings
// generated for the receivable 20240300001 and the payable 20240300901 (legs: side, account,
// value), which are not sent anywhere. Before those, the dispatch: with a loopback stand-in of the
// accounting service and "ENVIARLANWSCONTABIL" on, the receivable 20240300001 is exported as its
// save does, twice (a save and a re-save), printing the service's calls and the LCT_CRE rows; then
// the settlement of an instalment of the receivable 20240200952, the payable settlement of
// 20240200953, the ISS tax payables the host's payables rebuilt, the card settlement of 20240200954 and the cheque settlement of 20240200955,
// printing the calls and the LCT_BVD, LCT_BVP, LCT_CPG, LCT_BVC and LCT_BVH rows.
// After the dispatch, the postings of the issued cheques of April 2024 (a cheque paying the
// payable 20240300901, with its discount posting) and the stock-account postings, generated
// directly by their sub-generators and not sent.
//
//   daruz-export-demo DATABASE [COMPANY]
//
// The user is DARUZ_DB_USER (default SYSDBA), the password DARUZ_DB_PASSWORD (default none).
// Errors print their message and exit with status 1.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "XWTestServer.h"
#include "accounting_export/IWSXW.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtDespachoContabil.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtGeradorECH.h"
#include "accounting_export/VtGeradorSITDIC.h"
#include "accounting_export/VtHistoricoPadrao.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtConsultas.h"
#include "facade/VtConversoes.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSystem.h"
#include "platform/DateTime.h"

namespace {

std::string Text(StringView s) { return StringToUtf8(s); }

String EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return Utf8ToString(value ? value : fallback);
}

// "(none)" for an untranslated code.
std::string Code(const String& s) { return s.empty() ? "(none)" : Text(s); }

// Each posting's date and history, then its legs: side, account, value.
void PrintList(const TListaLancamentos& postings) {
  for (int i = 0; i < postings.Count(); ++i) {
    const TLancamento& posting = *postings.Items(i);
    std::cout << "  " << Text(posting.DtFatoContabil) << " " << Text(TConversorDeDados::MontaHistoricoLancamento(posting))
              << "\n";
    for (int j = 0; j < posting.ListaCompLan.Count(); ++j) {
      const TCompLAN& leg = *posting.ListaCompLan.Items(j);
      std::cout << "    " << Text(leg.CredDeb) << " " << Code(leg.NumeroConta) << " " << Text(leg.ValorAbsMovConta)
                << "\n";
    }
  }
}

// Generates the postings of one record as the dispatch does, and prints them without sending.
void PrintPostings(const String& company, const char16_t* kind, const String& code,
                   bool TLancamentosAGerar::*origin) {
  TGeradorDeLancamentos generator(tpEnvioWebService);
  generator.Filtro().EMP_Codigo = company;
  generator.Filtro().Codigo = code;
  generator.LancamentosAGerar().*origin = true;
  std::string failure;
  try {
    generator.GeraLancamentos();
  } catch (const EExpected& e) {
    failure = Text(e.Message());  // the postings stay; the dispatch would not send them
  }
  std::cout << "postings of the " << Text(kind) << " " << Text(code) << " (unsent):\n";
  PrintList(generator.Lancamentos());
  if (!failure.empty()) std::cout << "  configuration errors:\n" << failure;
}

// The issued cheques of April 2024 and the stock-account postings, each generated directly by its
// sub-generator (the dispatch never runs them) and printed, not sent.
void PrintChequesAndStock(const String& company) {
  ErrosIntegracaoXW().Limpar();
  TGeradorECH cheques;
  TFiltroECH& filter = cheques.ConsultaDados().FiltroECH();
  filter.EMP_Codigo = company;
  filter.DataInicial = EncodeDate(2024, 4, 1);
  filter.DataFinal = EncodeDate(2024, 4, 30);
  filter.JaExportados = u"N";
  TListaLancamentos chequePostings;
  cheques.PopulaListaLancamentos(chequePostings);
  std::cout << "postings of the issued cheques of April 2024 (unsent):\n";
  PrintList(chequePostings);

  TGeradorSITDIC stock;
  stock.ConsultaDados().FiltroSITDIC().EMP_Codigo = company;
  TListaLancamentos stockPostings;
  stock.PopulaListaLancamentos(stockPostings);
  std::cout << "stock-account postings (unsent):\n";
  PrintList(stockPostings);
  const String errors = ErrosIntegracaoXW().GetErros();
  if (!errors.empty()) std::cout << "  configuration errors:\n" << Text(errors);
}

// The session's company setting, as a stored value would load it (the demo keeps no setting).
void Setting(StringView key, const Variant& value) {
  if (TSetting* setting = GlobalNqSystem()->Enterprise()->Settings()->ItemByName(key)) setting->LoadValue(value);
}

// Prints the service's calls since the last Limpa.
void PrintCalls(const XWTestServer& server) {
  for (const XWTestCall& call : server.Calls()) {
    std::cout << "  " << call.Operation;
    if (call.Operation == "IncluiLancamento") std::cout << " " << call.Legs.size() << " legs";
    if (call.Operation == "ExcluiLancamento") std::cout << " " << call.Params.at("Seq");
    std::cout << "\n";
  }
}

// The rows of a link table of the company: its key columns (those named in Dates as dd/mm/yyyy),
// then the posting's date, number and company in the service.
void PrintLinks(const String& company, const String& table, const std::vector<String>& keys,
                const std::vector<String>& dates = {}) {
  String columns;
  for (const String& key : keys) columns += key + u", ";
  IPtr<IAutoQuery> rows = NewAutoQuery();
  TNqQuery* lct = rows->NewQuery(u"select " + columns + u"DATALANCAMENTO, SEQUENCIAL, EMPCONTABIL from " + table +
                                 u" where EMP_CODIGO = :EMP order by SEQUENCIAL");
  lct->ParamByName(u"EMP")->SetAsString(company);
  lct->Open();
  const auto date = [&](const String& column) {
    return Text(FormatDateTime(u"dd/mm/yyyy", lct->FieldByName(column)->AsDateTime()));
  };
  for (lct->First(); !lct->Eof(); lct->Next()) {
    std::cout << "  " << Text(table);
    for (const String& key : keys) {
      const bool isDate = std::find(dates.begin(), dates.end(), key) != dates.end();
      std::cout << " " << (isDate ? date(key) : Text(lct->FieldByName(key)->AsString()));
    }
    std::cout << " " << date(u"DATALANCAMENTO") << " " << Text(lct->FieldByName(u"SEQUENCIAL")->AsString()) << " "
              << Text(lct->FieldByName(u"EMPCONTABIL")->AsString()) << "\n";
  }
}

// A save's export of the receivable, twice, then the export of the money, card and cheque
// settlements of receivables' instalments, of a payable settlement and of the ISS tax payables,
// against a loopback stand-in of the service.
void Dispatch(const String& company, const String& code) {
  XWTestServer server;
  Setting(u"ENVIARLANWSCONTABIL", true);
  Setting(u"ENDERECOWSXW", Utf8ToString(server.Url()));
  Setting(u"USUARIOWSXW", u"demo");
  RegistraDespachoContabilWeb();
  IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* est = holder->NewQuery(u"select EST_CODIGO from CRE where EMP_CODIGO = :EMP and CODIGO = :COD");
  est->ParamByName(u"EMP")->SetAsString(company);
  est->ParamByName(u"COD")->SetAsString(code);
  est->Open();
  const String establishment = est->FieldByName(u"EST_CODIGO")->AsString();
  for (const char* pass : {"save", "re-save"}) {
    server.Limpa();
    SendPostingsToAccounting(*DefaultServerConnection(), {Variant(company), Variant(code)}, establishment, tolCRE);
    std::cout << "accounting service after the " << pass << " of the receivable " << Text(code) << ":\n";
    PrintCalls(server);
    PrintLinks(company, u"LCT_CRE", {u"CODIGO"});
  }

  server.Limpa();
  SendPostingsToAccounting(*DefaultServerConnection(),
                           {Variant(company), Variant(String(u"20240200952")), Variant(1), Variant(1)}, u"01", tolBVD);
  std::cout << "accounting service after the settlement 20240200952/1/1 of a receivable's instalment:\n";
  PrintCalls(server);
  PrintLinks(company, u"LCT_BVD", {u"CODIGO_PAI", u"SEQ_VENC", u"SEQUENCIAL_QP"});

  server.Limpa();
  SendPostingsToAccounting(*DefaultServerConnection(),
                           {Variant(company), Variant(String(u"20240200953")),
                            Variant::FromDate(EncodeDate(2024, 4, 8)), Variant(1), Variant(1)},
                           u"01", tolBVP);
  std::cout << "accounting service after the payable settlement 20240200953 08/04/2024/1/1:\n";
  PrintCalls(server);
  PrintLinks(company, u"LCT_BVP", {u"CODIGO_PAI", u"DATA_VENC", u"SEQ_VENC", u"SEQUENCIAL_QP"}, {u"DATA_VENC"});

  // The ISS tax payables of the ISS collector (the one the host's payable rebuilt), as their
  // generation sends them.
  IPtr<IAutoQuery> taxes = NewAutoQuery();
  TNqQuery* iss = taxes->NewQuery(u"select CODIGO, EST_CODIGO from CPG where EMP_CODIGO = :EMP and ORIGEMCPG = 'S' "
                                  u"and FRN_CODIGO = :FRN order by CODIGO");
  iss->ParamByName(u"EMP")->SetAsString(company);
  iss->ParamByName(u"FRN")->SetAsString(ConfiguracaoEmpresaTexto(u"FRN_ISS"));
  iss->Open();
  for (; !iss->Eof(); iss->Next()) {
    const String tax = iss->FieldByName(u"CODIGO")->AsString();
    server.Limpa();
    SendPostingsToAccounting(*DefaultServerConnection(), {Variant(company), Variant(tax)},
                             iss->FieldByName(u"EST_CODIGO")->AsString(), tolCPG);
    std::cout << "accounting service after the ISS tax payable " << Text(tax) << ":\n";
    PrintCalls(server);
  }
  PrintLinks(company, u"LCT_CPG", {u"CODIGO"});

  const auto settlement = [&](const char16_t* receivable, TDateTime date, TOrigemLancamentoWeb origin,
                              const char* kind, const char16_t* table) {
    server.Limpa();
    SendPostingsToAccounting(
        *DefaultServerConnection(),
        {Variant(company), Variant(String(receivable)), Variant(1), Variant::FromDate(date), Variant(1)}, u"01",
        origin);
    std::cout << "accounting service after the " << kind << " settlement " << Text(receivable) << "/1 "
              << Text(FormatDateTime(u"dd/mm/yyyy", date)) << "/1:\n";
    PrintCalls(server);
    PrintLinks(company, table, {u"CODIGO_PAI", u"SEQ_VENC", u"DATA_BAIXA", u"SEQUENCIAL_QP"}, {u"DATA_BAIXA"});
  };
  settlement(u"20240200954", EncodeDate(2024, 4, 12), tolBVC, "card", u"LCT_BVC");
  settlement(u"20240200955", EncodeDate(2024, 4, 15), tolBVH, "cheque", u"LCT_BVH");

  std::cout << "credentials still held: " << server.CredenciaisAbertas().size() << "\n";
  Setting(u"ENVIARLANWSCONTABIL", false);
  SetFacadeService(&TFacadeServices::AccountingExport, {});
  LiberaProxyIXW();
}

int Run(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: daruz-export-demo DATABASE [COMPANY]\n";
    return 2;
  }
  const String company = Utf8ToString(argc > 2 ? argv[2] : "01");
  auto facade = std::make_unique<TdmdVtFinanceiro>(nullptr);
  facade->SetUsuarioBanco(EnvOr("DARUZ_DB_USER", "SYSDBA"));
  facade->SetSenhaBanco(EnvOr("DARUZ_DB_PASSWORD", ""));
  facade->Open(Utf8ToString(argv[1]));
  facade->SetEmpresa(company);

  IPtr<IAutoQuery> receivables = NewAutoQuery();
  TNqQuery* cre = receivables->NewQuery(
      u"select CRE.CODIGO, CRE.EST_CODIGO, CRE.CLI_CODIGO, CRE.DOCUMENTO, CRE.OBS, CLI.NOME as CLI_NOME\r\n"
      u"from CRE left join CLI on CLI.EMP_CODIGO = CRE.EMP_CODIGO and CLI.CODIGO = CRE.CLI_CODIGO\r\n"
      u"where CRE.EMP_CODIGO = :EMP_CODIGO order by CRE.CODIGO");
  cre->ParamByName(u"EMP_CODIGO")->SetAsString(company);
  cre->Open();
  if (cre->IsEmpty()) {
    std::cout << "accounting export: company " << Text(company) << " has no receivable\n";
    return 0;
  }
  TProvisaoCRE provisao;
  provisao.Codigo = cre->FieldByName(u"CODIGO")->AsString();
  provisao.EST_Codigo = cre->FieldByName(u"EST_CODIGO")->AsString();
  provisao.CLI_Codigo = cre->FieldByName(u"CLI_CODIGO")->AsString();
  provisao.CLI_Nome = cre->FieldByName(u"CLI_NOME")->AsString();
  provisao.Documento = cre->FieldByName(u"DOCUMENTO")->AsString();
  provisao.OBS = cre->FieldByName(u"OBS")->AsString();

  ErrosIntegracaoXW().Limpar();
  TMapeamentoContabil::PopulaContasContabeisCRE(provisao);
  std::cout << "accounting codes (company " << Text(company) << ", receivable " << Text(provisao.Codigo) << "):\n";
  std::cout << "  establishment " << Text(provisao.EST_Codigo) << " -> " << Code(provisao.EST_Contabil) << "\n";
  std::cout << "  customer " << Text(provisao.CLI_Codigo) << " (" << Text(provisao.CLI_Nome) << ") -> "
            << Code(provisao.CLI_ContaContabil) << "\n";

  IPtr<IAutoQuery> classes = NewAutoQuery();
  TNqQuery* crd = classes->NewQuery(u"select CODIGO, NOME from CRD where EMP_CODIGO = :EMP_CODIGO order by CODIGO");
  crd->ParamByName(u"EMP_CODIGO")->SetAsString(company);
  crd->Open();
  for (crd->First(); !crd->Eof(); crd->Next()) {
    const String codigo = crd->FieldByName(u"CODIGO")->AsString();
    std::cout << "  revenue class " << Text(codigo) << " (" << Text(crd->FieldByName(u"NOME")->AsString())
              << ") -> " << Code(TMapeamentoContabil::GetMapeamentoContabil(codigo, provisao.EST_Codigo, tccCRD))
              << "\n";
  }

  THistoricoProvisao historico;
  historico.TipoHistorico = ConfiguracaoEmpresaTexto(u"HPPROVISAOCRE");
  historico.Cliente = provisao.CLI_Nome;
  historico.Observacao = provisao.OBS;
  historico.Documento = provisao.Documento;
  historico.PreparaHistorico(provisao.Historico);
  std::cout << "HPPROVISAOCRE history: " << Text(historico.GetHistorico()) << "\n";
  for (int i = 0; i < provisao.Historico.Count(); ++i)
    std::cout << "  complement " << i + 1 << ": " << Text(provisao.Historico.Items(i)->CompHist) << "\n";

  const String erros = ErrosIntegracaoXW().GetErros();
  if (!erros.empty()) std::cout << "not found:\n" << Text(erros);

  Dispatch(company, u"20240300001");
  PrintChequesAndStock(company);
  PrintPostings(company, u"receivable", u"20240300001", &TLancamentosAGerar::GeraCRE);
  PrintPostings(company, u"payable", u"20240300901", &TLancamentosAGerar::GeraCPG);
  facade->Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Exception& e) {
    std::cerr << "error (" << Text(e.ClassName()) << "): " << Text(e.Message()) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
  }
  return 1;
}
