/*
 * Turns money settlements of receivable instalments into postings for the accounting export. The
 * reader runs the filter's select and, for each row, works out the amounts, looks up the accounts
 * and the financial posting, and splits the settlement over the receivable's revenue allocations.
 * The generator then writes customer, money, charge and tax legs from the finished provision. The
 * discount analysis made while reading decides amounts and sides in the legs, so a change to one
 * has to be checked against the other. The reader also reuses its own filter for the allocations,
 * which changes the filter's key fields as it goes.
 */
#include "accounting_export/VtGeradorBVD.h"

#include <cmath>
#include <memory>

#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtHistoricoPadrao.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

// The value as the converter formats it (two decimals), read back.
double Formatado(double valor) {
  // Used for running sums, so that a remainder completes the amounts as they look at two decimals:
  // 33.3333 counts as 33.33.
  return TConversorDeDados::ConverteValorToFloat(TConversorDeDados::FormataFloat(valor));
}

}  // namespace

// ---- provision

void TProvisaoBVD::AtualizaValoresImpostos() {
  // The base call comes first because the line below uses the ValorLiquidoCRE of its
  // apportionment. This path leaves TipoMovimento "" and ValorDesconto 0, which the leg code
  // treats as no discount movement.
  TProvisaoBaixasCRE::AtualizaValoresImpostos();
  ValorLancamento = (Renegociado ? CRR_Desconto : 0) + ValorLiquidoCRE + Juros + Multa;
}

void TProvisaoBVD::AtualizaValoresDescontos() {
  String movimento = u"N";
  const double dado = ValorCombinado(Desconto, CRR_Desconto);
  // The instalment's expected discount is scaled to the part being settled: 500 paid on an
  // instalment of 1000 with 100 expected gives 50. A given discount of 80 then yields "D" with 30,
  // and one of 20 yields "C" with 30.
  const double previsto = DivisaoSegura(Valor, Venc_Valor) * VDR_Desconto;
  double diferenca = 0;
  // Amounts of money: equal at cents is equal.
  const int comparacao = CompareRounded(2, dado, previsto);
  if (comparacao > 0) {
    movimento = u"D";
    diferenca = dado - previsto;
  } else if (comparacao < 0) {
    movimento = u"C";
    diferenca = previsto - dado;
  } else if (dado != 0) {
    // When both agree, the side stays "N" and the field holds the whole discount, not a
    // difference. Code that reads ValorDesconto has to look at TipoMovimento first.
    diferenca = dado;
  }
  ValorLancamento = (Renegociado ? CRR_Desconto : 0) + Valor + Juros + Multa;
  // Under this setting the smaller of the two discounts comes off. For 500 settled with 50
  // expected, a given 80 leaves 450 and a given 20 leaves 480, which is what each side of the
  // posting adds up to when there are no charges.
  if (ConfiguracaoEmpresaLigada(u"ENVIADESCPREVISTO")) {
    if (movimento == u"D") ValorLancamento -= previsto;
    if (movimento == u"C") ValorLancamento -= dado;
  }
  ValorDesconto = diferenca;
  ValorDescBaixa = dado;
  TipoMovimento = movimento;
}

void TProvisaoBVD::RateiaValores() {
  // The money received uses the discount really given, while the renegotiated credit uses only the
  // CRR amounts. The latter is the same formula as the single customer leg of a renegotiated
  // receivable.
  const double recebido = Valor + Juros + Multa - Desconto;
  const double renegociado = Valor - CRR_Multa - CRR_Juros + CRR_Desconto;
  double somaPrincipal = 0, somaRecebido = 0, somaRenegociado = 0;
  const int n = ListaRateios.Count();
  for (int i = 0; i < n; ++i) {
    TRateioBVD& r = *ListaRateios.Items(i);
    // The last allocation takes what is left, which also absorbs allocations that do not add up to
    // CRE_Valor. 100 over three equal allocations counts 33.33 twice and leaves 33.34. A single
    // allocation gets everything without a division, and an empty list is left alone.
    if (i == n - 1) {
      r.ValorRateado = Valor - somaPrincipal;
      r.ValorRateadoCON = recebido - somaRecebido;
      r.ValorRateadoCRR = renegociado - somaRenegociado;
      break;
    }
    const double fator = DivisaoSegura(r.RRR_Valor, CRE_Valor);
    // The share is stored unrounded; only the sums below are taken at cents.
    r.ValorRateado = Valor * fator;
    r.ValorRateadoCON = fator * recebido;
    r.ValorRateadoCRR = fator * renegociado;
    somaPrincipal += Formatado(r.ValorRateado);
    somaRecebido += Formatado(r.ValorRateadoCON);
    somaRenegociado += Formatado(r.ValorRateadoCRR);
  }
}

