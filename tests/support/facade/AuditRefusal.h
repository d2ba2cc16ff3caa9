#pragma once
// Rules of the database that refuse rows, each for the life of one object and one at a time: a
// trigger raising an exception for each row that its condition holds for, made and dropped
// through the facade's connection, outside any transaction.
// - RowRefusal: on a table at an event ("VDR before update"), the condition on the new and old
//   row, the exception "linha recusada";
// - AuditRefusal: on AUD before insert, the condition on the new row ("new.Modulo = 'CLI'"), the
//   exception "auditoria recusada".
#include "framework/data/NqServerConnection.h"
#include "platform/Types.h"

class RowRefusal {
 public:
  RowRefusal(TNqServerConnection& Connection, const String& Trigger, const String& Condition)
      : RowRefusal(Connection, Trigger, Condition, u"linha recusada") {}
  ~RowRefusal() {
    connection_.Execute(u"drop trigger T_TESTE_RECUSA");
    connection_.Execute(u"drop exception E_TESTE_RECUSA");
  }
  RowRefusal(const RowRefusal&) = delete;
  RowRefusal& operator=(const RowRefusal&) = delete;

  // Whether a failure's message is the refusal's.
  static bool Refused(const String& Failure) { return Failure.find(u"linha recusada") != String::npos; }

 protected:
  RowRefusal(TNqServerConnection& Connection, const String& Trigger, const String& Condition, const String& Message)
      : connection_(Connection) {
    connection_.Execute(u"create exception E_TESTE_RECUSA '" + Message + u"'");
    connection_.Execute(u"create trigger T_TESTE_RECUSA for " + Trigger + u" as begin if (" + Condition +
                        u") then exception E_TESTE_RECUSA; end");
  }

 private:
  TNqServerConnection& connection_;
};

class AuditRefusal : public RowRefusal {
 public:
  AuditRefusal(TNqServerConnection& Connection, const String& Condition)
      : RowRefusal(Connection, u"AUD before insert", Condition, u"auditoria recusada") {}

  static bool Refused(const String& Failure) { return Failure.find(u"auditoria recusada") != String::npos; }
};
