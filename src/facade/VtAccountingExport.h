#pragma once
// The export of postings to the accounting service as the entity modules trigger it: after a
// financial record is saved (its postings are sent again) and before it is deleted (its exported
// postings are removed). The exporter belongs to a library above the facade, which registers its
// two operations in the facade's service table (TFacadeServices::AccountingExport, VtFactories.h)
// from its explicit registration function; the library's load step and the tests call that
// function.
//
// Both triggers do nothing unless the session's company setting "ENVIARLANWSCONTABIL" is on.
// Each is handed the connection whose database holds the record (the saving module's), and the
// exporter does its database work there. Registration and the triggers may run on any thread
// (the table is locked); the exporter runs on the caller's thread.
#include <vector>

#include "facade/VtConst.h"
#include "platform/Types.h"
#include "platform/Variant.h"

class TNqServerConnection;

// After a successful save: the exporter's Send. Setting on and no exporter installed: the
// warning "Operação não disponível nesta versão da biblioteca: exportação de lançamentos para a
// contabilidade." is shown and nothing is raised; with CriarExcecao that text is raised as
// EExpected instead, as the exporter raises its own failures then.
void SendPostingsToAccounting(TNqServerConnection& Conexao, const std::vector<Variant>& ValoresChave,
                              const String& EST_Codigo, TOrigemLancamentoWeb Tipo, bool CriarExcecao = false);
// Before a deletion: the exporter's Remove; its errors pass to the caller, who then deletes
// nothing. Setting on and no exporter installed: raises EExpected with the text above, so the
// record is not deleted while its postings stay with the service.
void RemovePostingsFromAccounting(TNqServerConnection& Conexao, const std::vector<Variant>& ValoresChave,
                                  const String& EST_Codigo, TOrigemLancamentoWeb Tipo);
