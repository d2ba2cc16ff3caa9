/*
 * Draws the next slip number of a collecting agent and stores it in the instalment and in the
 * agent, within one transaction per try. ProximoNumeroBoleto first makes sure the agent has a lock
 * row, then loops: Tenta takes the lock, reads the agent's last number, works out the next one,
 * refuses it if an open instalment already holds it, and writes it through the three Atualiza
 * functions. Lock conflicts travel up unchanged and lead to a pause and another try, while other
 * failures are rolled back and leave through Falha. The order lock, read, check, write is what
 * keeps concurrent draws apart.
 */
#include "documents/slips/SlipNumberDraw.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <thread>
#include <utility>

#include "documents/slips/SlipNumbering.h"
#include "facade/VtClasses.h"
#include "facade/VtModulos.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

namespace {

// First line of every message Falha raises; the reason follows after CR LF.
constexpr StringView kNaoConcluido = u"O processo de numeração dos boletos não foi concluído com sucesso.";
constexpr StringView kTabelaInexistente =
    u"Parâmetro de tabela inexistente na chamada da função de geração de novo boleto.";
constexpr StringView kColunaInexistente =
    u"Parâmetro de coluna inexistente na chamada da função de geração de novo boleto.";

using TParametros = std::initializer_list<std::pair<StringView, Variant>>;

// Binds by kind: a string goes as text and anything else through ToInt32, so the lists passed here
// may hold only strings and 32-bit integers. A wider number, a date or a fraction would need a
// branch of its own.
void AtribuiParametros(TNqQuery* query, TParametros parametros) {
  for (const auto& [nome, valor] : parametros) {
    TNqParam* param = query->ParamByName(String(nome));
    if (valor.Kind() == VarKind::String)
      param->SetAsString(valor.ToString());
    else
      param->SetAsInteger(valor.ToInt32());
  }
}

// Closes the query before changing its text, so one query object can serve several statements in a
// row. Fields of the previous result must be copied out before the next call.
void Abre(TNqQuery* query, const String& sql, TParametros parametros) {
  query->Close();
  query->SQL()->SetText(sql);
  AtribuiParametros(query, parametros);
  query->Open();
}

void Executa(TNqQuery* query, const String& sql, TParametros parametros) {
  query->Close();
  query->SQL()->SetText(sql);
  AtribuiParametros(query, parametros);
  query->ExecSQL();
}

// One statement on a new query of the current connection; any failure but a lock conflict
// becomes EUpdate (the draw tries a lock conflict again).
template <class EUpdate>
void Atualiza(StringView texto, const String& sql, TParametros parametros) {
  // A query of its own leaves the caller's query and its result alone, yet the statement still
  // belongs to whatever transaction is open on the current connection.
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  try {
    Executa(holder->GeTNqQuery(), sql, parametros);
  } catch (const Exception& e) {
    TNqServerConnection* conexao = DefaultServerConnection();
    // The bare rethrow keeps the exception's type and content, which IsLockConflict needs again in
    // the retry loop of ProximoNumeroBoleto. Wrapped in EUpdate, a conflict could end the draw at
    // once.
    if (conexao != nullptr && conexao->IsLockConflict(e)) throw;
    throw EUpdate(String(texto) + u"\rDetalhamento:" + e.Message());
  }
}

// The agent's lock row, created on first use. Two first draws may race for it: the one whose
// insert fails on the key finds the row the other committed.
void GaranteLinhaDeTrava(TNqQuery* query, const String& empresa, const String& agente) {
  const String existe = u"select EMP_Codigo from KNumeraBoletos where EMP_Codigo = :EMP_Codigo and COB_Codigo = "
                        u":COB_Codigo";
  // An initializer list only refers to its elements; they live as long as this variable, so it may
  // be used for all three statements but must not be stored or returned.
  const TParametros chave = {{u"EMP_Codigo", Variant(empresa)}, {u"COB_Codigo", Variant(agente)}};
  Abre(query, existe, chave);
  if (!query->Eof()) return;
  try {
    Executa(query, u"insert into KNumeraBoletos (EMP_Codigo, COB_Codigo) values(:EMP_Codigo, :COB_Codigo)", chave);
  } catch (const Exception&) {
    // The insert may have failed for a reason other than the race. Only a row that is now there
    // proves the race; without one, the original error is raised again.
    Abre(query, existe, chave);
    if (query->Eof()) throw;
  }
  query->Close();
}

// The open instalments of the agent that hold the number in its range, as the message lists
// them; "" when there is none.
String ListaBoletosRepetidos(TNqQuery* query, const String& empresa, const String& agente, const String& numero,
                             int idBloquete) {
  // Only unpaid instalments that are not cancelled block a number, so a settled one may share it.
  // The left joins keep an instalment in the list even when its receivable or customer row is not
  // found.
  Abre(query,
       u" select CLI.Nome, VDR.NrBoleto, VDR.IdBloquete, VDR.DtVenc, VDR.Valor  from VDR "
       u" left join CRE on CRE.EMP_Codigo = VDR.EMP_Codigo and CRE.Codigo = VDR.CRE_Codigo "
       u" left join CLI on CLI.EMP_Codigo = VDR.EMP_Codigo and CLI.Codigo = CRE.CLI_Codigo "
       u" where VDR.EMP_Codigo = :EMP_Codigo and VDR.COB_Codigo = :COB_Codigo and VDR.Quitado = 0 and "
       u"VDR.DtCancel is null  and VDR.NRBoleto = :NrBoleto and VDR.IDBloquete = :IdBloquete",
       {{u"EMP_Codigo", Variant(empresa)},
        {u"COB_Codigo", Variant(agente)},
        {u"NrBoleto", Variant(numero)},
        {u"IdBloquete", Variant(idBloquete)}});
  if (query->Eof()) return String();
  String lista = u"Existe boleto com a numeração desejada:\r";
  for (; !query->Eof(); query->Next()) {
    lista += u"\r  Boleto: " + query->FieldByName(u"NrBoleto")->AsString() +
             u"/IdBloquete: " + query->FieldByName(u"IdBloquete")->AsString() +
             u"\r  Cliente: " + query->FieldByName(u"Nome")->AsString() +
             u"\r  Vencimento: " + DateTimeToStr(query->FieldByName(u"DtVenc")->AsDateTime()) +
             u"\r  Valor: " + FormatNumber(2, query->FieldByName(u"Valor")->AsFloat());
  }
  query->Close();
  return lista;
}

// Called only after ListaBoletosRepetidos found an instalment of this agent and range, so the
// grouped select has a row to read. The maximum covers settled and cancelled instalments too,
// unlike the list, and is offered as the agent's new last number.
[[noreturn]] void RecusaRepeticao(TNqQuery* query, const String& empresa, const String& agente, int idBloquete,
                                  const String& lista) {
  Abre(query,
       u" select Max(VDR.NrBoleto) as MaxBol, COB.Nome as COB_NOME  from VDR "
       u" left join COB on COB.EMP_Codigo = VDR.EMP_Codigo and COB.Codigo = VDR.COB_Codigo "
       u" where VDR.EMP_Codigo = :EMP_Codigo and VDR.COB_Codigo = :COB_Codigo and VDR.IDBloquete = :IdBloquete "
       u"group by COB.Nome",
       {{u"EMP_Codigo", Variant(empresa)}, {u"COB_Codigo", Variant(agente)}, {u"IdBloquete", Variant(idBloquete)}});
  const String maior = query->FieldByName(u"MaxBol")->AsString();
  const String nome = query->FieldByName(u"COB_NOME")->AsString();
  query->Close();
  throw ERepeticaoBoletos(u"Sugestão para resolução do problema:\r  Editar o Agente Cobrador (" +
                          EscapeControlCharacters(agente, u"|") + u" - " + EscapeControlCharacters(nome, u"|") +
                          u")\r  Modificar o campo \"Último Bloquete Impresso\" para: " + maior + u"\r\r" + lista);
}

// Result of one try: the number as the agent stores it and the range it belongs to.
struct TNumero {
  String NrBoleto;
  int IdBloquete = 0;
};

// One try, inside the transaction the caller opened for it.
TNumero Tenta(TNqQuery* query, const String& empresa, const String& agente, const String& receber, int sequencial) {
  const TParametros chave = {{u"EMP_Codigo", Variant(empresa)}, {u"COB_Codigo", Variant(agente)}};
  // Changes nothing; the row lock it takes holds concurrent drawers of the agent until this
  // transaction ends.
  Executa(query,
          u"update KNumeraBoletos set COB_Codigo = :COB_Codigo where EMP_Codigo = :EMP_Codigo and COB_Codigo = "
          u":COB_Codigo",
          chave);

  // Read only after the lock update above: read earlier, the last number could be one that a
  // concurrent draw is just replacing, and both draws would arrive at the same next number.
  Abre(query,
       u" select COB.BloqIni, COB.BloqFim, COB.IdBloquete, COB.Convenio, BAN.Numero as BAN_Numero, COB.Carteira, "
       u"COB.NaoUtilizarCodConvenio  from COB "
       u" left join BAN on BAN.EMP_Codigo = COB.EMP_Codigo and BAN.Codigo = COB.BAN_Codigo "
       u" where COB.EMP_Codigo = :EMP_Codigo and COB.Codigo = :COB_Codigo",
       chave);
  if (query->Eof() || query->FieldByName(u"BloqIni")->IsNull())
    throw EAgenteCobradorNaoEncontrado(u"Agente Cobrador(" + EscapeControlCharacters(agente, u"|") +
                                       u") não encontrado para geração do próximo sequencial.");
  // All fields are copied out here because the same query object is closed and used again below.
  const String bloqIni = query->FieldByName(u"BloqIni")->AsString();
  const String bloqFim = query->FieldByName(u"BloqFim")->AsString();
  const String convenio = query->FieldByName(u"Convenio")->AsString();
  const String banco = query->FieldByName(u"BAN_Numero")->AsString();
  const int carteira = query->FieldByName(u"Carteira")->AsInteger();
  // The flag of the agent row read here, under the lock (null counts as 0).
  const int semCodigo = query->FieldByName(u"NaoUtilizarCodConvenio")->AsInteger();
  int idBloquete = query->FieldByName(u"IdBloquete")->AsInteger();
  query->Close();

  // Length of the agreement code at the front of BloqIni, 0 when the bank leaves it out. With bank
  // "237", flag 0, agreement "1234" and BloqIni "12340000099", it is 4, the number read is 99 and
  // proximo becomes 100.
  const int tamanhoCodigo = TamanhoCodigoConvenio(banco, convenio, semCodigo);
  std::int64_t proximo = NumeroDoBloquete(bloqIni, tamanhoCodigo) + 1;
  // The width comes from the stored last number, so each draw hands its length on to the next. In
  // the example it is 11, and the result is "1234" plus "0000100".
  const int largura = static_cast<int>(bloqIni.size());
  // The end of the range is still handed out: with an end of 500, 500 passes and 501 becomes 1 in
  // the next range. The range number is what tells the new 1 from the earlier one.
  if (BloqueteAcimaDoFim(bloqFim, tamanhoCodigo, proximo)) {
    proximo = 1;
    ++idBloquete;
  }
  // Bank "409" as every bank that keeps the code: the code, then the number padded to the rest,
  // so that the next draw reads the number back after the code.
  const String numero = NaoUtilizaCodigoConvenio(banco, semCodigo)
                            ? PadLeft(IntToStr(proximo), largura, u'0')
                            : convenio + PadLeft(IntToStr(proximo), largura - static_cast<int>(convenio.size()), u'0');

  // Checked before the first write and with the range already adjusted, so a number used in an
  // earlier range does not count as repeated.
  const String repetidos = ListaBoletosRepetidos(query, empresa, agente, numero, idBloquete);
  if (!repetidos.empty()) RecusaRepeticao(query, empresa, agente, idBloquete, repetidos);

  // Only the instalment gets the leading "9": number "00000100" is stored there as "900000100",
  // while the agent keeps "00000100". With the "9" in BloqIni, the next draw would read a wrong
  // number and a longer width.
  const String numeroParcela = (banco == u"104" && carteira == 1) ? u"9" + numero : numero;
  AtualizaVencimentoBoleto(empresa, receber, sequencial, numeroParcela, idBloquete);
  AtualizaBloqIniAgente(empresa, agente, numero);
  AtualizaIdBloqueteAgente(empresa, agente, idBloquete);
  return {numero, idBloquete};
}

// A pause before try `tentativa` (2, 3, ...): random, up to one millisecond more per try
// already made and at most 20 ms, so that two drawers that met do not meet again in step.
void PausaAntesDe(int tentativa) {
  // One generator per thread, seeded from the clock and the thread's id, so that threads starting
  // together do not draw the same pauses.
  thread_local std::minstd_rand sorteio(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^
      static_cast<long long>(std::hash<std::thread::id>()(std::this_thread::get_id()))));
  // Before try 2 the pause is 0 to 1000 microseconds, before try 5 up to 4000, and from try 21 on
  // up to 20000. Over all 100 tries the pauses asked for add up to at most 1.79 seconds.
  const int limite = std::min(tentativa - 1, 20);
  std::uniform_int_distribution<int> micros(0, limite * 1000);
  std::this_thread::sleep_for(std::chrono::microseconds(micros(sorteio)));
}

