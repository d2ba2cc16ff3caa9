#pragma once
// TNqQuery: the query component of the business code. Its back end is the factory's cached
// query, so edits stay in the back end's change log until ApplyUpdates sends them; the log is
// then merged (CommitUpdates, after the database commit) or thrown away (CancelUpdates).
//
// On top of that it links queries as master and details (a detail names the master's data
// source and pairs its KeyFields with the master's MasterFields): the detail only shows the
// rows that match the master's current row, composes its own SELECT (OpenKeyFields), and the
// cascades open, apply, merge, cancel and delete a master with all its details. Applying a
// cascade nests in the caller's transaction or runs one of its own; only the outermost
// cascade on a connection merges the change logs.
//
// It also finds rows by key in a private result query, reads blob columns on demand with a
// statement built from its own SQL, and remembers whether all rows were fetched.
//
// A query, its details and their connection are used by one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/data/NqCustomQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "platform/db/DbTypes.h"

class TNqDataSource;
class TNqQuery;

enum class TNqQueryState { qsUndefined, qsApplyingUpdates, qsCommitingUpdates, qsCancelingUpdates };

// Called with every TNqQuery about to open; none at start-up.
using TNqQueryBeforeOpenHook = void (*)(TNqQuery* Query);
extern TNqQueryBeforeOpenHook QueryBeforeOpenHook;

class TNqQuery : public TNqCustomQuery, public TNqQueryLinks {
 public:
  DARUZ_CLASS_NAME(TNqQuery)
  // Takes a cached query from the factory (DBFactory().GetQuery()). Binds no connection.
  explicit TNqQuery(TComponent* owner);
  // Frees the result query; details and masters forget this query through their notifications.
  ~TNqQuery() override;

  // ---- settings
  // The stored flag, and only when KeyFields and TableName are both set.
  bool FetchBlobsOnDemand() const;
  // True while KeyFields is empty raises Exception "FetchBlobsOnDemand requer KeyFields
  // preenchido."; else stored and the effective flag passed to the back end.
  void SetFetchBlobsOnDemand(bool value);
  // The master's data source (not owned), nullptr when none.
  TNqDataSource* MasterSource() const override { return FMasterSource; }
  // Joins the detail list of the source's query (once) and leaves that of the previous master;
  // a source whose dataset is no TNqQuery raises before anything changes. Then
  // UpdateFiltered(true).
  void SetMasterSource(TNqDataSource* value);
  // ";"-separated fields of the master, paired in order with KeyFields.
  const String& MasterFields() const override { return FMasterFields; }
  void SetMasterFields(const String& value) { FMasterFields = value; }
  // A third-level detail reads the rows of all its master's siblings at once (see MasterSQL).
  bool ThirdLevelCache() const { return FThirdLevelCache; }
  void SetThirdLevelCache(bool value) { FThirdLevelCache = value; }
  // Swaps the apply order of this query and its details (see ApplyUpdatesCascade).
  bool MasterInverter() const { return FMasterInverter; }
  void SetMasterInverter(bool value) { FMasterInverter = value; }
  // Stored only.
  const String& IgnoreZeroFields() const { return FIgnoreZeroFields; }
  void SetIgnoreZeroFields(const String& value) { FIgnoreZeroFields = value; }
  // The user's filter switch (the back end's filter is also on for a detail).
  bool Filtered() const { return fFiltered2; }
  // Stores the switch, UpdateFiltered(value), and goes to the first row when switched on
  // while active.
  void SetFiltered(bool value) override;
  // ";"-separated key fields; passed to the back end (it locates rows by them when writing).
  const String& KeyFields() const override { return FKeyFields; }
  void SetKeyFields(const String& value);
  // The back end's rows per fetch.
  int FetchRecordCount() const;
  void SetFetchRecordCount(int value);
  TNqBlobsBehavior BlobsBehavior() const override { return fBlobsBehavior; }
  void SetBlobsBehavior(TNqBlobsBehavior value) { fBlobsBehavior = value; }
  // Client-side order of the rows (";"-separated); passed to the back end.
  const String& ForceOrderFields() const { return FForceOrderFields; }
  void SetForceOrderFields(const String& value);
  // False: the back end's filter off. True: on when the query has a master or the user's
  // Filtered is set; otherwise unchanged.
  void UpdateFiltered(bool enable);

  // ---- details (queries that named this query's data source as master, in that order)
  int DetailCount() const { return static_cast<int>(FDetailList.size()); }
  // Checked index: EListError.
  TNqQuery* Details(int index) const;

