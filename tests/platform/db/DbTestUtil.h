#pragma once
// Helpers shared by the dataset framework tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/TypedFields.h"

// The message of what `action` raises (UTF-8), "" when it raises nothing.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return {};
}

// A run of operations drawn from a seed (the same seed, the same run), each checked after it; the
// first difference fails the test with the seed and the operations that led to it.
class SeededRun {
 protected:
  explicit SeededRun(std::uint32_t seed) : firstSeed_(seed), seed_(seed) {}

  // The next number below Bound of the seed's sequence.
  std::uint32_t Draw(std::uint32_t bound) {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 8) % bound;
  }
  // Records an operation for the report of a difference.
  void Note(const std::string& op) { trace_.push_back(op); }

  // Runs Step (the step-th operation and its checks: the difference found, "" for none) Steps
  // times; a difference, or what a step raised, ends the run.
  void RunSteps(int steps, const std::function<std::string(int step)>& step) {
    for (int i = 0; i < steps; ++i) {
      std::string difference;
      try {
        difference = step(i);
      } catch (const Exception& e) {
        difference = "raised " + StringToUtf8(e.Message());
      }
      if (difference.empty()) continue;
      std::ostringstream sequence;
      for (const std::string& op : trace_) sequence << "  " << op << '\n';
      ADD_FAILURE() << "seed " << firstSeed_ << ", after " << trace_.size() << " operations: " << difference << '\n'
                    << sequence.str();
      return;
    }
  }

 private:
  std::uint32_t firstSeed_;
  std::uint32_t seed_;
  std::vector<std::string> trace_;
};

inline String Padded(int i) {
  String s = IntToStr(i);
  while (s.size() < 4) s.insert(s.begin(), u'0');
  return u"N" + s;
}

// An open in-memory table "Tabela" with ID (integer), GRP (integer), NAME (string 20).
class MemTableTest : public ::testing::Test {
 protected:
  MemTableTest() : owner(std::make_unique<TComponent>(nullptr)) {
    ds = new TMemDataSet(owner.get());
    ds->SetName(u"Tabela");
    ds->FieldDefs().Add(u"ID", TFieldType::ftInteger);
    ds->FieldDefs().Add(u"GRP", TFieldType::ftInteger);
    ds->FieldDefs().Add(u"NAME", TFieldType::ftString, 20);
  }
  // Rows ID i, GRP i % 10, NAME "N" + four digits, for i in [0, n).
  void Fill(int n) {
    for (int i = 0; i < n; ++i) ds->AppendRecord({Variant(i), Variant(i % 10), Variant(Padded(i))});
  }
  void Open(int rows) {
    ds->CreateDataSet();
    Fill(rows);
    ds->First();
  }
  TField& F(StringView name) { return *ds->FieldByName(name); }
  // Values of one field over the visible records, first to last.
  std::vector<String> Column(StringView name) {
    std::vector<String> out;
    for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(F(name).AsString());
    return out;
  }

  std::unique_ptr<TComponent> owner;
  TMemDataSet* ds;
};
