/*
 * Records the settlement of one payable instalment: a BVP row with its audit entry, then one LAN
 * posting for the principal and one more for each discount, interest or fine above zero. A posting
 * is written whole by IncluirLAN_CP, or through LancamentoRateadoDCP, which reads the payable's
 * DCP lines and splits the amount over RDL rows under a single LAN row. IncluirLAN_CP stores the
 * posting, audits it and links it to the instalment, in that order. Posting codes either run on
 * from a working code the caller hands in or are drawn when that code is empty. No transaction is
 * opened here, so a caller that needs all or nothing must hold one around the calls.
 */
#include "payables/VtBaixasPagar.h"

#include <vector>

#include "facade/VtAuditLight.h"
#include "facade/VtConst.h"
#include "facade/VtDataModule.h"
#include "facade/VtModulos.h"
#include "framework/data/NqDBConnectors.h"
#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLDialect.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "receivables/VtLancamentos.h"

namespace {

// Passed with the routine's name to the class and centre check in IncluirLAN_CP.
constexpr StringView kUnidade = u"VtBaixas";

// Goes into the audit rows of both the settlement and its postings; without a global system the
// alias is empty and auditing still goes ahead.
String AliasProduto() {
  TNqSystem* sistema = GlobalNqSystem();
  return sistema ? sistema->Product()->Alias : String();
}

// Amounts go through their text with two decimals before they are posted.
double ArredondaPeloTexto(double Valor) { return SafeStrToFloat(FormatFloat(u",0.00", Valor)); }

// The next code after Codigo within its year-month (the last five characters); empty stays empty.
void AvancaCodigo(String& Codigo) {
  // An empty code tells the settlement that each posting draws its own, so it has to survive this
  // step unchanged.
  if (Codigo.empty()) return;
  // The first six characters are kept and the five-digit tail is counted up: "20240500099" becomes
  // "20240500100".
  Codigo = Copy(Codigo, 1, 6) + ZeroPadInt(SafeStrToInt(Copy(Codigo, 7, 5)) + 1, 5);
}

// Swaps "E" and "S". Anything else raises, an empty nature included, so a class without a usable
// nature stops the posting instead of being stored with a guessed one.
String InverteNatureza(const String& Natureza) {
  if (Natureza == u"E") return u"S";
  if (Natureza == u"S") return u"E";
  throw EExpected(u"Natureza da despesa \"" + EscapeControlCharacters(Natureza, u"|") + u"\" não encontrada.");
}

// Shared refusal for options that the parameters carry but this code does not carry out; callers
// test them before their first insert.
[[noreturn]] void ModoNaoDisponivel(StringView Modo) {
  throw EExpected(u"Modo de baixa do contas a pagar não disponível: " + String(Modo) + u".");
}

// One apportionment line of the payable (DCP) with its class's nature.
struct TLinhaDCP {
  String ReceitaDespesa;
  // The line's value over the payable's value: 300 of 1000 gives 0.3. It is not rounded here;
  // rounding waits until the share of an actual amount is known.
  double Fracao;
  String Estabelecimento;
  String CentroResultado;
  String Obs;
  String ContaContabil;
  // Comes from a left join, so a line whose class has no CRD row is still returned and keeps its
  // share of the amount.
  String Natureza;
};

// The sort order matters beyond display: the last line returned is the one that takes the rounding
// difference in LancamentoRateadoDCP, so changing the order moves those cents to another line.
std::vector<TLinhaDCP> LinhasDCP(const String& Empresa, const String& ContaPagar) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"select DCP.CRD_Codigo, DCP.Valor, CPG.Valor as CPG_Valor, DCP.EST_Codigo, DCP.CRS_Codigo, DCP.OBS,\r\n"
      u"DCP.ContaContabil, CRD.Natureza\r\n"
      u"from DCP\r\n"
      u"join CPG on CPG.EMP_Codigo = DCP.EMP_Codigo and CPG.Codigo = DCP.CPG_Codigo\r\n"
      u"left join CRD on CRD.EMP_Codigo = DCP.EMP_Codigo and CRD.Codigo = DCP.CRD_Codigo\r\n"
      u"where DCP.EMP_Codigo = :EMP_Codigo and DCP.CPG_Codigo = :CPG_Codigo\r\n"
      u"order by DCP.EST_Codigo, DCP.CRS_Codigo, DCP.CRD_Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"CPG_Codigo")->SetAsString(ContaPagar);
  query->Open();
  std::vector<TLinhaDCP> linhas;
  for (; !query->Eof(); query->Next()) {
    // The fraction is taken here: a division of two money columns in SQL keeps four decimals.
    linhas.push_back({query->FieldByName(u"CRD_Codigo")->AsString(),
                      DivisaoSegura(query->FieldByName(u"Valor")->AsFloat(),
                                    query->FieldByName(u"CPG_Valor")->AsFloat()),
                      query->FieldByName(u"EST_Codigo")->AsString(), query->FieldByName(u"CRS_Codigo")->AsString(),
                      query->FieldByName(u"OBS")->AsString(), query->FieldByName(u"ContaContabil")->AsString(),
                      query->FieldByName(u"Natureza")->AsString()});
  }
  return linhas;
}

}  // namespace

