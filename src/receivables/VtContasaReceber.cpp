/*
 * Keeps a receivable (CRE) together with its instalments, services, items and apportionments, and
 * saves them as one whole. The constructor creates six child modules; AbreFilhos reloads them
 * whenever Open, Find or Delete changes the current record, and the host edits their rows through
 * the interfaces handed out at the end. Post then works from those child rows: it checks their
 * codes, draws the receivable's code, derives taxes and totals, compares the sums and writes the
 * lot in one unit before the accounting export. Settlement sums from three queries decide whether
 * a receivable may still be edited or deleted.
 */
#include "receivables/VtContasaReceber.h"

#include <functional>

#include "facade/VtAccountingExport.h"
#include "facade/VtAliquotaISS.h"
#include "facade/VtCadastros.h"
#include "facade/VtConsultas.h"
#include "facade/VtDadosNFSe.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "facade/VtSituacaoLegislacao.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "receivables/VtCodigosCadastrados.h"
#include "receivables/VtComissionadosServicosaReceber.h"
#include "receivables/VtItensaReceber.h"
#include "receivables/VtRateiosaReceber.h"
#include "receivables/VtServicosaReceber.h"
#include "receivables/VtVencimentosCartoesaReceber.h"
#include "receivables/VtVencimentosChequesaReceber.h"
#include "receivables/VtVencimentosaReceber.h"

namespace {

// The settlement sum of one kind of instalment of a receivable.
String SomaBaixas(StringView Tabela, StringView Condicao) {
  // The table name and a dot are put before Condicao, so its first column comes bare and later
  // ones carry their own table: for BVD it becomes "BVD.VDR_CRE_Codigo = :CRE_Codigo and
  // BVD.DtCancel is null".
  const String t(Tabela);
  return u"select Sum(" + t + u".Valor) as SomaBaixas\r\nfrom " + t + u"\r\nwhere " + t +
         u".EMP_Codigo = :EMP_Codigo and " + t + u"." + String(Condicao);
}

// Calls Linha on each row of a child query that belongs to the receivable Codigo (rows a child's
// own Find brought from another receivable do not count); the query returns to its row.
void PercorreLinhas(TNqQuery* Query, const String& Codigo, const std::function<void()>& Linha) {
  // A closed or empty query calls Linha no times, so the totals a caller gathers stay at 0.
  if (!Query->Active() || Query->IsEmpty()) return;
  const TBytes posicao = Query->Bookmark();
  // Linha runs in the middle of the walk and reads the current row, so it must not move Query
  // itself.
  for (Query->First(); !Query->Eof(); Query->Next())
    if (Query->FieldByName(u"CRE_CODIGO")->AsString() == Codigo) Linha();
  Query->SetBookmark(posicao);
}

// The first row of a child query that belongs to the receivable, its query left there; false
// when there is none.
bool PrimeiraLinha(TNqQuery* Query, const String& Codigo) {
  // Unlike PercorreLinhas, this moves the query and does not bring it back; a caller that cares
  // about the position takes a bookmark first, as Post does.
  if (!Query->Active()) return false;
  for (Query->First(); !Query->Eof(); Query->Next())
    if (Query->FieldByName(u"CRE_CODIGO")->AsString() == Codigo) return true;
  return false;
}

// A sum without grouping returns one row even when no settlement matches, so the field is read
// without testing for the end. The query is closed again so that the next call opens it with its
// own parameters.
double Soma(TNqQuery* Query) {
  Query->Open();
  const double soma = Query->FieldByName(u"SomaBaixas")->AsFloat();
  Query->Close();
  return soma;
}

}  // namespace

