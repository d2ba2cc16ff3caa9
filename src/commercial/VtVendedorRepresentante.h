#pragma once
// TdmdVtVendedorRepresentante: the sellers and representatives of the selected company (table
// VRP) behind IVendedorRepresentante. A seller saved without a code gets the company's greatest
// code plus one (four characters); the sales table, a non-negative IRRF withholding, the
// commission type and the name are required, checked in that order. Every save and deletion
// writes an audit row (module "VRP") whose remark follows the operation.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtVendedorRepresentante : public TRegistroDe<TEntityDataModule, IVendedorRepresentante> {
 public:
  DARUZ_CLASS_NAME(TdmdVtVendedorRepresentante)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtVendedorRepresentante(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses a registry code without its row (VerificaCadastros) with the seller still being
  // edited and no code drawn; then draws the code (kept by the seller when a check then refuses
  // it), checks the values it needs, the seller still being edited when one is missing, saves and
  // audits, as one unit. A database error (the audit row's too; reworded by TraduzErroBanco), and
  // the update of a seller no longer stored, store nothing of the unit and cancel the pending
  // insert or edit; a text the library refuses (too long, a character) leaves the seller being
  // edited.
  void Post() override;
  // Deletes the current seller and audits it, as one unit; database errors (the audit row's too)
  // come back unchanged, nothing of the unit stored, and the seller stays current.
  void Delete() override;

  // ---- IVendedorRepresentante
  bool Find(const String& Codigo) override;
  String GetCodigo() override;
  void SetCodigo(const String& Value) override;
  String GetNome() override;
  void SetNome(const String& Value) override;
  String GetTVE_Codigo() override;
  void SetTVE_Codigo(const String& Value) override;
  String GetTipoComiss() override;
  void SetTipoComiss(const String& Value) override;
  String GetEndCEP() override;
  void SetEndCEP(const String& Value) override;
  String GetEndLogradouro() override;
  void SetEndLogradouro(const String& Value) override;
  String GetEndNumero() override;
  void SetEndNumero(const String& Value) override;
  String GetEndComplemento() override;
  void SetEndComplemento(const String& Value) override;
  String GetEndBairro() override;
  void SetEndBairro(const String& Value) override;
  String GetMUN_UFD_Sigla() override;
  void SetMUN_UFD_Sigla(const String& Value) override;
  String GetMUN_Codigo() override;
  void SetMUN_Codigo(const String& Value) override;
  String GetDDD() override;
  void SetDDD(const String& Value) override;
  String GetFone() override;
  void SetFone(const String& Value) override;
  String GetCelular() override;
  void SetCelular(const String& Value) override;
  String GetFax() override;
  void SetFax(const String& Value) override;
  String GetContato() override;
  void SetContato(const String& Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  String GetCNPJCPF() override;
  void SetCNPJCPF(const String& Value) override;
  String GetUSU_Codigo() override;
  void SetUSU_Codigo(const String& Value) override;
  String GetEmail() override;
  void SetEmail(const String& Value) override;
  String GetFRN_Codigo() override;
  void SetFRN_Codigo(const String& Value) override;
  std::int32_t GetVencimento() override;
  void SetVencimento(std::int32_t Value) override;
  std::int32_t GetRetemIRRF() override;
  void SetRetemIRRF(std::int32_t Value) override;
  String GetReferencia() override;
  void SetReferencia(const String& Value) override;

  void Close();

  TQueryDoModulo* qryVRP = nullptr;

 private:
  void Audita(const String& Operacao, const String& Codigo, const String& Nome);
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the seller
  // (state, municipality, user, supplier) that has no row (TCodigosCadastrados).
  void VerificaCadastros();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};
