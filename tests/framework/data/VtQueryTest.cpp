// Query helpers on an embedded Firebird database: the counted query holder, the server's time
// cached for an hour on the monotonic tick line, and the previous business day.
#include "framework/data/VtQuery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

#include "NamedConnection.h"
#include "ConnectionTestSupport.h"
#include "DBXTestSupport.h"
#include "EmbeddedDatabase.h"
#include "FakeClock.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// As the driver receives it: the query's text ends every line with CR LF.
constexpr const Char* kTimeSql = u"select current_timestamp from INFO\r\n";
constexpr std::int64_t kHour = 3600000;

// The real factory, counting the back-end queries it hands out.
class CountingFactory : public TDBXFactory {
 public:
  int queries = 0;
  IPtr<IQuery> GetQuery() override {
    ++queries;
    return TDBXFactory::GetQuery();
  }
};

// Tells when a watched component is freed.
class FreeWatcher : public TComponent {
 public:
  FreeWatcher() : TComponent(nullptr) {}
  std::set<TComponent*> freed;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove) freed.insert(component);
  }
};

class VtQueryDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = new EmbeddedDatabase(
        "create table INFO (ID integer not null primary key, NOME varchar(20));"
        "insert into INFO values (1, 'um');"
        "insert into INFO values (2, 'dois')");
    database_->Detach();
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(GetDataBaseList()->Count(), 0);
    ResetDataHoraServidorCache();
    TheDriverLog().Clear();
  }
  void TearDown() override {
    delete module_;
    ResetDataHoraServidorCache();
  }

  // A connected connection of the module; the first one made becomes the current one.
  TNqServerConnection* Connect(const String& name) {
    return OpenNamedConnection(module_, name, database_->Path(), name);
  }
  // Times the server-time statement reached the driver.
  int TimeStatements() const {
    int count = 0;
    for (const String& sql : TheDriverLog().Executed())
      if (sql == kTimeSql) ++count;
    return count;
  }

  static EmbeddedDatabase* database_;
  LoggingDrivers drivers_;
  IPtr<CountingFactory> factory_{new CountingFactory};
  ScopedFactory scoped_{factory_};
  FakeClock clock_{EncodeDateTime(2024, 3, 15, 10, 0, 0, 0), 5000};
  ScopedClock scopedClock_{clock_};
  TComponent* module_ = new TComponent(nullptr);
};

EmbeddedDatabase* VtQueryDb::database_ = nullptr;

}  // namespace

// ---- the query holder

TEST_F(VtQueryDb, TheHolderMakesItsQueryOnFirstUseOnTheConnectionCurrentThen) {
  IPtr<IAutoQuery> holder = NewAutoQuery();
  EXPECT_EQ(factory_->queries, 0);  // nothing made before first use

  TNqServerConnection* connection = Connect(u"FinanceiroBD");
  TNqQuery* query = holder->GeTNqQuery();
  EXPECT_EQ(holder->GeTNqQuery(), query);
  EXPECT_EQ(factory_->queries, 1);
  EXPECT_EQ(query->Owner(), nullptr);
  EXPECT_EQ(query->Server(), connection);
  EXPECT_EQ(query->ConnectionName(), u"FinanceiroBD");

  EXPECT_EQ(holder->NewQuery(u"select NOME from INFO where ID = :ID"), query);
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->SQL()->Text(), u"select NOME from INFO where ID = :ID\r\n");
  query->ParamByName(u"ID")->SetAsInteger(2);
  query->Open();
  EXPECT_EQ(query->FieldByName(u"NOME")->AsString(), u"dois");
  EXPECT_EQ(factory_->queries, 1);
}

TEST_F(VtQueryDb, TheLastReferenceFreesTheHolderAndItsQuery) {
  Connect(u"FinanceiroBD");
  FreeWatcher watcher;
  TNqQuery* query = nullptr;
  {
    IPtr<IAutoQuery> holder = NewAutoQuery();
    query = holder->NewQuery(u"select ID from INFO");
    query->Open();
    query->FreeNotification(&watcher);
    IPtr<IAutoQuery> second = holder;
    holder = nullptr;
    EXPECT_TRUE(watcher.freed.empty());  // a reference is still held
    EXPECT_EQ(second->GeTNqQuery(), query);
  }
  EXPECT_EQ(watcher.freed, std::set<TComponent*>{query});
  EXPECT_EQ(Connect(u"Outro")->DataSetCount(), 0);

  // A holder whose query was never asked for makes and frees nothing.
  const int before = factory_->queries;
  NewAutoQuery() = nullptr;
  EXPECT_EQ(factory_->queries, before);
}

