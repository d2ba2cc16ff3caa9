#pragma once
// The provision and allocation classes of the export's origins, with the fields that the
// account mapping (TMapeamentoContabil) reads and fills. Each origin's reader fills the codes
// from its rows; the mapping then writes the accounting codes. Every field is public and named
// as its property; texts start empty, numbers at zero.
#include "accounting_export/VtClassesExpXW.h"

// Receivable.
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
};

class TListaProvisoesCRE : public TListaTipada<TProvisaoCRE> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesCRE)
};

// Payable.
class TProvisaoCPG : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoCPG)
  String FRN_Codigo;         // for a tax provision, the tax's supplier
  String FRN_ContaContabil;
};

// Expense allocation of a payable.
class TRateioCPG : public TRateio {
 public:
  DARUZ_CLASS_NAME(TRateioCPG)
  String CPG_Codigo;         // not filled by the readers
  String FRN_ContaContabil;  // not filled by the readers
};

// Transfer between financial accounts. The mapping replaces the four codes by their accounting
// codes in place.
class TProvisaoTCF : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoTCF)
  String EST_Origem, EST_Destino, CON_Origem, CON_Destino, CRS;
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

// Payable settlement.
class TProvisaoBVP : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoBVP)
  String FRN_Codigo;
  String FRN_ContaContabil, FRN_ContaContabilAFR;
  bool ExisteVBA = false;  // paid with a supplier advance
};

// Base of the three receivable-settlement kinds. It keeps its mapped establishment in its own
// EST_Contabil, which hides the base's (that one stays empty).
class TProvisaoBaixasCRE : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoBaixasCRE)
  String CRE_Codigo;
  String CLI_Codigo;
  String CRS_Codigo;
  String CRD_Codigo;
  String EST_Contabil;          // kind tccEST
  String CRS_Contabil;          // kind tccCRS
  String CRD_ContaContabil;     // kind tccCRD
  String CRS_ContaContabil;     // kind tccCRScc
  String CLI_ContaContabil;     // the receivable's own (tccCLICRE), else the customer's (tccCLI)
  String CLI_ContaContabilACL;  // kind tccCLIACL
};

// Issued cheque.
class TProvisaoECH : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoECH)
  String CON_Codigo, CON_ContaContabil;
  String CRS_Contabil;  // of the company's default cost centre
};

// What an issued cheque pays: a payable instalment, a charge, a transfer or a supplier advance.
class TFilhoECH : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TFilhoECH)
  String CON_Codigo, CON_ContaContabil;
  String FRN_Codigo, FRN_ContaContabil, FRN_ContaContabilAFR;
  String CRD_Codigo, CRD_ContaContabil;
  String CRS_Codigo, CRS_Contabil;
  String Desc_ContaContabil;  // discounts obtained
};
