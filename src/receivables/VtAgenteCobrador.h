#pragma once
// TdmdVtAgenteCobrador: the collection agents (table COB) behind IAgenteCobrador. The host keeps
// an agent's name; the code is always drawn (the company's greatest code plus one, as wide as
// the CODIGO column). Every save and deletion writes an audit row (module "COB").
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"

class TNqQuery;

class TdmdVtAgenteCobrador : public TRegistroDe<TEntityDataModule, IAgenteCobrador> {
 public:
  DARUZ_CLASS_NAME(TdmdVtAgenteCobrador)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtAgenteCobrador(TComponent* AOwner);

  // ---- IDBEditActions
  // Draws the code of a new agent, saves and audits, as one unit. A database error (the audit
  // row's too) comes back reworded by TraduzErroBanco, nothing of the unit stored, with the
  // pending change dropped (an agent no longer stored: the query read again, holding none); a
  // text the library refuses leaves the agent still being edited, nothing stored.
  void Post() override;
  // Deletes the current agent and audits it, as one unit; database errors (an agent still in use,
  // a refused audit row) come back unchanged, nothing of the unit stored, and the agent stays.
  void Delete() override;

  // ---- IAgenteCobrador
  bool Find(const String& Codigo) override;
  String GetCodigo() override;
  String GetNome() override;
  void SetNome(const String& Value) override;

  // Draws CODIGO when it is null.
  void SequencialNeeded();

  TQueryDoModulo* qryCOB = nullptr;
};