// ---- filter

TFiltroBVD::TFiltroBVD() {
  NomeTabela = u"BVD";
  NomeTabelaPai = u"CRE";
  CampoData = u"Data";
  TabelaVenc = u"VDR";
}

TParametrosConsulta TFiltroBVD::ParametrosChave() const {
  // An empty result means that no key was chosen. Sequencial_Vencimento is not tested, so a 0
  // there is bound as it stands.
  if (IsBlank(Codigo_Pai) || Sequencial == 0) return {};
  return {{u"Codigo_Pai", Codigo_Pai},
          {u"Sequencial_Vencimento", IntToStr(Sequencial_Vencimento)},
          {u"Sequencial", IntToStr(Sequencial)}};
}

String TFiltroBVD::GetSQLProvisaoBVD() const {
  // The fixed conditions and the company clause guarantee a non-blank start, so AdicionaFiltro
  // puts "and" before each further clause.
  String where = u"BVD.DtCancel is Null and BVD.Valor <> 0 and " + GetFiltroEmpresa();
  AdicionaFiltro(where, GetFiltroEstabelecimentoPai());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetFiltroJaExportado());
  // The markers are added under the very condition that yields their values. Changing one without
  // the other would leave markers unbound or values without a marker.
  if (!ParametrosChave().empty())
    AdicionaFiltro(where, u" BVD.VDR_CRE_CODIGO = :Codigo_Pai and BVD.VDR_SEQUENCIAL = :Sequencial_Vencimento and "
                          u"BVD.SEQUENCIAL = :Sequencial");
  // The final order by goes by position, so the first three columns have to stay receivable,
  // instalment and settlement number. The reader finds its fields by name, which makes the aliases
  // part of the contract too.
  return u"select DISTINCT BVD.VDR_CRE_CODIGO, BVD.VDR_Sequencial, BVD.Sequencial, BVD.Data, BVD.Valor,\r\n"
         u"       BVD.Desconto, BVD.Juros, BVD.Multa,\r\n"
         u"       (select V.Titulo from VDR V where V.EMP_Codigo = BVD.EMP_Codigo and\r\n"
         u"          V.CRE_Codigo = BVD.VDR_CRE_Codigo and V.Sequencial = BVD.VDR_Sequencial and\r\n"
         u"          V.DtCancel is null) as Titulo,\r\n"
         u"       (select TDC.Nome from TDC left join VDR V on V.EMP_Codigo = TDC.EMP_Codigo and\r\n"
         u"          TDC.Codigo = V.TDC_Codigo where V.EMP_Codigo = BVD.EMP_Codigo and\r\n"
         u"          V.CRE_Codigo = BVD.VDR_CRE_Codigo and V.Sequencial = BVD.VDR_Sequencial and\r\n"
         u"          V.DtCancel is null) as TDC_Nome,\r\n"
         u"       CRE.CLI_CODIGO, CRE.EST_CODIGO as EstCRE, CRE.CRS_Codigo, CRE.Documento, CLI.Nome as CLI_Nome,\r\n"
         u"       CRE.HIS_Codigo, CRE.Renegociado, CRE.VALOR as CRE_VALOR, CRE.PIS, CRE.COFINS, CRE.CSL as CSLL,\r\n"
         u"       CRE.IRRF, CRE.ISS, CRE.INSS, CRE.VALORICMSSUBST, CRE.VALORIPI, VDR.Desconto as VDR_Desconto,\r\n"
         u"       (select Sum(V.Desconto) from VDR V where V.EMP_Codigo = CRE.EMP_Codigo and\r\n"
         u"          V.CRE_codigo = CRE.Codigo and V.DtCancel is null and\r\n"
         u"          V.Sequencial = BVD.VDR_Sequencial) as TotVDR_Desconto,\r\n"
         u"       (select Sum(V.Desconto) from VDR V where V.EMP_Codigo = CRE.EMP_Codigo and\r\n"
         u"          V.CRE_codigo = CRE.Codigo and V.DtCancel is null) as CRE_Desconto,\r\n"
         u"       VDR.Valor as VDR_Valor,\r\n"
         u"       (select Sum(CRR.Desconto) from CRR where CRR.EMP_Codigo = CRE.EMP_Codigo and\r\n"
         u"          CRR.CRE_Destino = CRE.Codigo and CRR.VDR_Destino = BVD.VDR_Sequencial) as CRR_Desconto,\r\n"
         u"       (select Sum(CRR.Juros) from CRR where CRR.EMP_Codigo = CRE.EMP_Codigo and\r\n"
         u"          CRR.CRE_Destino = CRE.Codigo and CRR.VDR_Destino = BVD.VDR_Sequencial) as CRR_Juros,\r\n"
         u"       (select Sum(CRR.Multa) from CRR where CRR.EMP_Codigo = CRE.EMP_Codigo and\r\n"
         u"          CRR.CRE_Destino = CRE.Codigo and CRR.VDR_Destino = BVD.VDR_Sequencial) as CRR_Multa,\r\n"
         u"       CRE.EXPLANUNICO, CRE.CRD_CODIGO" +
         GetCampoOBSCRE() +
         u"\r\nfrom BVD\r\n"
         u"  left join CRE on CRE.EMP_Codigo = BVD.EMP_Codigo and CRE.Codigo = BVD.VDR_CRE_Codigo\r\n"
         u"  left join CLI on CRE.EMP_Codigo = CLI.EMP_Codigo and CRE.CLI_Codigo = CLI.Codigo\r\n"
         u"  left join VDR on VDR.EMP_Codigo = BVD.EMP_Codigo and VDR.CRE_codigo = BVD.VDR_CRE_codigo and\r\n"
         u"    VDR.Sequencial = BVD.VDR_Sequencial\r\n"
         u"where " + where + u" order by 1, 2, 3 ";
}