TEST_F(VtQueryDb, WithoutACurrentConnectionTheQueryHasNone) {
  IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select ID from INFO");
  EXPECT_EQ(query->Server(), nullptr);
  EXPECT_THROW(query->Open(), ENqServerMissing);
}

// ---- the server's time

TEST_F(VtQueryDb, ServerTimeIsReadOnceAndExtrapolatedWithTheTickCount) {
  Connect(u"FinanceiroBD");
  const TDateTime first = DataHoraServidor();
  EXPECT_EQ(TimeStatements(), 1);
  EXPECT_GT(first, EncodeDate(2020, 1, 1));  // the server's clock, not the fake one

  struct Step {
    std::int64_t advanceMs;  // since the previous step
    std::int64_t sinceRead;  // since the server was read
  };
  const Step steps[] = {{0, 0}, {1, 1}, {90000, 90001}, {kHour - 90001, kHour}};
  for (const Step& step : steps) {
    clock_.Advance(step.advanceMs);
    EXPECT_NEAR(DataHoraServidor(), first + static_cast<double>(step.sinceRead) / MSecsPerDay, 1e-9)
        << step.sinceRead << " ms";
  }
  EXPECT_DOUBLE_EQ(DataHoraServidor(true), DateOf(first + 1.0 / 24));
  EXPECT_EQ(TimeStatements(), 1);
}

TEST_F(VtQueryDb, TheTickCounterWrappingAroundKeepsTheCache) {
  Connect(u"FinanceiroBD");
  clock_.SetTick(0xFFFFFFFFu - 1000);
  const TDateTime first = DataHoraServidor();
  clock_.Advance(20 * 60000);  // the counter passes 2^32
  EXPECT_NEAR(DataHoraServidor(), first + 20.0 / (24 * 60), 1e-9);
  EXPECT_EQ(TimeStatements(), 1);
}

TEST_F(VtQueryDb, AnExpiredOrDisorderedCacheAsksTheServerAgain) {
  struct Case {
    const char* name;
    std::function<void(FakeClock&)> move;
  };
  const Case cases[] = {
      {"one hour and a millisecond", [](FakeClock& c) { c.Advance(kHour + 1); }},
      {"three days", [](FakeClock& c) { c.Advance(3 * 24 * kHour); }},
      // 2^32 ms later the counter shows 10 minutes: the local clock tells the truth.
      {"a whole counter turn", [](FakeClock& c) { c.Advance((std::int64_t{1} << 32) + 600000); }},
      {"tick counter set back", [](FakeClock& c) { c.SetTick(1000); }},
      {"local clock two hours ahead", [](FakeClock& c) { c.SetNow(c.Now() + 2.0 / 24); }},
  };
  Connect(u"FinanceiroBD");
  for (const Case& test : cases) {
    ResetDataHoraServidorCache();
    TheDriverLog().Clear();
    clock_.SetTick(5000);
    const TDateTime first = DataHoraServidor();
    test.move(clock_);
    // The server's real clock moved by well under a minute: a fresh read, not the old value
    // carried forward.
    EXPECT_NEAR(DataHoraServidor(), first, 1.0 / (24 * 60)) << test.name;
    EXPECT_EQ(TimeStatements(), 2) << test.name;
    DataHoraServidor();
    EXPECT_EQ(TimeStatements(), 2) << test.name;  // cached anew
  }
}

TEST_F(VtQueryDb, TheCacheServesEveryConnectionWhileFresh) {
  TNqServerConnection* current = Connect(u"FinanceiroBD");
  TNqServerConnection* other = Connect(u"Outro");
  const TDateTime first = DataHoraServidor(false, other);
  clock_.Advance(5000);
  EXPECT_NEAR(DataHoraServidor(false, current), first + 5000 / MSecsPerDay, 1e-9);
  EXPECT_NEAR(DataHoraServidor(), first + 5000 / MSecsPerDay, 1e-9);
  EXPECT_EQ(TimeStatements(), 1);
}

