// The tax runs: the work tables, the driver RefazImpostos, the calculation operations, the frame
// of one run and the summing of the six sources into the work tables.
#include <functional>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "facade/VtFinanceiro.h"
#include "facade/VtInclusoes.h"
#include "facade/VtModulos.h"
#include "facade/VtSituacaoLegislacao.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "framework/system/NqStrUtils.h"
#include "framework/ui/NqFeed.h"
#include "framework/ui/NqMessageBox.h"
#include "payables/VtImpostosDatas.h"
#include "payables/VtTributosCPG.h"
#include "payables/VtTributosCPGComum.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/VariantOps.h"

namespace {

// Serves as the primary index of dltCPG. ORIGEM stays in it even when payables are grouped, though
// LocalizaAcumuladoTributo then ignores the origin.
constexpr StringView kIndiceCPG = u"DtVencimento;EST_Codigo;ORIGEM";
constexpr StringView kIndiceDCP = u"CPG_DtVencimento;EST_Codigo;CRD_Codigo;CRS_Codigo";
constexpr StringView kIndiceDCPOrigem = u"CPG_DtVencimento;EST_Codigo;CRD_Codigo;CRS_Codigo;CPG_Origem";
// Widths of dltCPG's establishment and origin columns, which the links are cut to as well.
constexpr int kLarguraEST = 4;
constexpr int kLarguraOrigem = 11;
// Width of the class and centre columns of dltCPG and dltDCP.
constexpr int kLarguraClasse = 10;

// A text as a work table's string column stores it: trailing blanks dropped, then cut to the width.
String Gravado(const String& Texto, int Largura) {
  // Blanks go before the cut, so with width 4 "AB  " gives "AB" and "ABCDE" gives "ABCD". The cut
  // itself can still leave a blank at the end: "ABC DE" gives "ABC ".
  String gravado = TrimRight(Texto);
  if (gravado.size() > static_cast<std::size_t>(Largura)) gravado.resize(static_cast<std::size_t>(Largura));
  return gravado;
}

// A search text that can equal a stored one: the table stores it unchanged.
bool Gravavel(const String& Texto, int Largura) {
  // With width 4, "ABCD" and the empty text pass, while "ABCDE" and "AB " fail because the column
  // would hold something else. Callers treat a failure as "not found" without searching.
  return Texto.size() <= static_cast<std::size_t>(Largura) && (Texto.empty() || Texto.back() > u' ');
}

const TNqIndexOptions kPrimario{TNqIndexOption::ixPrimary};
const TNqIndexOptions kSemCaixa{TNqIndexOption::ixCaseInsensitive};

std::unique_ptr<TNqTempTable> NovaTabela(const String& Nome) {
  auto tabela = std::make_unique<TNqTempTable>(nullptr);
  tabela->SetName(Nome);
  return tabela;
}

// A / B as the platform divides floats: a zero divisor raises EZeroDivide (0 / 0 EInvalidOp), so
// a payable of value 0 ends the run with its error instead of summing an infinite amount.
double Divide(double A, double B) { return VarDiv(Variant(A), Variant(B)).ToDouble(); }

// The standard library has no hash for std::pair, so the set of link keys in ExecutaTributo needs
// this one.
struct TChaveLigacaoHash {
  std::size_t operator()(const std::pair<String, int>& Chave) const {
    return std::hash<String>()(Chave.first) * 31 + std::hash<int>()(Chave.second);
  }
};

// Indice is a position in TFonte::Colunas, not a column of the query. Reordering a Colunas list
// means renumbering the calls in the same source's Valor.
double Campo(const std::vector<TNqField*>& Campos, std::size_t Indice) { return Campos[Indice]->AsFloat(); }

// The first and last day of the month of Data, at midnight.
void MesDe(TDateTime Data, TDateTime& Inicio, TDateTime& Fim) {
  // Goes through the month/year text, so any day gives its whole month: 15 March 2024 gives 1
  // March and 31 March 2024.
  const String periodo = DateToMonthYear(Data);
  Inicio = MonthYearFirstDay(periodo);
  Fim = MonthYearLastDay(periodo);
}

// The conditions and both halves of a source: kind P reads the payables classified directly
// (class and centre both filled), kind D the apportionment lines of the payables with neither.
struct TMetades {
  // The halves meet in a "union all", so both lists must give the same columns in the same order
  // with compatible types. That is why the P lists fill DCP_Valor with a zero cast to double
  // precision.
  String ColunasP, ColunasD;  // after the six common columns
  String Juncao;              // joins after CPG (kind P) or after DCP and CPG (kind D)
  String CampoData;           // the column the period selects
  String CondicaoImposto;
  // Adds the parameter :TipoComissao to the query. ExecutaTributo binds it only for tax "R", so a
  // source of another tax that sets this would leave it unbound.
  bool Comissao = false;      // commission payables ("M") too
};

// Builds the whole query by calling one lambda twice, once for each kind, so that the period,
// origin and tax conditions cannot drift apart between the halves.
String MontaFonte(const TMetades& M, bool PorCodigo) {
  const auto metade = [&](bool rateada) {
    // Kind D takes class, centre and establishment from the apportionment line, but the issue date
    // from its payable. A payable with three lines therefore gives three rows, multiplied by its
    // instalments when those are joined.
    String sql = rateada ? u"select 'D' as Tipo, CPG.Codigo, DCP.CRS_Codigo, DCP.CRD_Codigo, DCP.EST_Codigo,"
                           u" CPG.DtEmissao" + M.ColunasD +
                               u" from DCP inner join CPG on CPG.EMP_Codigo = DCP.EMP_Codigo"
                               u" and CPG.Codigo = DCP.CPG_Codigo" + M.Juncao +
                               u" where DCP.EMP_Codigo = :EMP_Codigo"
                         : u"select 'P' as Tipo, CPG.Codigo, CPG.CRS_Codigo, CPG.CRD_Codigo, CPG.EST_Codigo,"
                           u" CPG.DtEmissao" + M.ColunasP + u" from CPG" + M.Juncao +
                               u" where CPG.EMP_Codigo = :EMP_Codigo";
    // When the date comes from a left-joined table, a payable without a match has null here and
    // fails the "between", so it drops out of the result in spite of the left join.
    sql += u" and " + M.CampoData + u" between :DtInicial and :DtFinal";
    sql += u" and (CPG.OrigemCPG = :TipoNone or CPG.OrigemCPG = :TipoFrota";
    sql += M.Comissao ? u" or CPG.OrigemCPG = :TipoComissao)" : u")";
    // The brackets are needed: some conditions contain "or", which binds more weakly than the
    // "and" around them and would otherwise let rows past the company and period filters.
    sql += u" and (" + M.CondicaoImposto + u")";
    // Null and empty count alike: coalesce turns null into '' for kind D, and for kind P a null
    // compared with '' is not true. No payable can match both halves, so none is counted twice.
    sql += rateada ? u" and coalesce(CPG.CRD_Codigo, '') = '' and coalesce(CPG.CRS_Codigo, '') = ''"
                   : u" and CPG.CRD_Codigo <> '' and CPG.CRS_Codigo <> ''";
    // The parameter exists only when a code was asked for. ExecutaTributo binds it under the same
    // test, a non-empty fCPG_Codigo, and the two must stay in step.
    if (PorCodigo) sql += u" and CPG.Codigo = :CPG_Codigo";
    return sql;
  };
  // Column 6 is DtEmissao; adding a common column before it would change the sort. The order
  // matters to ExecutaTributo, where the last row added to a total sets its issue date and the
  // first one sets its class, centre and link.
  return metade(false) + u" union all " + metade(true) + u" order by 6";
}

// Gives one row per instalment, so a source using it must take only the instalment's share of the
// tax, or the tax would be counted once for each instalment.
const String kJuncaoVCP = u" left join VCP on VCP.EMP_Codigo = CPG.EMP_Codigo and VCP.CPG_Codigo = CPG.Codigo";
const String kCondicaoIRRF = u"CPG.IRRFCPF > 0 or CPG.IRRFCNPJ > 0";
// Each part gets its own coalesce because in SQL a null in a sum makes the whole sum null, which
// would lose the other part.
const String kVlrIRRF = u" coalesce(CPG.IRRFCPF, 0) + coalesce(CPG.IRRFCNPJ, 0) as VlrIRRF";

}  // namespace