// Codigo is an output and receives the code the posting was stored under, which callers need for
// the RDL rows. SemValidacao is for postings that carry no class or centre of their own because
// RDL rows hold them.
void IncluirLAN_CP(const String& CodigoDado, const String& Empresa, const String& CentroResultado, String& Codigo,
                   bool SemValidacao, bool UtilizaAnoMes, const String& Natureza, std::uint8_t Origem,
                   std::int32_t ExportaXW, std::int32_t Sequencial, std::int32_t SequencialVencimento, double Valor,
                   TDateTime DataVencimento, TDateTime DataLancamento, const String& Historico,
                   const String& ContaPagar, const String& ContaFinanceira, const String& Estabelecimento,
                   const String& ReceitaDespesa) {
  // Runs before a code is drawn or anything is written, so a refused class or centre leaves
  // nothing behind.
  if (!SemValidacao) ValidaRateioLancamento(ReceitaDespesa, CentroResultado, String(kUnidade), u"IncluirLAN_CP");
  // The two insert texts differ only in the Sequencial column, which is filled from here on SQL
  // Server alone; the :Seq parameter must therefore be set under the same condition.
  const bool sqlServer = CurrentDatabaseKind() == NqDBConnectors::TDatabaseKind::dkMSSQL;
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      sqlServer ? String(u"insert into LAN (EMP_Codigo, Codigo, Data, Sequencial, EST_Codigo, CON_Codigo, Valor, Origem, "
                         u" CRS_Codigo, CRD_Codigo, Historico, ExportaXW, Natureza)\r\n"
                         u"values (:EMP, :Codigo, :Data, :Seq, :EST, :CON, :Valor, :Origem, :CRS, :CRD, :Hist, "
                         u":ExpXW, :Natureza)")
                : String(u"insert into LAN (EMP_Codigo, Codigo, Data, EST_Codigo, CON_Codigo, Valor, Origem, "
                         u" CRS_Codigo, CRD_Codigo, Historico, ExportaXW, Natureza)\r\n"
                         u"values (:EMP, :Codigo, :Data, :EST, :CON, :Valor, :Origem, :CRS, :CRD, :Hist, :ExpXW, "
                         u":Natureza)"));
  String codigo = CodigoDado;
  // The code is drawn for the posting's date, not for today's, which matters when a settlement is
  // entered late.
  if (codigo.empty()) ProximoCodigoLAN(Empresa, UtilizaAnoMes, codigo, DataLancamento);
  // Set before the insert runs, so after an exception the caller may hold a code that was not
  // stored.
  Codigo = codigo;
  query->ParamByName(u"EMP")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(codigo);
  query->ParamByName(u"Data")->SetAsDateTime(DataLancamento);
  if (sqlServer)
    query->ParamByName(u"Seq")->SetAsInteger(ProximoSequencialLAN(Empresa, Estabelecimento, DataLancamento));
  SetParamCodeOrNull(query->ParamByName(u"EST"), Estabelecimento);
  SetParamCodeOrNull(query->ParamByName(u"CON"), ContaFinanceira);
  query->ParamByName(u"Valor")->SetAsFloat(Valor);
  query->ParamByName(u"Origem")->SetAsString(String(1, LetraOrigemLAN(Origem)));
  // Centre and class arrive empty when the posting's breakdown sits in RDL rows.
  SetParamCodeOrNull(query->ParamByName(u"CRS"), CentroResultado);
  SetParamCodeOrNull(query->ParamByName(u"CRD"), ReceitaDespesa);
  SetParamFromVariant(query->ParamByName(u"Natureza"), Variant(Natureza), TNqFieldType::ftString);
  query->ParamByName(u"Hist")->SetAsMemo(Historico);
  // LAN keeps only a 0 or 1 mark; the BVP row keeps the positive number itself.
  query->ParamByName(u"ExpXW")->SetAsInteger(ExportaXW > 0 ? 1 : 0);
  query->ExecSQL();

  TTextoAuditoria texto;
  texto.Linha(u"[DADOS]")
      .Campo(u"EMPRESA", Empresa)
      .Campo(u"CODIGO", codigo)
      .Campo(u"ESTABELECIMENTO", Estabelecimento)
      .Campo(u"CONTA FINANCEIRA", ContaFinanceira)
      .Campo(u"DATA", DateToStrFmt(u"dd/mm/yyyy", DataLancamento))
      .Campo(u"VALOR", FormatNumber(2, Valor));
  InsereAuditoria(Empresa, UsuarioSessao(), u"LAN", u"I", texto.Texto(), codigo, AliasProduto(), 1);

  // Ties the posting to the payable, the instalment and the settlement number. It comes after the
  // insert because it refers to the code just stored.
  IncluirORL(Empresa, codigo, Origem, ContaPagar, SequencialVencimento, Sequencial, 0, DataVencimento);
}

