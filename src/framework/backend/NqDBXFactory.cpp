/*
 * Creates the back end's objects, wrapping each new one in an IPtr before returning it; whether
 * temporary tables are available is decided when the program is built.
 */
#include "framework/backend/NqDBXFactory.h"

#include "framework/backend/NqDBXDataBase.h"
#include "framework/backend/NqDBXQuery.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"

#if __has_include("framework/backend/NqDBXTempTable.h")
#include "framework/backend/NqDBXTempTable.h"
// Defined only if the header is found at compile time; otherwise GetTempTable still compiles but
// raises on each call.
#define DARUZ_HAS_DBX_TEMP_TABLE 1
#endif

IPtr<IDatabase> TDBXFactory::GetDatabase() { return IPtr<IDatabase>(new TDBXDataBase()); }

IPtr<IQuery> TDBXFactory::GetQuery() { return IPtr<IQuery>(new TNqCachedDBXQuery()); }

IPtr<IQuery> TDBXFactory::GetQueryUnidirectional() { return IPtr<IQuery>(new TNqUnidirectionalDBXQuery()); }

IPtr<ITempTable> TDBXFactory::GetTempTable(TNqAccessOfType) {
#ifdef DARUZ_HAS_DBX_TEMP_TABLE
  return IPtr<ITempTable>(new TDBXTempTable());
#else
  throw Exception(Format(u"Method %s not supported in %s.", {u"GetTempTable", ClassName()}));
#endif
}