// One source of a tax run: its query and how a row becomes an amount, a due date and a link.
struct TDataModuleTributosCPG::TFonte {
  // One-letter tax code. It picks the display name, the suffix of the FRN_, TDC_ and CON_
  // settings, the destination rule and whether apportionment lines are kept.
  String Tributo;
  String SQL;
  // Links per origin instalment (VCP_Sequencial, VCP_Data) instead of per origin payable.
  bool PorParcela = false;
  // The row's issue date for the tax payable.
  String CampoEmissao = u"DtEmissao";
  // The date the due-date rule starts from, and the rule (a pure function of the date and the
  // stored parameters, so a run computes it once per date).
  String CampoVencimento = u"DtEmissao";
  // The rules capture the module and read fAjuste when called, not when the source is built. They
  // may be called only while ExecutaTributo runs, since it creates that object and drops it at the
  // end.
  std::function<TDateTime(TDateTime)> Regra;
  // The columns the amount reads, and the amount of the current row from them (in that order);
  // Rateada: a line of the payable's apportionment.
  std::vector<String> Colunas;
  // Called once per row. Campos follows the order of Colunas, and Rateada is true for rows of kind
  // D, whose amount is the line's part of the tax.
  std::function<double(const std::vector<TNqField*>& Campos, bool Rateada)> Valor;
};

// Defines fields and indexes before opening each table. The tables live as long as the module: the
// first two are emptied after a run, while dltXWOnline gathers rows across runs until the
// destructor or DescartaExportacao.
TDataModuleTributosCPG::TDataModuleTributosCPG(TNqServerConnection& Conexao) : fConexao(Conexao) {
  dltCPG = NovaTabela(u"dltCPG");
  dltCPG->AddField(u"DtVencimento", TNqFieldType::ftDateTime, 0, false);
  dltCPG->AddField(u"EST_Codigo", TNqFieldType::ftString, kLarguraEST, false);
  dltCPG->AddField(u"ORIGEM", TNqFieldType::ftString, kLarguraOrigem, false);
  dltCPG->AddField(u"CRS_Codigo", TNqFieldType::ftString, 10, false);
  dltCPG->AddField(u"CRD_Codigo", TNqFieldType::ftString, 10, false);
  dltCPG->AddField(u"DtEmissao", TNqFieldType::ftDateTime, 0, false);
  dltCPG->AddField(u"FRN_Codigo", TNqFieldType::ftString, 6, false);
  dltCPG->AddField(u"Valor", TNqFieldType::ftFloat, 0, false);
  // This index keeps letter case, unlike the secondary ones of dltDCP. The accumulator keys copy
  // that difference: plain text for the totals, upper case for the apportionment.
  dltCPG->IndexDefs()->Add(u"dltCPGIndex1", String(kIndiceCPG), kPrimario);

  dltDCP = NovaTabela(u"dltDCP");
  dltDCP->AddField(u"ID", TNqFieldType::ftAutoInc, 0, false);
  dltDCP->AddField(u"CPG_DtVencimento", TNqFieldType::ftDateTime, 0, false);
  dltDCP->AddField(u"EST_Codigo", TNqFieldType::ftString, 4, false);
  dltDCP->AddField(u"CRD_Codigo", TNqFieldType::ftString, 10, false);
  dltDCP->AddField(u"CRS_Codigo", TNqFieldType::ftString, 10, false);
  dltDCP->AddField(u"CPG_Origem", TNqFieldType::ftString, 11, false);
  dltDCP->AddField(u"Valor", TNqFieldType::ftFloat, 0, false);
  // The primary key is the automatic ID, so due date, establishment, class and centre may repeat,
  // as they do when payables are kept apart by origin.
  dltDCP->IndexDefs()->Add(u"dltDCPIndex1", u"ID", kPrimario);
  dltDCP->IndexDefs()->Add(u"dltDCPIndex2", String(kIndiceDCP), kSemCaixa);
  dltDCP->IndexDefs()->Add(u"dltDCPIndex3", u"CPG_DtVencimento;EST_Codigo;CPG_Origem", kSemCaixa);
  dltDCP->IndexDefs()->Add(u"dltDCPIndex4", String(kIndiceDCPOrigem), kSemCaixa);

  dltXWOnline = NovaTabela(u"dltXWOnline");
  dltXWOnline->AddField(u"EMP_CODIGO", TNqFieldType::ftString, 4, false);
  dltXWOnline->AddField(u"CPG_CODIGO", TNqFieldType::ftString, 11, false);
  dltXWOnline->AddField(u"EST_CODIGO", TNqFieldType::ftString, 4, false);

  dltCPG->Open();
  dltDCP->SetIndexFieldNames(String(kIndiceDCP));
  dltDCP->Open();
  dltXWOnline->Open();
}

