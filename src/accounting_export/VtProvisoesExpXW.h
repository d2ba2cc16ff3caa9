#pragma once
// The provision and allocation classes of the export's origins, with the fields that the
// account mapping (TMapeamentoContabil) reads and fills. Each origin's reader fills the codes
// from its rows; the mapping then writes the accounting codes. Every field is public and named
// as its property; texts start empty, numbers at zero.
#include "accounting_export/VtClassesExpXW.h"

// ---- receivable

// Revenue allocation of a receivable.
class TRateioCRE : public TRateio {
 public:
  DARUZ_CLASS_NAME(TRateioCRE)
  String CRE_Codigo;               // never filled
  double ValorDebitoRateado = 0;   // the allocation's share of the net value
};

class TListaRateiosCRE : public TListaTipada<TRateioCRE> {
 public:
  DARUZ_CLASS_NAME(TListaRateiosCRE)
};

// One service of a receivable, with a copy of the receivable's allocations re-apportioned to the
// service's value.
class TServicoCRE : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TServicoCRE)
  String ContaContabil;  // the service's account
  String MDS_Codigo;     // service mode
  String CRE_Codigo;     // never filled
  String CRD_Codigo, CRS_Codigo;
  TListaRateiosCRE ListaRateios;

  // Replaces each allocation's Valor by its share of the service's Valor: Valor x its Valor /
  // aValorCRE rounded to 2 decimals (0 for a zero aValorCRE), the last one the remainder.
  void RateiaValorServico(double aValorCRE);
};

class TListaServicosCRE : public TListaTipada<TServicoCRE> {
 public:
  DARUZ_CLASS_NAME(TListaServicosCRE)
};

// Receivable. The settings named here are read at each call.
class TProvisaoCRE : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoCRE)
  String CLI_Codigo;
  String CLI_Nome;
  String CLI_ContaContabil;                        // the receivable's own account, else the customer's
  String CRD_ContaContabilDesconto;                // expected discount
  String CRD_ContaContabilDescontoIncondicional;   // unconditional discount
  String ContaContabilICMSSubst, ContaContabilICMSSubstRecolher;
  String ContaContabilIPI, ContaContabilIPIRecolher;
  double ValorPIS = 0, ValorCOFINS = 0, ValorCSL = 0, ValorISS = 0, ValorIRRF = 0, ValorINSS = 0;  // withheld
  double ValorIPI = 0, ValorICMSSubst = 0;
  double ValorServicosNegativos = 0;  // sum of the negative service values
  double CRE_Desconto = 0;            // expected discounts of the live instalments
  double DescontoIncondicional = 0;
  TListaServicosCRE ListaServicos;
  TListaRateiosCRE ListaRateios;           // detailed
  TListaRateiosCRE ListaRateiosAgrupados;  // by establishment and cost centre

  // Valor + IPI + ICMS substitution, + the unconditional discount with "UTILIZARDESCINCOND" on.
  double GetValorLancamento() const;
  // What the customer owes: GetValorLancamento less ISS, INSS, the expected discount with
  // "ENVIADESCPREVISTO" on, IRRF with "EXPIMPCAIXACOMP" off, PIS, COFINS and CSL with
  // "EXPPISCOFINSCSLLCOMP" off and the unconditional discount with "UTILIZARDESCINCOND" on.
  double GetValorLiquido() const;
  // With "CONTACONTABILCRS" on the first allocation's cost-centre account, else the customer's;
  // EListError when on and there is no allocation.
  String GetContaContabilDebito() const;
  // The first allocation's cost centre in the accounting service; EListError without allocations.
  String GetCRS_Contabil() const;
  String GetValorLancamentoFormatado() const;
  bool PossuiRateios() const { return ListaRateios.Count() > 0; }
  double GetValorTotalRateios() const;
  // Sets ValorDebitoRateado of each allocation of Lista to its share of GetValorLiquido in
  // proportion to Valor, rounded to 2 decimals; the last one takes what the rounding left, so the
  // shares add up to the net value.
  void RateiaValorLiquido(TListaRateiosCRE& Lista) const;
};

class TListaProvisoesCRE : public TListaTipada<TProvisaoCRE> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesCRE)
};

// Copies between the export's objects.
class TClonaObjetos {
 public:
  // CRE_Codigo, the nine texts from EST_Codigo to OBS and Valor; the other numbers stay.
  static void ClonaRateiosCRE(const TRateioCRE& Origem, TRateioCRE& Destino);
  static void ClonaComplemento(const TCompHist& Origem, TCompHist& Destino);
};

