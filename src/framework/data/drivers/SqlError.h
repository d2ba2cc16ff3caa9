#pragma once
// The error every driver raises for a failure reported by the database or its client library.
#include <cstdint>

#include "platform/Exceptions.h"

// The message is the server's own text, one line per status line, first line first, joined
// by line breaks. Passwords never appear in it.
class ESqlError : public EDatabaseError {
 public:
  ESqlError(String message, std::int32_t sqlCode, std::int64_t nativeCode, String sqlState);
  String ClassName() const override { return u"ESqlError"; }

  // Firebird: the SQLCODE; ODBC: the native error of the first diagnostic record.
  std::int32_t SqlCode() const { return sqlCode_; }
  // Firebird: the first GDS code of the status vector; ODBC: the native error.
  std::int64_t NativeCode() const { return nativeCode_; }
  // The five-character SQLSTATE when the driver reports one, else "".
  const String& SqlState() const { return sqlState_; }
  // The statement met a row that a concurrent transaction holds or changed meanwhile, so that
  // running it again in a new transaction can succeed: SQLSTATE "40001"; Firebird's deadlock,
  // update conflict, lock conflict and lock time-out; SQL Server's deadlock victim (1205) and
  // lock request time-out (1222).
  bool IsLockConflict() const;
  // The server or the network dropped the connection (Firebird: connection or database shut
  // down, network errors, lost connection). The connection then counts as closed.
  bool IsConnectionLost() const;

 private:
  std::int32_t sqlCode_;
  std::int64_t nativeCode_;
  String sqlState_;
};

// A commit whose transaction is gone: the connection was closed, opened again or dropped by the
// server or the network after the transaction began, and its work was rolled back.
[[noreturn]] void RaiseTransactionLost();