TEST_F(VtQueryDb, AnEmptyInfoTableAnswersTheLocalDateAndCachesNothing) {
  TNqServerConnection* connection = Connect(u"FinanceiroBD");
  connection->StartTransaction();
  connection->Execute(u"delete from INFO");
  EXPECT_EQ(DataHoraServidor(), EncodeDate(2024, 3, 15));
  EXPECT_EQ(DataHoraServidor(true), EncodeDate(2024, 3, 15));
  EXPECT_EQ(TimeStatements(), 2);
  connection->Rollback();
}

TEST_F(VtQueryDb, QueryErrorsReachTheCallerAndCacheNothing) {
  EXPECT_THROW(DataHoraServidor(), ENqServerMissing);  // no connection at all
  TNqServerConnection* connection = Connect(u"FinanceiroBD");
  connection->StartTransaction();
  connection->Execute(u"drop table INFO");
  EXPECT_THROW(DataHoraServidor(), Exception);
  connection->Rollback();
  TheDriverLog().Clear();
  DataHoraServidor();
  DataHoraServidor();
  EXPECT_EQ(TimeStatements(), 1);
}

// ---- the previous business day

namespace {

// Holidays for one test; restores "no holidays" afterwards.
class HolidayScope {
 public:
  explicit HolidayScope(std::set<TDateTime> days) {
    SetFeriadoNacionalTest([days](TDateTime day) { return days.count(DateOf(day)) > 0; });
  }
  ~HolidayScope() { SetFeriadoNacionalTest(nullptr); }
};

}  // namespace

TEST(DiaUtilAnterior, StepsBackOverWeekendsAndNationalHolidaysKeepingTheTime) {
  const TDateTime time = EncodeTime(14, 30, 0, 0);
  // 2024-03-29 (Good Friday) and 2024-04-01 (a Monday, made a holiday here).
  HolidayScope holidays({EncodeDate(2024, 3, 29), EncodeDate(2024, 4, 1)});
  struct Case {
    TDateTime day, expected;
  };
  const Case cases[] = {
      {EncodeDate(2024, 3, 25), EncodeDate(2024, 3, 25)},  // Monday, no holiday
      {EncodeDate(2024, 3, 27), EncodeDate(2024, 3, 27)},  // Wednesday
      {EncodeDate(2024, 3, 24), EncodeDate(2024, 3, 22)},  // Sunday -> Friday
      {EncodeDate(2024, 3, 23), EncodeDate(2024, 3, 22)},  // Saturday -> Friday
      {EncodeDate(2024, 3, 31), EncodeDate(2024, 3, 28)},  // Sunday, Friday a holiday -> Thursday
      {EncodeDate(2024, 3, 29), EncodeDate(2024, 3, 28)},  // the holiday itself
      {EncodeDate(2024, 4, 1), EncodeDate(2024, 3, 28)},   // holiday Monday -> Thursday
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiaUtilAnterior(c.day), c.expected) << StringToUtf8(DateToStr(c.day));
    EXPECT_NEAR(DiaUtilAnterior(c.day + time), c.expected + time, 1e-9) << StringToUtf8(DateToStr(c.day));
  }
}

TEST(DiaUtilAnterior, WithoutAHolidayTestOnlyWeekendsCount) {
  EXPECT_EQ(DiaUtilAnterior(EncodeDate(2024, 3, 29)), EncodeDate(2024, 3, 29));
  EXPECT_EQ(DiaUtilAnterior(EncodeDate(2024, 3, 31)), EncodeDate(2024, 3, 29));
  // Across the zero day: 1899-12-31 is a Sunday, 1899-12-29 the Friday before.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn", DiaUtilAnterior(1.25)), u"1899-12-29 06:00");
}

TEST(DiaUtilAnterior, HolidayDataCoveringAWholeYearRaisesInsteadOfLooping) {
  int asked = 0;
  SetFeriadoNacionalTest([&asked](TDateTime) {
    ++asked;
    return true;
  });
  EXPECT_THROW(DiaUtilAnterior(EncodeDate(2024, 3, 25)), Exception);
  SetFeriadoNacionalTest(nullptr);
  EXPECT_LE(asked, 367);
}