[[noreturn]] void Falha(const String& motivo) { throw EExpected(String(kNaoConcluido) + u"\r\n" + motivo); }

}  // namespace

// Takes the company from the session, not from a parameter. The draw does not use this function:
// Tenta reads the flag together with the agent's other fields, under the lock.
int NaoUtilizarCodConvenioAgente(const String& COB_Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->GeTNqQuery();
  Abre(query, u"select NaoUtilizarCodConvenio from COB where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo",
       {{u"EMP_Codigo", Variant(EmpresaSessao())}, {u"Codigo", Variant(COB_Codigo)}});
  return query->Eof() ? 0 : query->Fields()->GetField(0)->AsInteger();
}

// The agreement code plays no part in the answer. Each call runs a query, so code that already
// holds the flag should use the overload taking it as an integer.
bool NaoUtilizaCodigoConvenio(StringView numeroBanco, StringView, const String& COB_Codigo) {
  return NaoUtilizaCodigoConvenio(numeroBanco, NaoUtilizarCodConvenioAgente(COB_Codigo));
}

int TamanhoCodigoConvenio(StringView numeroBanco, StringView convenio, const String& COB_Codigo) {
  return TamanhoCodigoConvenio(numeroBanco, convenio, NaoUtilizarCodConvenioAgente(COB_Codigo));
}