TDataModuleTributosCPG::~TDataModuleTributosCPG() {
  // Both steps share one try, so an exception that escapes the removal also skips the sending.
  try {
    RemoveSubstituidosContabilidade();
    EnviaTributosContabilidade();
  } catch (...) {
    // Both collect their failures into a warning; what escapes (the warning itself failing)
    // must not leave a destructor, and the tax payables stand either way.
  }
}

void TDataModuleTributosCPG::DescartaExportacao() {
  // Clears both lists that runs fill for the export, the removals and the rows of dltXWOnline.
  // Closing and reopening is how the module empties a work table.
  fRemocoes.clear();
  dltXWOnline->Close();
  dltXWOnline->Open();
}

void TDataModuleTributosCPG::RefazImpostos(bool aISS, bool aINSS, bool aIRRF, bool aPISCOFINSCSL,
                                           TDateTime DtEmissao, const TArrayDatas& ArrayVCP, bool ChamadaTestes,
                                           bool aICMS, const String& aCPG_Codigo) {
  // Nothing happens, not even a change to the two flags below, unless the company has tax
  // retention switched on.
  if (!ConfiguracaoEmpresaLigada(u"RETEMIMPOSTOS")) return;
  // These flags steer the messages of ExecutaTributo: the first, when false, drops the "concluído"
  // notice, and the second, when true, silences the cancel and error messages.
  EhTransacaoInterna = false;
  EhChamadaTestes = ChamadaTestes;
  TDateTime inicio = 0, fim = 0;
  // The period is the whole month of the issue date, because a tax payable sums the month's
  // payables and not just the one that was saved.
  MesDe(DtEmissao, inicio, fim);
  if (aISS) CalculaISS(inicio, fim, aCPG_Codigo);
  if (aINSS) CalculaINSS(inicio, fim, aCPG_Codigo);
  if (aIRRF) {
    // By issue date one run is enough. By instalment date there is one run per date in ArrayVCP,
    // over that date's month; instalments on 10 March and 9 April run March and then April. An
    // empty array runs nothing.
    if (ConfiguracaoEmpresaLigada(u"IRRFBASEDTEMISSAO")) {
      CalculaIRRF(inicio, fim, aCPG_Codigo);
    } else {
      for (const TDateTime data : ArrayVCP) {
        TDateTime i = 0, f = 0;
        MesDe(data, i, f);
        CalculaIRRF(i, f, aCPG_Codigo);
      }
    }
  }
  // With PISBASEDTBAIXA on, the PIS source selects by settlement date, so the instalment dates
  // received here cannot supply its period and the tax is passed over.
  if (aPISCOFINSCSL && !ConfiguracaoEmpresaLigada(u"PISBASEDTBAIXA")) {
    for (const TDateTime data : ArrayVCP) {
      TDateTime i = 0, f = 0;
      MesDe(data, i, f);
      CalculaPIS(i, f, aCPG_Codigo);
    }
  }
  if (aICMS) CalculaICMS(inicio, fim, aCPG_Codigo);
}

// Common frame of the Calcula methods: stores the period and filter in fields, because the
// Processa methods take no arguments, then runs the one given. The caller has already checked the
// tax's settings.
void TDataModuleTributosCPG::Calcula(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo,
                                     void (TDataModuleTributosCPG::*Processa)()) {
  fDtInicial = aDtInicial;
  fDtFinal = aDtFinal;
  // The filter applies only when taxes are not grouped. A grouped total sums many payables, and
  // reading just one of them would give a partial amount.
  if (NaoAgrupaTributos()) fCPG_Codigo = aCPG_Codigo;
  (this->*Processa)();
  // ExecutaTributo adds to the accumulators without clearing them first, apart from the links, so
  // the next tax or month would otherwise start from this run's sums.
  EsvaziaTabelas();
}

void TDataModuleTributosCPG::CalculaIRRF(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo) {
  if (!VerificaConfiguracaoIRRF()) return;
  // RefazImpostos tests the same setting to choose the period, so issue months go to the query on
  // issue dates and instalment months to the query on instalment dates.
  Calcula(aDtInicial, aDtFinal, aCPG_Codigo,
          ConfiguracaoEmpresaLigada(u"IRRFBASEDTEMISSAO") ? &TDataModuleTributosCPG::ProcessaIRRFPorEmissao
                                                          : &TDataModuleTributosCPG::ProcessaIRRFPorVencimento);
}

void TDataModuleTributosCPG::CalculaISS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo) {
  if (!VerificaConfiguracaoISS()) return;
  Calcula(aDtInicial, aDtFinal, aCPG_Codigo, &TDataModuleTributosCPG::ProcessaISS);
}

void TDataModuleTributosCPG::CalculaINSS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo) {
  if (!VerificaConfiguracaoINSS()) return;
  Calcula(aDtInicial, aDtFinal, aCPG_Codigo, &TDataModuleTributosCPG::ProcessaINSS);
}

void TDataModuleTributosCPG::CalculaPIS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo) {
  if (!VerificaConfiguracaoPIS()) return;
  Calcula(aDtInicial, aDtFinal, aCPG_Codigo, &TDataModuleTributosCPG::ProcessaPIS);
}

void TDataModuleTributosCPG::CalculaICMS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo) {
  // ICMS needs two checks, the general settings and the dates; if either fails, no run starts and
  // the stored period stays as it was.
  if (!VerificaConfiguracaoICMS()) return;
  if (!VerificaConfiguracaoDatasICMS()) return;
  Calcula(aDtInicial, aDtFinal, aCPG_Codigo, &TDataModuleTributosCPG::ProcessaICMS);
}