// ---- reader

void TConsultaDadosBVD::PopulaListaProvisoesBVD(TListaProvisoesBVD& Lista) {
  // Text and parameters are built once, before the first row, so the changes PopulaRateios makes
  // to the filter do not disturb this walk. Set the filter's key again before another read, as it
  // ends on the last provision's values.
  PercorreRegistros(fFiltroBVD.GetSQLProvisaoBVD(), fFiltroBVD.ParametrosChave(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoBVD>();
    TProvisaoBVD& p = *provisao;
    LeCamposBaixaCRE(q, p, u"VDR");
    LeEncargosBaixaCRE(q, p);
    p.Venc_Valor = Numero(q, u"VDR_Valor");
    p.TDC_Nome = Texto(q, u"TDC_Nome");
    p.Multa = Numero(q, u"Multa");
    p.VDR_Desconto = Numero(q, u"VDR_Desconto");
    p.TotVDR_Desconto = Numero(q, u"TotVDR_Desconto");
    p.CRE_Desconto = Numero(q, u"CRE_Desconto");

    // The order matters from here on: the amounts need the fields read above, and the
    // apportionment needs the allocations that PopulaRateios loads. Only one of the two amount
    // methods runs for a provision.
    VerificaAdiantamento(p);
    if (p.ComposicaoImpostos())
      p.AtualizaValoresImpostos();
    else
      p.AtualizaValoresDescontos();
    TMapeamentoContabil::PopulaContasContabeisBaixasCRE(p);
    PopulaLANHist(p);
    PopulaRateios(p);
    p.RateiaValores();
    Lista.Add(provisao.release());
  });
}

