/*
 * Computes the amounts, debit or credit sides and cost centres of the provisions from fields
 * filled beforehand. Amounts are split in proportion and rounded to cents, the last allocation
 * absorbing the difference. Company settings are read at each call and decide which taxes and
 * discounts enter a value, so a changed setting changes the next result. The cost-centre getters
 * ask TMapeamentoContabil each time, and each miss can add another line to its error collector.
 * RateiaValorServico and AtualizaValoresImpostos overwrite their own inputs and are meant to run
 * once per object.
 */
#include "accounting_export/VtProvisoesExpXW.h"

#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "framework/system/NqUtils.h"

// ---- receivable

void TServicoCRE::RateiaValorServico(double aValorCRE) {
  const double valor = Valor;
  double soma = 0;
  const int ultimo = ListaRateios.Count() - 1;
  for (int i = 0; i <= ultimo; ++i) {
    TRateioCRE* rateio = ListaRateios.Items(i);
    if (i == ultimo) {
      // Takes the remainder so the parts add up to the service's value: 100.00 of a 300.00
      // receivable with three allocations of 100.00 gives 33.33, 33.33 and 33.34. With a zero
      // aValorCRE the others get 0 and this one the whole value.
      rateio->Valor = valor - soma;
    } else {
      rateio->Valor = RoundFloat(2, DivisaoSegura(valor * rateio->Valor, aValorCRE));
      soma += rateio->Valor;
    }
  }
}

double TProvisaoCRE::GetValorLancamento() const {
  double valor = Valor + ValorIPI + ValorICMSSubst;
  if (ConfiguracaoEmpresaLigada(u"UTILIZARDESCINCOND")) valor += DescontoIncondicional;
  return valor;
}

double TProvisaoCRE::GetValorLiquido() const {
  // The sense of the switches differs: the expected discount is deducted when its switch is on,
  // the withheld taxes when theirs are off. With Valor 1000.00, IRRF 15.00, PIS, COFINS and CSL
  // together 46.50 and all switches off, the net is 938.50.
  double liquido = GetValorLancamento() - ValorISS - ValorINSS -
                   (ConfiguracaoEmpresaLigada(u"ENVIADESCPREVISTO") ? CRE_Desconto : 0.0);
  if (!ConfiguracaoEmpresaLigada(u"EXPIMPCAIXACOMP")) liquido -= ValorIRRF;
  if (!ConfiguracaoEmpresaLigada(u"EXPPISCOFINSCSLLCOMP")) liquido -= ValorPIS + ValorCOFINS + ValorCSL;
  // Cancels the amount that GetValorLancamento added under the same switch: 1000.00 with a
  // discount of 50.00 posts 1050.00, yet the net stays based on 1000.00.
  if (ConfiguracaoEmpresaLigada(u"UTILIZARDESCINCOND")) liquido -= DescontoIncondicional;
  return liquido;
}

String TProvisaoCRE::GetContaContabilDebito() const {
  // Reads a field that PopulaContasContabeisRateio fills under this same switch, so the
  // allocations must be mapped first.
  if (ConfiguracaoEmpresaLigada(u"CONTACONTABILCRS")) return ListaRateios.Items(0)->CRS_ContaContabil;
  return CLI_ContaContabil;
}

String TProvisaoCRE::GetCRS_Contabil() const {
  const TRateioCRE* primeiro = ListaRateios.Items(0);
  return TMapeamentoContabil::GetMapeamentoContabil(primeiro->CRS_Codigo, primeiro->EST_Codigo, tccCRS);
}

String TProvisaoCRE::GetValorLancamentoFormatado() const { return FormataFloatPonto(15, 2, GetValorLancamento()); }

double TProvisaoCRE::GetValorTotalRateios() const {
  double soma = 0;
  for (int i = 0; i < ListaRateios.Count(); ++i) soma += ListaRateios.Items(i)->Valor;
  return soma;
}

// Writes only ValorDebitoRateado and leaves each Valor alone, so it can be repeated, unlike
// RateiaValorServico.
void TProvisaoCRE::RateiaValorLiquido(TListaRateiosCRE& Lista) const {
  const double liquido = GetValorLiquido();
  double soma = 0;
  for (int i = 0; i < Lista.Count(); ++i) {
    TRateioCRE* rateio = Lista.Items(i);
    double parte = RoundFloat(2, DivisaoSegura(liquido * rateio->Valor, Valor));
    soma += parte;
    // Puts the rounding difference on the last allocation: a net of 100.00 over three equal
    // allocations gives 33.33 each, 99.99 in all, and the last becomes 33.34. The divisor above is
    // the provision's Valor, so a list that sums to less also leaves its gap here.
    if (i == Lista.Count() - 1 && liquido != soma) parte += liquido - soma;
    rateio->ValorDebitoRateado = parte;
  }
}

