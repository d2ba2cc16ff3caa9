// The unit of work on the facade's connection to a real database: a unit that is not confirmed
// leaves nothing and no open level, whatever ended it; inside the caller's transaction a unit
// with a savepoint takes back only its own work, and a joining unit leaves its work to the
// caller's end.
#include "facade/VtUnidadeTrabalho.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "EntityHelpersFixture.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"

namespace {

using TAninhada = TUnidadeTrabalho::TAninhada;

class UnidadeTrabalho : public EntityHelpersFixture {
 protected:
  // A bank of company 01, written on the facade's connection.
  void AddBank(const String& code) {
    TNqQuery insert(nullptr);
    insert.SetServer(Connection());
    insert.SQL()->SetText(u"insert into BAN (EMP_CODIGO, CODIGO) values ('01', :CODIGO)");
    insert.ParamByName(u"CODIGO")->SetAsString(code);
    insert.ExecSQL();
  }
  static std::string Banks(const std::string& code) {
    return Committed("select count(*) from BAN where CODIGO = '" + code + "'");
  }
};

TEST_F(UnidadeTrabalho, AnUnconfirmedUnitLeavesNothingWhateverEndedIt) {
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"an error of the system", [] { throw EExpected(u"falhou"); }},
      {"a standard library error", [] { throw std::runtime_error("failed"); }},
      {"anything else thrown", [] { throw 42; }},
      {"a return before the confirmation", [] {}},
  };
  for (const TAninhada aninhada : {TAninhada::PontoDeSalvamento, TAninhada::Junta}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (aninhada == TAninhada::Junta ? ", joining" : ", with a savepoint"));
      try {
        TUnidadeTrabalho unidade(*Connection(), aninhada);
        AddBank(u"B1");
        c.end();
      } catch (...) {
      }
      EXPECT_FALSE(Connection()->InTransaction());
      EXPECT_EQ(Banks("B1"), "0");
      // No level was left open: the next unit's confirmation reaches the database.
      TUnidadeTrabalho seguinte(*Connection(), aninhada);
      AddBank(u"B2");
      seguinte.Confirma();
      EXPECT_EQ(Banks("B2"), "1");
      Script("delete from BAN");
    }
  }
}

TEST_F(UnidadeTrabalho, InsideTheCallersTransactionTheCallersEndDecides) {
  struct Case {
    const char* name;
    TAninhada aninhada;
    bool fails;
    std::string unitKept;  // the unit's row after the caller's commit
  };
  const Case cases[] = {
      {"a failed unit with a savepoint", TAninhada::PontoDeSalvamento, true, "0"},
      {"a failed joining unit", TAninhada::Junta, true, "1"},
      {"a confirmed unit with a savepoint", TAninhada::PontoDeSalvamento, false, "1"},
      {"a confirmed joining unit", TAninhada::Junta, false, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection()->StartTransaction();
    AddBank(u"CALLER");
    try {
      TUnidadeTrabalho unidade(*Connection(), c.aninhada);
      AddBank(u"UNIT");
      if (c.fails) throw std::runtime_error("failed");
      unidade.Confirma();
    } catch (const std::runtime_error&) {
    }
    // Still the caller's: nothing is committed before its commit.
    EXPECT_TRUE(Connection()->InTransaction());
    EXPECT_EQ(Banks("CALLER"), "0");
    Connection()->Commit();
    EXPECT_FALSE(Connection()->InTransaction());
    EXPECT_EQ(Banks("CALLER"), "1");
    EXPECT_EQ(Banks("UNIT"), c.unitKept);
    Script("delete from BAN");
  }
}

}  // namespace
