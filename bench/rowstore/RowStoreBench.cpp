// Row store and in-memory dataset: appends with a secondary index, key lookups, range scans.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Strings.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/RowStore.h"

namespace {

constexpr int kRows = 100000;

// Keys in a scrambled order (a full-period step modulo kRows) so index inserts land all over.
int Scrambled(int i) { return static_cast<int>((static_cast<std::int64_t>(i) * 7919) % kRows); }

String NameOf(int n) {
  String digits = IntToStr(n);
  while (digits.size() < 8) digits.insert(digits.begin(), u'0');
  return u"Cliente " + digits;
}

std::unique_ptr<RowStore> BuildStore(int& nameIndex, int& groupIndex) {
  auto store = std::make_unique<RowStore>(3);
  nameIndex = store->AddIndex({{1}}, false);
  for (int i = 0; i < kRows; ++i) {
    const int n = Scrambled(i);
    store->Load({Variant(i), Variant(NameOf(n)), Variant(n % 1000)});
  }
  groupIndex = store->AddIndex({{2}}, false);
  // Both indexes as a reader finds them: lookups are timed, not building the indexes.
  benchmark::DoNotOptimize(store->Order(nameIndex).size() + store->Order(groupIndex).size());
  return store;
}

void PerItem(benchmark::State& state, std::int64_t itemsPerIteration) {
  state.counters["per_op"] = benchmark::Counter(static_cast<double>(itemsPerIteration),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_AppendWithSecondaryIndex(benchmark::State& state) {
  std::vector<String> names;
  names.reserve(kRows);
  for (int i = 0; i < kRows; ++i) names.push_back(NameOf(Scrambled(i)));
  for (auto _ : state) {
    RowStore store(2);
    const int index = store.AddIndex({{1}}, false);
    for (int i = 0; i < kRows; ++i) store.Append({Variant(i), Variant(names[i])});
    // The rows in index order, as the first reader sees them.
    benchmark::DoNotOptimize(store.Order(index).size());
  }
  PerItem(state, kRows);
}
BENCHMARK(BM_AppendWithSecondaryIndex)->Unit(benchmark::kMillisecond);

void BM_DataSetAppendRecordWithIndex(benchmark::State& state) {
  std::vector<String> names;
  names.reserve(kRows);
  for (int i = 0; i < kRows; ++i) names.push_back(NameOf(Scrambled(i)));
  for (auto _ : state) {
    TComponent owner(nullptr);
    auto* ds = new TMemDataSet(&owner);
    ds->FieldDefs().Add(u"ID", TFieldType::ftInteger);
    ds->FieldDefs().Add(u"NAME", TFieldType::ftString, 20);
    ds->AddIndex(u"ixName", u"NAME", {});
    ds->CreateDataSet();
    for (int i = 0; i < kRows; ++i) ds->AppendRecord({Variant(i), Variant(names[i])});
    // The first row in index order, as the first reader sees it.
    ds->SetIndexName(u"ixName");
    ds->First();
    benchmark::DoNotOptimize(ds->Store().Count());
  }
  PerItem(state, kRows);
}
BENCHMARK(BM_DataSetAppendRecordWithIndex)->Unit(benchmark::kMillisecond);

void BM_FindKey(benchmark::State& state) {
  int nameIndex = 0, groupIndex = 0;
  auto store = BuildStore(nameIndex, groupIndex);
  RowCursor cursor(store.get());
  cursor.SetOrder(nameIndex);
  std::vector<Variant> keys;
  keys.reserve(kRows);
  for (int i = 0; i < kRows; ++i) keys.emplace_back(NameOf(Scrambled(i * 31 + 7)));
  for (auto _ : state) {
    std::int64_t found = 0;
    for (const Variant& key : keys) found += cursor.SeekFirst(&key, 1) != kNoRow;
    benchmark::DoNotOptimize(found);
  }
  PerItem(state, kRows);
}
BENCHMARK(BM_FindKey)->Unit(benchmark::kMillisecond);

void BM_DataSetFindKey(benchmark::State& state) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add(u"ID", TFieldType::ftInteger);
  ds->FieldDefs().Add(u"NAME", TFieldType::ftString, 20);
  ds->CreateDataSet();
  for (int i = 0; i < kRows; ++i) ds->AppendRecord({Variant(i), Variant(NameOf(Scrambled(i)))});
  ds->SetIndexFieldNames(u"NAME");
  ds->First();
  std::vector<std::vector<Variant>> keys;
  for (int i = 0; i < kRows; ++i) keys.push_back({Variant(NameOf(Scrambled(i * 31 + 7)))});
  for (auto _ : state) {
    std::int64_t found = 0;
    for (const auto& key : keys) found += ds->FindKey(key);
    benchmark::DoNotOptimize(found);
  }
  PerItem(state, kRows);
}
BENCHMARK(BM_DataSetFindKey)->Unit(benchmark::kMillisecond);

// 1,000 scans of a range of 100 rows each.
void BM_RangeScan(benchmark::State& state) {
  int nameIndex = 0, groupIndex = 0;
  auto store = BuildStore(nameIndex, groupIndex);
  RowCursor cursor(store.get());
  cursor.SetOrder(groupIndex);
  for (auto _ : state) {
    std::int64_t rows = 0;
    for (int g = 0; g < 1000; ++g) {
      cursor.SetRange({Variant(g)}, {Variant(g)});
      for (RowId r = cursor.Next(); r != kNoRow; r = cursor.Next()) ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  PerItem(state, 1000);
}
BENCHMARK(BM_RangeScan)->Unit(benchmark::kMillisecond);

void BM_DataSetRangeScan(benchmark::State& state) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add(u"ID", TFieldType::ftInteger);
  ds->FieldDefs().Add(u"GRP", TFieldType::ftInteger);
  ds->CreateDataSet();
  for (int i = 0; i < kRows; ++i) ds->AppendRecord({Variant(i), Variant(Scrambled(i) % 1000)});
  ds->SetIndexFieldNames(u"GRP");
  ds->First();
  TField* id = ds->FieldByName(u"ID");
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int g = 0; g < 1000; ++g) {
      ds->SetRange({Variant(g)}, {Variant(g)});
      for (; !ds->Eof(); ds->Next()) sum += id->AsInteger();
    }
    benchmark::DoNotOptimize(sum);
  }
  PerItem(state, 1000);
}
BENCHMARK(BM_DataSetRangeScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
