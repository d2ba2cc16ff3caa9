#pragma once
// Query helpers of the business code:
// - IAutoQuery / NewAutoQuery: a counted holder of one TNqQuery on the current connection, so a
//   routine needs no try/finally for a short-lived query;
// - DataHoraServidor: the database server's date and time, read once and extrapolated with a
//   monotonic millisecond clock for up to an hour;
// - DiaUtilAnterior: the given day or the nearest earlier business day.
#include <functional>
#include <memory>

#include "platform/Interfaces.h"
#include "platform/Types.h"

class TNqQuery;
class TNqServerConnection;

// Obtained from NewAutoQuery only (no id: it is never queried for).
class IAutoQuery : public virtual IInterface {
 public:
  // The holder's query, created on the first call (no owner) and bound to the connection
  // DefaultServerConnection answers at that moment (none when there is none). The holder owns
  // it: do not use it after the last reference to the holder is gone.
  virtual TNqQuery* GeTNqQuery() = 0;
  // The query (created as above when needed) with its SQL text set to SQL; not opened.
  virtual TNqQuery* NewQuery(const String& SQL) = 0;
};

class TAutoQueryBase : public TInterfacedObject, public IAutoQuery {
 public:
  DARUZ_CLASS_NAME(TAutoQueryBase)
  TAutoQueryBase();
  // Frees the query when one was created.
  ~TAutoQueryBase() override;

  TNqQuery* GeTNqQuery() override;
  TNqQuery* NewQuery(const String& SQL) override;

 private:
  std::unique_ptr<TNqQuery> fQuery;
};

// A new holder, its only reference held by the result.
IPtr<IAutoQuery> NewAutoQuery();

// The server's current date and time (DateOnly: its date at 00:00), through
// "select current_timestamp from INFO" on Connection (nullptr: DefaultServerConnection()).
// One process-wide cache: while it is at most an hour old (measured on a 64-bit monotonic
// millisecond line drawn from the clock's tick counter, see DateTime.h) the answer is the cached
// server time plus the time elapsed since it was read, whatever connection is asked. An older
// cache, or one the clocks show out of order, is dropped and the server asked again. An empty
// INFO table answers the local date and caches nothing. Query errors reach the caller.
// Not synchronised beyond its own cache: call it from one thread at a time per connection.
TDateTime DataHoraServidor(bool DateOnly = false, TNqServerConnection* Connection = nullptr);
// Forgets the cached server time (the state at start-up).
void ResetDataHoraServidorCache();

// Whether a day is a national holiday (a holiday for an empty state and municipality). The
// business core installs its holiday tables' test at start-up:
//   SetFeriadoNacionalTest([](TDateTime day) { return EhFeriado(u"", u"", day); });
using TFeriadoNacionalTest = std::function<bool(TDateTime Day)>;
// Installs the test; an empty function means "no holidays" (the state at start-up). Set it
// before the library serves calls; it is read without a lock.
void SetFeriadoNacionalTest(TFeriadoNacionalTest test);

// Day when it is neither a Saturday, a Sunday nor a national holiday; else the nearest earlier
// such day, with the same time of day. Exception when no business day is found in the 366 days
// before Day (holiday data that marks a whole year).
TDateTime DiaUtilAnterior(TDateTime Day);
