/*
 * Gives each due-date test a database holding tax parameters and holidays, with the holiday
 * service running over it. SetUp builds on the base fixture, inserts the rows and then starts the
 * service; TearDown undoes this in reverse, so the service ends while the base's database is still
 * there.
 */
#include "TributosFixture.h"

#include <string>

#include "facade/VtFeriados.h"

void TributosFixture::SetUp() {
  EntityHelpersFixture::SetUp();
  Script(
      "delete from SLE;"
      "insert into SLE (DATA, CONSIDERARVLRTRIB) values ('2009-01-01', 0);"
      "insert into SLE (DATA, CONSIDERARVLRTRIB) values ('2009-05-01', 1);"
      "insert into SLE (DATA, DIAVENCINSS, DIAPGTOISS, CONSIDERARVLRTRIB) values ('2024-01-01', 20, 10, 1);"
      "insert into SLE (DATA, DIAVENCINSS, DIAPGTOISS) values ('2024-06-01', 0, 5);"
      "insert into SLE (DATA, DIAVENCINSS, DIAPGTOISS) values ('2025-03-01', 31, 1);"
      "insert into FFX (ID, MES, DIA, NOME, NIVEL, UFD_SIGLA, MUN_CODIGO) values (1, 12, 25, 'Natal', '1', null, null);"
      "insert into FFX (ID, MES, DIA, NOME, NIVEL, UFD_SIGLA, MUN_CODIGO) values (2, 8, 5, 'Nacional', '1', null, null);"
      "insert into FFX (ID, MES, DIA, NOME, NIVEL, UFD_SIGLA, MUN_CODIGO) values (3, 12, 5, 'Estadual', '2', 'SP', null)");
  InitializeVtFeriados();
}

void TributosFixture::TearDown() {
  FinalizeVtFeriados();
  Script("delete from SLE; delete from CFE");
  EntityHelpersFixture::TearDown();
}

void TributosFixture::Setting(const char* Key, const char* Value) {
  // The delete makes a second call for the same key replace the value instead of adding a row.
  // SelectCompany has to follow, because it reloads the company with the new value.
  Script(std::string("delete from CFE where EMP_CODIGO = '01' and CODIGO = '") + Key + "';" +
         "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', '" + Key + "', '" + Value + "')");
  SelectCompany(u"01");
}