TdmdVtContasaReceber::TdmdVtContasaReceber(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  qryCRE = DeclaraQueryPrincipal(u"CRE", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 20},
                                  {u"CLI_CODIGO", TNqFieldType::ftString, 20},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DOCUMENTO", TNqFieldType::ftString, 30},
                                  {u"DTEMISSAO", TNqFieldType::ftDateTime},
                                  {u"OBS", TNqFieldType::ftBlob},
                                  {u"ISS", TNqFieldType::ftFloat},
                                  {u"IRRF", TNqFieldType::ftFloat},
                                  {u"PIS", TNqFieldType::ftFloat},
                                  {u"COFINS", TNqFieldType::ftFloat},
                                  {u"CSL", TNqFieldType::ftFloat},
                                  {u"INSS", TNqFieldType::ftFloat},
                                  {u"TIPOGERACAO", TNqFieldType::ftString, 1},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 20},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger},
                                  {u"PISCOFINSCSL", TNqFieldType::ftFloat},
                                  {u"VALORBRUTO", TNqFieldType::ftFloat},
                                  {u"MESANOCOMP", TNqFieldType::ftString, 6},
                                  {u"DESCONTOINCONDICIONAL", TNqFieldType::ftFloat},
                                  {u"DEDUCAOBASEISS", TNqFieldType::ftFloat},
                                  {u"RENEGOCIADO", TNqFieldType::ftInteger}});
  qryBVD = DeclaraQuery(u"qryBVD", SomaBaixas(u"BVD", u"VDR_CRE_Codigo = :CRE_Codigo and\r\nBVD.DtCancel is null"));
  // The cheque sum also leaves out returned cheques. If a receivable's one settlement is a cheque
  // that came back, its total is 0 and it can still be edited or deleted.
  qryBVH = DeclaraQuery(u"qryBVH", SomaBaixas(u"BVH", u"VHR_CRE_Codigo = :CRE_Codigo and\r\n"
                                                      u"BVH.DtCancel is null and BVH.DtDevolucao is null"));
  qryBVC = DeclaraQuery(u"qryBVC", SomaBaixas(u"BVC", u"VCR_CRE_Codigo = :CRE_Codigo and\r\nBVC.DtCancel is null"));
  qryCREAux = DeclaraQuery(u"qryCREAux", String());
  qryCRD = DeclaraQuery(u"qryCRD", SqlNaturezaDaClasse);

  // The children are created here, with this module as owner, so AbreFilhos, VerificaCadastros and
  // Post use the pointers without a null test.
  fVencimentosaReceber = NovoModulo<TdmdVtVencimentosaReceber>(this);
  fVencimentosaReceber->SetName(u"fVencimentosaReceber");
  fVencimentosChequesaReceber = NovoModulo<TdmdVtVencimentosChequesaReceber>(this);
  fVencimentosChequesaReceber->SetName(u"fVencimentosChequesaReceber");
  fVencimentosCartoesaReceber = NovoModulo<TdmdVtVencimentosCartoesaReceber>(this);
  fVencimentosCartoesaReceber->SetName(u"fVencimentosCartoesaReceber");
  fServicosaReceber = NovoModulo<TdmdVtServicosaReceber>(this);
  fServicosaReceber->SetName(u"fServicosaReceber");
  fItensaReceber = NovoModulo<TdmdVtItensaReceber>(this);
  fItensaReceber->SetName(u"fItensaReceber");
  fRateiosaReceber = NovoModulo<TdmdVtRateiosaReceber>(this);
  fRateiosaReceber->SetName(u"fRateiosaReceber");
}

// Reads the six children again for the row qryCRE stands on, so qryCRE must be opened or moved
// first. Find calls it even when nothing was found, so that the children do not go on showing the
// previous receivable.
void TdmdVtContasaReceber::AbreFilhos() {
  fVencimentosaReceber->LeLinhasDoRegistroAtual();
  fVencimentosChequesaReceber->LeLinhasDoRegistroAtual();
  fVencimentosCartoesaReceber->LeLinhasDoRegistroAtual();
  fServicosaReceber->LeLinhasDoRegistroAtual();
  fItensaReceber->LeLinhasDoRegistroAtual();
  fRateiosaReceber->LeLinhasDoRegistroAtual();
}

// ---- finding

void TdmdVtContasaReceber::Open() {
  // The company is part of the key, so no stored receivable meets this condition: the query opens
  // with its columns and no rows.
  AbreComCondicao(qryCRE, u"EMP_Codigo is null");
  AbreFilhos();
}

bool TdmdVtContasaReceber::Find(const String& Codigo) {
  const bool achou =
      AbreComCondicao(qryCRE, CondicaoEmpresa(EmpresaFinanceiro()) + u" and Codigo=" + StrToSQL(Codigo));
  AbreFilhos();
  return achou;
}

// ---- editing

double TdmdVtContasaReceber::TotalBaixas() {
  // Adds the plain, cheque and card settlements of the current receivable: 100 settled on a plain
  // instalment and 50 on a card give 150. The keys come from the current row, so the module must
  // stand on the receivable in question.
  double total = 0;
  for (TNqQuery* query : {qryBVD, qryBVH, qryBVC}) {
    query->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    query->ParamByName(u"CRE_Codigo")->SetAsString(LeTexto(u"CODIGO"));
    total += Soma(query);
  }
  return total;
}

void TdmdVtContasaReceber::VerificaEdicao() {
  // The test is for a total other than zero, so a negative one refuses the edit as well.
  if (TotalBaixas() != 0) throw Exception(u"Contas a Receber já possui baixas. Não pode ser editado.");
}

