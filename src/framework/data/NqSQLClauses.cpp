/*
 * Builds the text of SELECT statements from queries, their fields and their links; nothing here
 * runs a statement. QueryOfComponent and QueryLinks resolve the objects, GetFieldSQLName turns a
 * field into a column name, and the Mount functions combine such names with literals into the
 * column list, joins, conditions and order that MountSelect puts together. Optional parts travel
 * as empty strings, which AppendWithSeparator skips, so a builder with nothing to say simply adds
 * nothing. Nothing is kept between calls, but results depend on the process format settings,
 * today's date, the default connection and, for detail conditions, the master's current row.
 */
#include "framework/data/NqSQLClauses.h"

#include <algorithm>
#include <cmath>

#include "framework/data/NqDataSet.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace {

// ---- reading lists

// The next ";" item from the 1-based position, trimmed; "" at the end of the text.
String NextSemicolonItem(const String& list, int& position) { return NextField(list, position, u';'); }

// ---- character classes

bool IsAsciiDigit(Char c) { return c >= u'0' && c <= u'9'; }

// NAME or ALIAS.NAME, each part of [A-Za-z0-9_]+.
bool IsSQLName(StringView s) {
  // Only the first dot splits. With A.B.C the second part is B.C, whose dot is no identifier
  // character, so the name is refused.
  const auto dot = s.find(u'.');
  if (dot == StringView::npos) return IsIdentifierText(s);
  return IsIdentifierText(s.substr(0, dot)) && IsIdentifierText(s.substr(dot + 1));
}

// Raises for a name that would be pasted into the text and is no SQL name.
const String& CheckedSQLName(const String& name) {
  // Returns its own argument, so the check can stand inside a concatenation; the reference lives
  // no longer than the string passed in.
  if (!IsSQLName(name)) throw Exception(u"Nome inválido para SQL: \"" + name + u"\"");
  return name;
}

// -?[0-9]+
bool IsIntegerLiteral(StringView s) {
  // After the sign is dropped the rest must not be empty: all_of is true for an empty range, so a
  // lone "-" would otherwise pass.
  if (!s.empty() && s.front() == u'-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), IsAsciiDigit);
}

// -?[0-9]+(.[0-9]+)?
bool IsNumberLiteral(StringView s) {
  // The sign is left to the integer part: "-1.5" is tested as "-1" and "5". Digits are needed on
  // both sides, so ".5" and "5." fail, and "1.2.3" fails on the dot in its decimals.
  const auto dot = s.find(u'.');
  if (dot == StringView::npos) return IsIntegerLiteral(s);
  const StringView decimals = s.substr(dot + 1);
  return IsIntegerLiteral(s.substr(0, dot)) && !decimals.empty() &&
         std::all_of(decimals.begin(), decimals.end(), IsAsciiDigit);
}

// One string literal: quotes at both ends and every inner quote doubled.
bool IsQuotedLiteral(StringView s) {
  // The length test comes first because a single quote character would be both the opening and the
  // closing quote.
  if (s.size() < 2 || s.front() != u'\'' || s.back() != u'\'') return false;
  const StringView inner = s.substr(1, s.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != u'\'') continue;
    // An inner quote must be followed by another, and the pair is then skipped as one. 'a''b'
    // passes; 'a'b' fails because the quote after a has no partner and would end the literal
    // early.
    if (i + 1 >= inner.size() || inner[i + 1] != u'\'') return false;
    ++i;
  }
  return true;
}

// A search text that may stand after "=" for a column of a type without its own rule.
bool IsLiteralOfType(TNqFieldType type, StringView text) {
  // The accepted text is pasted without quoting, so these tests decide what may enter the
  // statement. MountFieldCondition builds no condition for a refused text.
  switch (type) {
    case TNqFieldType::ftAutoInc:
      return IsIntegerLiteral(text);
    case TNqFieldType::ftBoolean:
      return IsIntegerLiteral(text) || SameText(text, u"true") || SameText(text, u"false");
    default:  // ftUnknown: any single number or string literal
      return IsNumberLiteral(text) || IsQuotedLiteral(text);
  }
}

// ---- numbers and dates as the search rules read them

std::int64_t SafeStrToInt64(StringView s) {
  // Thousand separators go first, as typed numbers may carry them: with "." as separator
  // "1.234.567" is read as 1234567. A text that still does not parse yields 0, and the condition
  // then compares with 0.
  const String text = StringReplace(Trim(s), String(1, FormatSettings.ThousandSeparator), u"", rfReplaceAll);
  std::int64_t value = 0;
  return TryStrToInt64(text, value) ? value : 0;
}

// The process settings with "/" as date separator, for the "yyyy/mm/dd" and "mm/dd/yyyy" texts.
TFormatSettings SlashDateSettings() {
  // A copy is changed, so the rest of the process keeps its own date separator.
  TFormatSettings fs = FormatSettings;
  fs.DateSeparator = u'/';
  return fs;
}