// The key maps hold positions in fAcumulados and fRateios, so lists and maps must be emptied
// together; a leftover key would point at a wrong or missing entry. dltXWOnline is left alone, as
// its rows wait for the export.
void TDataModuleTributosCPG::EsvaziaTabelas() {
  for (TNqTempTable* tabela : {dltCPG.get(), dltDCP.get()}) {
    tabela->Close();
    tabela->Open();
  }
  fLigacoes.clear();
  fAcumulados.clear();
  fRateios.clear();
  fChavesAcumulados.clear();
  fChavesRateios.clear();
}

// Runs one tax from start to end inside one unit of work. It reads the source, sums the rows into
// the in-memory accumulators, writes those to the work tables, has GeraContasPagarTributos produce
// the payables, and confirms. Any exception before that takes back the work and this run's export
// notes. A cancel or ordinary error is then reported and swallowed, so RefazImpostos goes on to
// the next tax; only a lost connection or transaction reaches the caller.
void TDataModuleTributosCPG::ExecutaTributo(const TFonte& Fonte) {
  String nome;
  NomeTributo(Fonte.Tributo, nome);
  const String sufixo = tributos_cpg::SufixoTributo(Fonte.Tributo);
  auto feed = std::make_unique<TfrmFeed>(u"Reprocessamento de Tributos");
  feed->Show();
  auto fonte = std::make_unique<TAutoQuery>(nullptr, String(), false);
  // What this run noted for the export goes again when the run is taken back.
  const int exportados = dltXWOnline->RecordCount();
  const std::size_t substituidos = fRemocoes.size();
  // The legislation rows and the holidays of the run, read once; gone with the run.
  struct TDadosDaExecucao {
    TDataModuleTributosCPG& Modulo;
    // A destructor does this so that both objects go on every way out, including the rethrow for a
    // lost connection. The guard exists before they are created, so a failure while making the
    // second still drops the first.
    ~TDadosDaExecucao() {
      Modulo.fLegislacao.reset();
      Modulo.fAjuste.reset();
    }
  } dados{*this};
  fLegislacao = std::make_unique<THistoricoLegislacao>();
  fAjuste = std::make_unique<TAjusteVencimento>();
  TNqServerConnection* const conexao = DefaultServerConnection();
  try {
    TUnidadeTrabalho unidade(conexao, u"Reprocessamento de Tributos Server is Missing");
    try {
      fonte->SQL()->SetText(Fonte.SQL);
      fonte->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaSessao());
      fonte->ParamByName(u"DtInicial")->SetAsDateTime(fDtInicial);
      fonte->ParamByName(u"DtFinal")->SetAsDateTime(fDtFinal);
      fonte->ParamByName(u"TipoNone")->SetAsString(u"O");
      fonte->ParamByName(u"TipoFrota")->SetAsString(u"F");
      // Only the two IRRF sources, both with tax "R", include commission payables and so have this
      // parameter.
      if (Fonte.Tributo == u"R") fonte->ParamByName(u"TipoComissao")->SetAsString(u"M");
      if (!fCPG_Codigo.empty()) fonte->ParamByName(u"CPG_Codigo")->SetAsString(fCPG_Codigo);
      fonte->Open();
      fonte->First();
      feed->SetPosition(0);
      feed->Max(fonte->RecordCount());

      // Read once, because the keys of searches and of new entries both depend on it. A change in
      // mid-run would stop rows from finding their totals.
      fSeparaPorOrigem = ConfiguracaoEmpresaLigada(u"NAOAGRCONTPAGTRIB");
      const tributos_cpg::TRegraDestino regra = tributos_cpg::RegraDestino(Fonte.Tributo);
      const bool rateia = RateiaTributo(Fonte.Tributo);
      const String fornecedor = ConfiguracaoEmpresaTexto(u"FRN_" + sufixo);
      const String passo = u"[" + nome + u"] Reprocessando os tributos do contas a pagar...";
      std::map<TDateTime, TDateTime> vencimentos;
      dltCPG->SetIndexFieldNames(String(kIndiceCPG));
      dltDCP->SetIndexFieldNames(String(kIndiceDCP));

      // Fields are looked up by name once, before the loop, and each then gives the value of
      // whatever row is current.
      TNqField* tipo = fonte->FieldByName(u"Tipo");
      TNqField* codigoOrigem = fonte->FieldByName(u"Codigo");
      TNqField* crd = fonte->FieldByName(u"CRD_Codigo");
      TNqField* crs = fonte->FieldByName(u"CRS_Codigo");
      TNqField* est = fonte->FieldByName(u"EST_Codigo");
      TNqField* estCPG = fonte->FieldByName(u"EST_CPG");
      TNqField* emissao = fonte->FieldByName(Fonte.CampoEmissao);
      TNqField* base = fonte->FieldByName(Fonte.CampoVencimento);
      // Stays null for sources without instalments, and the loop uses that as its test before
      // touching either instalment field.
      TNqField* sequencial = Fonte.PorParcela ? fonte->FieldByName(u"VCP_Sequencial") : nullptr;
      TNqField* dataParcela = Fonte.PorParcela ? fonte->FieldByName(u"VCP_Data") : nullptr;
      std::vector<TNqField*> colunas;
      for (const String& coluna : Fonte.Colunas) colunas.push_back(fonte->FieldByName(coluna));
      // The keys of the links (origin, instalment; 0 without instalments): the run is their
      // only writer and origin codes are distinct payable codes.
      std::unordered_set<std::pair<String, int>, TChaveLigacaoHash> ligados;
      ligados.reserve(static_cast<std::size_t>(fonte->RecordCount()));
      fLigacoes.clear();
      fLigacoes.reserve(static_cast<std::size_t>(fonte->RecordCount()));

      while (!fonte->Eof() && !feed->Cancelado()) {
        const String origem = codigoOrigem->AsString();
        const TDestinoTributo destino =
            tributos_cpg::AplicaRegraDestino(regra, crd->AsString(), crs->AsString(), est->AsString(),
                                             estCPG->AsString());
        const TDateTime dataBase = base->AsDateTime();
        auto achado = vencimentos.find(dataBase);
        if (achado == vencimentos.end()) achado = vencimentos.emplace(dataBase, Fonte.Regra(dataBase)).first;
        const TDateTime vencimento = achado->second;
        const double valor = Fonte.Valor(colunas, tipo->AsString() == u"D");
        const TDateTime dataEmissao = emissao->AsDateTime();

        // A row of 100 and one of 50 with the same establishment and due date end as one total of
        // 150. The issue date is that of the last row, while class, centre and origin remain those
        // of the first.
        if (LocalizaAcumuladoTributo(destino.EST_CODIGO, origem, vencimento)) {
          TAcumuladoTributo& acumulado = fAcumulados[fAcumuladoAtual];
          acumulado.DtEmissao = dataEmissao;
          acumulado.Valor = acumulado.Valor + valor;
        } else {
          NovoAcumuladoTributo(
              {vencimento, destino.EST_CODIGO, origem, destino.CRS_CODIGO, destino.CRD_CODIGO, dataEmissao, valor});
        }

        // The same amounts are kept again at a finer grain, by class and centre too. Rows of 60
        // for one class and 40 for another give one total of 100 above and two entries here.
        if (rateia) {
          if (LocalizaAcumuladoRateio(destino.EST_CODIGO, destino.CRD_CODIGO, origem, destino.CRS_CODIGO,
                                      vencimento)) {
            TAcumuladoRateio& rateio = fRateios[fRateioAtual];
            rateio.Valor = rateio.Valor + valor;
          } else {
            NovoAcumuladoRateio(
                {vencimento, destino.EST_CODIGO, destino.CRD_CODIGO, destino.CRS_CODIGO, origem, valor});
          }
        }

        // The first row of an origin payable (or instalment) fixes where its link points.
        const int parcela = sequencial ? sequencial->AsInteger() : 0;
        // The insertion succeeds only for a new key. A payable with three apportionment lines and
        // two instalments gives six rows in an instalment source, but two links.
        if (ligados.emplace(origem, parcela).second)
          fLigacoes.push_back({origem.substr(0, static_cast<std::size_t>(kLarguraOrigem)), parcela, vencimento,
                               destino.EST_CODIGO.substr(0, static_cast<std::size_t>(kLarguraEST)),
                               sequencial ? dataParcela->AsDateTime() : TDateTime(0)});

        fonte->Next();
        feed->Tick(passo);
        // Leaving the loop would not be enough: the code after it would write the partial sums and
        // confirm them. The exception goes through the rollback instead.
        if (feed->Cancelado()) throw ECancel(u"Processo cancelado pelo usuário.");
      }
      fonte->Close();
      // The work tables get their rows only here, so this must come before
      // GeraContasPagarTributos. A period without rows still gets that far, with both tables
      // empty.
      EscreveAcumulados(fornecedor);
      GeraContasPagarTributos(ConfiguracaoEmpresaTexto(u"TDC_" + sufixo), ConfiguracaoEmpresaTexto(u"CON_" + sufixo),
                              Fonte.Tributo);
      unidade.Confirma();
    } catch (...) {
      unidade.Desfaz();
      // Cuts back to the size noted at the start, so removals noted by earlier, confirmed runs are
      // kept.
      fRemocoes.resize(substituidos);
      // Deletes from the end until the earlier count is back, which relies on this run's rows
      // standing after the older ones.
      while (dltXWOnline->RecordCount() > exportados) {
        dltXWOnline->Last();
        dltXWOnline->Delete();
      }
      throw;
    }
    // Reached only after the work was confirmed. RefazImpostos clears the flag, so its runs finish
    // silently.
    if (EhTransacaoInterna) ShowInformation(u"Processamento (" + nome + u") concluído!");
  } catch (const ECancel& e) {
    if (!EhChamadaTestes) ShowInformation(nome + u" - Reprocessamento de tributos cancelado.|" + e.Message());
  } catch (const Exception& e) {
    // A dropped connection ends the caller's save too: warned of and passed over, its later
    // statements would run over the connection made anew, apart from its transaction.
    if (RecusaPorTransacaoPerdida(e) || (conexao != nullptr && !conexao->Connected())) {
      // The rethrow skips the closing at the end of the method, so the progress window is closed
      // here.
      feed->Close();
      throw;
    }
    if (!EhChamadaTestes) ShowWarning(nome + u" - Erro ao reprocessar tributos.|" + e.Message());
  }
  feed->Close();
}

