#pragma once
// The small registries around the result centres:
// - TdmdVtCentroDeResultado: the company's result centres (table CRS) behind ICentroDeResultado.
//   A new centre without a code gets a first-level code of three digits that no stored centre is
//   above or below in the tree (SequencialNeeded). Saves apply inside the host's transaction when
//   one is open; every save and deletion writes an audit row (module "CRS").
// - TdmdVtReceitasDespesas: the revenue/expense classes (table CRD), read only.
// - TdmdVtMunicipio: the municipalities of a state (table MUN, shared by every company), read
//   only, as rows or as a JSON array.
// Values of every look-up and list are bound as parameters.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtCentroDeResultado : public TRegistroDe<TEntityDataModule, ICentroDeResultado> {
 public:
  DARUZ_CLASS_NAME(TdmdVtCentroDeResultado)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtCentroDeResultado(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses a mother centre without its row (VerificaCadastros) with the centre still being
  // edited; numbers a centre without a code (SequencialNeeded), saves and audits, as one unit. A database
  // error (the audit row's too) comes back reworded by TraduzErroBanco, nothing of the unit
  // stored, the query read again on its last selection with nothing pending; a text the library
  // refuses (too long, a character the connection cannot carry) leaves the centre still being
  // edited. A code that cannot be drawn raises EExpected before anything is written.
  void Post() override;
  // Deletes the current centre and audits it, as one unit; database errors (the audit row's too)
  // come back unchanged, nothing of the unit stored, and the centre stays current.
  void Delete() override;

  // ---- ICentroDeResultado
  bool FindCodigo(const String& Codigo) override;
  bool FindNome(const String& Nome) override;
  void Open() override;
  TLista GetListaCompleta() override;
  String GetCodigo() override;
  void SetCodigo(const String& Value) override;
  String GetNome() override;
  void SetNome(const String& Value) override;
  String GetCRS_Codigo_Mae() override;
  void SetCRS_Codigo_Mae(const String& Value) override;
  String GetContaContabil() override;
  void SetContaContabil(const String& Value) override;
  String GetGCR_Codigo() override;
  void SetGCR_Codigo(const String& Value) override;
  std::int32_t GetInativo() override;
  void SetInativo(std::int32_t Value) override;

  void Close();
  // When CODIGO is null: the next three-digit number after the greatest of EMP_Codigo's codes of
  // one to three digits (blanks at a code's end are no part of it), passing over every number
  // whose code a stored code begins or that begins a stored code, so that the new centre is a
  // first-level one with no stored centre above or below it in the tree (PossuiFilhos). After
  // "01": "002" … "009", then "020". The mother centre plays no part. Past "999" raises EExpected
  // and leaves CODIGO null.
  void SequencialNeeded(const String& EMP_Codigo);

  TQueryDoModulo* qryCRS = nullptr;

 private:
  String TextoAuditoria(StringView Observacao);
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the centre (its mother centre)
  // that has no row (TCodigosCadastrados).
  void VerificaCadastros();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};

class TdmdVtReceitasDespesas : public TEntityDataModule, public IReceitasDespesas {
 public:
  DARUZ_CLASS_NAME(TdmdVtReceitasDespesas)
  using Entidade = IReceitasDespesas;
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtReceitasDespesas(TComponent* AOwner);

  bool Find(const String& Codigo) override;
  // The facade's company's classes, of that nature and whose code begins with ContaMae when
  // given: "Codigo|Nome|Tipo|Natureza" rows. Replaces the selection.
  IListaCRD GetLista(const String& Natureza, const String& ContaMae) override;
  String GetTipo() override;
  String GetNatureza() override;
  std::int32_t GetInativo();

  TQueryDoModulo* qryCRD = nullptr;
};

class TdmdVtMunicipio : public TEntityDataModule, public IMunicipio {
 public:
  DARUZ_CLASS_NAME(TdmdVtMunicipio)
  using Entidade = IMunicipio;
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtMunicipio(TComponent* AOwner);

  // "UFD_SIGLA|CODIGO|NOME" rows of the state's municipalities (every state's for "").
  TLista GetListaMunicipios(const String& UF) override;
  TLista GetListaMunicipiosARRAY(const String& UF) override;
  // [{"CODIGO":...,"NOME":...,"UF":...},...] in the rows' order; "[]" without rows. The text
  // carries UTF-8 bytes as characters, as TNqJSON writes it.
  String GetListaMunicipiosJSON(const String& UF) override;

  // Opens the municipalities of UF (all for "") and returns the query, which stays the module's.
  TNqQuery* AbreMunicipios(const String& UF);

  TQueryDoModulo* qryMUN = nullptr;
};
