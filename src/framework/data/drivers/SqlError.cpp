#include "framework/data/drivers/SqlError.h"

#include <algorithm>
#include <iterator>
#include <utility>

ESqlError::ESqlError(String message, std::int32_t sqlCode, std::int64_t nativeCode, String sqlState)
    : EDatabaseError(std::move(message)),
      sqlCode_(sqlCode),
      nativeCode_(nativeCode),
      sqlState_(std::move(sqlState)) {}

bool ESqlError::IsLockConflict() const {
  // Firebird's codes are the first GDS code of the status vector; SQL Server's the native error.
  static constexpr std::int64_t kConflicts[] = {
      335544336,  // isc_deadlock
      335544345,  // isc_lock_conflict
      335544451,  // isc_update_conflict
      335544510,  // isc_lock_timeout
      1205,       // SQL Server: chosen as deadlock victim
      1222,       // SQL Server: lock request time-out
  };
  return sqlState_ == u"40001" ||
         std::find(std::begin(kConflicts), std::end(kConflicts), nativeCode_) != std::end(kConflicts);
}

bool ESqlError::IsConnectionLost() const {
  static constexpr std::int64_t kLost[] = {
      335544324,  // isc_bad_db_handle
      335544528,  // isc_shutdown
      335544648,  // isc_conn_lost
      335544721,  // isc_network_error
      335544726,  // isc_net_read_err
      335544727,  // isc_net_write_err
      335544741,  // isc_lost_db_connection
      335544856,  // isc_att_shutdown
  };
  return std::find(std::begin(kLost), std::end(kLost), nativeCode_) != std::end(kLost);
}

void RaiseTransactionLost() {
  throw EDatabaseError(
      u"A transação foi desfeita: a conexão com o banco de dados foi fechada ou perdida antes do Commit, e nada do "
      u"que ela continha foi gravado.");
}
