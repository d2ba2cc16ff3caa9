#pragma once
// TdmdVtTransportadora: the carriers of the selected company (table TRA) behind
// ITransportadora. A carrier saved without a code gets the company's greatest code plus one (six
// characters). Every save and deletion writes an audit row (module "TRA") whose remark follows
// the operation.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtTransportadora : public TRegistroDe<TEntityDataModule, ITransportadora> {
 public:
  DARUZ_CLASS_NAME(TdmdVtTransportadora)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtTransportadora(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses a registry code without its row (VerificaCadastros) with the carrier still being
  // edited; draws the code of a carrier without one, saves and audits, as one unit. A database error (the
  // audit row's too) comes back reworded by TraduzErroBanco, nothing of the unit stored, with the
  // pending change dropped (a carrier no longer stored: the query read again, holding none); a text
  // the library refuses leaves the carrier still being edited, nothing stored.
  void Post() override;
  // Deletes the current carrier and audits it, as one unit; database errors (the audit row's too)
  // come back unchanged, nothing of the unit stored, and the carrier stays current.
  void Delete() override;

  // ---- ITransportadora
  bool Find(const String& Codigo) override;
  String GetCODIGO() override;
  void SetCODIGO(const String& Value) override;
  String GetNOME() override;
  void SetNOME(const String& Value) override;
  String GetCNPJCPF() override;
  void SetCNPJCPF(const String& Value) override;
  String GetENDERECO() override;
  void SetENDERECO(const String& Value) override;
  String GetMUN_UFD_SIGLA() override;
  void SetMUN_UFD_SIGLA(const String& Value) override;
  String GetMUN_CODIGO() override;
  void SetMUN_CODIGO(const String& Value) override;
  String GetIE() override;
  void SetIE(const String& Value) override;
  String GetCONTATO() override;
  void SetCONTATO(const String& Value) override;
  String GetDDD() override;
  void SetDDD(const String& Value) override;
  String GetFONE() override;
  void SetFONE(const String& Value) override;
  String GetEMAIL() override;
  void SetEMAIL(const String& Value) override;
  String GetFRN_CODIGO() override;
  void SetFRN_CODIGO(const String& Value) override;
  String GetRNTC() override;
  void SetRNTC(const String& Value) override;
  String GetPLACA() override;
  void SetPLACA(const String& Value) override;
  String GetUFPLACA() override;
  void SetUFPLACA(const String& Value) override;

  void Close();

  TQueryDoModulo* qryTRA = nullptr;

 private:
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the carrier
  // (state, municipality, supplier, the plate's state) that has no row (TCodigosCadastrados).
  void VerificaCadastros();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};