// Copies field by field, so a new field has to be added here by hand. ValorDebitoRateado is left
// out; a clone gets its share from RateiaValorLiquido.
void TClonaObjetos::ClonaRateiosCRE(const TRateioCRE& Origem, TRateioCRE& Destino) {
  Destino.CRE_Codigo = Origem.CRE_Codigo;
  Destino.EST_Codigo = Origem.EST_Codigo;
  Destino.EST_Contabil = Origem.EST_Contabil;
  Destino.CRD_Codigo = Origem.CRD_Codigo;
  Destino.CRD_ContaContabil = Origem.CRD_ContaContabil;
  Destino.CRS_Codigo = Origem.CRS_Codigo;
  Destino.CRS_Contabil = Origem.CRS_Contabil;
  Destino.CRS_ContaContabil = Origem.CRS_ContaContabil;
  Destino.HIS_Codigo = Origem.HIS_Codigo;
  Destino.OBS = Origem.OBS;
  Destino.Valor = Origem.Valor;
}

void TClonaObjetos::ClonaComplemento(const TCompHist& Origem, TCompHist& Destino) {
  Destino.RegistroDados = Origem.RegistroDados;
  Destino.IdentificadorRegistro = Origem.IdentificadorRegistro;
  Destino.CompHist = Origem.CompHist;
}

// ---- payable

String TProvisaoCPG::GetCRS_Contabil() const {
  if (ListaRateios.Count() < 2 || EhComposicaoDeImpostoLancamentoAlancamento()) {
    const TRateioCPG* primeiro = ListaRateios.Items(0);
    return TMapeamentoContabil::GetMapeamentoContabil(primeiro->CRS_Codigo, primeiro->EST_Codigo, tccCRS);
  }
  // The default cost centre is mapped under the provision's own establishment, whereas the branch
  // above uses the allocation's.
  return TMapeamentoContabil::GetMapeamentoContabil(ConfiguracaoEmpresaTexto(u"CRS_PADRAO"), EST_Codigo, tccCRS);
}

bool TProvisaoCPG::UtilizaContaContabilEstoque() const {
  return !IsBlank(ENT_Codigo) && ConfiguracaoEmpresaLigada(u"EXPORTARLANSAIDASALM");
}

bool TProvisaoCPG::EhComposicaoDeImpostoLancamentoAlancamento() const { return !IsBlank(TipoImposto); }

String TProvisaoCPG::GetValorLancamentoFormatado() const { return FormataFloatPonto(15, 2, GetValorLancamento()); }

// ---- financial posting

String TRateioLAN::GetTipoMovimento() const { return Natureza == u"E" ? u"D" : u"C"; }

// Mirrors TRateioLAN: an entry credits here and debits in its allocation, so the two legs balance.
// Anything but "E" counts as an exit, so AtualizaNaturezaEValorLancamento must have set Natureza
// first.
String TProvisaoLAN::GetTipoMovimento() const { return Natureza == u"E" ? u"C" : u"D"; }

String TProvisaoLAN::GetCRS_Contabil() const {
  if (ListaRateios.Count() < 2) {
    const TRateioLAN* primeiro = ListaRateios.Items(0);
    return TMapeamentoContabil::GetMapeamentoContabil(primeiro->CRS_Codigo, primeiro->EST_Codigo, tccCRS);
  }
  return TMapeamentoContabil::GetMapeamentoContabil(ConfiguracaoEmpresaTexto(u"CRS_PADRAO"), EST_Codigo, tccCRS);
}

// Takes the larger side whole, without netting: entries of 100.00 and exits of 30.00 give "E",
// 100.00 and NaturezaUnica false.
void TProvisaoLAN::AtualizaNaturezaEValorLancamento() {
  double entradas = 0, saidas = 0;
  for (int i = 0; i < ListaRateios.Count(); ++i) {
    const TRateioLAN* rateio = ListaRateios.Items(i);
    (rateio->Natureza == u"E" ? entradas : saidas) += rateio->Valor;
  }
  if (CompareRounded(2, entradas, saidas) > 0) {
    Natureza = u"E";
    ValorLancamento = entradas;
  } else {
    Natureza = u"S";
    ValorLancamento = saidas;
  }
  // An empty list passes this test as well, ending as "S" with value 0 and NaturezaUnica true.
  NaturezaUnica = entradas == 0 || saidas == 0;
  ValorTotalNatureza = ValorLancamento;
}