// ---- payable

// Expense or tax allocation of a payable.
class TRateioCPG : public TRateio {
 public:
  DARUZ_CLASS_NAME(TRateioCPG)
  String CPG_Codigo;         // not filled by the readers
  String FRN_ContaContabil;  // not filled by the readers
};

class TListaRateiosCPG : public TListaTipada<TRateioCPG> {
 public:
  DARUZ_CLASS_NAME(TListaRateiosCPG)
};

// Payable, or one withheld tax of payables (TipoImposto filled) for the per-tax reading.
class TProvisaoCPG : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoCPG)
  String Origem;             // not filled by the readers
  String FRN_Codigo;         // for a tax provision, the tax's supplier
  String FRN_Nome;
  String FRN_ContaContabil;
  String TDC_Nome;
  String DCP_ContaContabil;  // as read
  String TipoImposto;        // tax letter of a per-tax provision; "" for a payable
  String ENT_Codigo;         // the stock entry that generated the payable
  double DCP_Valor = 0;
  double Valor_CPG = 0;
  double ValorTotalImposto = 0;  // sum of the tax allocations
  TListaRateiosCPG ListaRateios;           // expense allocations, detailed
  TListaRateiosCPG ListaRateiosAgrupados;  // by establishment and cost centre
  TListaRateiosCPG ListaRateiosImpostos;   // tax allocations

  double GetValorLancamento() const { return Valor_CPG + ValorTotalImposto; }
  // The first allocation's cost centre in the accounting service when there are fewer than 2
  // allocations or this is a per-tax provision, else that of "CRS_PADRAO"; EListError when the
  // first allocation is needed and there is none.
  String GetCRS_Contabil() const;
  // Generated by a stock entry and "EXPORTARLANSAIDASALM" on: allocations post to stock accounts.
  bool UtilizaContaContabilEstoque() const;
  bool EhComposicaoDeImpostoLancamentoAlancamento() const;
  String GetValorLancamentoFormatado() const;
  bool PossuiRateios() const { return ListaRateios.Count() > 0; }
};

class TListaProvisoesCPG : public TListaTipada<TProvisaoCPG> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesCPG)
};

// ---- financial posting

// Allocation of a financial posting: "E" entry or "S" exit.
class TRateioLAN : public TRateio {
 public:
  DARUZ_CLASS_NAME(TRateioLAN)
  String LAN_Codigo;  // not filled
  String Natureza;
  // "D" for an entry, else "C": the opposite of the posting's own leg.
  String GetTipoMovimento() const;
};

class TListaRateiosLAN : public TListaTipada<TRateioLAN> {
 public:
  DARUZ_CLASS_NAME(TListaRateiosLAN)
};

class TProvisaoLAN : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoLAN)
  String EST_Nome, CRS_Nome, CRD_Nome;
  String CRD_ContaContabil;  // not filled by the reader
  String ContaContabil;      // the financial account's
  String CON_Nome;
  String Origem;             // origin letter
  String CON_Codigo;
  String Natureza;           // "E" or "S", from the allocations
  bool NaturezaUnica = false;
  double ValorTotalNatureza = 0;
  TListaRateiosLAN ListaRateios;
  TListaRateiosLAN ListaRateiosAgrupados;  // by establishment, cost centre and nature

  // "C" for an entry, else "D": the financial account's leg.
  String GetTipoMovimento() const;
  // With fewer than 2 allocations the first one's cost centre in the accounting service, else
  // that of "CRS_PADRAO"; EListError without allocations.
  String GetCRS_Contabil() const;
  // The prevailing nature of ListaRateios ("S" on a tie at hundredths), its sum as the value to
  // post, and whether only one nature is present.
  void AtualizaNaturezaEValorLancamento();
};

class TListaProvisoesLAN : public TListaTipada<TProvisaoLAN> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesLAN)
};

// Transfer between financial accounts. The mapping replaces the four codes by their accounting
// codes in place.
class TProvisaoTCF : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoTCF)
  String EST_Origem, EST_Destino, CON_Origem, CON_Destino, CRS;
};

class TListaProvisoesTCF : public TListaTipada<TProvisaoTCF> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesTCF)
};