// In a date pattern "/" stands for the configured separator, not for itself. With "-" configured
// the text would read 2024-03-05; the slash settings make it '2024/03/05' everywhere.
String QuotedYearMonthDay(TDateTime date) { return QuotedStr(FormatDateTime(u"yyyy/mm/dd", date, SlashDateSettings())); }

// ---- names of queries and fields

String NameOf(const TComponent* component) { return component != nullptr ? component->Name() : String(); }

[[noreturn]] void RaiseFieldNotFound(const TComponent* owner, const String& fieldName) {
  throw Exception(NameOf(owner) + u": Campo \"" + fieldName + u"\" não encontrado!");
}

// For callers that use the field without a test: a missing one raises with the dataset's name
// instead of returning nullptr.
TNqField* RequiredField(TNqDataSet* dataSet, const String& fieldName) {
  TNqField* field = dataSet->FindField(fieldName);
  if (field == nullptr) RaiseFieldNotFound(dataSet, fieldName);
  return field;
}

// The lookup dataset's field named by the field's LookupResultField.
TNqField* LookupResultOf(TNqField* field) {
  // The field must have passed IsJoinedLookup: QueryOfComponent answers nullptr for a missing
  // lookup dataset, and the result is used here untested.
  TNqCustomQuery* lookupQuery = QueryOfComponent(field->LookupDataSet());
  TNqField* result = lookupQuery->FindField(field->LookupResultField());
  if (result == nullptr)
    throw Exception(ComponentIdentity(lookupQuery) + u" campo nao encontrado \"" + field->LookupResultField() + u"\".");
  return result;
}

// Tells the two uses of fkInternalCalc apart: with a lookup dataset the value comes from a joined
// table, without one the field itself is named by its origin or field name.
bool IsJoinedLookup(const TNqField* field) {
  return field->FieldKind() == TNqFieldKind::fkInternalCalc && field->LookupDataSet() != nullptr;
}

String AliasOrTableOf(TNqField* field) {
  TNqCustomQuery* query = QueryOfComponent(field->DataSet());
  return query != nullptr ? query->GetAliasOrTableName() : String();
}

// Origin "OWNER.TABLE.COLUMN" or "TABLE.COLUMN": the owner dropped, the table replaced by the
// query's alias when it has one.
String OriginSQLName(TNqField* field) {
  // With alias C for table CLIENTS, "DBO.CLIENTS.NAME" has two dots, loses "DBO." and becomes
  // "C.NAME". The alias has to replace the table name because a table given an alias in FROM is
  // addressed by it. An origin that names another table keeps that name.
  String origin = field->Origin();
  if (std::count(origin.begin(), origin.end(), u'.') >= 2) origin.erase(0, origin.find(u'.') + 1);
  const auto dot = origin.find(u'.');
  TNqCustomQuery* query = QueryOfComponent(field->DataSet());
  if (dot != String::npos && query != nullptr && !query->TableAlias().empty() &&
      AnsiSameText(origin.substr(0, dot), query->TableName()))
    origin = query->TableAlias() + origin.substr(dot);
  return origin;
}

// ---- values of key conditions

// A value written by the key field's type. dateValue is read only for ftDateTime.
String KeyValueSQL(TNqFieldType type, const String& text, TDateTime dateValue) {
  // The text is either quoted or rebuilt from its parsed value, except for a plain number in the
  // default branch. ftLargeInt lands there on purpose of size: its digits are pasted as they
  // stand, without passing through SafeStrToInt.
  switch (type) {
    case TNqFieldType::ftString:
    case TNqFieldType::ftBlob:
      return StrToSQL(text);
    case TNqFieldType::ftInteger:
      return IntToStr(SafeStrToInt(text));
    case TNqFieldType::ftFloat:
      return FloatToSQL(SafeStrToFloat(text));
    case TNqFieldType::ftDateTime:
      return DateToSQL(dateValue);
    default:
      // Other types paste a plain number only; any other text goes in quoted.
      return IsNumberLiteral(text) ? text : StrToSQL(text);
  }
}

// ---- FROM clause joins

struct JoinEntry {
  // Name and alias together, as written in FROM, so one table under two aliases counts as two
  // joins.
  String table;
  String condition;
};

// Collects the joins of one FROM clause, with a table at most once. Both walks in MountFromClause
// register here, so a lookup may reuse a table the master chain has already joined, provided the
// condition is the same.
class JoinList {
 public:
  // Adds the join unless the table is joined already; the same table with another condition
  // raises the "duplo relacionamento" message for `current`.
  void Register(TNqCustomQuery* current, const String& table, const String& condition, const String& label) {
    // The first entry for the table settles the call, either by returning or by raising, which is
    // what keeps tables unique in the list. Texts are compared without regard to case; conditions
    // that mean the same but are written differently count as different.
    for (const JoinEntry& entry : entries_) {
      if (!AnsiSameText(entry.table, table)) continue;
      if (AnsiSameText(entry.condition, condition)) return;
      // The message carries the joins collected so far and then the refused one, with the label
      // telling which walk brought it.
      throw Exception(ComponentIdentity(current) + u" duplo relacionamento.\r" + Text() + u"\r" + label + table + u"|" +
                      condition);
    }
    entries_.push_back({table, condition});
  }