  // ---- cached updates
  // BeforeUseServer, the connection's BeforeWrite, then the back end's ApplyUpdates. An
  // Exception-family error of the apply is logged ("ERROR!!! <identity>.ApplyUpdates ---->
  // <class>:<message>") and raised again with "\r\nNo objeto: <component identity>.ApplyUpdates"
  // appended.
  void ApplyUpdates();
  // The same for the pending change of one row alone (Row: its bookmark): its insertion or
  // deletion, or of its changed columns those Columns names (";"-separated; every one when
  // empty), taken as stored once written, the row's other changes still pending (the back
  // end's ApplyRowUpdates says how a rollback takes it back); the error of the entry
  // ".ApplyRowUpdates".
  void ApplyRowUpdates(const TBytes& Row, const String& Columns = String());
  // Raise Exception "<name>: estado indefinido." when a CommitUpdates or CancelUpdates is
  // already running on this query; else the back end's, then the log line
  // "<identity>.CommitUpdates Time=<ms>ms" (".CancelUpdates Time=").
  void CommitUpdates();
  void CancelUpdates();
  // Inside OnUpdateRecord: the back end's UpdateRecordNow.
  void UpdateRecordNow(TUpdateKind updateKind);
  TNqQueryState QueryState() const { return FQueryState; }
  // Marks in the cached changes, for a unit of work that may fail (TNqChangeMark below holds
  // one): the back end's. MarkChanges marks them as they stand, with the current row; the caller
  // holds the mark. BackToMark cancels a pending insert or edit and puts back every row changed
  // since the mark as it was then, under its bookmark, the row current at the mark current again;
  // the rows' other pending changes stay. It comes after the unit's rollback, which made what the
  // unit merged pending again. DropMark keeps the changes. Either ends the mark and those set
  // after it, also when it raises (a BeforeCancel handler, say), and does nothing once it has
  // ended.
  TChangeMark MarkChanges();
  void BackToMark(const TChangeMark& Mark);
  void DropMark(const TChangeMark& Mark);
  // The back end's rows inserted, changed or deleted in the cache and not yet merged; 0 while
  // the query is closed.
  int ChangeCount();
  // The back end's RevertRows: the cached changes of the rows whose fields equal the values
  // undone; nothing while the query is closed.
  void RevertRows(const String& Fields, const std::vector<Variant>& Values);
  // The back end's DeletedRows: the values of Fields (";"-separated) of each row deleted in the
  // cache and not yet merged, as the database holds it until the deletion is applied; none while
  // the query is closed.
  std::vector<std::vector<Variant>> DeletedRows(const String& Fields);
  // The rows of the current result whose fields (";"-separated) equal the values, read again
  // from the database (the back end's RefreshRows: a statement of its own, prepared once, every
  // value bound): the rows held with those values become the stored ones, a row stored since is
  // added, a row no longer stored goes, and the rows still unread stay so. True, on the first of
  // them, when the database holds one; else the current row stays (the next one when it went).
  // Only while open in browse state with no cached change (EDatabaseError otherwise). Runs
  // BeforeUseServer first and reads on the connection the result was read on; an Exception-family
  // error is logged and raised again as ApplyUpdates says, naming ".RefreshRows".
  bool RefreshRows(const String& Fields, const std::vector<Variant>& Values);
  // An open query holds no row from now on and stays open (AllFetched): its rows, their cached
  // changes and the rows still unread go, a record being inserted or edited is cancelled; the SQL
  // text and its prepared statement stay, and the next opening reads the database afresh (the
  // back end's EmptyRows). A closed query stays closed.
  void EmptyRows();

  // ---- fetching
  // All rows of the current result are in memory (after Last, FetchAll or RecordCount).
  bool AllFetched() const { return FAllFetched; }
  void Last() override;
  // Unless at the end: the back end's FetchAll with the log line "<identity>.FetchAll
  // Time=<ms>ms". AllFetched in every case.
  void FetchAll();
  // Exactly one row. With more than one the query is left on its second row.
  bool IsSingleton();
  // Goes to the bookmark; a failure is logged ("Falha ao retornar para o BookMark (<name>):
  // <message>") and answered False.
  bool TrySetBookMark(const TBytes& bookmark);

  // ---- lookups in the result query (this query does not move)
  // Opens "select * from <table alias>" where the KeyFields equal the values in order; True
  // when a row was found. Raises Exception "Informe \"TableName\"." without TableName.
  bool FindKey(const std::vector<TNqVarRec>& keyValues);
  // The same comparing texts without regard to case.
  bool FindKeyCaseInSensitive(const std::vector<TNqVarRec>& keyValues);
  // The private query of FindKey (owned); nullptr until the first lookup.
  TNqQuery* ResultQuery() const { return FResultQuery.get(); }