// Supplier or customer advance, or the return of one.
class TProvisaoAdiantDevol : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoAdiantDevol)
  String CON_ContaContabil;  // financial account
  String FRN_ContaContabil;  // supplier's advance account
  String CLI_ContaContabil;  // customer's advance account
  String CRS_Contabil;       // cost centre in the accounting service
  String FRN_Codigo, CLI_Codigo;
  String CRD_Codigo, CRS_Codigo, CON_Codigo;
  String AFR_Codigo, ACL_Codigo;  // the advance of a return
  String FRN_Nome, CLI_Nome, EST_Nome, CRD_Nome, CON_Nome, CRS_Nome;
  String HIS_Desc;
};

class TListaProvisoesAdiantDevol : public TListaTipada<TProvisaoAdiantDevol> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesAdiantDevol)
};

// ---- settlements

// The financial posting that a settlement wrote (found through its ORL link), owned by the
// settlement's provision. Every field stays empty or 0 when there is none.
class TLANHistBaixas {
 public:
  String Codigo;
  String CON_Codigo;     // financial account
  String EST_Codigo;
  String CRS_Codigo;
  String HIS_Codigo;
  String Historico;
  String Codigo_Pai;     // receivable or payable
  String ContaContabil;  // the financial account's, kind tccCON
  String EST_Contabil;   // kind tccEST
  TDateTime DataVenc = 0;           // settlement date (card and cheque kinds)
  std::int32_t SequencialVenc = 0;  // instalment
  std::int32_t Sequencial = 0;      // settlement

  // Stores the six values, then maps the financial account under EST_Codigo (tccCON) and the
  // establishment (tccEST).
  void PopulaDados(const String& aCodigo, const String& aCON_Codigo, const String& aHIS_Codigo,
                   const String& aHistorico, const String& aCRS_Codigo, const String& aEST_Codigo);
};

// Expense allocation of a payable apportioned to a settlement.
class TRateioBVP : public TRateio {
 public:
  DARUZ_CLASS_NAME(TRateioBVP)
  double DCP_Valor = 0;        // the allocation's total
  double VCP_Valor = 0;        // the instalment's value
  double CPG_Valor = 0;        // the payable's value
  double ValorRateadoCON = 0;  // share of the amount paid
};

class TListaRateiosBVP : public TListaTipada<TRateioBVP> {
 public:
  DARUZ_CLASS_NAME(TListaRateiosBVP)
};

// One principal posting of a payable settlement; it only counts.
class TLancamentoBVP : public TObject {
 public:
  DARUZ_CLASS_NAME(TLancamentoBVP)
};

class TListaLancamentosBVP : public TListaTipada<TLancamentoBVP> {
 public:
  DARUZ_CLASS_NAME(TListaLancamentosBVP)
};

// Payable settlement, or one of its financial postings ("P" principal, "O" interest, "G"
// discount, "B" fine) when the charges come from the settlement's postings.
class TProvisaoBVP : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoBVP)
  String VCP_CPG_Codigo;  // payable
  String CRS_Codigo;      // "CRS_PADRAO" when blank
  String ECH_Codigo;      // issued cheque that paid it
  String LAN_Codigo;
  String FRN_Codigo, FRN_Nome;
  String TDC_Nome;
  String Titulo;
  String ESTCPG;  // not filled (the payable's establishment goes to EST_Codigo)
  String Origem;  // posting origin letter
  String FRN_ContaContabil, FRN_ContaContabilAFR;
  TDateTime VCP_Data = 0;
  TDateTime DataCPG = 0;
  std::int32_t VCP_Sequencial = 0;
  std::int32_t Sequencial = 0;
  double Desconto = 0, Juros = 0, Multa = 0;
  bool ExisteVBA = false;  // paid with a supplier advance
  TListaRateiosBVP ListaRateios;
  TListaLancamentosBVP ListaLAN;
  TLANHistBaixas LANHist;

  // The cost centre in the accounting service (tccCRS of CRS_Codigo under EST_Codigo).
  String GetCRS_Contabil() const;
};

class TListaProvisoesBVP : public TListaTipada<TProvisaoBVP> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesBVP)
};

enum TTipoBaixaCRE { tpbBVD, tpbBVC, tpbBVH };