  String Text() const {
    String text;
    for (const JoinEntry& entry : entries_) text += entry.table + u"|" + entry.condition + u"\r\n";
    return text;
  }

  const std::vector<JoinEntry>& Entries() const { return entries_; }

 private:
  // The order of registration is the order of the left joins. It matters because an ON condition
  // can refer only to tables named before it.
  std::vector<JoinEntry> entries_;
};

// ---- FindKey values

bool IsTextKind(TNqVarRec::TVType type) {
  using V = TNqVarRec::TVType;
  switch (type) {
    case V::vtChar:
    case V::vtWideChar:
    case V::vtString:
    case V::vtPChar:
    case V::vtPWideChar:
    case V::vtAnsiString:
    case V::vtWideString:
    case V::vtUnicodeString:
      return true;
    default:
      return false;
  }
}

String TextOf(const TNqVarRec& value) {
  // A wide character pointer may arrive with no text of its own; its characters are then read up
  // to the terminating zero, so the pointer must still be valid when the condition is built.
  if (value.VType() == TNqVarRec::TVType::vtPWideChar && value.AsText().empty() && value.AsPointer() != nullptr)
    return String(static_cast<const Char*>(value.AsPointer()));
  return value.AsText();
}

// A float key: a date literal for a date-time key field of the query, else "0.00" with ".".
String FloatKeyText(TNqCustomQuery* query, const String& key, double value) {
  // A date-time key arrives as a day count in a double, so only the field's type can tell it from
  // a number. When the query has no such field the number form is used: 1234.5 becomes "1234.50",
  // without thousand separators and with a dot whatever the locale.
  TNqField* field = query->FindField(key);
  if (field != nullptr && field->DataType() == TNqFieldType::ftDateTime) return DateToSQL(value);
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = u'.';
  return FloatToStrF(value, TFloatFormat::ffFixed, 18, 2, fs);
}

// The value is put in upper case to match upper(key): "ana" gives upper(NAME) = 'ANA'. Doing so
// after quoting is harmless, since quotes have no case.
String TextKeyCondition(const String& key, const String& text, bool caseInsensitive) {
  if (caseInsensitive) return u"upper(" + key + u") = " + AnsiUpperCase(QuotedStr(text));
  return key + u"=" + QuotedStr(text);
}

String FindKeyItem(TNqCustomQuery* query, const String& key, const TNqVarRec& value, bool caseInsensitive) {
  using V = TNqVarRec::TVType;
  // Text kinds are settled here, so the switch below only meets the others.
  if (IsTextKind(value.VType())) return TextKeyCondition(key, TextOf(value), caseInsensitive);
  switch (value.VType()) {
    case V::vtInteger:
    case V::vtInt64:
      return key + u"=" + IntToStr(value.AsInt64());
    case V::vtBoolean:
      return key + u"=" + (value.AsInt64() != 0 ? u"True" : u"False");
    case V::vtExtended:
      return key + u"=" + FloatKeyText(query, key, value.AsDouble());
    case V::vtCurrency:
      // A currency value is stored as an integer in ten-thousandths: 125000 stands for 12.5 and is
      // written "12.50".
      return key + u"=" + FloatKeyText(query, key, static_cast<double>(value.AsInt64()) / 10000);
    case V::vtVariant: {
      // A Variant by its kind: Null and Empty test for null, texts as texts, numbers as above.
      const Variant& v = value.AsVariant();
      // Null needs its own form because in SQL "key = null" is not true for any row, not even one
      // whose key is null.
      switch (v.Kind()) {
        case VarKind::Empty:
        case VarKind::Null:
          return key + u" is null";
        case VarKind::String:
          return TextKeyCondition(key, v.ToString(), caseInsensitive);
        case VarKind::Boolean:
          return key + u"=" + (v.ToBool() ? u"True" : u"False");
        case VarKind::Int32:
        case VarKind::Int64:
          return key + u"=" + IntToStr(v.ToInt64());
        case VarKind::Double:
        case VarKind::Currency:
          return key + u"=" + FloatKeyText(query, key, v.ToDouble());
        case VarKind::Date:
          return key + u"=" + DateToSQL(v.ToDate());
        case VarKind::Bytes:
          return key + u"=";
      }
      return key + u"=";
    }
    default:
      // Objects, classes, pointers and interfaces have no text.
      return key + u"=";
  }
}

// ---- search conditions