void TConsultaDadosBVD::VerificaAdiantamento(TProvisaoBVD& Provisao) {
  // A count without grouping returns one row even when nothing matches, so the flag is set to true
  // or false in either case.
  PercorreRegistros(u"select count(BVD_VDR_Sequencial) as Quantidade from ACD where EMP_Codigo = :Empresa and "
                    u"CRE_Codigo = :Codigo and BVD_VDR_Sequencial = :Vencimento and BVD_Sequencial = :Sequencial",
                    {{u"Empresa", EmpresaSessao()},
                     {u"Codigo", Provisao.CRE_Codigo},
                     {u"Vencimento", IntToStr(Provisao.Venc_Sequencial)},
                     {u"Sequencial", IntToStr(Provisao.Sequencial)}},
                    [&](TNqQuery& q) { Provisao.ExisteAdiantamento = q.FieldByName(u"Quantidade")->AsInteger() > 0; });
}

void TConsultaDadosBVD::PopulaLANHist(TProvisaoBVD& Provisao) {
  // The blank origin leaves out the origin letter test; the link's receivable, instalment and
  // settlement number identify the posting. The text stays the same between provisions and only
  // the bound values change.
  LeLANHist(fFiltroBVD.GetSQLLancamentosBaixa(u"", u" and ORL.CRE_CODIGO = :Codigo and ORL.BVD_VDR_SEQUENCIAL = "
                                                   u":Vencimento and ORL.BVD_SEQUENCIAL = :Sequencial"),
            {{u"Codigo", Provisao.CRE_Codigo},
             {u"Vencimento", IntToStr(Provisao.Venc_Sequencial)},
             {u"Sequencial", IntToStr(Provisao.Sequencial)}},
            Provisao.LANHist, u"CRE_Codigo", u"BVD_VDR_Sequencial", u"BVD_Sequencial");
}

void TConsultaDadosBVD::PopulaRateios(TProvisaoBVD& Provisao) {
  fFiltroBVD.Sequencial_Vencimento = Provisao.Venc_Sequencial;
  fFiltroBVD.Codigo_Pai = Provisao.CRE_Codigo;
  PercorreRegistros(fFiltroBVD.GetParametroRateiosVencimento(),
                    {{u"Sequencial_Vencimento", IntToStr(Provisao.Venc_Sequencial)},
                     {u"Codigo_Pai", Provisao.CRE_Codigo}},
                    [&](TNqQuery& q) {
                      // The list owns the allocation before its fields are read, so nothing leaks
                      // if a read throws. The account lookup comes last because it works from the
                      // codes just read.
                      auto* rateio = Provisao.ListaRateios.Add(new TRateioBVD);
                      rateio->EST_Codigo = Texto(q, u"EST_CODIGO");
                      rateio->CRD_Codigo = Texto(q, u"CRD_CODIGO");
                      rateio->CRS_Codigo = Texto(q, u"CRS_CODIGO");
                      rateio->RRR_Valor = Numero(q, u"RRR_VALOR");
                      rateio->VDR_Valor = Numero(q, u"VALOR_VENC");
                      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
                    });
}

// ---- postings

void TGeradorBVD::PopulaListaLancamentos(TListaLancamentos& aListaLancamentos) {
  fConsultaDados.PopulaListaProvisoesBVD(fListaProvisoes);
  // The loop covers the whole list, including provisions from an earlier call, so the list has to
  // be emptied before a second run. Each posting joins the output before it is filled, so an
  // exception leaves the unfinished one there.
  for (int i = 0; i < fListaProvisoes.Count(); ++i) {
    TLancamento& lan = *aListaLancamentos.Add(new TLancamento);
    Lancamento(*fListaProvisoes.Items(i), lan);
  }
}

