#pragma once
// Shared pieces of the posting-generation benchmarks: a month of numbered rows seeded by
// insert-selects, the count of queries a generation opens, and the floor those queries set (as
// many single-row selects, each on a fresh auto-query, prepared every time).
#include <benchmark/benchmark.h>

#include <cmath>

#include "framework/data/NqField.h"
#include "framework/data/NqOneShotQueries.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "platform/Strings.h"

namespace generation_bench {

// A "with" clause whose rows n.i number 1 to a * b (recursion stays below the engine's depth limit
// of 1,024 by crossing a by b).
inline String Numbers(int a, int b) {
  return u"with recursive a as (select 1 as x from rdb$database union all select x + 1 from a where x < " +
         IntToStr(a) + u"),\n  b as (select 1 as y from rdb$database union all select y + 1 from b where y < " +
         IntToStr(b) + u"),\n  n as (select (a.x - 1) * " + IntToStr(b) + u" + b.y as i from a cross join b)\n";
}

// Runs each "insert ... select ... from n" with the numbers' clause put before its select.
template <std::size_t N>
void SeedMonth(const char16_t* const (&inserts)[N], const String& numbers) {
  for (const char16_t* insert : inserts) {
    const String sql(insert);
    auto select = sql.find(u"\nselect ");
    if (select == String::npos) select = sql.find(u" select ");
    ExecSQLText(sql.substr(0, select + 1) + numbers + sql.substr(select + 1));
  }
}

// prefix + i in nine digits.
inline String Code(const char16_t* prefix, int i) {
  const String digits = IntToStr(i);
  return prefix + String(9 - digits.size(), u'0') + digits;
}

// Counts the queries opened while it lives.
class QueryCounter {
 public:
  QueryCounter() {
    opened_ = 0;
    QueryBeforeOpenHook = &Count;
  }
  ~QueryCounter() { QueryBeforeOpenHook = nullptr; }
  long Opened() const { return opened_; }

 private:
  static void Count(TNqQuery*) { ++opened_; }
  static inline long opened_ = 0;
};

// Per iteration, perIteration single-row selects of receivable "CR" + record, record cycling
// through 1..records.
inline void SingleRowSelects(benchmark::State& state, double perIteration, int records) {
  const long count = std::lround(perIteration > 0 ? perIteration : 1);
  int record = 0;
  for (auto _ : state) {
    for (long q = 0; q < count; ++q) {
      IPtr<IAutoQuery> holder = NewAutoQuery();
      TNqQuery* query = holder->NewQuery(u"select VALOR from CRE where EMP_CODIGO = :E and CODIGO = :C");
      query->ParamByName(u"E")->SetAsString(u"01");
      query->ParamByName(u"C")->SetAsString(Code(u"CR", record + 1));
      query->Open();
      benchmark::DoNotOptimize(query->FieldByName(u"VALOR")->AsFloat());
    }
    record = (record + 1) % records;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["selects_per_iteration"] = static_cast<double>(count);
}

}  // namespace generation_bench
