#include "framework/data/VtQuery.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>

#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"

// ---- auto queries

TAutoQueryBase::TAutoQueryBase() = default;

TAutoQueryBase::~TAutoQueryBase() = default;

TNqQuery* TAutoQueryBase::GeTNqQuery() {
  if (!fQuery) {
    fQuery = std::make_unique<TNqQuery>(nullptr);
    fQuery->SetServer(DefaultServerConnection());
  }
  return fQuery.get();
}

TNqQuery* TAutoQueryBase::NewQuery(const String& SQL) {
  TNqQuery* query = GeTNqQuery();
  query->SQL()->SetText(SQL);
  return query;
}

IPtr<IAutoQuery> NewAutoQuery() { return IPtr<IAutoQuery>(new TAutoQueryBase); }

// ---- server time

namespace {

constexpr std::int64_t kCacheLifeMs = 3600000;  // one hour

struct ServerTimeCache {
  std::mutex mutex;
  // Monotonic line: milliseconds, carried across wraps of the 32-bit tick counter.
  bool tickSeen = false;
  std::uint32_t lastTick = 0;
  std::int64_t line = 0;
  // The cache proper.
  bool filled = false;
  TDateTime serverTime = 0;
  std::int64_t readAt = 0;  // on the monotonic line
  TDateTime localAt = 0;    // local clock when read
};

ServerTimeCache& Cache() {
  static ServerTimeCache cache;
  return cache;
}

// The monotonic line now. Each reading adds the unsigned 32-bit step since the previous one,
// so wraps are carried as long as readings are less than ~49.7 days apart; the local-clock
// check of the cache catches longer gaps. Caller holds the mutex.
std::int64_t MonotonicMs(ServerTimeCache& c) {
  const std::uint32_t tick = GetTickCount();
  if (c.tickSeen) c.line += static_cast<std::uint32_t>(tick - c.lastTick);
  c.tickSeen = true;
  c.lastTick = tick;
  return c.line;
}

TDateTime Answer(TDateTime value, bool dateOnly) { return dateOnly ? DateOf(value) : value; }

}  // namespace

TDateTime DataHoraServidor(bool DateOnly, TNqServerConnection* Connection) {
  ServerTimeCache& c = Cache();
  {
    std::lock_guard lock(c.mutex);
    const std::int64_t now = MonotonicMs(c);
    if (c.filled) {
      const std::int64_t elapsed = now - c.readAt;
      const std::int64_t localElapsed = std::llround((Now() - c.localAt) * MSecsPerDay);
      if (elapsed >= 0 && elapsed <= kCacheLifeMs && localElapsed <= kCacheLifeMs)
        return Answer(c.serverTime + static_cast<double>(elapsed) / MSecsPerDay, DateOnly);
      c.filled = false;
    }
  }

  const TDateTime today = Date();
  TNqQuery query(nullptr);
  query.SetServer(Connection != nullptr ? Connection : DefaultServerConnection());
  query.SQL()->SetText(u"select current_timestamp from INFO");
  query.Open();
  if (query.Eof()) return today;

  const TDateTime serverTime = query.Fields()->GetField(0)->AsDateTime();
  std::lock_guard lock(c.mutex);
  c.filled = true;
  c.serverTime = serverTime;
  c.readAt = MonotonicMs(c);
  c.localAt = Now();
  return Answer(serverTime, DateOnly);
}

void ResetDataHoraServidorCache() {
  ServerTimeCache& c = Cache();
  std::lock_guard lock(c.mutex);
  c.tickSeen = false;
  c.lastTick = 0;
  c.line = 0;
  c.filled = false;
  c.serverTime = 0;
  c.readAt = 0;
  c.localAt = 0;
}

// ---- business days

namespace {

TFeriadoNacionalTest& FeriadoNacional() {
  static TFeriadoNacionalTest test;
  return test;
}

constexpr int kMaxStepsBack = 366;

}  // namespace

void SetFeriadoNacionalTest(TFeriadoNacionalTest test) { FeriadoNacional() = std::move(test); }

TDateTime DiaUtilAnterior(TDateTime Day) {
  const TFeriadoNacionalTest& feriado = FeriadoNacional();
  TDateTime day = Day;
  for (int step = 0; step <= kMaxStepsBack; ++step) {
    const int weekDay = DayOfWeek(day);
    const bool weekend = weekDay == 1 || weekDay == 7;
    if (!weekend && !(feriado && feriado(day))) return day;
    day = IncDay(day, -1);
  }
  throw Exception(u"DiaUtilAnterior: nenhum dia útil nos 366 dias anteriores a " + DateToStr(Day));
}