// The pattern of a like search on a text column.
String LikePattern(const String& text, bool containsMode) {
  // The first matching rule wins. Contains mode turns "ana silva" into "%ana%silva%"; otherwise "
  // ana" gives "%ana%", "ana" gives "ana%", and "an%" stays as typed. The empty test before back()
  // guards the access to the last character. Wildcards inside the text keep their effect.
  String pattern = text;
  if (containsMode) {
    MakeContainsPattern(pattern);
  } else if (!text.empty() && text.front() == u' ') {
    pattern = u"%" + Trim(text) + u"%";
  } else if (text.empty() || text.back() != u'%') {
    pattern = Trim(text) + u"%";
  }
  return pattern;
}

String LikeCondition(const String& column, const String& pattern) { return column + u" like " + QuotedStr(pattern); }

String DateCondition(const String& column, const String& text, bool likeMode) {
  if (text.find(u'/') != String::npos) {
    // The tokens are reordered from day/month/year to month/day/year: 25/12/2023 becomes
    // '12/25/2023'.
    const String normal = NormalizeDateText(text);  // dd/mm/yyyy
    return column + u"=" +
           QuotedStr(GetToken(normal, 2, u'/') + u"/" + GetToken(normal, 1, u'/') + u"/" + GetToken(normal, 3, u'/'));
  }
  // A text that is no number counts as 0 and so reaches the last line, which gives yesterday for
  // 0, today for an n of 1 if it got that far, and today plus 31 days for 32.
  const int n = StrToIntDef(Trim(text), 0);
  // Day 1 is the first of the month itself, hence the - 1: 5 adds four days to it.
  if (n >= 1 && n <= 31) return column + u"=" + QuotedYearMonthDay(FirstDayOfMonth(Date()) + n - 1);
  // A half-open range: 2023 gives >= '2023/01/01' and < '2024/01/01', so a time during 31 December
  // still matches. In exact mode a year is taken as a plain day offset by the last line.
  if (likeMode && n >= 1900 && n <= 2999)
    return u"(" + column + u">=" + QuotedYearMonthDay(EncodeDate(n, 1, 1)) + u" and " + column + u"<" +
           QuotedYearMonthDay(EncodeDate(n + 1, 1, 1)) + u")";
  return column + u"=" + QuotedYearMonthDay(Date() + n - 1);
}

// An empty text or a zero counts as no value for these types. The parentheses keep the "or"
// together when the caller joins the result to other conditions with "and".
String NullCondition(TNqFieldType type, const String& column) {
  switch (type) {
    case TNqFieldType::ftString:
      return u"(" + column + u" is null or " + column + u"='')";
    case TNqFieldType::ftInteger:
    case TNqFieldType::ftLargeInt:
    case TNqFieldType::ftFloat:
      return u"(" + column + u" is null or " + column + u"=0)";
    default:
      return column + u" is null";
  }
}

// ORDER BY item: the field's SQL name, or the name as written when there is no such field.
String OrderItem(TNqDataSet* dataSet, const String& name) {
  // A name that is no field is pasted as written, hence the check. A field without an SQL name,
  // such as a calculated one, yields an empty item, which AppendUnique leaves out of the order.
  TNqField* field = dataSet->FindField(name);
  return field != nullptr ? GetFieldSQLName(field) : CheckedSQLName(name);
}

}  // namespace

// ---- appends

void AppendWithSeparator(String& text, const String& separator, const String& piece) {
  // An empty piece adds no separator either, so callers can append optional parts without testing
  // them and the text never starts or ends with a separator of this function's making.
  if (piece.empty()) return;
  if (text.empty())
    text = piece;
  else
    text += separator + piece;
}

void AppendWithComma(String& text, const String& piece) { AppendWithSeparator(text, u",", piece); }
// The piece is not bracketed here. One that contains "or" must bring its own parentheses, as those
// of NullCondition and MountLikeAnyCase do, because "and" binds tighter.
void AppendAnd(String& text, const String& piece) { AppendWithSeparator(text, u" and ", piece); }
void AppendWithBlank(String& text, const String& piece) { AppendWithSeparator(text, u" ", piece); }

void AppendUnique(String& text, const String& piece) {
  // Commas around both sides make whole items match: ",T.ID," is not found in ",T.ID2,", though
  // T.ID is a prefix of T.ID2. This relies on a list separated by bare commas, without blanks.
  if (AnsiUpperCase(u"," + text + u",").find(AnsiUpperCase(u"," + piece + u",")) == String::npos)
    AppendWithComma(text, piece);
}

// ---- queries and field names