namespace {

// The payable's apportionment lines and, when it has none, its own class, centre and nature:
// read once for all postings of a settlement (its statements change neither).
class TRateioPagar {
 public:
  TRateioPagar(const String& Empresa, const String& ContaPagar) : fEmpresa(Empresa), fContaPagar(ContaPagar) {}

  // Read on the first call and kept. A separate flag is used because an empty list is a valid
  // answer, and testing the list itself would repeat the query for each posting of a payable
  // without lines. The reference is good for as long as this object lives.
  const std::vector<TLinhaDCP>& Linhas() {
    if (!fLinhasLidas) {
      fLinhas = LinhasDCP(fEmpresa, fContaPagar);
      fLinhasLidas = true;
    }
    return fLinhas;
  }

  // CRS_Codigo, CRD_Codigo and the class's Natureza of the payable.
  struct TClassificacao {
    String CentroResultado, ReceitaDespesa, Natureza;
  };
  // Asked for only when there are no apportionment lines, so a payable that has them does not cost
  // this second query.
  const TClassificacao& Classificacao() {
    if (!fClassificacaoLida) {
      const IPtr<IAutoQuery> holder = NewAutoQuery();
      TNqQuery* query = holder->NewQuery(
          u"select CPG.CRS_Codigo, CPG.CRD_Codigo, CRD.Natureza\r\nfrom CPG\r\n"
          u"left join CRD on CRD.EMP_Codigo = CPG.EMP_Codigo and CRD.Codigo = CPG.CRD_Codigo\r\n"
          u"where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :CPG_Codigo");
      query->ParamByName(u"EMP_Codigo")->SetAsString(fEmpresa);
      query->ParamByName(u"CPG_Codigo")->SetAsString(fContaPagar);
      query->Open();
      fClassificacao = {query->FieldByName(u"CRS_Codigo")->AsString(), query->FieldByName(u"CRD_Codigo")->AsString(),
                        query->FieldByName(u"Natureza")->AsString()};
      fClassificacaoLida = true;
    }
    return fClassificacao;
  }

