#pragma once
// TdmdVtServicos: the services the selected company sells (table SER) behind IServicos. A new
// service without a code gets the company's greatest code plus one (four characters). Every
// save and deletion writes an audit row (module "SER").
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"

class TNqQuery;

class TdmdVtServicos : public TRegistroDe<TEntityDataModule, IServicos> {
 public:
  DARUZ_CLASS_NAME(TdmdVtServicos)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtServicos(TComponent* AOwner);

  // ---- IDBEditActions
  // Draws the code of a service without one, saves and audits, as one unit. A database error (the
  // audit row's too) comes back reworded by TraduzErroBanco, nothing of the unit stored, the query
  // read again on its last selection; a text the library refuses (too long, a character the
  // connection cannot carry) leaves the service still being edited, nothing stored.
  void Post() override;
  // Deletes the current service and audits it, as one unit; database errors (the audit row's too)
  // come back unchanged, nothing of the unit stored, and the service stays current.
  void Delete() override;

  // ---- IServicos
  bool FindCodigo(const String& Codigo) override;
  bool FindNome(const String& Nome) override;
  void Open() override;
  TLista GetListaCompleta() override;
  String GetCODIGO() override;
  void SetCODIGO(const String& Value) override;
  String GetNOME() override;
  void SetNome(const String& Value) override;
  String GetNomeApresentar() override;
  void SetNomeApresentar(const String& Value) override;
  double GetVALOR() override;
  void SetVALOR(double Value) override;
  std::int32_t GetISS() override;
  void SetISS(std::int32_t Value) override;
  std::int32_t GetINSS() override;
  void SetINSS(std::int32_t Value) override;
  std::int32_t GetIRRF() override;
  void SetIRRF(std::int32_t Value) override;
  std::int32_t GetPISCOFINSCSLL() override;
  void SetPISCOFINSCSLL(std::int32_t Value) override;
  double GetAliqISS() override;
  void SetAliqISS(double Value) override;
  double GetAliqINSS() override;
  void SetAliqINSS(double Value) override;
  double GetAliqIRRF() override;
  void SetAliqIRRF(double Value) override;
  double GetAliqPIS() override;
  void SetAliqPIS(double Value) override;
  double GetAliqCOFINS() override;
  void SetAliqCOFINS(double Value) override;
  double GetAliqCSL() override;
  void SetAliqCSL(double Value) override;

  void Close();
  // Draws CODIGO when it is null.
  void SequencialNeeded();

  TQueryDoModulo* qrySER = nullptr;

 private:
  String TextoAuditoria(StringView Observacao);
};