// Base of the three receivable-settlement kinds. It keeps its history code and mapped
// establishment in its own HIS_Codigo and EST_Contabil, which hide the base's (those stay empty,
// so the posting header carries no history code). ExpLanUnico non-zero: the receivable is
// exported as one single posting.
class TProvisaoBaixasCRE : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoBaixasCRE)
  TTipoBaixaCRE Origem = tpbBVD;
  String CRE_Codigo;
  String Titulo;
  String CLI_Codigo;
  String CRS_Codigo;  // "CRS_PADRAO" when blank
  String CLI_Nome;
  String HIS_Codigo;
  String CRD_Codigo;
  String EST_Contabil;          // kind tccEST
  String CRS_Contabil;          // kind tccCRS
  String CRD_ContaContabil;     // kind tccCRD
  String CRS_ContaContabil;     // kind tccCRScc
  String CLI_ContaContabil;     // the receivable's own (tccCLICRE), else the customer's (tccCLI)
  String CLI_ContaContabilACL;  // kind tccCLIACL
  String TDC_Nome;              // none of the readers fills it
  std::int32_t Venc_Sequencial = 0;
  std::int32_t Sequencial = 0;
  double CRE_Valor = 0;
  double ValorLiquidoCRE = 0;  // 0 until AtualizaValoresImpostos
  double Venc_Valor = 0;
  // The receivable's totals; PIS, COFINS, CSLL and IRRF become the settlement's shares.
  double ValorPIS = 0, ValorCOFINS = 0, ValorCSLL = 0, ValorIRRF = 0;
  double ValorISS = 0, ValorINSS = 0, ValorICMSSUBST = 0, ValorIPI = 0;
  double Desconto = 0, Juros = 0;
  double CRR_Desconto = 0, CRR_Juros = 0, CRR_Multa = 0;  // carried in by a renegotiation
  bool ExisteAdiantamento = false;  // paid with a customer advance
  bool Renegociado = false;
  TLANHistBaixas LANHist;

  // The settlement's share of the withheld taxes: Percentage = Valor x 100 / the receivable's
  // net (safe division; rounded to cents except for money settlements), Gross = that share of
  // the base, each tax share rounded to cents. ValorLiquidoCRE = Gross less the taxes that are
  // not posted as legs (none in provision mode).
  void AtualizaValoresImpostos();
  // ExpLanUnico and "CFGEXPPROVISAO".
  bool ModoProvisao() const;
  // "EXPIMPCAIXACOMP" or "EXPPISCOFINSCSLLCOMP" or provision mode.
  bool ComposicaoImpostos() const;
  // Neither "EXPIMPCAIXACOMP" nor "EXPPISCOFINSCSLLCOMP".
  static bool ValorSimples();
  // X + Y when both are above 0, Y when only Y is, else X.
  static double ValorCombinado(double X, double Y);
};

// What an issued cheque pays: a payable instalment (RCP), a charge to a revenue/expense class
// (CHA), a transfer to another financial account (SDC), a supplier advance (AFC), or the
// discounts obtained on one supplier's payables in one establishment.
class TFilhoECH : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TFilhoECH)
  String CON_Codigo, CON_ContaContabil;
  String FRN_Codigo, FRN_ContaContabil, FRN_ContaContabilAFR;
  String CRD_Codigo, CRD_ContaContabil;
  String CRS_Codigo, CRS_Contabil;
  String FRN_Nome;
  String NumTit;     // the payable instalment's title
  String Natureza;   // of a charge: "S" debits its class, anything else credits it
  String TDC_Nome;
  String CPG_Codigo;
  String Juros_ContaContabil, Multa_ContaContabil;  // interest and fine of a payable instalment
  String Desc_ContaContabil;                        // discounts obtained
  double Juros = 0, Desconto = 0, Multa = 0;
  TDateTime VCP_Data = 0;
  std::int32_t VCP_Sequencial = 0;
  std::int32_t Sequencial = 0;
};

class TListaFilhosECH : public TListaTipada<TFilhoECH> {
 public:
  DARUZ_CLASS_NAME(TListaFilhosECH)
};

// Issued cheque with what it pays.
class TProvisaoECH : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoECH)
  String CON_Codigo, CON_Nome, CON_ContaContabil;
  String CRS_Contabil;  // of the company's default cost centre
  String Agencia, CC, Numero;
  TListaFilhosECH ListaFilhosRCP;
  TListaFilhosECH ListaFilhosCHA;
  TListaFilhosECH ListaFilhosSDC;
  TListaFilhosECH ListaFilhosAFC;
  TListaFilhosECH ListaFilhosDescontos;  // one per supplier and establishment
};

class TListaProvisoesECH : public TListaTipada<TProvisaoECH> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesECH)
};
