#pragma once
// The clause builders with which a query or a lookup composes its own SELECT.
//
// The builders are functions of their arguments that return text; they never run a statement
// and leave no state behind. Values reach the text only through the quoting formatters or as
// numbers parsed from the search text; a search text that is no literal of its column's type
// builds no condition. Names that a builder pastes from a list (FindKey keys, ORDER BY names
// that match no field, lookup join keys) must be identifiers, optionally qualified
// ("ALIAS.NOME"); any other name raises.
//
// Field lists are ";"-separated. Most builders read them item by item, trimmed, up to the first
// empty item ("A;;B" is A alone); the master join condition reads its lists untrimmed.
#include <memory>
#include <vector>

#include "framework/data/NqCustomQuery.h"
#include "framework/data/NqField.h"
#include "platform/Types.h"

class TNqDataSet;
class TNqDataSource;
class TNqQuery;
class TNqServerConnection;
class TStrings;

// How the select list writes blob columns: as they are, as a null text, or as their first 240
// characters.
enum class TNqBlobsBehavior { bbDefault, bbNull, bbVarChar };

// What the builders read of a query besides its table settings (TNqCustomQuery): the master
// link, the key fields and the blob handling. The query with cached updates and master/detail
// (TNqQuery) provides it; only a TNqCustomQuery that does counts as a query for the builders.
class TNqQueryLinks {
 public:
  virtual TNqDataSource* MasterSource() const = 0;
  // ";"-separated field names of the master.
  virtual const String& MasterFields() const = 0;
  // ";"-separated key field names.
  virtual const String& KeyFields() const = 0;
  virtual TNqBlobsBehavior BlobsBehavior() const = 0;

 protected:
  ~TNqQueryLinks() = default;
};

// ---- appends

// Nothing for an empty piece; an empty text becomes the piece; else text + separator + piece.
void AppendWithSeparator(String& text, const String& separator, const String& piece);
void AppendWithComma(String& text, const String& piece);  // ","
void AppendAnd(String& text, const String& piece);        // " and "
void AppendWithBlank(String& text, const String& piece);  // " "
// Appends with "," unless the piece is already one of the comma-separated items (ignoring case).
void AppendUnique(String& text, const String& piece);

// ---- queries and field names

// The query behind a component: a data source stands for its dataset, a field for its dataset.
// nullptr for nullptr (and for a data source without a dataset); anything else that is no
// query raises Exception "Objeto não é uma NqQuery \"<component identity>\"".
TNqCustomQuery* QueryOfComponent(TObject* component);
// The master link of a query that QueryOfComponent accepted.
TNqQueryLinks* QueryLinks(TNqCustomQuery* query);

// "ALIAS.FIELD" for a data field; for a joined lookup field (fkInternalCalc with a lookup
// dataset) the result field at the end of the lookup chain, written from its Origin when it has
// one ("TABLE.COLUMN", owner dropped, table replaced by the query's alias); "" for other kinds
// and for a field outside any dataset.
String GetFieldSQLName(TNqField* field);
// GetFieldSQLName of the field of that name in the source's dataset; a missing field raises
// "Campo \"<name>\" não encontrado!".
String GetDataSourceFieldSQLName(TNqDataSource* dataSource, const String& fieldName);

// ---- SELECT parts

// One select expression: blobs by the query's BlobsBehavior (dkInterbase connections use
// substring ... from 1 for 240), else the SQL name with " as FIELD" when the column is named
// otherwise.
String MountSelectField(TNqField* field);
// The select expressions joined with ","; "*" for a dataset without fields.
String MountSelectFields(TNqDataSet* dataSet);
// "TABLE ALIAS" followed by one "left join TABLE on CONDITION" per master up the master chain
// and per joined lookup table. The same table joined twice with different conditions raises
// "<identity> duplo relacionamento.\r<joins>\r<Mom |Joi ><table>|<condition>".
String MountFromClause(TNqDataSet* dataSet);
// "DETAIL.KEY=MASTER.FIELD and ..." for the pairs of KeyFields and MasterFields (calculated
// fields skipped). Raises for a missing table name, master or field.
String MountMasterJoinCondition(TNqCustomQuery* query);
// "LOOKUP.LKEY=DATA.KEY and ..." pairing the two lists; the shorter list ends it.
String MountJoinOn(const String& dataAlias, const String& keyFields, const String& lookupAlias,
                   const String& lookupKeyFields);

// ---- WHERE conditions

// One condition on the field for a search text (see the .cpp for the rules by data type).
// likeMode false is exact mode; an empty or "null" search text tests for null in exact mode and
// builds nothing in like mode. columnMap: "FIELD=column expression" lines, or nullptr.
String MountFieldCondition(TNqField* field, const String& searchText, bool likeMode, bool upperMode,
                           bool containsMode, TStrings* columnMap);
// "(EXPR like 'p' or EXPR like 'lower p' or EXPR like 'UPPER P')", each case form only when it
// differs from the pattern.
String MountLikeAnyCase(const String& expression, const String& pattern);
// "ab cd" -> "%ab%cd%": trimmed, blanks to "%", "%" around, then each "%%" to "%".
void MakeContainsPattern(String& text);
// The detail's key columns equal to the master's current values, written by the key field's
// type (texts and dates quoted, numbers parsed).
String MountMasterDetailCondition(TNqDataSet* master, const String& masterFields, TNqDataSet* detail,
                                  const String& keyFields);
// The key columns equal to the ";"-separated values, written as above.
String MountKeyListCondition(const String& keyValues, TNqDataSet* dataSet, const String& keyFields);
// The WHERE text of a lookup search: the master or key-list condition, and the search field's
// condition. "" for a nullptr dataset.
String MountWhereClause(TNqDataSet* masterQuery, const String& masterFields, const String& keyValues,
                        TNqDataSet* dataSet, const String& keyFields, const String& searchText,
                        const String& fieldName, bool likeMode, bool upperMode, bool containsMode,
                        TStrings* columnMap);
// The condition of FindKey: the query's KeyFields equal to the values in order (texts quoted;
// caseInsensitive compares "upper(KEY) = 'TEXT'").
String MountFindKeyCondition(TNqCustomQuery* query, const std::vector<TNqVarRec>& keyValues, bool caseInsensitive);

// ---- ORDER BY and the whole statement

// The extra fields (when useExtra), then OrderFields, or KeyFields when OrderFields is empty;
// each as its field's SQL name, or as written when the dataset has no such field; no repeats.
String MountOrderByFields(TNqDataSet* dataSet, const String& extraFields, bool useExtra);
// "select <list or *>\r\n from <from>\r\n[ where <where>\r\n][ order by <order>\r\n]".
String MountSelect(const String& selectFields, const String& fromClause, const String& whereClause,
                   const String& orderBy);
