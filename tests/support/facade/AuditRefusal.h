#pragma once
// A rule of the database that refuses audit rows, for the life of one object: a trigger on AUD
// raising the exception "auditoria recusada" for each row that Condition (a condition on the
// new row, "new.Modulo = 'CLI'") holds for. Made and dropped through the facade's connection,
// outside any transaction.
#include "framework/data/NqServerConnection.h"
#include "platform/Types.h"

class AuditRefusal {
 public:
  AuditRefusal(TNqServerConnection& Connection, const String& Condition) : connection_(Connection) {
    connection_.Execute(u"create exception E_TESTE_AUDITORIA 'auditoria recusada'");
    connection_.Execute(u"create trigger T_TESTE_AUDITORIA for AUD before insert as begin if (" + Condition +
                        u") then exception E_TESTE_AUDITORIA; end");
  }
  ~AuditRefusal() {
    connection_.Execute(u"drop trigger T_TESTE_AUDITORIA");
    connection_.Execute(u"drop exception E_TESTE_AUDITORIA");
  }
  AuditRefusal(const AuditRefusal&) = delete;
  AuditRefusal& operator=(const AuditRefusal&) = delete;

  // Whether a failure's message is the refusal's.
  static bool Refused(const String& Failure) { return Failure.find(u"auditoria recusada") != String::npos; }

 private:
  TNqServerConnection& connection_;
};