 private:
  String fEmpresa, fContaPagar;
  std::vector<TLinhaDCP> fLinhas;
  bool fLinhasLidas = false;
  TClassificacao fClassificacao;
  bool fClassificacaoLida = false;
};

// Writes one amount as a single LAN row, with RDL rows where it has to be broken down. A class or
// nature given by the caller replaces that of the payable or of each line; an empty one means
// theirs is used. The caller's centre counts only for a payable without lines, since each line
// brings its own centre and establishment.
void LancamentoRateadoDCP(TRateioPagar& Rateio, const String& CodigoLancamento, const String& Empresa,
                          const String& ContaPagar, std::uint8_t Origem, const String& CentroResultado,
                          const String& Natureza, const String& ReceitaDespesa, bool HistoricoDoChamador,
                          bool UtilizaAnoMes, bool LancamentoPorParte, bool InverteNaturezaDaParte,
                          std::int32_t ExportaXW, std::int32_t Sequencial, std::int32_t SequencialVencimento,
                          double Valor, TDateTime DataVencimento, TDateTime DataBaixa, const String& Historico,
                          const String& ContaFinanceira, const String& EstabelecimentoLancamento,
                          const String& EstabelecimentoRateio) {
  if (LancamentoPorParte) ModoNaoDisponivel(u"um lançamento por parte do rateio");
  // A principal posted with its nature reversed is recorded as a discount; other origins stay as
  // given. The settlement already passes the discount origin when it reverses, so this serves
  // callers of GeraLancamentoRateadoDCP.
  if (Origem == olPagar && InverteNaturezaDaParte) Origem = olPagarDesconto;
  const std::vector<TLinhaDCP>& linhas = Rateio.Linhas();
  String codigo;

  // Without lines the whole amount goes to one class and one centre, so there is nothing to share
  // out.
  if (linhas.empty()) {
    const TRateioPagar::TClassificacao& pagar = Rateio.Classificacao();
    const String classe = ReceitaDespesa.empty() ? pagar.ReceitaDespesa : ReceitaDespesa;
    const String centro = CentroResultado.empty() ? pagar.CentroResultado : CentroResultado;
    String natureza = Natureza.empty() ? pagar.Natureza : Natureza;
    // Reversal comes after the choice of nature, so a nature given by the caller is reversed as
    // well.
    if (InverteNaturezaDaParte) natureza = InverteNatureza(natureza);
    // A LAN row has one establishment. When the cost belongs to another one, the LAN row stays
    // with the posting's establishment, without class, centre or nature, and a single RDL row
    // carries these under the other establishment.
    if (EstabelecimentoRateio != EstabelecimentoLancamento) {
      // Rounded once and used for both rows, so the posting and its breakdown cannot differ by a
      // cent.
      const double valor = RoundFloat(2, Valor);
      IncluirLAN_CP(CodigoLancamento, Empresa, String(), codigo, true, UtilizaAnoMes, String(), Origem, ExportaXW,
                    Sequencial, SequencialVencimento, valor, DataVencimento, DataBaixa, Historico, ContaPagar,
                    ContaFinanceira, EstabelecimentoLancamento, String());
      IncluirRDL(Empresa, codigo, EstabelecimentoRateio, centro, classe, Historico, valor, natureza, String());
    } else {
      // With one establishment the LAN row holds class, centre and nature itself, so validation is
      // on and no RDL row is written.
      IncluirLAN_CP(CodigoLancamento, Empresa, centro, codigo, false, UtilizaAnoMes, natureza, Origem, ExportaXW,
                    Sequencial, SequencialVencimento, Valor, DataVencimento, DataBaixa, Historico, ContaPagar,
                    ContaFinanceira, EstabelecimentoLancamento, classe);
    }
    return;
  }

  // The shares in cents; the last line takes what rounding left, so the rows add up to Valor.
  std::vector<double> partes;
  // The shares keep the order of the lines, and the loop further down pairs the two by index.
  double soma = 0;
  for (const TLinhaDCP& linha : linhas) {
    partes.push_back(RoundFloat(2, linha.Fracao * Valor));
    soma += partes.back();
  }
  // 100.00 over three equal lines gives 33.33 each, 99.99 in total, so the last becomes 33.34;
  // 200.00 gives 66.67 each, 200.01 in total, so the last becomes 66.66. Comparing at two decimals
  // ignores floating-point noise. Lines whose fractions do not add up to one also leave their
  // whole difference on the last line.
  if (CompareRounded(2, soma, Valor) != 0) partes.back() = RoundFloat(2, partes.back() + Valor - soma);

  // The LAN row must come first: it settles the code that the RDL rows are stored under.
  IncluirLAN_CP(CodigoLancamento, Empresa, String(), codigo, true, UtilizaAnoMes, String(), Origem, ExportaXW,
                Sequencial, SequencialVencimento, RoundFloat(2, Valor), DataVencimento, DataBaixa, Historico,
                ContaPagar, ContaFinanceira, EstabelecimentoLancamento, String());
  TInclusaoRDL linhasDoLancamento(Empresa, codigo);
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const TLinhaDCP& linha = linhas[i];
    const String classe = ReceitaDespesa.empty() ? linha.ReceitaDespesa : ReceitaDespesa;
    String natureza = Natureza.empty() ? linha.Natureza : Natureza;
    if (InverteNaturezaDaParte) natureza = InverteNatureza(natureza);
    // A line's own note takes the place of the history, unless the caller insists on its text or
    // the note is empty.
    const String historico =
        HistoricoDoChamador || linha.Obs.empty() ? Historico : linha.Obs;
    linhasDoLancamento.Inclui(linha.Estabelecimento, linha.CentroResultado, classe, historico, partes[i], natureza,
                              linha.ContaContabil);
  }
}

}  // namespace

