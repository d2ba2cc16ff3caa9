/*
 * Splits a save into two steps and keeps blob reads apart from the main statement. The client
 * dataset turns its change log into a delta, hands it to the provider and holds the results until
 * CommitUpdates reconciles the log with them. When the blobs of a row are asked for, the provider
 * raises IgnoreSetActive on its query for the length of the request, and UpdateRecord reads them
 * with a statement given by the handler or built by ReBuildSql. FUpdatingFilter guards the filter
 * refresh that First and Locate start, so that it cannot enter itself.
 */
#include "framework/backend/NqDBXModified.h"

#include "framework/data/drivers/SqlError.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"

// ---- query

void TNqModifiedDBXSQLQuery::SetActive(bool Value) {
  if (IgnoreSetActive) return;
  TSQLQuery::SetActive(Value);
}

// The definitions are renamed before the inherited call, so it already finds the new names.
// Definitions named "", "TOTAL" and "_1" end as COLUMN1, TOTAL and COLUMN2.
void TNqModifiedDBXSQLQuery::CreateFields() {
  TFieldDefs& defs = FieldDefs();
  int counter = 1;
  for (int i = 0; i < defs.Count(); ++i) {
    TFieldDef* def = defs[i];
    // The test for an empty name must stay first: front() on an empty string is undefined.
    if (def->Name().empty() || def->Name().front() == u'_') def->SetName(u"COLUMN" + IntToStr(counter++));
  }
  TSQLQuery::CreateFields();
}

// ---- client dataset

int TNqModifiedDBXClientDataSet::ApplyUpdates(int MaxErrors) {
  // Must come before the count, or an edit still pending would be missing from the change log.
  CheckBrowseMode();
  if (ChangeCount() == 0) {
    // Results of an earlier apply must not survive an empty one, or the next CommitUpdates would
    // merge by them.
    LastApplyResults.reset();
    return 0;
  }
  std::vector<TDeltaDataSet> delta = BuildDelta();
  TApplyResults results;
  // The results are collected in a local and stored after the call returns, so an exception here
  // leaves LastApplyResults as it was.
  const int errors = Provider()->ApplyUpdates(delta, MaxErrors, results);
  LastApplyResults = std::move(results);
  return errors;
}

// The results are forgotten even when the answer is false, so a second call reconciles without
// them.
bool TNqModifiedDBXClientDataSet::CommitUpdates(RowStore::MergeJournal* journal) {
  const bool reconciled = Reconcile(LastApplyResults, journal);
  LastApplyResults.reset();
  return reconciled;
}

int TNqModifiedDBXClientDataSet::ApplyRowUpdates(RowId Row, std::span<const int> Columns,
                                                 RowStore::MergeJournal* journal) {
  CheckBrowseMode();
  // A row that is gone or has no pending change counts as no error; the provider is not called.
  if (!Store().Exists(Row) || Store().Status(Row) == TUpdateStatus::usUnmodified) return 0;
  std::vector<TDeltaDataSet> delta{BuildRowDelta(Row, Columns)};
  TApplyResults results;
  const int errors = Provider()->ApplyUpdates(delta, 0, results);
  // A merge needs no errors and a first result marked Applied. The return value can therefore be 0
  // although nothing was merged.
  if (errors > 0 || results.empty() || !results.front().Applied) return errors;
  // Only a modified row can be merged column by column; an inserted or deleted one is merged whole
  // even when Columns are given.
  if (Columns.empty() || Store().Status(Row) != TUpdateStatus::usModified)
    Store().MergeRow(Row, journal);
  else
    Store().MergeColumns(Row, Columns, journal);
  return 0;
}

void TNqModifiedDBXClientDataSet::DoBeforeEdit() {
  // The range test relies on the order of TFieldType, with the blob-like types lying between
  // ftBlob and ftOraClob. The text is thrown away; the read is made for its effect.
  for (TField* field : Fields()) {
    const auto type = static_cast<int>(field->DataType());
    if (type >= static_cast<int>(TFieldType::ftBlob) && type <= static_cast<int>(TFieldType::ftOraClob))
      (void)field->AsString();
  }
  TClientDataSet::DoBeforeEdit();
}

void TNqModifiedDBXClientDataSet::RefreshFilter() {
  if (!Filtered() || FUpdatingFilter || State() != TDataSetState::dsBrowse) return;
  // Switching the filter may call InternalFirst, which comes back here; the flag ends that nested
  // call at the guard above. It has to be lowered on an exception too, or Locate would answer
  // false from then on.
  FUpdatingFilter = true;
  try {
    SetFiltered(false);
    SetFiltered(true);
  } catch (...) {
    FUpdatingFilter = false;
    throw;
  }
  FUpdatingFilter = false;
}

void TNqModifiedDBXClientDataSet::InternalFirst() {
  RefreshFilter();
  // The nested first of a refresh also goes back to the start, so the cursor and the current
  // record stay in step (this dataset judges every row by the filter as it reads it).
  TClientDataSet::InternalFirst();
}

bool TNqModifiedDBXClientDataSet::Locate(StringView KeyFields, const std::vector<Variant>& KeyValues,
                                         TLocateOptions Options) {
  RefreshFilter();
  // Reached with the flag up only when called from inside a running refresh, while the filter is
  // half switched.
  if (FUpdatingFilter) return false;
  return TClientDataSet::Locate(KeyFields, KeyValues, Options);
}