void AtualizaVencimentoBoleto(const String& EMP_Codigo, const String& CRE_Codigo, int Sequencial,
                              const String& NrBoleto, int IdBloquete) {
  Atualiza<EUpdateVencimentoDiversos>(
      u"Não foi possível alterar o número do boleto na tabela de vencimentos.",
      u"update VDR set NrBoleto = :NrBoleto, IdBloquete = :IdBloquete where VDR.EMP_Codigo = :EMP_Codigo  and "
      u"VDR.CRE_Codigo = :CRE_Codigo and VDR.Sequencial = :Sequencial ",
      {{u"NrBoleto", Variant(NrBoleto)},
       {u"IdBloquete", Variant(IdBloquete)},
       {u"EMP_Codigo", Variant(EMP_Codigo)},
       {u"CRE_Codigo", Variant(CRE_Codigo)},
       {u"Sequencial", Variant(Sequencial)}});
}

// Boleto must keep the agent's form and full length, because the next draw takes both the number
// and the width from it.
void AtualizaBloqIniAgente(const String& EMP_Codigo, const String& COB_Codigo, const String& Boleto) {
  Atualiza<EUpdateBloqueteIniAgenteCobrador>(
      u"Não foi possível alterar o Bloquete Inicial na tabela de Agente Cobrador.",
      u"update COB set BloqIni = :Boleto where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo",
      {{u"Boleto", Variant(Boleto)}, {u"EMP_Codigo", Variant(EMP_Codigo)}, {u"Codigo", Variant(COB_Codigo)}});
}