void TdmdVtContasaReceber::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  // A receivable that has its code keeps it, so saving it again draws no new one.
  if (!codigo->AsString().empty()) return;
  const bool anoMes = ConfiguracaoEmpresaLigada(u"UTILIZARMESANO");
  // When the company numbers by month, the code is drawn for the month of the issue date, so that
  // date has to be set before Post. The 11 matches the length of the CODIGO column.
  GeraCodigo(codigo, u"CRE", EmpresaFinanceiro(), 5, 11, anoMes,
             anoMes ? DateToYearMonth(GetEmissao()) : String());
}

String TdmdVtContasaReceber::Natureza(const String& aCRD_Codigo) {
  return NaturezaDaClasse(*qryCRD, EmpresaFinanceiro(), aCRD_Codigo);
}

// Returns the ISS of one service row. BaseCalculoISSServico is the row's value already less its
// own deduction, and DeducaoIssServico is its share of the document's deduction: a base of 1000, a
// share of 100 and a rate of 5 give (1000 - 100) * 5 / 100 = 45.
double TdmdVtContasaReceber::CalculaISS(const String& SER, const String& MDS, double BaseCalculoISSServico,
                                        double DeducaoIssServico, std::int32_t FSCR_SER_ISS,
                                        std::int32_t FSCR_MDS_ISS) {
  TDadosCliente cliente;
  CarregaDadosCliente(LeTexto(u"EMP_CODIGO"), GetCodigoCliente(), cliente);
  const double aliquota =
      BuscaAliquotaISSArredondada(GetCodigoCliente(), GetEstabelecimento(), MDS, SER, GetEmissao());
  // A zero flag in the client, the service or the modality is enough for no tax, as is a base that
  // is not positive.
  if (BaseCalculoISSServico <= 0 || LeReal(u"DEDUCAOBASEISS") >= BaseCalculoISSServico || cliente.ISS == 0 ||
      FSCR_SER_ISS == 0 || FSCR_MDS_ISS == 0)
    return 0;
  return (BaseCalculoISSServico - DeducaoIssServico) * aliquota / 100;
}

void TdmdVtContasaReceber::AposAcrescentar() {
  // Renegotiation writes its receivables itself; one made here is not renegotiated, and the
  // accounting export selects only receivables whose flag says so.
  GravaInteiro(u"RENEGOCIADO", 0);
}

void TdmdVtContasaReceber::VerificaCadastros() {
  const String codigo = GetCodigo();
  // A fresh list for each save, so codes noted by a refused one do not linger; the statements live
  // on in fConsultasCadastros. The order of noting picks the message: among several unregistered
  // codes the first noted is refused, the receivable's own before its children's.
  TCodigosCadastrados codigos(fConsultasCadastros);
  // The revenue and the result centre may be left out: refused by their nature and by the
  // apportionments' total when they are needed.
  codigos.ExigeDaLinha(qryCRE, {{u"EST_CODIGO", Cadastros::Estabelecimento, TPresenca::Obrigatoria},
                                {u"CRS_CODIGO", Cadastros::CentroResultados},
                                {u"CLI_CODIGO", Cadastros::Cliente, TPresenca::Obrigatoria}});
  codigos.ExigeDasLinhas(fServicosaReceber->qrySCR, u"CRE_CODIGO", codigo,
                         {{u"SER_CODIGO", Cadastros::Servico, TPresenca::Obrigatoria},
                          {u"MDS_CODIGO", Cadastros::Modalidade, TPresenca::Obrigatoria}});
  // The apportionment uses registries the receivable's own row also names, so its fields get their
  // own labels: a blank establishment here reads "O campo Estabelecimento do rateio é
  // obrigatório." and cannot be taken for the receivable's.
  codigos.ExigeDasLinhas(
      fRateiosaReceber->qryRRR, u"CRE_CODIGO", codigo,
      {{u"EST_CODIGO", Cadastros::Estabelecimento, TPresenca::Obrigatoria, u"Estabelecimento do rateio"},
       {u"CRS_CODIGO", Cadastros::CentroResultados, TPresenca::Obrigatoria, u"Centro de Resultados do rateio"},
       {u"CRD_CODIGO", Cadastros::Receita, TPresenca::Obrigatoria, u"Receita do rateio"}});
  // The CFOP and the two tax situations are looked up by code alone, since their registries have
  // no company column; the item is looked up within the company.
  codigos.ExigeDasLinhas(fItensaReceber->qryICR, u"CRE_CODIGO", codigo,
                         {{u"PRO_CODIGO", Cadastros::Item, TPresenca::Obrigatoria},
                          {u"CFOP_CODIGO", Cadastros::Cfop},
                          {u"STA_CODIGO", Cadastros::SituacaoTributariaA},
                          {u"STB_CODIGO", Cadastros::SituacaoTributariaB}});
  codigos.ExigeDasLinhas(fVencimentosaReceber->qryVDR, u"CRE_CODIGO", codigo,
                         {{u"COB_CODIGO", Cadastros::AgenteCobrador}, {u"TDC_CODIGO", Cadastros::TipoDocumento}});
  codigos.ExigeDasLinhas(fVencimentosChequesaReceber->qryVHR, u"CRE_CODIGO", codigo,
                         {{u"BAN_CODIGO", Cadastros::Banco}});
  codigos.ExigeDasLinhas(fVencimentosCartoesaReceber->qryVCR, u"CRE_CODIGO", codigo,
                         {{u"ADC_CODIGO", Cadastros::Administradora}});
  // Rows are matched by the receivable and not by the service number, so held commissions are
  // checked whichever of its service rows they belong to.
  codigos.ExigeDasLinhas(fServicosaReceber->fComissionadosServicosaReceber->qryCSR, u"CRE_CODIGO", codigo,
                         {{u"VRP_CODIGO", Cadastros::VendedorRepresentante}});
  // Up to here codes were just noted; this call raises a missing one or runs the look-ups, for the
  // company written in the receivable itself.
  codigos.Verifica(qryCRE, LeTexto(u"EMP_CODIGO"));
}

