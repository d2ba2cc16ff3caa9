/*
 * Routes two triggers, one after a save and one before a deletion, to the installed accounting
 * exporter. Both check the company setting first and then fetch the exporter anew, so one
 * registered later is picked up by the next trigger. They differ over a missing operation: a save
 * has already happened and can only be reported, whereas a deletion can still be stopped.
 */
#include "facade/VtAccountingExport.h"

#include "facade/VtFactories.h"
#include "facade/VtModulos.h"
#include "framework/ui/NqMessageBox.h"

namespace {

constexpr StringView kExportacao = u"exportação de lançamentos para a contabilidade";

TAccountingExport Current() { return FacadeService(&TFacadeServices::AccountingExport); }

bool ExportOn() { return ConfiguracaoEmpresaLigada(u"ENVIARLANWSCONTABIL"); }

}  // namespace

void SendPostingsToAccounting(TNqServerConnection& Conexao, const std::vector<Variant>& ValoresChave,
                              const String& EST_Codigo, TOrigemLancamentoWeb Tipo, bool CriarExcecao) {
  if (!ExportOn()) return;
  // A copy is taken, so the test and the call below use the same operations whatever is registered
  // meanwhile.
  const TAccountingExport exporter = Current();
  if (exporter.Send) {
    exporter.Send(Conexao, ValoresChave, Tipo, EST_Codigo, CriarExcecao);
    return;
  }
  if (CriarExcecao) RaiseNotAvailable(kExportacao);
  // The save stands; the user learns that its postings did not go.
  ShowWarning(NotAvailableText(kExportacao));
}

void RemovePostingsFromAccounting(TNqServerConnection& Conexao, const std::vector<Variant>& ValoresChave,
                                  const String& EST_Codigo, TOrigemLancamentoWeb Tipo) {
  if (!ExportOn()) return;
  const TAccountingExport exporter = Current();
  if (!exporter.Remove) RaiseNotAvailable(kExportacao);
  exporter.Remove(Conexao, ValoresChave, Tipo, EST_Codigo);
}