namespace {

// The multiplication makes the order of the parts count: 2 then 5 gives 2000003, while 5 then 2
// gives 5000013. Equal texts in swapped fields therefore do not cancel out.
std::size_t Combina(std::size_t Hash, std::size_t Parte) { return Hash * 1000003u ^ Parte; }

}  // namespace

std::size_t TDataModuleTributosCPG::THashChave::operator()(const TChaveTributo& Chave) const noexcept {
  const std::hash<String> texto;
  return Combina(Combina(std::hash<TDateTime>()(Chave.DtVencimento), texto(Chave.EST)), texto(Chave.Origem));
}

std::size_t TDataModuleTributosCPG::THashChave::operator()(const TChaveRateio& Chave) const noexcept {
  const std::hash<String> texto;
  std::size_t hash = std::hash<TDateTime>()(Chave.DtVencimento);
  // The texts are hashed as they are. Case is ignored only because the search and the insertion
  // both put them in upper case first.
  for (const String* parte : {&Chave.EST, &Chave.CRD, &Chave.CRS, &Chave.Origem}) hash = Combina(hash, texto(*parte));
  return hash;
}

bool TDataModuleTributosCPG::LocalizaAcumuladoTributo(const String& EST, const String& Origem,
                                                      TDateTime DtVencimento) {
  // An establishment of five letters is reported as missing even if its first four are stored, and
  // the caller then adds a new entry. The origin is checked only when it is part of the key.
  if (!Gravavel(EST, kLarguraEST) || (fSeparaPorOrigem && !Gravavel(Origem, kLarguraOrigem))) return false;
  const auto achado = fChavesAcumulados.find({DtVencimento, EST, fSeparaPorOrigem ? Origem : String()});
  if (achado == fChavesAcumulados.end()) return false;
  // Stores a position rather than a pointer, since a later push_back may move the entries. It is
  // meaningful only after a true result or a new entry.
  fAcumuladoAtual = achado->second;
  return true;
}