String TdmdVtContasaReceber::TextoAuditoria(const String& Observacao) {
  return TTextoAuditoria()
      .Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", GetCodigo())
      .Campo(u"DOCUMENTO", GetDocumento())
      .Linha(Observacao)
      .Texto();
}

// Runs in stages that depend on each other: revenue and registry checks, the code, taxes and
// totals, the comparison of the sums, then the write and the export. The refusals it raises itself
// come before SalvaComoUmaUnidade, so they leave the stored receivable and its children as they
// were, though columns already set in the current row keep their new values.
void TdmdVtContasaReceber::Post() {
  // Its checks and its save cover every apportionment row, whatever a set Find left shown.
  fRateiosaReceber->MostraTodas();
  TDadosCliente cliente;
  CarregaDadosCliente(LeTexto(u"EMP_CODIGO"), GetCodigoCliente(), cliente);
  TSituacaoLegislacao legislacao;
  // The general PIS, COFINS and CSLL rates are loaded for the server's date, not for the
  // receivable's issue date.
  CarregaSituacaoLegislacao(legislacao, DataHoraServidor(true));

  // Revenue and result centre live either on the receivable or in its apportionment.
  bool rateado = false;
  // One apportionment row is enough to make the receivable an apportioned one.
  PercorreLinhas(fRateiosaReceber->qryRRR, GetCodigo(), [&] { rateado = true; });
  if (!rateado) {
    // The code escaped as a code without its row shows: all of the sentence before the "|".
    if (Natureza(GetReceita()) != u"E")
      throw Exception(u"Receita " + EscapeControlCharacters(GetReceita(), u"|") + u" não possui natureza de entrada.");
  } else {
    // Emptied before VerificaCadastros, so a result centre left from before the apportionment is
    // not looked up, and before the sums, where an empty revenue makes the apportionment's total
    // be compared.
    Campo(u"CRD_CODIGO")->Clear();
    Campo(u"CRS_CODIGO")->Clear();
  }

  // Must come before SequencialNeeded, so that a refused receivable has not drawn a code.
  VerificaCadastros();
  RenovaCodigoTomado();
  SequencialNeeded();
  // Read only now, because a new receivable may have got its code on the line before; the walks
  // below compare each child row with this value, and the export key carries it.
  const String codigo = GetCodigo();

  // Services: their totals first, so each row's share of the document's ISS deduction is its
  // part of the final total and the shares add up to the deduction.
  TNqQuery* servicos = fServicosaReceber->qrySCR;
  double totalServicos = 0, totalDescontos = 0;
  PercorreLinhas(servicos, codigo, [&] {
    totalServicos += servicos->FieldByName(u"VALOR")->AsFloat();
    totalDescontos += servicos->FieldByName(u"DESCONTOINCONDICIONAL")->AsFloat();
  });
  double pis = 0, cofins = 0, csll = 0, iss = 0;
  TDadosServico servico;
  TDadosModalidade modalidade;
  // PrimeiraLinha moves the query, so the host's row is remembered here. The empty bookmark of a
  // closed or empty query is never used, as PrimeiraLinha then returns false.
  const TBytes posicaoServicos = servicos->Active() && !servicos->IsEmpty() ? servicos->Bookmark() : TBytes();
  if (PrimeiraLinha(servicos, codigo)) {
    // One service and one modality serve every row: those of the first.
    CarregaDadosServico(LeTexto(u"EMP_CODIGO"), servicos->FieldByName(u"SER_CODIGO")->AsString(), servico);
    CarregaDadosModalidade(LeTexto(u"EMP_CODIGO"), servicos->FieldByName(u"MDS_CODIGO")->AsString(), modalidade);
    // Put back before the next walk: PercorreLinhas returns to the row it started from, which
    // would otherwise be the first service and not the host's.
    servicos->SetBookmark(posicaoServicos);
  }
  // Withholding needs a client with a 14-character CNPJ (a CPF has 11) and the flag set in both
  // the service and the modality. Without service rows the outcome does not matter, since the loop
  // that uses it visits none.
  const bool retemContribuicoes =
      cliente.CNPJCPF.size() == 14 && servico.PISCOFINSCSLL == 1 && modalidade.PISCOFINSCSLL == 1;
  const bool deducaoPorServico = ConfiguracaoEmpresaLigada(u"DeducaoISSServico");
  const double deducaoDocumento = LeReal(u"DEDUCAOBASEISS");
  PercorreLinhas(servicos, codigo, [&] {
    const double valor = servicos->FieldByName(u"VALOR")->AsFloat();
    if (retemContribuicoes) {
      // A client with its own rates uses them for all three contributions in place of the
      // legislation's. A service of 1000 at a rate of 3 adds 30.
      const bool diferenciado = cliente.PISDiferenciado == 1;
      pis += valor * (diferenciado ? cliente.PIS : legislacao.AliqPIS) / 100;
      cofins += valor * (diferenciado ? cliente.COFINS : legislacao.AliqCOFINS) / 100;
      csll += valor * (diferenciado ? cliente.CSLL : legislacao.AliqCSL) / 100;
    }
    const double deducao = deducaoPorServico ? servicos->FieldByName(u"DEDUCAOISS")->AsFloat() : 0;
    // The document's deduction is spread by value: 90 over services of 200 and 100 gives 60 and
    // 30. The total may still be zero at this point, hence DivisaoSegura. With the setting off,
    // both the row's deduction and its share are 0.
    const double parte = deducaoPorServico ? deducaoDocumento * DivisaoSegura(valor, totalServicos) : 0;
    // The row's own deduction comes off here and its share inside CalculaISS: 1000 with a
    // deduction of 200 and a share of 60 is taxed on 740, so 37 at a rate of 5. The rate follows
    // each row's service and modality, while the two flags are those of the first row.
    iss += CalculaISS(servicos->FieldByName(u"SER_CODIGO")->AsString(),
                      servicos->FieldByName(u"MDS_CODIGO")->AsString(), valor - deducao, parte, servico.ISS,
                      modalidade.ISS);
  });
  // A positive value the host set stands.
  if (GetPIS() <= 0) GravaTotal(u"PIS", pis, u"PIS", u"Post", u"the services' PIS");
  // A positive amount stored by an earlier save counts as set too: changing the services does not
  // recompute it unless the host first puts it back to zero.
  if (GetCOFINS() <= 0) GravaTotal(u"COFINS", cofins, u"COFINS", u"Post", u"the services' COFINS");
  if (GetCSLL() <= 0) GravaTotal(u"CSL", csll, u"CSLL", u"Post", u"the services' CSLL");
  if (GetISS() <= 0) GravaTotal(u"ISS", iss, u"ISS", u"Post", u"the services' ISS");

  TNqQuery* itens = fItensaReceber->qryICR;
  double totalItens = 0;
  PercorreLinhas(itens, codigo, [&] {
    // An item's VALOR is a unit price here, so it is multiplied by the quantity; a service's VALOR
    // is taken as it stands.
    totalItens += itens->FieldByName(u"QUANTIDADE")->AsFloat() * itens->FieldByName(u"VALOR")->AsFloat();
  });
  TNqQuery* rateios = fRateiosaReceber->qryRRR;
  double totalRateios = 0;
  PercorreLinhas(rateios, codigo, [&] { totalRateios += rateios->FieldByName(u"VALOR")->AsFloat(); });
  // Plain, cheque and card instalments (cancelled ones too).
  double totalVencimentos = 0;
  bool antesDaEmissao = false;
  // The three kinds of instalment share the column names VALOR and DTVENC, so one walk serves them
  // and their values fall into a single total.
  for (TNqQuery* vencimentos :
       {fVencimentosaReceber->qryVDR, fVencimentosChequesaReceber->qryVHR, fVencimentosCartoesaReceber->qryVCR})
    PercorreLinhas(vencimentos, codigo, [&] {
      totalVencimentos += vencimentos->FieldByName(u"VALOR")->AsFloat();
      // Only noted during the walk, because the company's setting below decides whether it refuses
      // the save. SetEmissao stores the date without its time, so an instalment due on the issue
      // day itself is not earlier.
      antesDaEmissao = antesDaEmissao || vencimentos->FieldByName(u"DTVENC")->AsDateTime() < GetEmissao();
    });

  if (ConfiguracaoEmpresaLigada(u"CREVencAntEmis") && antesDaEmissao)
    throw Exception(u"Existe vencimento com data anterior à data de emissão do Contas a Receber.");
  // Concerns a receivable that is not apportioned, since an apportioned one has had its own centre
  // cleared. A centre that has others beneath it cannot be used.
  if (!GetCentroResultados().empty() && PossuiFilhos(EmpresaDaSessao(), GetCentroResultados(), u"CRS", 0))
    throw Exception(u"Centro de Resultados possui filhos. Não pode ser utilizado para o Contas a Receber!");

  // Has to follow the four tax writes above: it reads the record, so computed amounts and those
  // the host set count alike. IRRF and INSS are not calculated in this module and enter as they
  // stand in the row.
  const double totalImpostos = GetISS() + GetIRRF() + GetPIS() + GetINSS() + GetCOFINS() + GetCSLL();
  GravaTotal(u"DESCONTOINCONDICIONAL", totalDescontos, u"DescontoIncondicional", u"Post",
             u"the services' discounts");
  // Each save rewrites VALOR from the rows, so a value read before Post may be out of date.
  GravaTotal(u"VALOR", totalServicos + totalItens, u"Valor", u"Post", u"the services and items");

  // An apportioned receivable comes here because its revenue and centre were cleared. One without
  // apportionment whose centre is blank comes too, and its zero total refuses it: 500 in services
  // against 0. Comparing at two decimals keeps tiny floating-point differences from refusing a
  // right sum.
  if ((GetReceita().empty() || GetCentroResultados().empty()) &&
      CompareRounded(2, totalServicos + totalItens, totalRateios) != 0)
    throw Exception(u"Totalização dos valores das receitas não corresponde ao valor do documento.\r"
                    u"Total dos rateios: " + FloatToStr(totalRateios) + u"\rTotal dos serviços: " +
                    FloatToStr(totalServicos) + u"\rTotal dos Itens: " + FloatToStr(totalItens));
  // Instalments carry what the client pays after the taxes: services of 1000 with 50 of taxes need
  // instalments adding up to 950.
  if (CompareRounded(2, totalServicos + totalItens, totalVencimentos + totalImpostos) != 0)
    throw Exception(u"Soma dos serviços/itens difere da soma dos vencimentos (descontado os impostos).\r"
                    u"TotalServicos + Total Itens = TotalVencimentos + Impostos \r" +
                    FloatToStr(totalServicos) + u" + " + FloatToStr(totalItens) + u" = " +
                    FloatToStr(totalVencimentos) + u" + " + FloatToStr(totalImpostos));
  // With no services, items, instalments or taxes the comparisons above pass as 0 = 0, so an empty
  // receivable is stopped here.
  if (totalServicos + totalItens <= 0) throw Exception(u"Valor dos serviços/itens do Contas a Receber está zerado.");

  // The key and the establishment are copied before the write, so the export does not depend on
  // where qryCRE stands afterwards.
  const std::vector<Variant> chave{Variant(LeTexto(u"EMP_CODIGO")), Variant(codigo)};
  const String estabelecimento = GetEstabelecimento();
  SalvaComoUmaUnidade(qryCRE, [this] {
    MoveAuditoriasDoCodigo();
    // Filled only when null, so an origin already given, by the host or by an earlier save, stays.
    if (Campo(u"TIPOGERACAO")->IsNull()) SetTipoGeracao(u"M");
    GravaTotal(u"PISCOFINSCSL", GetPIS() + GetCOFINS() + GetCSLL(), u"PISCOFINSCSL", u"Post", u"PIS, COFINS and CSLL");
    // The gross value adds the discounts back: services of 900 with discounts of 100 are stored as
    // VALOR 900 and VALORBRUTO 1000.
    GravaTotal(u"VALORBRUTO", GetValor() + GetDescontoIncondicional(), u"ValorBruto", u"Post",
               u"the value and the discount");
    qryCRE->Post();
    // The receivable's row must be posted to the cache before this applies it. It leads the list,
    // ahead of the rows that carry its code.
    AplicaEConfirma({qryCRE, fVencimentosaReceber->qryVDR, fVencimentosChequesaReceber->qryVHR,
                     fVencimentosCartoesaReceber->qryVCR, fServicosaReceber->qrySCR, fItensaReceber->qryICR,
                     fRateiosaReceber->qryRRR});
    // The commissions (qryCSR) are not in the list above; the service module's ConfirmaCache
    // writes them, inside the same unit as the rows they hang from.
    fServicosaReceber->ConfirmaCache();
    fItensaReceber->ConfirmaCache();
    fRateiosaReceber->ConfirmaCache();
    // Written inside the unit, so the audit entry belongs to the same save as the data it
    // describes.
    GravaAuditoria(u"CRE", Intencao, GetCodigo(), TextoAuditoria(ObservacaoAuditoria(Intencao)));
  });

  // Placed after the unit, so an exception from the save skips the export.
  ExportaAposSalvar(chave, estabelecimento, tolCRE);
}

