#pragma once
// Small classes shared by the business code: the short-lived query bound to the current
// connection, the expected-error classes the business subsystems raise and tell apart by class,
// and the array of dates.
#include <vector>

#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "platform/Types.h"

// Public classes (daruz/Exceptions.h): hosts catch them by class.
using daruz::EAgenteCobradorNaoEncontrado;
using daruz::ECancel;
using daruz::EContasAReceberInconsistente;
using daruz::EGeracaoSequenciais;
using daruz::ERepeticaoBoletos;
using daruz::EUpdateBloqueteAgenteCobrador;
using daruz::EUpdateBloqueteIniAgenteCobrador;
using daruz::EUpdateVencimentoDiversos;

// Instalment dates passed between the payables' tax routines.
using TArrayDatas = std::vector<TDateTime>;

// A query bound to the calling thread's current connection at creation (DefaultServerConnection;
// a query created before that connection exists stays unbound). Business routines create one
// per statement and free it; with an owner, the owner frees it.
class TAutoQuery : public TNqQuery {
 public:
  DARUZ_CLASS_NAME(TAutoQuery)
  // Sets the SQL text and, when OpenQuery is true, opens the query (raising what opening
  // raises; the half-built query is freed then). Otherwise it stays closed, for the caller to
  // set parameters and open.
  TAutoQuery(TComponent* AOwner, const String& SQLText, bool OpenQuery);
};