// Entry point for posting a single amount outside a settlement. Each call reads the apportionment
// afresh, whereas a settlement shares one reading among all its postings.
void GeraLancamentoRateadoDCP(const String& CodigoLancamento, const String& Empresa, const String& ContaPagar,
                              std::uint8_t Origem, const String& CentroResultado, const String& Natureza,
                              const String& ReceitaDespesa, bool HistoricoDoChamador, bool UtilizaAnoMes,
                              bool LancamentoPorParte, bool InverteNaturezaDaParte, std::int32_t ExportaXW,
                              std::int32_t Sequencial, std::int32_t SequencialVencimento, double Valor,
                              TDateTime DataVencimento, TDateTime DataBaixa, const String& Historico,
                              const String& ContaFinanceira, const String& EstabelecimentoLancamento,
                              const String& EstabelecimentoRateio) {
  TRateioPagar rateio(Empresa, ContaPagar);
  LancamentoRateadoDCP(rateio, CodigoLancamento, Empresa, ContaPagar, Origem, CentroResultado, Natureza,
                       ReceitaDespesa, HistoricoDoChamador, UtilizaAnoMes, LancamentoPorParte, InverteNaturezaDaParte,
                       ExportaXW, Sequencial, SequencialVencimento, Valor, DataVencimento, DataBaixa, Historico,
                       ContaFinanceira, EstabelecimentoLancamento, EstabelecimentoRateio);
}