void AtualizaIdBloqueteAgente(const String& EMP_Codigo, const String& COB_Codigo, int IdBloquete) {
  Atualiza<EUpdateBloqueteAgenteCobrador>(
      u"Não foi possível alterar o Bloquete na tabela de Agente Cobrador.",
      u"update COB set IdBloquete = :IdBloquete where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo",
      {{u"IdBloquete", Variant(IdBloquete)}, {u"EMP_Codigo", Variant(EMP_Codigo)}, {u"Codigo", Variant(COB_Codigo)}});
}

void ProximoNumeroBoleto(const String& EMP_Codigo, const String& COB_Codigo, const String& CRE_Codigo,
                         int Sequencial, String& NrBoleto, int& IdBloquete) {
  // Cleared first, so that after a failure the caller finds an empty number; IdBloquete then keeps
  // the value it came with.
  NrBoleto.clear();
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->GeTNqQuery();
  TNqServerConnection* conexao = nullptr;
  try {
    query->CheckServer();
    conexao = query->Server();
    // The lock row must exist before the first try: an update that matches no row locks nothing,
    // and two draws could then run side by side.
    GaranteLinhaDeTrava(query, EMP_Codigo, COB_Codigo);
  } catch (const Exception&) {
    Falha(String());
  }

  String ultimoErro;
  for (int tentativa = 1; tentativa <= MaxTentativasNumeracao; ++tentativa) {
    if (tentativa > 1) PausaAntesDe(tentativa);
    // A fresh transaction per try; inside the caller's, a savepoint per try instead.
    TUnidadeTrabalho unidade(*conexao);
    // The unit of work is declared outside this block so that the handler can still undo it.
    try {
      const TNumero numero = Tenta(query, EMP_Codigo, COB_Codigo, CRE_Codigo, Sequencial);
      // Inside the try block, so a lock conflict reported only on confirming is tried again as
      // well. The outputs are set afterwards and never show an unconfirmed number.
      unidade.Confirma();
      NrBoleto = numero.NrBoleto;
      IdBloquete = numero.IdBloquete;
      return;
    } catch (const Exception& e) {
      query->Close();
      // Undone before any Falha below, so no write of this try outlives the exception.
      unidade.Desfaz();
      // Refusals raised on purpose, such as an agent that is not found, keep their own text and
      // end the draw, since another try would give the same answer.
      if (dynamic_cast<const EExpected*>(&e) != nullptr) Falha(e.Message());
      const String maiusculas = UpperCase(e.Message());
      if (Pos(u"TABLE UNKNOWN", maiusculas) > 0) Falha(String(kTabelaInexistente));
      if (Pos(u"COLUMN UNKNOWN", maiusculas) > 0) Falha(String(kColunaInexistente));
      if (!conexao->IsLockConflict(e)) Falha(e.Message());
      ultimoErro = e.Message();
      // Reached only by lock conflicts; the list of repeated slips with its customer data leaves
      // through Falha above and so stays out of the log.
      WriteLog(u"Erro gerando sequencial: " + ultimoErro);
    }
  }
  // Every try met a lock conflict; the message of the last one becomes the reason.
  Falha(ultimoErro);
}
