/*
 * Each helper builds an ownerless TNqQuery, binds it to a connection, sets its text, and then
 * opens or executes it. The value readers go through OpenSQL and FirstField, and the overloads
 * without a connection pass DefaultServerConnection() on. A unique_ptr holds the query throughout,
 * so it is destroyed on an exception as well as on return.
 */
#include "framework/data/NqOneShotQueries.h"

#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"

std::unique_ptr<TNqQuery> OpenSQL(TNqServerConnection* connection, const String& SQL) {
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(connection);
  query->SQL()->SetText(SQL);
  query->Open();
  return query;
}

std::unique_ptr<TNqQuery> OpenSQL(const String& SQL) { return OpenSQL(DefaultServerConnection(), SQL); }

namespace {

TNqField* FirstField(const TNqQuery& query) {
  // Field 0 exists only when the result has a column; the check turns its absence into a list
  // error before a caller dereferences it.
  TNqField* field = query.Fields()->GetField(0);
  if (field == nullptr) throw EListError(u"List index out of bounds (0)");
  return field;
}

}  // namespace

String QueryValueAsString(TNqServerConnection* connection, const String& SQL) {
  return FirstField(*OpenSQL(connection, SQL))->AsString();
}

String QueryValueAsString(const String& SQL) { return QueryValueAsString(DefaultServerConnection(), SQL); }

int QueryValueAsInteger(TNqServerConnection* connection, const String& SQL) {
  // The query needs a name here: the field belongs to it and is read in two further statements.
  const std::unique_ptr<TNqQuery> query = OpenSQL(connection, SQL);
  TNqField* field = FirstField(*query);
  return field->IsNull() ? 0 : field->AsInteger();
}

int QueryValueAsInteger(const String& SQL) { return QueryValueAsInteger(DefaultServerConnection(), SQL); }

double QueryValueAsFloat(const String& SQL) {
  const std::unique_ptr<TNqQuery> query = OpenSQL(SQL);
  TNqField* field = FirstField(*query);
  return field->IsNull() ? 0 : field->AsFloat();
}

void ExecSQLText(TNqServerConnection* connection, const String& SQL) {
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(connection);
  query->SQL()->SetText(SQL);
  query->ExecSQL();
}

void ExecSQLText(const String& SQL) { ExecSQLText(DefaultServerConnection(), SQL); }