TGetResult TNqModifiedDBXClientDataSet::GetRecord(TRecordBuffer& Buffer, TGetMode GetMode) {
  try {
    return TClientDataSet::GetRecord(Buffer, GetMode);
  } catch (const Exception& e) {
    // A fetch that met a dropped connection says so as the database said it: no repeated key.
    if (const auto* sqlError = dynamic_cast<const ESqlError*>(&e); sqlError != nullptr && sqlError->IsConnectionLost())
      throw;
    // The new exception carries only the text of the old one, so callers cannot tell the original
    // class from it.
    throw Exception(u"GetRecord: Registro com chave primária repetida\r\n" + e.Message());
  }
}

// ---- provider

TNqModifiedDBXDataSetProvider::TNqModifiedDBXDataSetProvider(TComponent* AOwner) : TDataSetProvider(AOwner) {}

TNqModifiedDBXDataSetProvider::~TNqModifiedDBXDataSetProvider() = default;

void TNqModifiedDBXDataSetProvider::InternalRowRequest(TDeltaDataSet& Row, TFetchOptions RequestType) {
  auto* query = dynamic_cast<TNqModifiedDBXSQLQuery*>(DataSet());
  // Requests without blobs, and datasets of another class, take the inherited way with opening and
  // closing left working.
  if (query == nullptr || !RequestType.Contains(TFetchOption::foBlobs)) {
    TDataSetProvider::InternalRowRequest(Row, RequestType);
    return;
  }
  // The flag is lowered on both ways out; left up, the query could no longer be opened or closed.
  query->IgnoreSetActive = true;
  try {
    TDataSetProvider::InternalRowRequest(Row, RequestType);
  } catch (...) {
    query->IgnoreSetActive = false;
    throw;
  }
  query->IgnoreSetActive = false;
}

std::unique_ptr<TCustomResolver> TNqModifiedDBXDataSetProvider::CreateResolver() {
  return TDataSetProvider::CreateResolver();
}

void TNqModifiedDBXDataSetProvider::ApplyRecordNow(TUpdateKind) {
  // Only the library's own resolvers can write a record at once; this provider always holds
  // the platform's.
  throw Exception(Format(u"Unknown Resolver Class \"%s\"", {Resolver()->ClassName()}));
}

// The source text is parsed, and its first node gets a new select list and extra filters. For
// table T with key ID = 7 and blob PHOTO, the list becomes "SELECT T.PHOTO", the filter
// "T.ID=:NQ_BLOB_KEY1" is added, and 7 goes into KeyParams.
String TNqModifiedDBXDataSetProvider::ReBuildSql(TSQLQuery* Source, const TDeltaDataSet& Delta, TParams& KeyParams) {
  fSqlParser.Clear();
  fSqlParser.ParseSql(Source->SQL());
  const String table = UpdateTableName();
  TSqlNode* node = fSqlParser.GetSqlNode(0);
  String select;
  int keys = 0;
  for (const TDeltaField& field : Delta.Fields) {
    switch (field.DataType) {
      case TFieldType::ftBlob:
      case TFieldType::ftMemo:
      case TFieldType::ftGraphic:
      case TFieldType::ftFmtMemo:
        select += (select.empty() ? u"SELECT " : u", ") + table + u"." + field.FieldName;
        break;
      default: break;
    }
    // Tested apart from the type, since key fields are normally not blobs and still have to reach
    // the filter.
    if (field.ProviderFlags.Contains(TProviderFlag::pfInKey)) {
      // Key values travel as parameters: no literal of any type is pasted into the text.
      const String name = u"NQ_BLOB_KEY" + IntToStr(++keys);
      TParam* param = KeyParams.CreateParam(field.DataType, name, TParamType::ptInput);
      param->SetValue(field.Value());
      node->AddFilter(table + u"." + field.FieldName + u"=:" + name);
    }
  }
  if (select.empty()) throw Exception(u"TNqModifiedDBXDataSetProvider.ReBuildSql (Não há campos blob para realizar fetch)");
  node->SetSelect(select);
  node->SetOrder(String());
  return fSqlParser.Sql();
}

void TNqModifiedDBXDataSetProvider::UpdateRecord(TSQLQuery* Source, TDeltaDataSet& Delta, bool BlobsOnly,
                                                 bool KeyOnly) {
  if (!BlobsOnly) {
    TDataSetProvider::UpdateRecord(Source, Delta, BlobsOnly, KeyOnly);
    return;
  }
  TParams params;
  // Works on a copy: the markers of the original statement keep their values, and the key
  // parameters are not added to the query's own list.
  params.Assign(&Source->Params());
  String sql;
  if (FOnGenerateBlobFieldsSql) FOnGenerateBlobFieldsSql(sql);
  // A handler that gives no statement leaves it to the provider.
  if (Trim(sql).empty()) sql = ReBuildSql(Source, Delta, params);
  std::unique_ptr<TSQLQuery> result = Source->PSExecuteStatement(sql, &params);
  for (TDeltaField& field : Delta.Fields) {
    TField* found = result->FindField(field.FieldName);
    if (found == nullptr || found->Lookup() || found->Calculated()) continue;
    // Only a blob whose new value is null is filled, so a value already in the delta is not
    // overwritten by the stored one.
    if (!field.IsBlob() || !field.NewValue.IsNull()) continue;
    field.NewValue = found->Value();
  }
}