TNqCustomQuery* QueryOfComponent(TObject* component) {
  // Accepts a data source, a field or the query itself and unwraps one step to the dataset. A null
  // component, or a source or field without dataset, gives nullptr; any other object that is no
  // query raises.
  TObject* object = component;
  if (auto* nqSource = dynamic_cast<TNqDataSource*>(object))
    object = nqSource->DataSet();
  else if (auto* source = dynamic_cast<TDataSource*>(object))
    object = source->DataSet();
  else if (auto* field = dynamic_cast<TNqField*>(object))
    object = field->DataSet();
  if (object == nullptr) return nullptr;
  auto* query = dynamic_cast<TNqCustomQuery*>(object);
  // The links interface is demanded here as well, so QueryLinks cannot raise for a query that came
  // from this function.
  if (query == nullptr || dynamic_cast<TNqQueryLinks*>(query) == nullptr)
    throw Exception(u"Objeto não é uma NqQuery \"" + ComponentIdentity(object) + u"\"");
  return query;
}

TNqQueryLinks* QueryLinks(TNqCustomQuery* query) {
  // A cast across to the query's other base class, which carries the key and master settings. Null
  // passes through, so callers that use the result directly must hold a query.
  if (query == nullptr) return nullptr;
  auto* links = dynamic_cast<TNqQueryLinks*>(query);
  if (links == nullptr) throw Exception(u"Objeto não é uma NqQuery \"" + ComponentIdentity(query) + u"\"");
  return links;
}

// An empty result means that the field has no column: no field, no dataset, or a kind other than
// data and internal calc. Select lists and orders drop such a field.
String GetFieldSQLName(TNqField* field) {
  if (field == nullptr || field->DataSet() == nullptr) return String();
  switch (field->FieldKind()) {
    case TNqFieldKind::fkData:
      return AliasOrTableOf(field) + u"." + field->FieldName();
    case TNqFieldKind::fkInternalCalc: {
      // Follows result fields to the dataset that really holds the value, since that is the table
      // MountFromClause joins for it. If a field shows B's result field, itself a lookup into C,
      // the name is that of the column in C.
      TNqField* target = field;
      while (IsJoinedLookup(target)) target = LookupResultOf(target);
      if (!target->Origin().empty()) return OriginSQLName(target);
      return AliasOrTableOf(target) + u"." + target->FieldName();
    }
    default:
      return String();
  }
}

String GetDataSourceFieldSQLName(TNqDataSource* dataSource, const String& fieldName) {
  return GetFieldSQLName(DataSourceFieldByName(dataSource, fieldName));
}

// ---- SELECT parts

String MountSelectField(TNqField* field) {
  if (field->DataType() == TNqFieldType::ftBlob) {
    if (TNqCustomQuery* query = QueryOfComponent(field->DataSet())) {
      // Both replacements keep the column under the field's name, so the result still has it, but
      // spare the transfer of the whole blob: one sends null, the other the first 240 characters.
      // By default the blob is selected like any other column.
      switch (QueryLinks(query)->BlobsBehavior()) {
        case TNqBlobsBehavior::bbNull:
          return u"cast(null as varchar(240)) as " + field->FieldName();
        case TNqBlobsBehavior::bbVarChar: {
          TNqServerConnection* connection = DefaultServerConnection();
          // The two database families write substring differently. Without a default connection
          // the form with commas is used.
          if (connection != nullptr && connection->DatabaseKind() == TNqDatabaseKind::dkInterbase)
            return u"cast(substring(" + GetFieldSQLName(field) + u" from 1 for 240) as varchar(240)) as " +
                   field->FieldName();
          return u"cast(substring(" + GetFieldSQLName(field) + u", 1, 240) as varchar(240)) as " + field->FieldName();
        }
        case TNqBlobsBehavior::bbDefault:
          break;
      }
    }
  }
  String expression = GetFieldSQLName(field);
  if (!expression.empty()) {
    // An alias is added only when the column's name differs from the field's, so that the result
    // column can be matched to the field: field CITY read from T.NAME gives "T.NAME as CITY",
    // while C.NAME for field NAME stays bare.
    const auto dot = expression.find(u'.');
    const String column = dot == String::npos ? expression : expression.substr(dot + 1);
    if (!AnsiSameText(column, field->FieldName())) expression += u" as " + field->FieldName();
  }
  return expression;
}

String MountSelectFields(TNqDataSet* dataSet) {
  // Without fields there is nothing to list, so the star lets the database decide. If fields exist
  // but none has an SQL expression the list is empty, and MountSelect writes the star instead.
  if (dataSet->FieldCount() == 0) return u"*";
  String list;
  for (int i = 0; i < dataSet->FieldCount(); ++i) AppendWithComma(list, MountSelectField(dataSet->Fields()->GetField(i)));
  return list;
}