bool TDataModuleTributosCPG::LocalizaAcumuladoRateio(const String& EST, const String& CRD, const String& Origem,
                                                     const String& CRS, TDateTime DtVencimento) {
  if (!Gravavel(EST, kLarguraEST) || !Gravavel(CRD, kLarguraClasse) || !Gravavel(CRS, kLarguraClasse) ||
      (fSeparaPorOrigem && !Gravavel(Origem, kLarguraOrigem)))
    return false;
  // Upper case on every text mirrors the case-insensitive indexes of dltDCP: "ab1" and "AB1" share
  // one entry. The empty origin in grouped mode must match what NovoAcumuladoRateio stores.
  const auto achado = fChavesRateios.find({DtVencimento, AnsiUpperCase(EST), AnsiUpperCase(CRD), AnsiUpperCase(CRS),
                                           fSeparaPorOrigem ? AnsiUpperCase(Origem) : String()});
  if (achado == fChavesRateios.end()) return false;
  fRateioAtual = achado->second;
  return true;
}

void TDataModuleTributosCPG::NovoAcumuladoTributo(TAcumuladoTributo Acumulado) {
  fAcumuladoAtual = fAcumulados.size();
  // The origin and the key are taken before the entry is moved into the list, after which the
  // parameter's texts can no longer be relied on.
  const String origem = Gravado(Acumulado.ORIGEM, kLarguraOrigem);
  TChaveTributo chave{Acumulado.DtVencimento, Gravado(Acumulado.EST, kLarguraEST),
                      fSeparaPorOrigem ? origem : String()};
  fAcumulados.push_back(std::move(Acumulado));
  // The key may exist already, because a text too long to be searched is cut when stored; emplace
  // then leaves the map unchanged. If grouped entries have origins "200" and then "150", the key
  // is moved to the second. When origins are kept apart, equal keys mean equal origins, so it does
  // not move.
  const auto [existente, novo] = fChavesAcumulados.emplace(std::move(chave), fAcumuladoAtual);
  // Grouped: the search on due date and establishment lands on the lowest ORIGEM.
  if (!novo && origem < Gravado(fAcumulados[existente->second].ORIGEM, kLarguraOrigem))
    existente->second = fAcumuladoAtual;
}

void TDataModuleTributosCPG::NovoAcumuladoRateio(TAcumuladoRateio Rateio) {
  fRateioAtual = fRateios.size();
  TChaveRateio chave{Rateio.DtVencimento, AnsiUpperCase(Gravado(Rateio.EST, kLarguraEST)),
                     AnsiUpperCase(Gravado(Rateio.CRD, kLarguraClasse)),
                     AnsiUpperCase(Gravado(Rateio.CRS, kLarguraClasse)),
                     fSeparaPorOrigem ? AnsiUpperCase(Gravado(Rateio.Origem, kLarguraOrigem)) : String()};
  fRateios.push_back(std::move(Rateio));
  // If the cut texts repeat an existing key, emplace keeps the old position: the new entry stays
  // in the list, but searches go on finding the first.
  fChavesRateios.emplace(std::move(chave), fRateioAtual);
}

// Copies the accumulators to the work tables in the order they were created, one record per entry.
// The texts go in uncut and the columns' widths shape them, which is what Gravado imitates. All
// totals of a run get the same supplier.
void TDataModuleTributosCPG::EscreveAcumulados(const String& Fornecedor) {
  TNqField* cpgEmissao = dltCPG->FieldByName(u"DtEmissao");
  TNqField* cpgValor = dltCPG->FieldByName(u"Valor");
  TNqField* cpgFornecedor = dltCPG->FieldByName(u"FRN_Codigo");
  TNqField* cpgVencimento = dltCPG->FieldByName(u"DtVencimento");
  TNqField* cpgCRD = dltCPG->FieldByName(u"CRD_Codigo");
  TNqField* cpgCRS = dltCPG->FieldByName(u"CRS_Codigo");
  TNqField* cpgEST = dltCPG->FieldByName(u"EST_Codigo");
  TNqField* cpgOrigem = dltCPG->FieldByName(u"ORIGEM");
  for (const TAcumuladoTributo& a : fAcumulados) {
    dltCPG->Append();
    cpgEmissao->SetAsDateTime(a.DtEmissao);
    cpgValor->SetAsFloat(a.Valor);
    cpgFornecedor->SetAsString(Fornecedor);
    cpgVencimento->SetAsDateTime(a.DtVencimento);
    cpgCRD->SetAsString(a.CRD);
    cpgCRS->SetAsString(a.CRS);
    cpgEST->SetAsString(a.EST);
    cpgOrigem->SetAsString(a.ORIGEM);
    dltCPG->Post();
  }
  TNqField* dcpVencimento = dltDCP->FieldByName(u"CPG_DtVencimento");
  TNqField* dcpCRD = dltDCP->FieldByName(u"CRD_Codigo");
  TNqField* dcpCRS = dltDCP->FieldByName(u"CRS_Codigo");
  TNqField* dcpEST = dltDCP->FieldByName(u"EST_Codigo");
  TNqField* dcpValor = dltDCP->FieldByName(u"Valor");
  TNqField* dcpOrigem = dltDCP->FieldByName(u"CPG_Origem");
  // ID is not assigned, as it is an automatic number. With no apportionment for this tax the list
  // is empty and dltDCP gets no rows.
  for (const TAcumuladoRateio& r : fRateios) {
    dltDCP->Append();
    dcpVencimento->SetAsDateTime(r.DtVencimento);
    dcpCRD->SetAsString(r.CRD);
    dcpCRS->SetAsString(r.CRS);
    dcpEST->SetAsString(r.EST);
    dcpValor->SetAsFloat(r.Valor);
    dcpOrigem->SetAsString(r.Origem);
    dltDCP->Post();
  }
}

// ---- the six sources

