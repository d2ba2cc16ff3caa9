#pragma once
// TdmdVtBaixaVencimentoaPagar: settlements of a payable instalment (table BVP) behind
// IBaixaVencimentoaPagar, with the postings they write (VtBaixasPagar.h).
//
// A settlement is active while DTCANCEL is null; the active amounts (VALOR) of an instalment
// never exceed its value and the instalment is paid (VCP.QUITADO = 1) once they reach it, both
// compared at two decimals. Post and CancelarBaixa each run as one unit in a transaction of the
// facade's connection, which joins the host's when one is open. The export of postings follows
// a successful Post; its removal belongs to the cancellation and its errors stop it.
//
// Settlements are numbered per instalment (greatest number plus one, cancelled ones included);
// two connections settling one instalment at once can draw the same number, and the key of BVP
// refuses the second.
#include <cstdint>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtBaixaVencimentoaPagar : public TRegistroDe<TEntityDataModule, IBaixaVencimentoaPagar> {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaVencimentoaPagar)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtBaixaVencimentoaPagar(TComponent* AOwner);

  // ---- IDBEditActions
  // Edit and Delete always raise Exception "Method not implemented.".
  void Edit() override;
  // Refuses a financial account, or the class of a discount or interest the settlement has,
  // without its row (EExpected "<registro> <código> não cadastrado.", the settlement still being
  // inserted). Numbers the settlement, then refuses, in this order:
  // - "Vencimento do Contas a Pagar não encontrado ou não encontra-se em aberto." (no such
  //   instalment, or it is paid);
  // - "Soma das baixas superior ao valor do vencimento." (active amounts plus VALOR above the
  //   instalment's value at two decimals);
  // - "A data da baixa deve ser superior à data de vencimento." (DATA before the due date).
  // Then stores the settlement with its postings (automatic; audit "CPGAUTO"), marks the
  // instalment paid when its amounts reach its value, audits (module "CPGMANUAL") and drops the
  // appended row from the module. Errors come back reworded by TraduzErroBanco with nothing of
  // the unit stored and the settlement still being inserted. Without a settlement being
  // inserted it does nothing.
  void Post() override;
  void Delete() override;

  // ---- IBaixaVencimentoaPagar
  void Open() override;
  bool Find(const String& CPG_Codigo, std::int32_t VCP_Sequencial, TDateTime DataVencimento,
            std::int32_t Sequencial) override;
  // On the current settlement: deletes its postings with their RDL rows and ORL links, stores
  // DTCANCEL := aData (time of day kept) and OBSCANCEL := aMotivo, removes the exported
  // postings, reopens the instalment (QUITADO 0) and audits (module "CANCELBVP"), as one unit.
  // "Nenhum registro selecionado para alteração/exclusão." without a current settlement; any
  // failure (the audit row's too) comes back unchanged, nothing of the unit stored, with the
  // settlement still active and the module's other pending changes kept.
  void CancelarBaixa(TDateTime aData, const String& aMotivo) override;
  String GetCPG_Codigo() override;
  void SetCPG_Codigo(const String& Value) override;
  TDateTime GetDataVencimento() override;
  void SetDataVencimento(TDateTime Value) override;
  std::int32_t GetSequencialVencimento() override;
  void SetSequencialVencimento(std::int32_t Value) override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  TDateTime GetData() override;
  void SetData(TDateTime Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  double GetDesconto() override;
  void SetDesconto(double Value) override;
  double GetJuros() override;
  void SetJuros(double Value) override;
  TDateTime GetDtCancel() override;
  String GetMotivoCancel() override;
  // The history of the principal posting.
  String GetHistorico() override;
  void SetHistorico(const String& Value) override;
  // Kept from one Post to the next: the postings' financial account and the classes of the
  // discount and interest postings (empty: the apportionment's own, the discount reversed).
  void SetLAN_ContaFinanceira(const String& Value) override;
  // Stored only; no posting reads it.
  void SetLAN_Historico(const String& Value) override;
  void SetLAN_CRD_Desconto(const String& Value) override;
  void SetLAN_CRD_Juros(const String& Value) override;

  TQueryDoModulo* qryBVP = nullptr;
  // The open instalment with its payable's establishment, class, result centre and export mark
  // and the sum of its active settlements.
  TQueryDoModulo* qryVCP = nullptr;
  TQueryDoModulo* qryVCPUpd = nullptr;
  TQueryDoModulo* qryLANDel = nullptr;
  TQueryDoModulo* qryORLDel = nullptr;
  TQueryDoModulo* qryBVPAux = nullptr;
  TQueryDoModulo* qryCPG = nullptr;

 private:
  std::vector<Variant> ChaveExportacao() const;
  // The settled payable's establishment.
  String EstabelecimentoPagar();

  String xHistorico;
  String LAN_ContaFinanceira;
  String LAN_Historico;
  String LAN_CRD_Desconto;
  String LAN_CRD_Juros;
  // The registries' look-ups of Post, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};