String MountFromClause(TNqDataSet* dataSet) {
  TNqCustomQuery* query = QueryOfComponent(dataSet);
  String text = query->GetTableNameAndAlias();
  JoinList joins;

  // Up the master chain. A chain that comes back to a query already walked ends there.
  std::vector<TNqCustomQuery*> walked{query};
  TNqCustomQuery* current = query;
  // Each step joins the master to the query below it, nearest master first, so every ON condition
  // finds its detail table already named.
  while (TNqDataSource* source = QueryLinks(current)->MasterSource()) {
    // Tested before QueryOfComponent, which would answer nullptr for a source without dataset.
    if (source->DataSet() == nullptr) throw Exception(ComponentIdentity(source) + u" sem DataSet.");
    TNqCustomQuery* master = QueryOfComponent(source);
    if (std::find(walked.begin(), walked.end(), master) != walked.end()) break;
    joins.Register(current, master->GetTableNameAndAlias(), MountMasterJoinCondition(current), u"Mom ");
    walked.push_back(master);
    current = master;
  }

  // Joined lookups, following each chain of result fields.
  for (int i = 0; i < query->FieldCount(); ++i) {
    TNqField* field = query->Fields()->GetField(i);
    std::vector<TNqField*> visited;
    // The visited list ends a chain of result fields that returns to itself. Several fields
    // looking up the same table by the same keys register one join between them.
    while (IsJoinedLookup(field) && std::find(visited.begin(), visited.end(), field) == visited.end()) {
      visited.push_back(field);
      TNqCustomQuery* fieldQuery = QueryOfComponent(field->DataSet());
      TNqCustomQuery* lookupQuery = QueryOfComponent(field->LookupDataSet());
      joins.Register(fieldQuery, lookupQuery->GetTableNameAndAlias(),
                     MountJoinOn(fieldQuery->GetAliasOrTableName(), field->KeyFields(),
                                 lookupQuery->GetAliasOrTableName(), field->LookupKeyFields()),
                     u"Joi ");
      // If the result field is itself a joined lookup, the next round joins its table too, with
      // the lookup query just joined as the data side.
      field = LookupResultOf(field);
    }
  }

  // Left joins keep the query's rows that have no partner in a joined table.
  for (const JoinEntry& entry : joins.Entries())
    AppendWithBlank(text, u"left join " + entry.table + u" on " + entry.condition);
  return text;
}

// Compares column with column, for use in a join, where MountMasterDetailCondition compares the
// key columns with values of the master's current row. A blank table name raises, as the column
// names would lack their qualifier.
String MountMasterJoinCondition(TNqCustomQuery* query) {
  if (Trim(query->GetAliasOrTableName()).empty())
    throw Exception(query->Name() + u": Nome da tabela não informado!");
  TNqDataSource* source = QueryLinks(query)->MasterSource();
  if (source == nullptr || source->DataSet() == nullptr) throw Exception(query->Name() + u": Master não informado!");
  TNqCustomQuery* master = QueryOfComponent(source);
  if (Trim(master->GetAliasOrTableName()).empty())
    throw Exception(master->Name() + u": Nome da tabela não informado!");

  const String& keyFields = QueryLinks(query)->KeyFields();
  const String& masterFields = QueryLinks(query)->MasterFields();
  String condition;
  for (int i = 1;; ++i) {
    const String keyName = GetToken(keyFields, i, u';');
    const String masterName = GetToken(masterFields, i, u';');
    // Pairs end with the shorter list: KeyFields "ORDER;ITEM" with MasterFields "ID" compares
    // ORDER alone.
    if (keyName.empty() || masterName.empty()) break;
    TNqField* keyField = query->FindField(keyName);
    if (keyField == nullptr) RaiseFieldNotFound(query, keyName);
    TNqField* masterField = master->FindField(masterName);
    if (masterField == nullptr) RaiseFieldNotFound(master, masterName);
    // A calculated field has no column to compare. Its pair is passed over, and the later pairs
    // keep their positions.
    if (keyField->Calculated() || masterField->Calculated()) continue;
    AppendAnd(condition, GetFieldSQLName(keyField) + u"=" + GetFieldSQLName(masterField));
  }
  return condition;
}

String MountJoinOn(const String& dataAlias, const String& keyFields, const String& lookupAlias,
                   const String& lookupKeyFields) {
  // Both lists advance in step and the shorter one ends the pairs. Names are checked because they
  // are pasted without looking up a field: key CITY of O and lookup key ID of C give
  // "C.ID=O.CITY".
  String condition;
  int keyPosition = 1, lookupPosition = 1;
  for (;;) {
    const String key = NextSemicolonItem(keyFields, keyPosition);
    const String lookupKey = NextSemicolonItem(lookupKeyFields, lookupPosition);
    if (key.empty() || lookupKey.empty()) break;
    AppendAnd(condition, lookupAlias + u"." + CheckedSQLName(lookupKey) + u"=" + dataAlias + u"." + CheckedSQLName(key));
  }
  return condition;
}

// ---- WHERE conditions

void MakeContainsPattern(String& text) {
  // Each blank becomes a wildcard, so words match in their order with anything between: "ana
  // silva" goes through "%ana%%silva%" to "%ana%silva%". A blank text becomes a single %.
  String pattern = u"%" + StringReplace(Trim(text), u" ", u"%", rfReplaceAll) + u"%";
  text = StringReplace(pattern, u"%%", u"%", rfReplaceAll);
}