namespace tributos_cpg {

String SQLFonteIRRFPorEmissao(bool PorCodigo) {
  TMetades m;
  // Kind P carries the whole tax, so its DCP_Valor is only a placeholder that the amount never
  // reads.
  m.ColunasP = u", CPG.Valor as CPG_Valor, Cast(0 as double precision) as DCP_Valor," + kVlrIRRF +
               u", CPG.EST_Codigo as EST_CPG";
  m.ColunasD = u", CPG.Valor as CPG_Valor, DCP.Valor as DCP_Valor," + kVlrIRRF + u", CPG.EST_Codigo as EST_CPG";
  m.CampoData = u"CPG.DtEmissao";
  m.CondicaoImposto = kCondicaoIRRF;
  m.Comissao = true;
  return MontaFonte(m, PorCodigo);
}

String SQLFonteIRRFPorVencimento(bool PorCodigo) {
  TMetades m;
  m.ColunasP = u", CPG.Valor as CPG_Valor, Cast(0 as double precision) as DCP_Valor, VCP.Data as VCP_Data,"
               u" VCP.Valor as VCP_Valor," + kVlrIRRF +
               u", VCP.Sequencial as VCP_Sequencial, CPG.EST_Codigo as EST_CPG";
  m.ColunasD = u", CPG.Valor as CPG_Valor, DCP.Valor as DCP_Valor, VCP.Data as VCP_Data, VCP.Valor as VCP_Valor," +
               kVlrIRRF + u", VCP.Sequencial as VCP_Sequencial, CPG.EST_Codigo as EST_CPG";
  m.Juncao = kJuncaoVCP;
  // Selecting by instalment date means a payable with instalments in March and April gives its
  // March part to one run and its April part to another.
  m.CampoData = u"VCP.Data";
  m.CondicaoImposto = kCondicaoIRRF;
  m.Comissao = true;
  return MontaFonte(m, PorCodigo);
}

String SQLFonteISS(bool PorCodigo) {
  TMetades m;
  m.ColunasP = u", CPG.Valor as CPG_Valor, Cast(0 as double precision) as DCP_Valor, CPG.ISSVALOR,"
               u" CPG.EST_Codigo as EST_CPG";
  m.ColunasD = u", CPG.Valor as CPG_Valor, DCP.Valor as DCP_Valor, CPG.ISSVALOR, CPG.EST_Codigo as EST_CPG";
  m.CampoData = u"CPG.DtEmissao";
  // Comissao stays false in this source, so commission payables are left out and the query has no
  // :TipoComissao.
  m.CondicaoImposto = u"CPG.ISSVALOR > 0";
  return MontaFonte(m, PorCodigo);
}

String SQLFonteINSS(bool PorCodigo) {
  TMetades m;
  m.ColunasP = u", CPG.Valor as CPG_Valor, Cast(0 as double precision) as DCP_Valor, CPG.INSSCPF, CPG.INSSCNPJ,"
               u" CPG.INSSEMP, CPG.EST_Codigo as EST_CPG";
  m.ColunasD = u", CPG.Valor as CPG_Valor, DCP.Valor as DCP_Valor, CPG.INSSCPF, CPG.INSSCNPJ, CPG.INSSEMP,"
               u" CPG.EST_Codigo as EST_CPG";
  m.CampoData = u"CPG.DtEmissao";
  m.CondicaoImposto = u"CPG.INSSCPF > 0 or CPG.INSSCNPJ > 0 or CPG.INSSEMP > 0";
  return MontaFonte(m, PorCodigo);
}

String SQLFontePIS(bool PorBaixa, bool PorCodigo) {
  // With settlement dates: one row per active settlement of each instalment, and its share.
  const String colunasBaixa =
      PorBaixa ? u", BVP.Data as BVP_Data, ((BVP.Valor)/(CPG.Valor))*(CPG.PISVALOR) as BVPPISVALOR"
               : u", Cast(null as timestamp) as BVP_Data, Cast(0 as double precision) as BVPPISVALOR";
  TMetades m;
  // PISVALOR is already the instalment's share: with a payable of 1000, a tax of 46.50 and an
  // instalment of 300, it is 0.3 * 46.50 = 13.95.
  m.ColunasP = u", VCP.Data as VCP_Data, CPG.Valor as CPG_Valor, Cast(0 as double precision) as DCP_Valor,"
               u" VCP.Valor as VCP_Valor, ((VCP.Valor)/(CPG.Valor))*(CPG.PISVALOR) as PISVALOR,"
               u" CPG.EST_Codigo as EST_CPG, VCP.Sequencial as VCP_Sequencial,"
               u" Cast(0 as double precision) as SOMADESPESASRETEM" + colunasBaixa;
  // DCP_Valor and SOMADESPESASRETEM carry the same instalment factor, which cancels when
  // ProcessaPIS divides them. With an instalment of 300 out of 1000 and a line of 400 in lines
  // totalling 1000, they are 120 and 300, so the line gets 0.4 of the tax.
  m.ColunasD = u", VCP.Data as VCP_Data, CPG.Valor as CPG_Valor, ((VCP.Valor)/(CPG.Valor)) * (DCP.Valor) as DCP_Valor,"
               u" VCP.Valor as VCP_Valor, ((VCP.Valor)/(CPG.Valor)) * (CPG.PISVALOR) as PISVALOR,"
               u" CPG.EST_Codigo as EST_CPG, VCP.Sequencial as VCP_Sequencial,"
               u" ((VCP.Valor)/(CPG.Valor)) * (select sum(DCP2.Valor) from DCP DCP2"
               u" where DCP2.EMP_Codigo = DCP.EMP_Codigo and DCP2.CPG_Codigo = DCP.CPG_Codigo) as SOMADESPESASRETEM" +
               colunasBaixa;
  m.Juncao = kJuncaoVCP;
  // An instalment settled in two parts gives two rows. Cancelled settlements are excluded in the
  // join, and an instalment left with none has a null BVP.Data, which the period condition then
  // rejects.
  if (PorBaixa)
    m.Juncao += u" left join BVP on BVP.EMP_Codigo = VCP.EMP_Codigo and BVP.VCP_CPG_Codigo = VCP.CPG_Codigo"
                u" and BVP.VCP_Sequencial = VCP.Sequencial and BVP.VCP_Data = VCP.Data and BVP.DtCancel is null";
  m.CampoData = PorBaixa ? u"BVP.Data" : u"VCP.Data";
  m.CondicaoImposto = u"CPG.PISValor > 0";
  return MontaFonte(m, PorCodigo);
}

String SQLFonteICMS(bool PorCodigo) {
  TMetades m;
  m.ColunasP = u", CPG.Valor as CPG_Valor, Cast(0 as double precision) as DCP_Valor, CPG.ICMSVALOR,"
               u" CPG.EST_Codigo as EST_CPG";
  m.ColunasD = u", CPG.Valor as CPG_Valor, DCP.Valor as DCP_Valor, CPG.ICMSVALOR, CPG.EST_Codigo as EST_CPG";
  m.CampoData = u"CPG.DtEmissao";
  m.CondicaoImposto = u"CPG.ICMSVALOR > 0";
  return MontaFonte(m, PorCodigo);
}

}  // namespace tributos_cpg

