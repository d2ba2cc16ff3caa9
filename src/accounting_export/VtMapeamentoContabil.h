#pragma once
// TMapeamentoContabil: translates the library's codes (revenue/expense classes, financial
// accounts, customers, suppliers, establishments, cost centres) into the accounting service's.
//
// A code is looked up first in the company's mapping table for the establishment, then in the
// registry row's own accounting column; a supplier then falls back on the company setting
// "CONTAPADRAOFRN". A code that stays untranslated adds a line to the calling thread's error
// collector (ErrosIntegracaoXW) unless it is blank or its feature is switched off. Every lookup
// runs its queries, values bound, on the current connection; inside a TEscopoBuscas a query
// already answered is answered from memory (the collector still gets its line). Database errors
// pass.
#include "platform/Types.h"

class TFilhoECH;
class TProvisao;
class TProvisaoAdiantDevol;
class TProvisaoBaixasCRE;
class TProvisaoBVP;
class TProvisaoCPG;
class TProvisaoCRE;
class TProvisaoECH;
class TProvisaoTCF;
class TRateio;
class TRateioCPG;

enum TTipoContaContabil {
  tccCRD, tccCON, tccCLI, tccFRN, tccEST, tccCRS, tccSER, tccCRScc, tccCRDEstoque, tccFRNAFR, tccCLIACL, tccCLICRE,
};

class TMapeamentoContabil {
 public:
  // The accounting code of Codigo for establishment EST_Codigo, or "" (see the file comment).
  // For tccEST both are the establishment's code. tccSER has no table: it always misses.
  static String GetMapeamentoContabil(const String& Codigo, const String& EST_Codigo, TTipoContaContabil Conta);
  // The description that names the kind in the collector's lines.
  static String DescricaoConta(TTipoContaContabil Conta);

  // Each fills the accounting fields of one provision or allocation from its codes; the
  // establishment of every lookup is the object's EST_Codigo unless said otherwise.
  // EST_Contabil.
  static void PopulaContasContabeisProvisao(TProvisao& aProvisao);
  // As Provisao; the receivable's own account (tccCLICRE of Codigo) when it has one, else the
  // customer's; the discount account of the class in "DESCCONCEDIDO"; the unconditional
  // discount, ICMS substitution and IPI accounts from their settings as they stand.
  static void PopulaContasContabeisCRE(TProvisaoCRE& aProvisao);
  // As Provisao; the supplier's account.
  static void PopulaContasContabeisCPG(TProvisaoCPG& aProvisao);
  // Cost centre; its account when "CONTACONTABILCRS" is on; establishment; the class's account
  // unless one is already set.
  static void PopulaContasContabeisRateio(TRateio& aRateio);
  // The class's stock account.
  static void PopulaContaContabilEstoqueCRDCPG(TRateioCPG& aRateio);
  // The supplier's advance account (only when paid with an advance), its account, establishment.
  static void PopulaContasContabeisBVP(TProvisaoBVP& aProvisao);
  // In this order: origin and destination establishments replaced by their accounting codes,
  // then each financial account mapped under its (already replaced) establishment.
  static void PopulaContasContabeisTCF(TProvisaoTCF& aProvisao);
  static void PopulaContasContabeisAdiantDevol(TProvisaoAdiantDevol& aProvisao);
  static void PopulaContasContabeisBaixasCRE(TProvisaoBaixasCRE& aProvisao);
  // The cost centre mapped is the company's "CRS_PADRAO".
  static void PopulaContasContabeisECH(TProvisaoECH& aProvisao);
  // A child without cost centre takes "CRS_PADRAO" first.
  static void PopulaContasContabeisFilhosECH(TFilhoECH& aFilho);

  // The company setting of the tax's revenue/expense class ("CRD_ICMS", "CRD_INSS", "CRD_PIS",
  // "CRD_IRRF", "CRD_ISS" for a type beginning "I", "N", "P", "R", "S"); any other type raises
  // EExpected "O tipo de imposto não é válido.".
  static String PopulaContaDespesaImpostoRateioCPG(const String& TipoImposto);
  // The same for the tax's supplier ("FRN_ICMS" ... "FRN_ISS").
  static String GetCodigoFornecedorImposto(const String& TipoImposto);
};