  // ---- master/detail
  // MasterSource with a dataset, MasterFields and KeyFields set.
  bool IsDetail() const;
  // A detail whose master is a detail.
  bool IsThirdLevel() const;
  // The current row's key fields equal the master's current fields, as text. A field missing
  // in either query raises Exception "<query name>: Campo \"<field>\" não encontrado!".
  bool MasterMatches();
  // The condition that restricts this query to its master's rows ("" without master).
  String MasterSQL();
  // The WHERE text of the composed SELECT: company field, KeyParams, MasterSQL, then
  // OnMountSQL (mpWhereClause).
  String MountWhere();
  // Fills the key of the current row: company code, KeyParams values, master's fields.
  void FillKeyFields();
  // Closes, sets the SQL text to the composed SELECT and opens.
  void OpenKeyFields();
  // Opens this query by its keys and its details in cascade (a third-level detail that is
  // open goes to its first row instead unless forced).
  void OpenCascade(bool force);
  void OpenDetails(bool force);
  // Applies this query and its details inside the connection's transaction, starting (and
  // committing) one when none is open. before: this query before its details (swapped by
  // MasterInverter). A detail applies only through its master's cascade unless forced. The
  // outermost cascade merges every change log; when it started the transaction, only after
  // the database commit succeeded, so a failed commit leaves every change log for a retry.
  // An error rolls back a transaction started here and is raised again.
  void ApplyUpdatesCascade(bool before, bool force);
  // The connection's cascade depth up / down by one.
  void BeginApplyUpdates();
  void EndApplyUpdates();
  // CommitUpdates of this query, then of its details in cascade.
  void CommitUpdatesCascade();
  // CancelUpdates of the details in cascade, then of this query.
  void CancelUpdatesCascade();
  // Deletes every detail row in cascade, then the current row; a master then applies the
  // cascade (details first).
  void DeleteCascade();
  void DeleteDetails();

  // ---- IDataSetListener
  // A detail hides the rows that do not match its master; then the user's OnFilterRecord when
  // Filtered is set.
  void DoFilterRecord(bool& Accept) override;
  // The statement that reads the blob fields of the current row (blobs on demand): this
  // query's SELECT reduced to its blob columns and filtered by its key fields' values.
  void DoGenerateBlobFieldsSql(String& SqlDest) override;
  // A query whose rows were filtered before its fields existed (fields made at open) judges
  // them again: it goes to its first row.
  void DoAfterOpen() override;

 protected:
  // Logs, fetches all rows once, then the back end's count.
  int GetRecordCount() override;
  void DoBeforeOpen() override;
  void DoAfterClose() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The master source's dataset as a TNqQuery (raises for another class); nullptr when none.
  TNqQuery* MasterQuery() const;
  String MountWhere(bool nearest);
  bool FindKeyIn(const std::vector<TNqVarRec>& keyValues, bool caseInsensitive);
  // BeforeUseServer, the connection's BeforeWrite, then Send; its error logged and raised again
  // as ApplyUpdates says, naming Operation.
  void Apply(StringView Operation, const std::function<void()>& Send);
  // CommitUpdates / CancelUpdates with their state, timing and log line.
  void FinishUpdates(TNqQueryState state, bool commit);
  void LeaveMaster();
  TNqServerConnection* CascadeConnection();

  TNqQueryState FQueryState = TNqQueryState::qsUndefined;
  bool FAllFetched = false;
  std::unique_ptr<TNqQuery> FResultQuery;
  TNqDataSource* FMasterSource = nullptr;
  // The query whose detail list this one joined (may differ from the source's current dataset).
  TNqQuery* FMasterQuery = nullptr;
  String FMasterFields;
  bool FThirdLevelCache = false;
  bool FMasterInverter = false;
  String FIgnoreZeroFields;
  bool fFiltered2 = false;
  bool FFetchBlobsOnDemand = true;
  std::vector<TNqQuery*> FDetailList;
  String FKeyFields;
  TNqBlobsBehavior fBlobsBehavior = TNqBlobsBehavior::bbDefault;
  String FForceOrderFields;
  // The filter met rows while the query had no fields (see DoAfterOpen).
  bool FRowsJudgedWithoutFields = false;
};

// A mark in a query's cached changes for a step that may fail: GoBack takes back what the step
// changed in them (TNqQuery::BackToMark); a mark that goes without GoBack keeps the changes.
class TNqChangeMark {
 public:
  explicit TNqChangeMark(TNqQuery& Query) : fQuery(Query), fMark(Query.MarkChanges()) {}
  ~TNqChangeMark();
  TNqChangeMark(const TNqChangeMark&) = delete;
  TNqChangeMark& operator=(const TNqChangeMark&) = delete;
  // Once, after the step's unit was taken back.
  void GoBack() noexcept;

 private:
  TNqQuery& fQuery;
  // What going back needs: the mark in the query's change log and the row current there.
  const TChangeMark fMark;
  bool fEnded = false;
};