void TdmdVtContasaReceber::Delete() {
  Intencao = u"E";
  // Copied now because the audit entry is written during the deletion, when the current row can no
  // longer be relied on for it.
  const String codigo = GetCodigo();
  VerificaSelecionado(qryCRE);
  if (TotalBaixas() != 0) throw Exception(u"Contas a Receber já possui baixas. Não pode ser excluído.");
  // Composed while the receivable is still the current row, since TextoAuditoria reads its code
  // and document from there.
  const String texto = TextoAuditoria(u"Excluído através da DARuz.dll");
  // Comes before the deletion because the key and the establishment are read from the current row,
  // and after the settlement test, so a refused deletion leaves the accounting postings in place.
  RemovePostingsFromAccounting(*Conexao(), {Variant(LeTexto(u"EMP_CODIGO")), Variant(codigo)}, GetEstabelecimento(),
                               tolCRE);

  // The audit entry is written as part of the deletion's unit, from the two strings saved above.
  ExcluiComoUmaUnidade(qryCRE, {}, [&] { GravaAuditoria(u"CRE", u"E", codigo, texto); });
  // The children follow the current record.
  AbreFilhos();
}

// ---- columns

String TdmdVtContasaReceber::GetCodigo() { return LeTexto(u"CODIGO"); }
String TdmdVtContasaReceber::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtContasaReceber::SetEstabelecimento(const String& Value) { GravaCodigo(u"EST_CODIGO", Value); }
String TdmdVtContasaReceber::GetCentroResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtContasaReceber::SetCentroResultados(const String& Value) {
  // Trailing blanks go first, so a value of spaces alone arrives empty and does not pass Post's
  // tests for an empty centre as if one were given.
  GravaCodigoOuNulo(u"CRS_CODIGO", TrimTrailingSpaces(Value));
}

