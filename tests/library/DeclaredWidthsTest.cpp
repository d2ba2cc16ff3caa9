// Every entity module the facade hands out, and every child module they own, declares each text
// column of its main query as wide as the column of the schema (db/firebird): the width a
// look-up compares and a read gives (CaracteresDaColuna: the field's size, or the column's width
// declared beside it). A width that drifts either way, on the module's side or the schema's,
// fails here; the differences kept on purpose are listed, each held to both its widths. A field
// declared narrower than its column writes at most its own size, which is listed and held too.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "EveryModule.h"
#include "FacadeTestSupport.h"
#include "facade/VtDataModule.h"
#include "facade/VtFactories.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Strings.h"

namespace {

struct DeliberateDifference {
  const char* table;
  const char* column;
  int declared;
  int schema;
};

// The supplier's phone is declared as wide as the other registries' phones; its column refuses
// a longer one when the record is saved.
const DeliberateDifference kDeliberate[] = {{"FRN", "FONE", 20, 15}};

// The fields declared narrower than their column: the size each writes (the text a save refuses
// beyond it, the length a code is filled to).
struct NarrowerSize {
  const char* table;
  const char* column;
  int size;
};
const NarrowerSize kNarrower[] = {
    {"ACL", "CLI_CODIGO", 6}, {"ACL", "CON_CODIGO", 4}, {"ACL", "CRD_CODIGO", 10}, {"ACL", "CRS_CODIGO", 10},
    {"ACL", "EST_CODIGO", 4},
    {"CES", "CES_CODIGO_MAE", 10}, {"CES", "CODIGO", 10}, {"CES", "NOME", 40},
    {"CLI", "CONTACONTABIL", 15}, {"CLI", "ENDCEP", 8},
    {"CRD", "CODIGO", 10}, {"CRD", "NOME", 50},
    {"CRS", "CODIGO", 10}, {"CRS", "CONTACONTABIL", 15}, {"CRS", "CRS_CODIGO_MAE", 10}, {"CRS", "NOME", 40},
    {"DCP", "CRD_CODIGO", 10}, {"DCP", "CRS_CODIGO", 10}, {"DCP", "EST_CODIGO", 4},
    {"DIC", "CES_CODIGO", 10}, {"DIC", "CRS_CODIGO", 10}, {"DIC", "CRS_CODIGODESTINO", 10}, {"DIC", "EST_CODIGO", 4},
    {"DIF", "CES_CODIGO", 10}, {"DIF", "EST_CODIGO", 4}, {"DIF", "FRN_CODIGO", 6},
    {"ENT", "CES_CODIGO", 10}, {"ENT", "CRS_CODIGO", 10}, {"ENT", "EST_CODIGO", 4}, {"ENT", "FRN_CODIGO", 6},
    {"ENT", "TRA_CODIGO", 6},
    {"FRN", "BAN_CODIGO", 4}, {"FRN", "CC", 10}, {"FRN", "CNPJCPF", 14}, {"FRN", "CODIGO", 6},
    {"FRN", "CRD_CODIGO", 10}, {"FRN", "DVAG", 1}, {"FRN", "DVCONTA", 1}, {"FRN", "EMAIL", 40},
    {"FRN", "ENDBAIRRO", 30}, {"FRN", "ENDCEP", 8}, {"FRN", "ENDCOMPLEMENTO", 20}, {"FRN", "NOME", 40},
    {"IDF", "PRO_CODIGO", 10}, {"IDI", "PRO_CODIGO", 10}, {"IEN", "PRO_CODIGO", 10},
    {"IRE", "PRO_CODIGO", 10}, {"IRE", "RIT_CODIGO", 11},
    {"ISI", "PRO_CODIGO", 10}, {"ITE", "PRO_CODIGO", 10},
    {"MUN", "NOME", 30},
    {"PRO", "CODIGO", 10}, {"PRO", "CRD_CODIGO", 10}, {"PRO", "NOME", 40}, {"PRO", "UNIDADE", 3},
    {"RIT", "CES_CODIGO", 10}, {"RIT", "CODIGO", 6}, {"RIT", "CRS_CODIGO", 10}, {"RIT", "EST_CODIGO", 4},
    {"SER", "CODIGO", 4}, {"SER", "NOME", 40},
    {"SIT", "CES_CODIGO", 10}, {"SIT", "CRS_CODIGO", 10}, {"SIT", "CRS_CODIGOORIGEM", 10}, {"SIT", "EST_CODIGO", 4},
    {"TES", "CES_DESTINO", 10}, {"TES", "CES_ORIGEM", 10}, {"TES", "EST_CODIGO", 4},
    {"TRA", "FRN_CODIGO", 6},
    {"VCP", "NUMTIT", 20},
};

// One text column of a module's main query as the module declares it.
struct Declared {
  std::string module;
  std::string table;
  std::string column;
  int width;  // CaracteresDaColuna
  int size;   // the field's size, what the module writes
};

std::string Upper(const String& text) { return StringToUtf8(UpperCase(text)); }

// The characters of every CHAR and VARCHAR column of the schema, by table and column.
std::map<std::pair<std::string, std::string>, int> SchemaTextWidths() {
  TNqQuery query(nullptr);
  query.SetServer(DefaultServerConnection());
  query.SQL()->SetText(
      u"select trim(RF.RDB$RELATION_NAME) as TABELA, trim(RF.RDB$FIELD_NAME) as COLUNA, "
      u"coalesce(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) as CARACTERES "
      u"from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
      u"where F.RDB$FIELD_TYPE in (14, 37)");
  query.Open();
  std::map<std::pair<std::string, std::string>, int> widths;
  for (; !query.Eof(); query.Next())
    widths[{Upper(query.FieldByName(u"TABELA")->AsString()), Upper(query.FieldByName(u"COLUNA")->AsString())}] =
        query.FieldByName(u"CARACTERES")->AsInteger();
  return widths;
}

// The text fields of the main query of every entity module in component's tree, once per
// module class.
void CollectDeclared(const TComponent& component, std::set<std::tuple<std::string, std::string, std::string>>& seen,
                     std::vector<Declared>& declared) {
  if (const auto* module = dynamic_cast<const TEntityDataModule*>(&component)) {
    for (int i = 0; i < module->ComponentCount(); ++i) {
      const auto* field = dynamic_cast<const TNqField*>(module->Components(i));
      if (field == nullptr || field->DataType() != TNqFieldType::ftString) continue;
      const auto* query = dynamic_cast<const TNqQuery*>(field->DataSet());
      if (query == nullptr || query->TableName().empty()) continue;
      Declared d{StringToUtf8(module->ClassName()), Upper(query->TableName()), Upper(field->FieldName()),
                 module->CaracteresDaColuna(*field), field->Size()};
      if (seen.emplace(d.module, d.table, d.column).second) declared.push_back(d);
    }
  }
  for (int i = 0; i < component.ComponentCount(); ++i) CollectDeclared(*component.Components(i), seen, declared);
}

TEST(DeclaredWidths, EveryTextColumnIsAsWideAsTheSchemasAndANarrowerFieldWritesItsListedSize) {
  RegisterEveryModule();
  const auto database = NewFacadeDatabase("insert into EMP (CODIGO, NOME) values ('01', 'Um');");
  const FacadePtr facade = NewFacade();
  OpenFacade(*facade, *database);
  facade->SetEmpresa(u"01");
  const auto schema = SchemaTextWidths();
  ASSERT_FALSE(schema.empty());

  // Each factory's module stays with the facade, its child modules with it.
#define DARUZ_MAKE_MODULE(Interface, Operation) \
  {                                             \
    SCOPED_TRACE(#Operation);                   \
    ASSERT_TRUE(facade->Operation());           \
  }
  DARUZ_ENTITY_FACTORIES(DARUZ_MAKE_MODULE)
#undef DARUZ_MAKE_MODULE
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  std::vector<Declared> declared;
  CollectDeclared(*facade, seen, declared);
  // A walk that found nothing would pass for the wrong reason.
  EXPECT_GT(declared.size(), 300u);

  std::set<const DeliberateDifference*> met;
  std::set<const NarrowerSize*> narrowerMet;
  for (const Declared& d : declared) {
    SCOPED_TRACE(d.module + " " + d.table + "." + d.column + ": declared " + std::to_string(d.width) +
                 " (written " + std::to_string(d.size) + ")");
    const auto* narrower = std::find_if(std::begin(kNarrower), std::end(kNarrower), [&](const auto& e) {
      return d.table == e.table && d.column == e.column;
    });
    if (d.size == d.width) {
      EXPECT_EQ(narrower, std::end(kNarrower)) << "listed as narrower than its column, written as wide";
    } else if (narrower == std::end(kNarrower)) {
      ADD_FAILURE() << "written narrower than its column and not listed";
    } else {
      narrowerMet.insert(narrower);
      EXPECT_EQ(d.size, narrower->size) << "the listed size";
    }
    const auto column = schema.find({d.table, d.column});
    if (column == schema.end()) {
      ADD_FAILURE() << "the schema has no text column " << d.table << "." << d.column;
      continue;
    }
    const auto* deliberate = std::find_if(std::begin(kDeliberate), std::end(kDeliberate), [&](const auto& e) {
      return d.table == e.table && d.column == e.column;
    });
    if (deliberate == std::end(kDeliberate)) {
      EXPECT_EQ(d.width, column->second) << "the schema's column holds " << column->second;
      continue;
    }
    met.insert(deliberate);
    EXPECT_EQ(d.width, deliberate->declared);
    EXPECT_EQ(column->second, deliberate->schema);
  }
  EXPECT_EQ(met.size(), std::size(kDeliberate)) << "a listed difference belongs to no module's column";
  EXPECT_EQ(narrowerMet.size(), std::size(kNarrower)) << "a listed size belongs to no module's column";
  std::set<std::string> modules;
  for (const Declared& d : declared) modules.insert(d.module);
  std::cout << declared.size() << " text widths declared by " << modules.size() << " entity modules\n";
}

}  // namespace
