#pragma once
// TClientDataSet: an in-memory dataset filled from a TDataSetProvider, found by ProviderName
// among the owner's components. Opening runs the provider's source and loads the first
// packet of PacketRecords rows; further packets load as the cursor moves past the loaded rows
// (Last, RecNo, Locate and index changes load them all). Edits go to the change log, which
// ApplyUpdates sends through the provider. Closing forgets the rows and the change log, and
// closes the provider's source with the rows still unread there.
//
// With the provider's poFetchBlobsOnDemand, rows arrive without the content of their blobs
// (see BlobPlaceholder); the blob fields of this dataset read a row's blobs from the provider
// the first time one of them is read.
#include <optional>
#include <span>
#include <vector>

#include "framework/backend/DBXProvider.h"
#include "platform/db/MemDataSet.h"

class TFieldDef;

class TClientDataSet : public TMemDataSet {
 public:
  DARUZ_CLASS_NAME(TClientDataSet)
  explicit TClientDataSet(TComponent* owner);
  ~TClientDataSet() override;

  const String& ProviderName() const { return providerName_; }
  void SetProviderName(const String& name) { providerName_ = name; }
  // Rows a packet (-1: all at once; 0: none until asked).
  int PacketRecords() const { return packetRecords_; }
  void SetPacketRecords(int value) { packetRecords_ = value; }
  bool FetchOnDemand() const { return fetchOnDemand_; }
  void SetFetchOnDemand(bool value) { fetchOnDemand_ = value; }
  // Off: trailing blanks of texts are cut as rows arrive.
  bool DisableStringTrim() const { return disableStringTrim_; }
  void SetDisableStringTrim(bool value) { disableStringTrim_ = value; }

  // Loads the next packet; returns the rows the provider handed (those that placed a row read
  // ahead of its place among them).
  int GetNextPacket();
  // Rows may remain at the provider.
  bool MoreRows() const { return moreRows_; }
  // Holds no row and stays open, as if its source had given none: a record being inserted or
  // edited is cancelled, the rows and the change log go, and so do the rows still unread at the
  // provider (its source closes; a query keeps its prepared statement). Opening again reads the
  // source afresh.
  void EmptyDataSet() override;

  // The rows whose fields (";"-separated) equal the values, read again from the database through
  // the provider (TDataSetProvider::StoredRows), become the rows held with those values
  // (PutStoredRows): true, on the first of them, when the database holds one. Rows still unread
  // at the provider stay there. With the table's key (tableKey, ";"-separated) of which the fields
  // are a part, leaving columns out (a product before the number), the row held with those values,
  // when one is (HeldRow), is read by its whole key, through the key's index, and by the fields
  // given only when it is no longer stored so. Only in browse state with no change pending (checked before
  // the read).
  bool RefreshRows(StringView keyFields, const std::vector<Variant>& keyValues, StringView tableKey = {});

  // Sends the change log to the provider and merges what was written (posts a pending edit
  // first). Returns the error count.
  virtual int ApplyUpdates(int MaxErrors);
  // Merges the rows of results that were written; without results, the whole change log.
  // The merged changes are noted in `journal` when given. True when the change log ends
  // empty.
  bool Reconcile(const std::optional<TApplyResults>& results, RowStore::MergeJournal* journal = nullptr);

  // A field of the class its definition asks for, owned by and attached to the definition's
  // dataset; blob fields read their content on demand, text fields keep a text longer than
  // their column whole (for the database to refuse, not cut).
  static TField* NewField(TFieldDef& def, const String& fieldName);
  // Reads the blobs of the record that `field` is being read from, when they were left at
  // the provider.
  void FetchFieldBlobs(const TField& field);
  // How many rows had their blobs read on demand (diagnostics for tests and benchmarks).
  int BlobRequests() const { return blobRequests_; }

 protected:
  TDataSetProvider* Provider();
  // The change log as delta records, in natural order.
  std::vector<TDeltaDataSet> BuildDelta();
  // The delta record of one changed row; of a modified row, only the changes of Columns (field
  // numbers from 0) when any are given.
  TDeltaDataSet BuildRowDelta(RowId Row, std::span<const int> Columns);

  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void InternalClose() override;
  // Reads the next packet; true when the provider handed any row (a row that one read ahead of
  // its place waits for places that one instead: LoadRow).
  bool FetchMoreRows() override;
  bool RowsToLoad() const override { return moreRows_; }
  // Read through the provider (TDataSetProvider::StoredRows).
  std::vector<std::vector<Variant>> StoredRowsOf(const std::vector<int>& columns,
                                                 const std::vector<Variant>& values) override;

 private:
  // Closes the provider's source, with the rows still unread there; nothing without a provider.
  void CloseSource();
  // Reads the blobs of `row` and writes them into the row without logging a change.
  void FetchRowBlobs(RowId row);
  // The characters each field definition's text may take when written (0 for other kinds).
  std::vector<int> TextSizes();
  // How the provider hands the rows: texts cut at their end unless DisableStringTrim.
  TProviderRowShape RowShape() const;
  TDeltaDataSet DeltaRecord(RowId row, const std::vector<int>& sizes, std::span<const int> columns);

  String providerName_;
  int packetRecords_ = -1;
  bool fetchOnDemand_ = true;
  bool disableStringTrim_ = false;
  bool moreRows_ = false;
  bool ownDefaultFields_ = false;
  int blobRequests_ = 0;
  // Rows the provider handed at the last packet.
  int lastPacket_ = 0;
};
