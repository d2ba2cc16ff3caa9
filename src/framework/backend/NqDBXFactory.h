#pragma once
// TDBXFactory: the library's one source of back-end objects (IDBFactory). Each call makes a
// new object whose only reference is the caller's. The server-connection unit holds the
// process-wide instance (GlobalDBFactory).
#include "framework/backend/NqDBInterfaces.h"

class TDBXFactory : public TInterfacedObject, public virtual IDBFactory {
 public:
  DARUZ_CLASS_NAME(TDBXFactory)
  // A new TDBXDataBase.
  IPtr<IDatabase> GetDatabase() override;
  // A new TNqCachedDBXQuery.
  IPtr<IQuery> GetQuery() override;
  // A new TNqUnidirectionalDBXQuery.
  IPtr<IQuery> GetQueryUnidirectional() override;
  // A new TDBXTempTable; AccessType is ignored (the caller sets the engine afterwards).
  IPtr<ITempTable> GetTempTable(TNqAccessOfType AccessType) override;
};