// Tries the pattern as typed, in lower case and in upper case, leaving out repeats, without
// applying upper() to the column: "ana%" gives two conditions, "Ana%" three. A stored "aNa" is
// found only when typed that way.
String MountLikeAnyCase(const String& expression, const String& pattern) {
  String condition = LikeCondition(expression, pattern);
  const String lower = AnsiLowerCase(pattern);
  if (lower != pattern) condition += u" or " + LikeCondition(expression, lower);
  const String upper = AnsiUpperCase(pattern);
  if (upper != pattern) condition += u" or " + LikeCondition(expression, upper);
  return u"(" + condition + u")";
}

// Rules by data type (exact mode is like mode off):
// - null case (empty or "null" search text; for dates also an empty "//" or ":" mask): the null
//   test in exact mode, nothing in like mode;
// - ftString: exact = quoted text; like = pattern (contains: %a%b%; a leading blank: %text%;
//   else text% unless it ends in %), upper(column) with the upper pattern in upper mode;
// - ftBlob: as ftString, upper mode through MountLikeAnyCase;
// - ftInteger, ftLargeInt: exact = the parsed number; like = "column like 'text'" (contains
//   mode: the contains pattern);
// - ftFloat: the parsed number in both modes;
// - ftDateTime: d/m/y -> that date; 1..31 -> that day of this month; a year in like mode -> the
//   year's range; any other number n -> today + n - 1;
// - ftBoolean, ftAutoInc, ftUnknown: "column=text" only when the text is a literal of the type.
String MountFieldCondition(TNqField* field, const String& searchText, bool likeMode, bool upperMode,
                           bool containsMode, TStrings* columnMap) {
  String column;
  if (columnMap != nullptr) {
    // The map can put another column in place of the field's own, looked up by field name. A
    // missing or empty entry falls back to the field's SQL name.
    const int index = columnMap->IndexOfName(field->FieldName());
    if (index >= 0) column = columnMap->ValueFromIndex(index);
  }
  if (column.empty()) column = GetFieldSQLName(field);

  const TNqFieldType type = field->DataType();
  bool nullCase = searchText.empty() || SameText(searchText, u"null");
  if (type == TNqFieldType::ftDateTime) {
    // Blanks are removed first because an unfilled date mask holds them between its separators: "
    // /  /    " becomes "//".
    const String bare = RemoveSpaces(searchText);
    nullCase = nullCase || bare == u"//" || bare == u":";
  }
  // In like mode an empty search means no restriction; the empty text is dropped by AppendAnd and
  // the other conditions stand alone.
  if (nullCase) return likeMode ? String() : NullCondition(type, column);

  switch (type) {
    case TNqFieldType::ftString:
      if (!likeMode) return column + u"=" + QuotedStr(searchText);
      // Column and pattern are both put in upper case; changing only one side would miss rows.
      if (upperMode) return LikeCondition(u"upper(" + column + u")", AnsiUpperCase(LikePattern(searchText, containsMode)));
      return LikeCondition(column, LikePattern(searchText, containsMode));
    case TNqFieldType::ftBlob:
      if (!likeMode) return column + u"=" + QuotedStr(searchText);
      if (upperMode) return MountLikeAnyCase(column, LikePattern(searchText, containsMode));
      return LikeCondition(column, LikePattern(searchText, containsMode));
    case TNqFieldType::ftInteger:
    case TNqFieldType::ftLargeInt: {
      if (!likeMode) {
        // 64-bit keys must not be cut to 32 bits.
        return column + u"=" +
               (type == TNqFieldType::ftLargeInt ? IntToStr(SafeStrToInt64(searchText))
                                                 : IntToStr(SafeStrToInt(searchText)));
      }
      // Outside contains mode no wildcard is added: "12" matches only 12, and "12%" has to be
      // typed to find 120.
      String pattern = searchText;
      if (containsMode) MakeContainsPattern(pattern);
      return LikeCondition(column, pattern);
    }
    case TNqFieldType::ftFloat:
      return column + u"=" + FloatToSQL(SafeStrToFloat(searchText));
    case TNqFieldType::ftDateTime:
      return DateCondition(column, searchText, likeMode);
    default: {
      // A text that is no literal of the type yields no condition at all, so it is not pasted into
      // the statement.
      const String literal = Trim(searchText);
      return IsLiteralOfType(type, literal) ? column + u"=" + literal : String();
    }
  }
}