void TDataModuleTributosCPG::ProcessaIRRFPorEmissao() {
  TFonte f;
  f.Tributo = u"R";
  f.SQL = tributos_cpg::SQLFonteIRRFPorEmissao(!fCPG_Codigo.empty());
  f.Regra = [this](TDateTime data) { return VencimentoIRRF(data, fAjuste.get()); };
  f.Colunas = {u"VlrIRRF", u"DCP_Valor", u"CPG_Valor"};
  f.Valor = [](const std::vector<TNqField*>& c, bool rateada) {
    const double irrf = Campo(c, 0);
    // With a tax of 150 and a line of 400 in a payable of 1000, the line gets 150 * 400 / 1000 =
    // 60. A directly classified payable keeps the full 150.
    return rateada ? Divide(irrf * Campo(c, 1), Campo(c, 2)) : irrf;
  };
  ExecutaTributo(f);
}

void TDataModuleTributosCPG::ProcessaIRRFPorVencimento() {
  TFonte f;
  f.Tributo = u"R";
  f.SQL = tributos_cpg::SQLFonteIRRFPorVencimento(!fCPG_Codigo.empty());
  f.PorParcela = true;
  f.CampoVencimento = u"VCP_Data";
  f.Regra = [this](TDateTime data) { return VencimentoIRRF(data, fAjuste.get()); };
  f.Colunas = {u"CPG_Valor", u"VlrIRRF", u"VCP_Valor", u"DCP_Valor"};
  f.Valor = [](const std::vector<TNqField*>& c, bool rateada) {
    const double valor = Campo(c, 0);
    const double parte = Campo(c, 1) * Campo(c, 2);
    return rateada ? Divide(parte * Campo(c, 3), valor * valor) : Divide(parte, valor);
  };
  ExecutaTributo(f);
}

void TDataModuleTributosCPG::ProcessaISS() {
  TFonte f;
  f.Tributo = u"S";
  f.SQL = tributos_cpg::SQLFonteISS(!fCPG_Codigo.empty());
  f.Regra = [this](TDateTime data) { return EncontraVencimentoCPG(u"S", data); };
  f.Colunas = {u"ISSVALOR", u"DCP_Valor", u"CPG_Valor"};
  f.Valor = [](const std::vector<TNqField*>& c, bool rateada) {
    const double iss = Campo(c, 0);
    return rateada ? Divide(iss * Campo(c, 1), Campo(c, 2)) : iss;
  };
  ExecutaTributo(f);
}

void TDataModuleTributosCPG::ProcessaINSS() {
  TFonte f;
  f.Tributo = u"N";
  f.SQL = tributos_cpg::SQLFonteINSS(!fCPG_Codigo.empty());
  f.Regra = [this](TDateTime data) { return EncontraVencimentoCPG(u"N", data); };
  f.Colunas = {u"INSSCPF", u"INSSCNPJ", u"INSSEMP", u"DCP_Valor", u"CPG_Valor"};
  f.Valor = [](const std::vector<TNqField*>& c, bool rateada) {
    // The three INSS amounts go into a single tax payable: 110 + 0 + 200 = 310, of which a line of
    // 250 in a payable of 1000 takes 77.50.
    const double inss = Campo(c, 0) + Campo(c, 1) + Campo(c, 2);
    return rateada ? Divide(inss * Campo(c, 3), Campo(c, 4)) : inss;
  };
  ExecutaTributo(f);
}

void TDataModuleTributosCPG::ProcessaPIS() {
  // One reading of the setting chooses the query, issue date, due-date base and amount column
  // together. Mixing them would read the null or zero BVP columns that the instalment query
  // supplies.
  const bool porBaixa = ConfiguracaoEmpresaLigada(u"PISBASEDTBAIXA");
  TFonte f;
  f.Tributo = u"P";
  f.SQL = tributos_cpg::SQLFontePIS(porBaixa, !fCPG_Codigo.empty());
  f.PorParcela = true;
  f.CampoEmissao = porBaixa ? u"BVP_Data" : u"DtEmissao";
  f.CampoVencimento = porBaixa ? u"BVP_Data" : u"VCP_Data";
  f.Regra = [this](TDateTime data) { return VencimentoPISCOFINSCSLL(data, fAjuste.get()); };
  f.Colunas = {porBaixa ? u"BVPPISVALOR" : u"PISVALOR", u"DCP_Valor", u"SOMADESPESASRETEM"};
  f.Valor = [](const std::vector<TNqField*>& c, bool rateada) {
    const double s = Campo(c, 0);
    // Divides by the sum of the lines and not by the payable's value, so the lines' parts add up
    // to the whole tax even when the lines do not total the payable. Kind P has a zero sum but
    // returns before dividing.
    return rateada ? Divide(s * Campo(c, 1), Campo(c, 2)) : s;
  };
  ExecutaTributo(f);
}

void TDataModuleTributosCPG::ProcessaICMS() {
  TFonte f;
  f.Tributo = u"I";
  f.SQL = tributos_cpg::SQLFonteICMS(!fCPG_Codigo.empty());
  f.Regra = [this](TDateTime data) { return VencimentoICMS(data, fAjuste.get()); };
  f.Colunas = {u"ICMSVALOR", u"DCP_Valor", u"CPG_Valor"};
  f.Valor = [](const std::vector<TNqField*>& c, bool rateada) {
    const double icms = Campo(c, 0);
    // Same proportion as ISS: a tax of 180 on a payable of 1000 gives a line of 500 its 90.
    return rateada ? Divide(icms * Campo(c, 1), Campo(c, 2)) : icms;
  };
  ExecutaTributo(f);
}