String TdmdVtContasaReceber::GetCliente() {
  // Returns the client's CNPJ or CPF, not its code. It goes through the stored receivable, so one
  // not saved yet gives an empty string, and a client changed in the current row shows only after
  // Post; GetCodigoCliente reads the row itself.
  const std::unique_ptr<TNqQuery> query = QueryNaConexao(
      u"select CLI.CNPJCPF from CLI left join CRE on CLI.EMP_Codigo = CRE.EMP_Codigo and CLI.Codigo = "
      u"CRE.CLI_Codigo where CRE.EMP_Codigo = :EMP_Codigo and CRE.Codigo = :CRE_Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"CRE_Codigo")->SetAsString(GetCodigo());
  query->Open();
  return query->Eof() ? String() : query->Fields()->GetField(0)->AsString();
}

void TdmdVtContasaReceber::SetCliente(const String& CNPJCPF) {
  // The opposite way: finds the client by CNPJ or CPF within the company and stores its code. When
  // none matches it throws before touching the row, so the previous client stays.
  const std::unique_ptr<TNqQuery> query =
      QueryNaConexao(u"select Codigo from CLI where EMP_Codigo = :EMP_Codigo and CNPJCPF = :CNPJCPF");
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"CNPJCPF")->SetAsString(CNPJCPF);
  query->Open();
  if (query->Eof()) throw Exception(u"Cliente não encontrado.");
  GravaCodigo(u"CLI_CODIGO", query->Fields()->GetField(0)->AsString());
}

