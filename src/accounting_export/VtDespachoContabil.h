#pragma once
// TDespachoContabilWeb: the only entry into the export of postings. Sending rebuilds the postings
// of one record from the database, removes what was exported for it before, sends each posting
// to the accounting service and records the returned number in the origin's link table
// ("LCT_" + the origin code); removing deletes the record's exported postings from the service
// and then its link rows. Both do nothing unless the company setting "ENVIARLANWSCONTABIL" is on.
//
// Key values are texts, 32-bit integers or dates (a Variant of another type raises EExpected
// "Tipo inválido na função TDespachoContabilWeb.MontaFiltro"). Caller's thread; database work on
// the connection handed to it (the saving module's, whose database holds the record), inside
// the caller's transaction when one is open there (the service keeps what it was sent even when
// the caller rolls back). Outside one, the statements of a send or a
// removal share one transaction, committed at its end whether it succeeded or not, so the link
// rows of what the service was sent or lost before a failure stay written or deleted. Values
// reach the statements as bound parameters, and the link tables' statements run on the
// connection's kept queries (TEscopoConsultas), so each text stays prepared from one send to the
// next.
#include <vector>

#include "accounting_export/VtConsultasPreparadas.h"
#include "facade/VtConst.h"
#include "platform/Types.h"
#include "platform/Variant.h"

class TGeradorDeLancamentos;
class TLancamento;
class TNqServerConnection;

using TArrayDeCamposChave = std::vector<String>;

class TDespachoContabilWeb {
 public:
  // Rebuilds and sends the record's postings (removing the earlier ones first). Any failure
  // becomes "Ocorreu um erro ao enviar o lançamento para o WebService do Brumel Contábil,
  // \r\nTente editar o(a) " + the origin's display name + " novamente. |" + the cause: raised as
  // EExpected with CriarExcecao, else shown in the warning box and swallowed.
  static void EnviarLancamentoParaContabilidade(TNqServerConnection& Conexao, const std::vector<Variant>& aValoresChave,
                                                TOrigemLancamentoWeb aTipoLancamento, const String& EST_Codigo,
                                                bool CriarExcecao);
  // Deletes each link row's posting from the service (in the rows' order), then the rows;
  // failures pass unchanged (and leave every row in place).
  static void ExcluirLancamentoDaContabilidade(TNqServerConnection& Conexao, const std::vector<Variant>& aValoresChave,
                                               TOrigemLancamentoWeb aTipoLancamento, const String& EST_Codigo);
  // "LCT_" + the origin code; "" for tolECH and tolSITDIC.
  static String GetNomeTabela(TOrigemLancamentoWeb TipoLancamento);
  // The link table's key columns, in the order of the key values.
  static TArrayDeCamposChave GetCamposChave(TOrigemLancamentoWeb TipoLancamento);
  // The origin's display name ("" for tolECH and tolSITDIC).
  static String GetNomeOrigem(TOrigemLancamentoWeb TipoLancamento);
  // column=literal for each key column with its value, joined by " and ".
  static String MontaFiltro(TOrigemLancamentoWeb TipoLancamento, const std::vector<Variant>& aValoresChave);
  // The key columns with their values as the filter compares them (dates at midnight); raises
  // as MontaFiltro.
  static std::vector<std::pair<String, Variant>> ValoresFiltro(TOrigemLancamentoWeb TipoLancamento,
                                                              const std::vector<Variant>& aValoresChave);
  // The link row's columns and values for a sent posting, in insert order: texts, integers and
  // dates at midnight.
  static std::vector<std::pair<String, Variant>> ColunasVinculo(const TLancamento& Lancamento,
                                                                const String& EMP_Contabil);

 private:
  static void PreparaOrigem(TGeradorDeLancamentos& Gerador, TOrigemLancamentoWeb Tipo, String& NomeOrigem);
  static void PreencheFiltro(TGeradorDeLancamentos& Gerador, TOrigemLancamentoWeb Tipo,
                             const std::vector<Variant>& aValoresChave);
};

// Each value as a parameter named after its column, as the kept statements bind them
// (PercorreConsulta): texts as they are, 32-bit integers in decimal, dates as DataParametro.
TParametrosConsulta ParametrosDasColunas(const std::vector<std::pair<String, Variant>>& Colunas);

// Installs the dispatch as the export the entity modules trigger after saving and before
// deleting (the facade's accounting-export slot). The library's load step and tests call it.
void RegistraDespachoContabilWeb();