// CodigoLancamento goes in as the code of the first posting and comes back as the last one used,
// not the next free one. Starting at "20240500010" with a discount and interest, the postings take
// 10, 11 and 12 and the caller gets "20240500012" back.
void GravaBaixaVencimentoPagar(String& CodigoLancamento, const TDadosBaixaPagar& Dados) {
  // Both unsupported modes are refused before the first insert, so the settlement row is not
  // written either.
  if (Dados.LancamentoUnicoLiquido) ModoNaoDisponivel(u"lançamento único líquido");
  if (Dados.LancamentoPorParte) ModoNaoDisponivel(u"um lançamento por parte do rateio");
  {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* query = holder->NewQuery(
        u"insert into BVP (EMP_Codigo, VCP_CPG_Codigo, VCP_Data, VCP_Sequencial,  Sequencial, Data, Valor, Desconto, "
        u"Juros, Multa, Automatica, IAG_Codigo, BPA_Codigo, ExportaXW, PPR_Codigo)\r\n"
        u"values (:EMP, :CPG, :VCP_Data, :VCP_Seq, :Seq, :Data, :Valor, :Desconto, :Juros, :Multa, :Automatica, "
        u":IAG, :BPA, :ExportaXW, :PPR)");
    query->ParamByName(u"EMP")->SetAsString(Dados.Empresa);
    query->ParamByName(u"CPG")->SetAsString(Dados.ContaPagar);
    query->ParamByName(u"VCP_Data")->SetAsDateTime(Dados.DataVencimento);
    query->ParamByName(u"VCP_Seq")->SetAsInteger(Dados.SequencialVencimento);
    query->ParamByName(u"Seq")->SetAsInteger(Dados.Sequencial);
    query->ParamByName(u"Data")->SetAsDateTime(Dados.DataBaixa);
    // The stored amounts are rounded to cents here, separately from the rounding of the postings.
    query->ParamByName(u"Valor")->SetAsFloat(RoundFloat(2, Dados.Valor));
    SetParamFromVariant(query->ParamByName(u"Desconto"), Variant(RoundFloat(2, Dados.Desconto)), TNqFieldType::ftFloat);
    SetParamFromVariant(query->ParamByName(u"Juros"), Variant(RoundFloat(2, Dados.Juros)), TNqFieldType::ftFloat);
    SetParamFromVariant(query->ParamByName(u"Multa"), Variant(RoundFloat(2, Dados.Multa)), TNqFieldType::ftFloat);
    query->ParamByName(u"Automatica")->SetAsInteger(Dados.Automatica ? 1 : 0);
    SetParamFromVariant(query->ParamByName(u"IAG"), Variant(Dados.IAG_Codigo), TNqFieldType::ftInteger);
    SetParamFromVariant(query->ParamByName(u"BPA"), Variant(Dados.BPA_Codigo), TNqFieldType::ftInteger);
    SetParamFromVariant(query->ParamByName(u"PPR"), Variant(Dados.PPR_Codigo), TNqFieldType::ftInteger);
    // Negative values are stored as 0 and positive ones unchanged.
    query->ParamByName(u"ExportaXW")->SetAsInteger(Dados.ExportaXW > 0 ? Dados.ExportaXW : 0);
    query->ExecSQL();
  }

  TTextoAuditoria texto;
  texto.Linha(u"[DADOS]").Campo(u"EMPRESA", Dados.Empresa);
  // Only an automatic settlement names its batch code in the audit text; the same flag picks the
  // audit module below.
  if (Dados.Automatica) texto.Campo(u"CODIGO DA BAIXA AUTOMÁTICA DO CONTAS A PAGAR", IntToStr(Dados.BPA_Codigo));
  texto.Campo(u"CODIGO DO CONTAS A PAGAR", Dados.ContaPagar)
      .Campo(u"DATA DO VENCIMENTO", DateToStrFmt(u"dd/mm/yyyy", Dados.DataVencimento))
      .Campo(u"SEQUENCIAL", IntToStr(Dados.Sequencial))
      .Campo(u"DATA", DateToStrFmt(u"dd/mm/yyyy", Dados.DataBaixa))
      .Campo(u"VALOR", FormatNumber(2, Dados.Valor));
  // Filed under the payable's code, while each posting's own audit row is filed under the
  // posting's code.
  InsereAuditoria(Dados.Empresa, UsuarioSessao(), Dados.Automatica ? u"CPGAUTO" : u"CPGMANUAL", u"I", texto.Texto(),
                  Dados.ContaPagar, AliasProduto(), 1);

  String codigo = CodigoLancamento;
  // These three flags decide both how many codes are reserved and which postings are written. The
  // two must agree: a posting without a reserved code would have to draw one by itself.
  const bool comDesconto = Dados.Desconto > 0;
  const bool comJuros = !(Dados.Juros <= 0);
  const bool comMulta = !(Dados.Multa <= 0);
  // Without a working code every posting draws a code of its own: with year-month codes they
  // are drawn together, one per amount, in posting order.
  std::vector<String> codigosReservados;
  // The flags count as 0 or 1: with discount and interest but no fine, 1 + 1 + 1 + 0 reserves
  // three codes.
  if (codigo.empty() && Dados.UtilizaAnoMes)
    codigosReservados =
        ProximoCodigosLAN(Dados.Empresa, true, 1 + comDesconto + comJuros + comMulta, Dados.DataBaixa);
  std::size_t reservadosUsados = 0;
  // The code of the next posting: the working code, else the next drawn one (empty: it draws).
  const auto codigoDoLancamento = [&]() -> String {
    // A working code wins and is moved on by AvancaCodigo before each further posting, not here.
    // Otherwise the reserved codes are handed out in turn, and with none left the empty code makes
    // IncluirLAN_CP draw one.
    if (!codigo.empty() || reservadosUsados >= codigosReservados.size()) return codigo;
    return codigosReservados[reservadosUsados++];
  };
  // Declared outside the lambdas so that principal, discount, interest and fine share one reading
  // of the apportionment.
  TRateioPagar rateioPagar(Dados.Empresa, Dados.ContaPagar);
  // One posting (or posting with its RDL rows) per amount.
  const auto rateado = [&](std::uint8_t Origem, const String& Centro, const String& Natureza, const String& Classe,
                           bool Inverte, double Valor, const String& Historico) {
    LancamentoRateadoDCP(rateioPagar, codigoDoLancamento(), Dados.Empresa, Dados.ContaPagar, Origem, Centro, Natureza,
                         Classe, Dados.HistoricoDoChamador, Dados.UtilizaAnoMes, false, Inverte, Dados.ExportaXW,
                         Dados.Sequencial, Dados.SequencialVencimento, Valor, Dados.DataVencimento, Dados.DataBaixa,
                         Historico, Dados.ContaFinanceira, Dados.EstabelecimentoLancamento,
                         Dados.EstabelecimentoRateio);
  };
  // One posting without a breakdown, under the class given and CentroResultado2 instead of
  // CentroResultado; it is validated because it carries both itself.
  const auto inteiro = [&](std::uint8_t Origem, const String& Natureza, const String& Classe, double Valor,
                           const String& Historico) {
    // The stored code is not needed here, as no RDL rows follow and the numbering is kept in
    // codigo.
    String gerado;
    IncluirLAN_CP(codigoDoLancamento(), Dados.Empresa, Dados.CentroResultado2, gerado, false, Dados.UtilizaAnoMes,
                  Natureza, Origem, Dados.ExportaXW, Dados.Sequencial, Dados.SequencialVencimento, Valor,
                  Dados.DataVencimento, Dados.DataBaixa, Historico, Dados.ContaPagar, Dados.ContaFinanceira,
                  Dados.EstabelecimentoLancamento, Classe);
  };

  // The principal goes first, takes the starting code and keeps the payable's own classes and
  // nature.
  rateado(olPagar, Dados.CentroResultado, String(), String(), false, ArredondaPeloTexto(Dados.Valor), Dados.Historico);
  if (comDesconto) {
    AvancaCodigo(codigo);
    // Without a class of its own the discount undoes part of the expense: same classes as the
    // principal, nature reversed, so "S" is posted as "E". With a class the nature is fixed at "E"
    // and nothing is reversed; the amount is then either split over the payable's lines or posted
    // whole.
    if (Dados.ReceitaDespesaDesconto.empty())
      rateado(olPagarDesconto, Dados.CentroResultado, String(), String(), true, ArredondaPeloTexto(Dados.Desconto),
              Dados.HistoricoDesconto);
    else if (Dados.AdicionaisRateados)
      rateado(olPagarDesconto, Dados.CentroResultado, u"E", Dados.ReceitaDespesaDesconto, false,
              ArredondaPeloTexto(Dados.Desconto), Dados.HistoricoDesconto);
    else
      inteiro(olPagarDesconto, u"E", Dados.ReceitaDespesaDesconto, Dados.Desconto, Dados.HistoricoDesconto);
  }
  // Interest and fine add to what is paid, so their nature is fixed at "S". In the split form the
  // empty centre leaves the choice to the payable or its lines, and an empty class does the same
  // for the class.
  const auto adicional = [&](bool Com, std::uint8_t Origem, double Valor, const String& Classe,
                             const String& Historico) {
    // Returning before the code moves on keeps the numbering free of gaps for amounts that are not
    // posted.
    if (!Com) return;
    AvancaCodigo(codigo);
    if (Dados.AdicionaisRateados)
      rateado(Origem, String(), u"S", Classe, false, ArredondaPeloTexto(Valor), Historico);
    else
      inteiro(Origem, u"S", Classe, Valor, Historico);
  };
  // Interest before fine: the order decides which code each receives, so swapping the calls
  // renumbers the postings.
  adicional(comJuros, olPagarJuros, Dados.Juros, Dados.ReceitaDespesaJuros, Dados.HistoricoJuros);
  adicional(comMulta, olPagarMulta, Dados.Multa, Dados.ReceitaDespesaMulta, Dados.HistoricoMulta);

  // Codes the postings drew for themselves are not handed back; the caller's code then stays
  // empty.
  if (!codigo.empty()) CodigoLancamento = codigo;
}

// Stores Quitado as given, without adding up settlements; whether the instalment is paid must be
// decided beforehand. GravaBaixaVencimentoPagar does not call it, so marking the instalment is a
// separate step for whoever records the settlement.
void AtualizaQuitadoVencimento(const String& Empresa, const String& ContaPagar, std::int32_t SequencialVencimento,
                               TDateTime DataVencimento, std::int32_t Quitado) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // Company, payable, due date and sequence together pick the instalment; if they match no row,
  // the update changes nothing.
  TNqQuery* query = holder->NewQuery(
      u"update VCP set Quitado = :Quitado\r\n"
      u"where EMP_Codigo = :EMP and CPG_Codigo = :CPG and Data = :DtVenc and Sequencial = :Seq_Venc");
  query->ParamByName(u"Quitado")->SetAsInteger(Quitado);
  query->ParamByName(u"EMP")->SetAsString(Empresa);
  query->ParamByName(u"CPG")->SetAsString(ContaPagar);
  query->ParamByName(u"DtVenc")->SetAsDateTime(DataVencimento);
  query->ParamByName(u"Seq_Venc")->SetAsInteger(SequencialVencimento);
  query->ExecSQL();
}