void TGeradorBVD::Lancamento(TProvisaoBVD& p, TLancamento& lan) {
  // TDC_Nome is passed explicitly because it is declared in TProvisaoBVD and the base's own field
  // stays empty.
  PreparaLancamentoBaixa(lan, p, tolBVD, u"HPBVD", p.TDC_Nome);

  TListaCompLan& partidas = lan.ListaCompLan;
  const bool provisao = p.ModoProvisao();
  const bool simples = TProvisaoBaixasCRE::ValorSimples();
  const bool previsto = ConfiguracaoEmpresaLigada(u"ENVIADESCPREVISTO");
  const bool contaCRS = ConfiguracaoEmpresaLigada(u"CONTACONTABILCRS");
  const bool adiantamento = p.ExisteAdiantamento;
  const int rateios = p.ListaRateios.Count();
  const String& est = p.EST_Contabil;
  const String& crs = p.CRS_Contabil;
  // Finds the customer's account for the allocation's establishment, which can differ from the one
  // held in the provision.
  const auto mapeiaCliente = [&](const TRateioBVD& r, TTipoContaContabil tipo) {
    return TMapeamentoContabil::GetMapeamentoContabil(p.CLI_Codigo, r.EST_Codigo, tipo);
  };

  // Customer legs: credits of the customer (or class, or cost-centre) account, or debits of the
  // advance account when an advance paid the settlement.
  const String movimentoCliente = adiantamento ? u"D" : u"C";
  const String contaClienteUnica = provisao ? p.CRD_ContaContabil : contaCRS ? p.CRS_ContaContabil : p.CLI_ContaContabil;
  if (rateios == 0) {
    double valor;
    // Renegotiation is decided first: Valor 500 with renegotiated interest 20, fine 10 and
    // discount 5 gives 475. The expected-discount case rebuilds the expected share from the
    // analysis: given 80 is 80 - 30, given 20 is 20 + 30, both 50, so the customer gets 450 of
    // 500.
    if (p.Renegociado)
      valor = provisao || !simples ? p.ValorLiquidoCRE : p.Valor - (p.CRR_Juros + p.CRR_Multa - p.CRR_Desconto);
    else if (provisao)
      valor = previsto ? p.ValorLancamento : p.ValorLiquidoCRE;
    else if (!simples)
      valor = p.ValorLiquidoCRE;
    else if (previsto)
      valor = p.Valor - (p.TipoMovimento == u"D"   ? p.ValorDescBaixa - p.ValorDesconto
                         : p.TipoMovimento == u"C" ? p.ValorDescBaixa + p.ValorDesconto
                                                   : 0);
    else
      valor = p.Valor;
    AdicionaPartida(partidas, movimentoCliente, adiantamento ? p.CLI_ContaContabilACL : contaClienteUnica, est, crs,
                    p.HIS_Codigo, u"", 1, valor);
  } else {
    // The expected discount taken off the plain per-allocation legs, apportioned as the principal
    // (the last one the remainder), so the legs add up to the single leg.
    const double descontoPrevisto = p.TipoMovimento == u"D"   ? p.ValorDescBaixa - p.ValorDesconto
                                    : p.TipoMovimento == u"C" ? p.ValorDescBaixa + p.ValorDesconto
                                                              : 0;
    double somaPrevisto = 0;
    for (int i = 0; i < rateios; ++i) {
      const TRateioBVD& r = *p.ListaRateios.Items(i);
      String conta;
      double valor;
      // The shares come ready from RateiaValores. A renegotiated receivable looks up the
      // customer's account for each establishment, others use the provision's; an advance then
      // overrides whichever account was chosen.
      if (p.Renegociado) {
        valor = r.ValorRateadoCRR;
        conta = provisao ? r.CRD_ContaContabil : contaCRS ? r.CRS_ContaContabil : mapeiaCliente(r, tccCLI);
        if (adiantamento) conta = mapeiaCliente(r, tccCLIACL);
      } else {
        valor = r.ValorRateado;
        if (previsto && simples) {
          double parte;
          // An expected discount of 50 over three equal allocations takes 16.67 twice and 16.66
          // last, so exactly 50 comes off in total.
          if (i == rateios - 1) {
            parte = descontoPrevisto - somaPrevisto;
          } else {
            parte = Formatado(descontoPrevisto * DivisaoSegura(r.RRR_Valor, p.CRE_Valor));
            somaPrevisto += parte;
          }
          valor -= parte;
        }
        conta = provisao ? r.CRD_ContaContabil : contaCRS ? r.CRS_ContaContabil : p.CLI_ContaContabil;
        if (adiantamento) conta = p.CLI_ContaContabilACL;
      }
      AdicionaPartida(partidas, movimentoCliente, conta, r.EST_Contabil, r.CRS_Contabil, r.HIS_Codigo, u"", 1, valor);
    }
  }

  // Money received: debits of the financial account, or credits of the customer account when an
  // advance paid the settlement.
  const String movimentoRecebido = adiantamento ? u"C" : u"D";
  // A discount that uses up the whole amount leaves no money to post: Valor 100 with Desconto 100
  // and no charges adds no leg here.
  if (p.Valor + p.Juros + p.Multa - p.Desconto > 0 || p.Valor + p.CRR_Juros + p.Multa - p.Desconto > 0) {
    if (rateios == 0) {
      // With the setting on, the given discount comes off only for "D" or "C". For 500 settled and
      // 50 expected, a given 80 makes 420 here plus a 30 debit of discount, matching the
      // customer's 450; a given 20 makes 480, matching 450 plus a 30 credit.
      const double valor =
          previsto ? p.Valor + p.Juros + p.Multa -
                         (p.TipoMovimento == u"D" || p.TipoMovimento == u"C" ? p.ValorDescBaixa : 0) + p.CRR_Juros +
                         p.CRR_Multa - p.CRR_Desconto
                   : p.Valor + p.Juros + p.Multa - p.Desconto;
      AdicionaPartida(partidas, movimentoRecebido, adiantamento ? p.CLI_ContaContabil : p.LANHist.ContaContabil, est,
                      crs, p.HIS_Codigo, u"", 1, valor);
    } else {
      for (int i = 0; i < rateios; ++i) {
        const TRateioBVD& r = *p.ListaRateios.Items(i);
        // The financial account is mapped again for each allocation's establishment, so one
        // settlement can debit several accounts. The amounts are the shares of the money received,
        // whose last one holds the remainder.
        const String conta = adiantamento ? mapeiaCliente(r, tccCLI)
                                          : TMapeamentoContabil::GetMapeamentoContabil(p.LANHist.CON_Codigo,
                                                                                       r.EST_Codigo, tccCON);
        AdicionaPartida(partidas, movimentoRecebido, conta, r.EST_Contabil, r.CRS_Contabil, r.HIS_Codigo, u"", 1,
                        r.ValorRateadoCON);
      }
    }
  }

  // Charges: leg 2 on the class in the setting, under the financial posting's establishment.
  const auto encargo = [&](const String& movimento, StringView classe, StringView modelo, double valor) {
    AdicionaEncargoBaixa(lan, p, movimento, classe, modelo, p.LANHist.EST_Codigo, p.LANHist.EST_Contabil, valor);
  };
  // Interest and fine are income and are credited, each only when its own or its renegotiated
  // amount is above 0.
  if (p.Juros > 0 || p.CRR_Juros > 0)
    encargo(u"C", u"JUROSAPLICADOS", u"HPJUROSRECEBIDOS", TProvisaoBaixasCRE::ValorCombinado(p.Juros, p.CRR_Juros));
  if (p.Multa > 0 || p.CRR_Multa > 0)
    encargo(u"C", u"MULTA", u"HPMULTAAPLICADA", TProvisaoBaixasCRE::ValorCombinado(p.Multa, p.CRR_Multa));
  // The third test lets an expected discount through even when none was given: with 50 expected
  // and 0 given the analysis says "C" with 50, and that amount is credited.
  if (p.Desconto > 0 || p.CRR_Desconto > 0 || (p.VDR_Desconto > 0 && previsto)) {
    // Without the setting the whole discount is one debit. With it, only the difference to the
    // expected share is posted, on the side the analysis found, since the customer legs have
    // already taken the expected part off.
    if (!previsto) {
      encargo(u"D", u"DESCCONCEDIDO", u"HPDESCCONCEDIDOS",
              TProvisaoBaixasCRE::ValorCombinado(p.Desconto, p.CRR_Desconto));
    } else if ((p.ValorDesconto != p.VDR_Desconto || p.TipoMovimento == u"C") &&
               (p.TipoMovimento == u"D" || p.TipoMovimento == u"C")) {
      // A side other than "D" or "C" (no difference, or no analysis under tax composition) is
      // no movement the service takes: no leg.
      encargo(p.TipoMovimento, u"DESCCONCEDIDO", u"HPDESCCONCEDIDOS", std::fabs(p.ValorDesconto));
    }
  }

  AdicionaImpostosBaixa(lan, p);
}
