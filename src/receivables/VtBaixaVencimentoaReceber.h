#pragma once
// TdmdVtBaixaVencimentoaReceber: settlements by money of a receivable's plain instalment (table
// BVD) behind IBaixaVencimentoaReceber, with the postings they write (LAN, linked through ORL,
// split over the receivable's revenue apportionment in RDL when the receivable has no class or
// result centre of its own). Shared rules in VtBaixaaReceber.h.
// A settlement is active while DTCANCEL is null; only the principals (VALOR) count towards the
// instalment's value, and cancelled settlements keep their numbers.
#include "receivables/VtBaixaaReceber.h"

class TdmdVtBaixaVencimentoaReceber : public TdmdVtBaixaComDescontoDe<IBaixaVencimentoaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaVencimentoaReceber)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtBaixaVencimentoaReceber(TComponent* AOwner);

  // Post numbers the settlement when it has no number, refuses it with "Soma das baixas
  // superior ao valor do vencimento." when the instalment's active principals would exceed its
  // value (at two decimals; an unknown instalment counts as 0), marks the instalment paid when
  // they reach it, stores the settlement, writes its postings ("Erro gerando lançamento
  // referente a baixa do contas a receber." + CR LF + the cause when one fails) and its audit
  // row (module "BVDMANUAL"). Errors come back reworded by TraduzErroBanco with nothing of the
  // unit stored and the settlement still being inserted, to be corrected and posted again, or
  // cancelled (inside the host's transaction what was written waits for the host's rollback,
  // and the settlement is shown as stored). Without a settlement being inserted it does
  // nothing. Delete audits with module "BVDMANUAL", "E".

  // ---- IBaixaVencimentoaReceber
  // Removes the exported postings, then deletes the settlement's postings and links, stores
  // DTCANCEL := aData (time of day kept) and OBSCANCEL := aMotivo, sets the instalment's paid
  // mark from the active settlements left and audits (module "CANCELBVD"). "Nenhum registro
  // selecionado para alteração/exclusão." without a current settlement; any failure comes back
  // unchanged with the settlement still active.
  void CancelarBaixa(TDateTime aData, const String& aMotivo) override;
  // Keeps the date only.
  void SetData(TDateTime Value) override;
  double GetMulta() override;
  void SetMulta(double Value) override;
  // In place of the receivable's, where set: the class of the fine posting and the result
  // centres of the discount, interest and fine postings.
  void SetLAN_CRD_Multa(const String& Value) override;
  void SetLAN_CRS_Desconto(const String& Value) override;
  void SetLAN_CRS_Juros(const String& Value) override;
  void SetLAN_CRS_Multa(const String& Value) override;

  TQueryDoModulo* qryBVD = nullptr;
  TQueryDoModulo* qryRDL = nullptr;

  String LAN_CRS_Desconto;
  String LAN_CRS_Juros;
  String LAN_CRD_Multa;
  String LAN_CRS_Multa;

 private:
  // Principal, discount, interest, fine.
  void GeraLancamentos() override;
  // The classes and result centres of the discount, interest and fine the settlement has.
  void ExigeCadastros(TCodigosCadastrados& Codigos) override;
  void AuditaGravacao() override;
  void AuditaExclusao() override;
  // RDL rows of the posting: Valor split over the receivable's apportionment, numbered from 1.
  void GeraRateiosBaixa(const String& Lancamento, double Valor, const String& ReceitaDespesa,
                        const String& CentroResultado, const String& Estabelecimento, const String& Natureza);
};