// ---- settlements

void TLANHistBaixas::PopulaDados(const String& aCodigo, const String& aCON_Codigo, const String& aHIS_Codigo,
                                 const String& aHistorico, const String& aCRS_Codigo, const String& aEST_Codigo) {
  Codigo = aCodigo;
  CON_Codigo = aCON_Codigo;
  HIS_Codigo = aHIS_Codigo;
  Historico = aHistorico;
  CRS_Codigo = aCRS_Codigo;
  EST_Codigo = aEST_Codigo;
  // Both lookups read the members just stored, so the assignments must come first.
  ContaContabil = TMapeamentoContabil::GetMapeamentoContabil(CON_Codigo, EST_Codigo, tccCON);
  EST_Contabil = TMapeamentoContabil::GetMapeamentoContabil(EST_Codigo, EST_Codigo, tccEST);
}

String TProvisaoBVP::GetCRS_Contabil() const {
  return TMapeamentoContabil::GetMapeamentoContabil(CRS_Codigo, EST_Codigo, tccCRS);
}

namespace {

// Rounded to cents through the two-decimal text form, as the settlements' amounts are sent.
double Centavos(double valor) { return TConversorDeDados::ConverteValorToFloat(TConversorDeDados::FormataFloat(valor)); }

}  // namespace

void TProvisaoBaixasCRE::AtualizaValoresImpostos() {
  const double base = Centavos(CRE_Valor - ValorISS - ValorINSS + ValorICMSSUBST + ValorIPI);
  // Needs the receivable's full taxes, which are replaced by shares further down; a second call
  // would start from the shares.
  const double liquido = Centavos(CRE_Valor - ValorPIS - ValorCOFINS - ValorCSLL - ValorIRRF - ValorISS - ValorINSS +
                                  ValorICMSSUBST + ValorIPI);
  double percentual = DivisaoSegura(Valor * 100, liquido);
  // The rounding shows in the result: 312.83 of a net of 938.50 is 33.33298...%, which on a base
  // of 1000.00 gives 333.33 unrounded but 333.30 from 33.33%.
  if (Origem != tpbBVD) percentual = Centavos(percentual);
  const double fator = DivisaoSegura(percentual, 100);
  const double bruto = Centavos(fator * base);
  ValorPIS = Centavos(fator * ValorPIS);
  ValorCOFINS = Centavos(fator * ValorCOFINS);
  ValorCSLL = Centavos(fator * ValorCSLL);
  ValorIRRF = Centavos(fator * ValorIRRF);
  ValorLiquidoCRE = bruto;
  // Leaves the gross in ValorLiquidoCRE; the tax shares above are already set.
  if (ModoProvisao()) return;
  if (!ConfiguracaoEmpresaLigada(u"EXPPISCOFINSCSLLCOMP")) ValorLiquidoCRE -= ValorPIS + ValorCOFINS + ValorCSLL;
  if (!ConfiguracaoEmpresaLigada(u"EXPIMPCAIXACOMP")) ValorLiquidoCRE -= ValorIRRF;
}

bool TProvisaoBaixasCRE::ModoProvisao() const {
  return ExpLanUnico != 0 && ConfiguracaoEmpresaLigada(u"CFGEXPPROVISAO");
}

bool TProvisaoBaixasCRE::ComposicaoImpostos() const { return !ValorSimples() || ModoProvisao(); }

bool TProvisaoBaixasCRE::ValorSimples() {
  return !ConfiguracaoEmpresaLigada(u"EXPIMPCAIXACOMP") && !ConfiguracaoEmpresaLigada(u"EXPPISCOFINSCSLLCOMP");
}

// A negative amount never reduces a positive one: 10 and 5 give 15, 10 and -3 give 10, -2 and 5
// give 5. When neither is above 0 the result is X, even if negative.
double TProvisaoBaixasCRE::ValorCombinado(double X, double Y) {
  if (X > 0 && Y > 0) return X + Y;
  if (Y > 0) return Y;
  return X;
}