// The values are those of the master's current row at the time of the call, so the condition must
// be built again when the master moves.
String MountMasterDetailCondition(TNqDataSet* master, const String& masterFields, TNqDataSet* detail,
                                  const String& keyFields) {
  String condition;
  int masterPosition = 1, keyPosition = 1;
  for (;;) {
    const String masterName = NextSemicolonItem(masterFields, masterPosition);
    if (masterName.empty()) break;
    TNqField* masterField = RequiredField(master, masterName);
    const String keyName = NextSemicolonItem(keyFields, keyPosition);
    if (keyName.empty()) break;
    TNqField* keyField = RequiredField(detail, keyName);
    // The detail key's type chooses the literal, since that is the column compared. For a date key
    // the master's value is taken as a date directly instead of being parsed back from text.
    const TNqFieldType type = keyField->DataType();
    const TDateTime date = type == TNqFieldType::ftDateTime ? masterField->AsDateTime() : 0;
    AppendAnd(condition, GetFieldSQLName(keyField) + u"=" + KeyValueSQL(type, masterField->AsString(), date));
  }
  return condition;
}

// Values are matched to keys by position: "1;5" for integer keys COMPANY;ID gives COMPANY=1 and
// ID=5, each with its table. The key list drives the loop, so a key without a value is still
// compared, with the literal its type gives for an empty text.
String MountKeyListCondition(const String& keyValues, TNqDataSet* dataSet, const String& keyFields) {
  String condition;
  int position = 1;
  for (int i = 1;; ++i) {
    const String keyName = NextSemicolonItem(keyFields, position);
    if (keyName.empty()) break;
    TNqField* field = RequiredField(dataSet, keyName);
    const String value = GetToken(keyValues, i, u';');
    const TNqFieldType type = field->DataType();
    const TDateTime date = type == TNqFieldType::ftDateTime ? SafeStrToDate(value) : 0;
    AppendAnd(condition, GetFieldSQLName(field) + u"=" + KeyValueSQL(type, value, date));
  }
  return condition;
}

String MountWhereClause(TNqDataSet* masterQuery, const String& masterFields, const String& keyValues,
                        TNqDataSet* dataSet, const String& keyFields, const String& searchText,
                        const String& fieldName, bool likeMode, bool upperMode, bool containsMode,
                        TStrings* columnMap) {
  if (dataSet == nullptr) return String();
  String where;
  // The master's current row takes precedence; the key values are read only when there is no
  // master query.
  if (masterQuery != nullptr)
    where = MountMasterDetailCondition(masterQuery, masterFields, dataSet, keyFields);
  else if (!keyValues.empty())
    where = MountKeyListCondition(keyValues, dataSet, keyFields);
  TNqField* field = RequiredField(dataSet, fieldName);
  AppendAnd(where, MountFieldCondition(field, searchText, likeMode, upperMode, containsMode, columnMap));
  return where;
}

String MountFindKeyCondition(TNqCustomQuery* query, const std::vector<TNqVarRec>& keyValues, bool caseInsensitive) {
  const String& keyFields = QueryLinks(query)->KeyFields();
  String condition;
  int position = 1;
  // Surplus values are ignored, and fewer values than keys restrict by the leading keys only. The
  // names carry no table prefix, so the condition suits a statement that reads from a single
  // table.
  for (const TNqVarRec& value : keyValues) {
    const String key = NextSemicolonItem(keyFields, position);
    if (key.empty()) break;
    AppendAnd(condition, FindKeyItem(query, CheckedSQLName(key), value, caseInsensitive));
  }
  return condition;
}

// ---- ORDER BY and the whole statement

String MountOrderByFields(TNqDataSet* dataSet, const String& extraFields, bool useExtra) {
  String order;
  int position = 1;
  // The extra fields come first and so dominate the order. With extra NAME and keys ID;NAME the
  // result is NAME, then ID: the repeated NAME is dropped and its first place counts.
  if (useExtra) {
    for (String name = NextSemicolonItem(extraFields, position); !name.empty();
         name = NextSemicolonItem(extraFields, position))
      AppendUnique(order, OrderItem(dataSet, name));
  }
  TNqCustomQuery* query = QueryOfComponent(dataSet);
  // The key fields stand in when the query sets no order of its own.
  const String& fields = query->OrderFields().empty() ? QueryLinks(query)->KeyFields() : query->OrderFields();
  // The second list is read from its own start; the position left by the extra fields belongs to
  // another text.
  position = 1;
  for (String name = NextSemicolonItem(fields, position); !name.empty(); name = NextSemicolonItem(fields, position))
    AppendUnique(order, OrderItem(dataSet, name));
  return order;
}

// The parts come without their keywords, which are added here. Empty conditions or order leave out
// the whole clause, while the FROM text is required, as its keyword is written in any case.
String MountSelect(const String& selectFields, const String& fromClause, const String& whereClause,
                   const String& orderBy) {
  String sql = u"select " + (selectFields.empty() ? String(u"*") : selectFields) + u"\r\n" + u" from " + fromClause +
               u"\r\n";
  if (!whereClause.empty()) sql += u" where " + whereClause + u"\r\n";
  if (!orderBy.empty()) sql += u" order by " + orderBy + u"\r\n";
  return sql;
}
