#pragma once
// Batch balances at a moment. The daily balances of table SDP hold, per company, stock centre,
// batch and product, the balance at the end of each day the stock moved; the balance at any
// other moment is the last daily balance before that day, set again by the day's latest
// inventory adjustment up to the hour and moved by the day's movements up to the hour.
//
// Movement kinds: "A" adjustment (sets the balance), "E" entry, "D" transfer in, "C" sales
// return (add), "S" issue, "O" transfer out, "F" purchase return (subtract); quantities times
// the conversion factor, which is 1 for every kind but E. Batch 0 is stock kept without batch.
//
// Queries run on the current connection (DefaultServerConnection) of the calling thread; values
// reach them as parameters. Database errors pass to the caller; what a routine creates is freed
// in every case.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Types.h"

class TNqTempTable;

enum class TSaldoOperation { soInc, soDec, soReplace };

struct TSaldoLote {
  String CES_Codigo;
  std::int32_t LOT_Sequencial = 0;
  double Quantidade = 0;
  // Moment of the replacement (adjustment or stored balance) that set Quantidade; movements at
  // or before it no longer count.
  TDateTime DataHoraUltimoAjuste = 0;
};
using TSaldosCollection = std::vector<TSaldoLote>;

// The balances of the batches of one product, one record per (LOT_Sequencial, CES_Codigo), in
// the order they were added. Records are only added.
class TSaldosLotes : public TObject {
 public:
  DARUZ_CLASS_NAME(TSaldosLotes)

  int Count() const { return static_cast<int>(FSaldosCollection.size()); }
  // A copy of the record at Index (0 .. Count - 1; EListError outside).
  TSaldoLote GetItem(int Index) const;
  TSaldoLote Items(int Index) const { return GetItem(Index); }
  // On the record of (LOT_Sequencial, CES_Codigo), only when DataHoraMovimentacao is later than
  // its DataHoraUltimoAjuste: soInc adds Quantidade, soDec subtracts it, soReplace sets it and
  // moves DataHoraUltimoAjuste to DataHoraMovimentacao. Without such a record, appends one with
  // Quantidade (negated for soDec) and DataHoraUltimoAjuste := DataHoraAjuste. Answers the
  // record's balance afterwards.
  double ModifySaldo(const String& CES_Codigo, std::int32_t LOT_Sequencial, double Quantidade,
                     TDateTime DataHoraMovimentacao, TDateTime DataHoraAjuste, TSaldoOperation SaldoOperation);
  // Sum of the balances; 0 for an empty list.
  double Sum() const;

 private:
  TSaldosCollection FSaldosCollection;
};

// The balance of the product at Momento (days since 1899-12-30, with the hour), over one stock
// centre or every centre (CES_Codigo empty) and one batch or every batch (LOT_Sequencial 0).
// Only (centre, batch) pairs that have a daily balance in SDP count; each counts once, from its
// own last daily balance before Momento's day, its own latest adjustment of the day up to the
// hour (any hour when the hour is 00:00) and its own movements of the day up to the hour (only
// those of exactly 00:00 when the hour is 00:00).
void CalculaSaldosLotes(const String& EMP_Codigo, const String& CES_Codigo, const String& PRO_Codigo, TDateTime Momento,
                        std::int32_t LOT_Sequencial, double& Saldo);

// A new, open batch-balance table: EMP_Codigo (4), CES_Codigo (20), LOT_Sequencial,
// PRO_Codigo (20), Data, DataUltimoAjuste, HoraUltimoAjuste, Quantidade, LOT_DESCRICAO (20),
// LOT_DATAVALIDADE; indexes "Primario" (company, centre, batch, product, day; the current
// order), "Secundario" (company, product) and "Secundario2" (company, centre, product).
std::unique_ptr<TNqTempTable> CriaTabelaSaldosLote();

// Empties Tabela (creating it with CriaTabelaSaldosLote when null) and fills it with one row per
// centre, batch and product of the company (CES_Codigo empty: every centre) holding the balance
// at Momento, with the batch's text and expiry date: the latest adjustment of the day up to the
// hour, else the last daily balance before the day, moved by the day's movements up to the hour
// and after that adjustment. An hour of 00:00 takes every adjustment and movement of the day.
// Tabela keeps its index order.
void CarregaSaldosAjusteLote(const String& EMP_Codigo, const String& CES_Codigo, TDateTime Momento,
                             std::unique_ptr<TNqTempTable>& Tabela);

// The field and index names of the batch-balance table's primary order.
inline constexpr StringView IndiceSaldosLote = u"EMP_Codigo;CES_Codigo;LOT_Sequencial;PRO_Codigo;Data";