String TdmdVtContasaReceber::GetCodigoCliente() { return LeTexto(u"CLI_CODIGO"); }
void TdmdVtContasaReceber::SetCodigoCliente(const String& Value) { GravaCodigo(u"CLI_CODIGO", Value); }
String TdmdVtContasaReceber::GetReceita() { return LeTexto(u"CRD_CODIGO"); }
void TdmdVtContasaReceber::SetReceita(const String& Value) {
  // Trimmed for the same reason as the result centre; Post tests the revenue for emptiness too.
  GravaCodigoOuNulo(u"CRD_CODIGO", TrimTrailingSpaces(Value));
}
String TdmdVtContasaReceber::GetDocumento() { return LeTexto(u"DOCUMENTO"); }
void TdmdVtContasaReceber::SetDocumento(const String& Value) { GravaTexto(u"DOCUMENTO", Value); }
String TdmdVtContasaReceber::GetTipoGeracao() { return LeTexto(u"TIPOGERACAO"); }
void TdmdVtContasaReceber::SetTipoGeracao(const String& Value) { GravaTexto(u"TIPOGERACAO", Value); }
TDateTime TdmdVtContasaReceber::GetEmissao() { return LeData(u"DTEMISSAO"); }

void TdmdVtContasaReceber::SetEmissao(TDateTime Value) {
  GravaData(u"DTEMISSAO", DateOnly(Value));
  // The month is derived from the issue date only while it is blank, so one the host chose, or one
  // set by an earlier issue date, survives a later change of date.
  if (IsBlank(GetMesAno())) SetMesAno(DateToYearMonth(Value));
}

double TdmdVtContasaReceber::GetValor() { return LeReal(u"VALOR"); }
double TdmdVtContasaReceber::GetISS() { return LeReal(u"ISS"); }
void TdmdVtContasaReceber::SetISS(double Value) { GravaReal(u"ISS", Value); }
double TdmdVtContasaReceber::GetIRRF() { return LeReal(u"IRRF"); }
void TdmdVtContasaReceber::SetIRRF(double Value) { GravaReal(u"IRRF", Value); }
double TdmdVtContasaReceber::GetINSS() { return LeReal(u"INSS"); }
void TdmdVtContasaReceber::SetINSS(double Value) { GravaReal(u"INSS", Value); }
double TdmdVtContasaReceber::GetPIS() { return LeReal(u"PIS"); }
void TdmdVtContasaReceber::SetPIS(double Value) { GravaReal(u"PIS", Value); }
double TdmdVtContasaReceber::GetCOFINS() { return LeReal(u"COFINS"); }
void TdmdVtContasaReceber::SetCOFINS(double Value) { GravaReal(u"COFINS", Value); }
double TdmdVtContasaReceber::GetCSLL() { return LeReal(u"CSL"); }
void TdmdVtContasaReceber::SetCSLL(double Value) { GravaReal(u"CSL", Value); }
double TdmdVtContasaReceber::GetDescontoIncondicional() { return LeReal(u"DESCONTOINCONDICIONAL"); }
std::int32_t TdmdVtContasaReceber::GetExportaXW() { return LeInteiro(u"EXPORTAXW"); }
void TdmdVtContasaReceber::SetExportaXW(std::int32_t Value) { GravaInteiro(u"EXPORTAXW", Value); }
String TdmdVtContasaReceber::GetOBS() { return LeTexto(u"OBS"); }
void TdmdVtContasaReceber::SetOBS(const String& Value) { GravaTexto(u"OBS", Value); }
String TdmdVtContasaReceber::GetMesAno() { return LeTexto(u"MESANOCOMP"); }
void TdmdVtContasaReceber::SetMesAno(const String& Value) { GravaTexto(u"MESANOCOMP", Value); }

// ---- children

IPtr<IVencimentosaReceber> TdmdVtContasaReceber::GetVencimentosaReceber() {
  // Hands out the module's own child and not a copy, so rows the host edits through it are the
  // ones Post checks, totals and saves. The other getters below do the same.
  return IPtr<IVencimentosaReceber>(fVencimentosaReceber);
}
IPtr<IVencimentosChequesaReceber> TdmdVtContasaReceber::GetVencimentosChequesaReceber() {
  return IPtr<IVencimentosChequesaReceber>(fVencimentosChequesaReceber);
}
IPtr<IVencimentosCartoesaReceber> TdmdVtContasaReceber::GetVencimentosCartoesaReceber() {
  return IPtr<IVencimentosCartoesaReceber>(fVencimentosCartoesaReceber);
}
IPtr<IServicosaReceber> TdmdVtContasaReceber::GetServicosaReceber() {
  return IPtr<IServicosaReceber>(fServicosaReceber);
}
IPtr<IItensaReceber> TdmdVtContasaReceber::GetItensaReceber() { return IPtr<IItensaReceber>(fItensaReceber); }
IPtr<IRateiosaReceber> TdmdVtContasaReceber::GetRateiosaReceber() { return IPtr<IRateiosaReceber>(fRateiosaReceber); }
