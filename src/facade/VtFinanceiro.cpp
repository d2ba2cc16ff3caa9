#include "facade/VtFinanceiro.h"

#include "facade/VtColetas.h"
#include "facade/VtConfiguracoes.h"
#include "facade/VtConst.h"
#include "facade/VtDocumentosPDF.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtListas.h"
#include "facade/VtFactories.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "framework/data/NqQueryUtils.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "platform/FormatSettings.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"

namespace {

// Built with the library's static objects, so they outlive its unload steps.
std::mutex globalEmpresaMutex;
String globalEmpresa;
std::atomic<TNqSystem*> globalNqSystem{nullptr};
// Facades created on two threads at once take turns at the process-wide state they write.
std::mutex creationMutex;
// The live facades, oldest first (guarded by creationMutex): the last is the session.
std::vector<TdmdVtFinanceiro*> liveFacades;

// The live facade other than Facade whose transaction is open; nullptr when none. Needs
// creationMutex.
const TdmdVtFinanceiro* OutraComTransacao(const TdmdVtFinanceiro* Facade) {
  for (const TdmdVtFinanceiro* facade : liveFacades)
    if (facade != Facade && facade->TemTransacaoAberta()) return facade;
  return nullptr;
}

[[noreturn]] void RecusaPorTransacao(const String& Detalhe) {
  throw EExpected(u"Outra fachada tem uma transação aberta neste processo; termine-a com Commit ou Rollback "
                  u"antes.|" +
                  Detalhe);
}

String DetalheTransacaoAberta(const String& Operacao) {
  return Operacao + u" refused: the transaction another facade started holds every other facade's starts and "
                    u"writes, on any connection, until that facade's outermost Commit or Rollback";
}

// The newest live facade, Facade itself when none lives. Needs creationMutex.
TdmdVtFinanceiro& NewestFacade(TdmdVtFinanceiro& Facade) {
  return liveFacades.empty() ? Facade : *liveFacades.back();
}

// Writes only what differs, so facades created later (on any thread) leave the shared record
// untouched.
template <class T, class V>
void Force(T& field, const V& value) {
  if (field != value) field = value;
}

void ForceBrazilianFormats() {
  TFormatSettings& f = FormatSettings;
  Force(f.CurrencyFormat, 0);
  Force(f.NegCurrFormat, 0);
  Force(f.ThousandSeparator, u'.');
  Force(f.DecimalSeparator, u',');
  Force(f.CurrencyDecimals, 2);
  Force(f.DateSeparator, u'/');
  Force(f.ShortDateFormat, u"dd/MM/yyyy");
  Force(f.LongDateFormat, u"dddd, d' de 'MMMM' de 'yyyy");
  Force(f.TimeSeparator, u':');
  Force(f.TimeAMString, u"");
  Force(f.TimePMString, u"");
  Force(f.ShortTimeFormat, u"hh:mm");
  Force(f.LongTimeFormat, u"hh:mm:ss");
}

// Design-time parameter lines of the connection; the host gives location, user and password.
constexpr const Char* kConnectionParams[] = {
    u"SERVER NAME=",          u"USER NAME=",          u"OPEN MODE=READ/WRITE", u"SCHEMA CACHE SIZE=8",
    u"LANGDRIVER=BLLT1PT0",   u"SQLQRYMODE=",         u"SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
    u"SCHEMA CACHE TIME=-1",  u"MAX ROWS=-1",         u"BATCH COUNT=200",      u"ENABLE SCHEMA CACHE=FALSE",
    u"SCHEMA CACHE DIR=",     u"ENABLE BCD=FALSE",    u"BLOBS TO CACHE=64",    u"BLOB SIZE=32",
    u"PASSWORD=",
};

// Refuses a URL holding a control character (C0, DEL or C1): the client would cut the path at a
// NUL and open another file than the one named; the others name no file a host means, and no
// message can show them.
void VerificaCaracteresDeControle(const String& URL) {
  for (std::size_t i = 0; i < URL.size(); ++i) {
    const Char c = URL[i];
    if (c >= u' ' && (c < 0x7F || c > 0x9F)) continue;
    const String codigo = u"U+" + IntToHex(static_cast<int>(c), 4);
    throw Exception(u"O endereço do banco de dados contém o caractere de controle " + codigo +
                    u".|The database URL holds the control character " + codigo + u" at position " +
                    IntToStr(static_cast<std::int64_t>(i) + 1));
  }
}

}  // namespace

// ---- process-wide state

String GlobalEmpresa() {
  std::lock_guard lock(globalEmpresaMutex);
  return globalEmpresa;
}

void SetGlobalEmpresa(const String& Codigo) {
  std::lock_guard lock(globalEmpresaMutex);
  globalEmpresa = Codigo;
}

TNqSystem* GlobalNqSystem() { return globalNqSystem.load(); }

void SetGlobalNqSystem(TNqSystem* System) { globalNqSystem.store(System); }

std::atomic<std::uint64_t> ContadorDeSessoes{0};

IFinanceiro* CreateFinanceiro() { return new TdmdVtFinanceiro(nullptr); }

__thread const TdmdVtFinanceiro* FachadaAtuanteDaThread = nullptr;

const TdmdVtFinanceiro* FachadaAtuante() noexcept { return FachadaAtuanteDaThread; }

bool OutraFachadaEmTransacao(const TdmdVtFinanceiro& Fachada) {
  std::lock_guard lock(creationMutex);
  return OutraComTransacao(&Fachada) != nullptr;
}

void VerificaTransacaoDeOutraFachada(const TdmdVtFinanceiro& Fachada, const String& Operacao,
                                     const TNqServerConnection* Conexao) {
  Fachada.VerificaTransacaoPerdida(Operacao);
  if (OutraFachadaEmTransacao(Fachada)) RecusaPorTransacao(DetalheTransacaoAberta(Operacao));
  if (Fachada.TransacaoEmOutraConexao(Conexao))
    throw EExpected(u"A transação desta fachada está aberta em outra conexão; termine-a com Commit ou Rollback "
                    u"antes.|" +
                    Operacao +
                    u" refused: the facade's transaction runs on the connection it started on, and this write "
                    u"would run on another one (a newer facade's), apart from that transaction and waiting on "
                    u"its locks");
}

void VerificaEscritaDaFachadaAtuante(const String& Operacao, const TNqServerConnection* Conexao) {
  if (const TdmdVtFinanceiro* atuante = FachadaAtuanteDaThread) VerificaTransacaoDeOutraFachada(*atuante, Operacao, Conexao);
}

bool RecusaPorTransacaoPerdida(const Exception& Error) {
  const TdmdVtFinanceiro* atuante = FachadaAtuanteDaThread;
  return dynamic_cast<const EExpected*>(&Error) != nullptr && atuante != nullptr && atuante->TemTransacaoPerdida();
}

void InitializeVtFinanceiro() { SetGlobalNqSystem(nullptr); }

void FinalizeVtFinanceiro() { SetGlobalEmpresa(String()); }

// ---- lifecycle

TdmdVtFinanceiro::TdmdVtFinanceiro(TComponent* AOwner) : TComponent(AOwner) {
  RegisterFinanceiroInterfaces();
  std::lock_guard lock(creationMutex);

  dtbMain = new TNqServerConnection(this);
  dtbMain->SetName(u"dtbMain");
  dtbMain->SetConnectionName(u"FinanceiroBD");
  dtbMain->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  dtbMain->SetLoginPrompt(false);
  dtbMain->SetUpperOnQueries(TNqUpperOnQueryType::uqNormallyUse);
  for (const Char* line : kConnectionParams) dtbMain->Params()->Add(line);
  dtbMain->AfterConnect = [this](TObject*) { dtbMainAfterConnect(); };
  // Whichever facade's connection a write runs on, it is made for the acting facade, and inside
  // an entry of a writing kind only by its routine.
  dtbMain->BeforeWrite = [this](TObject*) {
    VerificaEscritaNoEscopo();
    VerificaEscritaDaFachadaAtuante(u"A write", dtbMain);
  };
  // The newest facade's connection is the current one: of the process, of this thread and of
  // every thread that was working with an earlier facade's.
  std::vector<TNqServerConnection*> earlier;
  for (TdmdVtFinanceiro* facade : liveFacades) earlier.push_back(facade->dtbMain);
  MakeCurrentConnection(dtbMain, earlier);

  dssMain = new TNqSystem(this);
  dssMain->SetName(u"dssMain");
  dssMain->Product()->Alias = u"DARUZ";
  dssMain->User()->Code = u"DARUZ";

  ForceBrazilianFormats();

  fEmpresa.clear();
  Application()->OnException = [](TObject*, const std::exception& e) { throw Exception(ExceptionMessage(e)); };
  SetGlobalNqSystem(dssMain);
  liveFacades.push_back(this);
  ++ContadorDeSessoes;
}

TdmdVtFinanceiro::~TdmdVtFinanceiro() {
  // A lost transaction ends with the facade; its modules, which go after it, are told now.
  TerminouTransacao();
  TNqSystem* mine = dssMain;
  globalNqSystem.compare_exchange_strong(mine, nullptr);
  std::lock_guard lock(creationMutex);
  std::erase(liveFacades, this);
  // A transaction another facade runs here ends with this connection.
  for (TdmdVtFinanceiro* facade : liveFacades)
    if (facade->fConexaoTransacao == dtbMain) {
      facade->fConexaoTransacao = nullptr;
      facade->fTransactions = 0;
    }
  ++ContadorDeSessoes;
}

TdmdVtFinanceiro& TdmdVtFinanceiro::Sessao() {
  std::lock_guard lock(creationMutex);
  return NewestFacade(*this);
}

// ---- connection

void TdmdVtFinanceiro::Open(const String& URL) {
  try {
    // Before anything closes: the open connection and the host's transaction stay as they are.
    VerificaCaracteresDeControle(URL);
    // Closing ends the host's transaction; its work is rolled back and its Commit, if the host
    // still sends it, raises (the connection keeps the level owed).
    dtbMain->Close();
    FechouConexao();
    dtbMain->SetDatabaseURL(URL);
    if (fDriverName == u"MSSQL") dtbMain->Params()->SetValues(u"DATABASE NAME", GetToken(URL, 2, u':'));
    dtbMain->Open();
    // The facade's own connection, whichever connection is current.
    if (fDriverName == u"MSSQL") ExecSQLText(dtbMain, u"set dateformat mdy ");
  } catch (const std::exception& e) {
    throw Exception(u"Houve uma falha na tentativa de conectar com o banco de dados: " + ExceptionMessage(e));
  }
}

void TdmdVtFinanceiro::dtbMainAfterConnect() {
  const int versao = QueryValueAsInteger(dtbMain, u"SELECT VERSAOBD FROM INFO");
  if (versao >= VersaoBDMinima) return;
  dtbMain->Close();
  throw EExpected(u"DLL incompatível com a versão do banco. \n\rVersão da DLL: " + IntToStr(VersaoBDMinima) +
                  u"\n\r" + u"Versão do Banco: " + IntToStr(versao));
}

bool TdmdVtFinanceiro::IsOpen() { return dtbMain->Connected(); }

// As Open: the host's transaction ends with the connection.
void TdmdVtFinanceiro::Close() {
  dtbMain->Close();
  FechouConexao();
}

void TdmdVtFinanceiro::FechouConexao() {
  // A transaction running on a newer facade's connection goes on.
  const TNqServerConnection* transacao = fConexaoTransacao;
  if (transacao == nullptr || transacao == dtbMain) {
    fTransactions = 0;
    TerminouTransacao();
  }
  std::lock_guard lock(creationMutex);
  for (TdmdVtFinanceiro* facade : liveFacades)
    if (facade->fConexaoTransacao == dtbMain) facade->fTransacaoPerdida = true;
}

// Only the outermost level reaches a connection: the session's when the transaction starts,
// which keeps it until its outermost Commit or Rollback (fConexaoTransacao). The counter follows
// the database: a start that fails leaves it where it was, and so does a failed outermost commit
// while its transaction is still open (the host's Rollback must still reach it). A Commit or
// Rollback without a pending start reaches the connection of the transaction a close or a
// dropped connection rolled back, whose Commit then raises instead of reporting success; else
// it does nothing (another facade's transaction may run on the session's connection).
//
// One facade's transaction at a time in the process: a connection counts every start made on
// it, so two facades' levels there would merge and either's outermost Commit or Rollback would
// end both; on two connections one transaction would wait on the other's locks. The outermost
// start is refused while another facade's transaction is open (TemTransacaoAberta), and on the
// connection of one a close rolled back, whose owed Commit would otherwise end this one. Every
// start, nested too, is refused while this facade owes the end of a lost transaction
// (TemTransacaoPerdida).
void TdmdVtFinanceiro::StartTransaction() {
  // A level counted on a lost transaction would store its work in a transaction of its own.
  VerificaTransacaoPerdida(u"StartTransaction");
  if (fTransactions > 0) {
    ++fTransactions;
    return;
  }
  TNqServerConnection* const anterior = fConexaoTransacao;
  const bool anteriorPerdida = fTransacaoPerdida;
  TNqServerConnection* conexao = nullptr;
  {
    // Checked and claimed in one step: two facades on two threads never both take it.
    std::lock_guard lock(creationMutex);
    if (OutraComTransacao(this) != nullptr) RecusaPorTransacao(DetalheTransacaoAberta(u"StartTransaction"));
    conexao = NewestFacade(*this).dtbMain;
    for (const TdmdVtFinanceiro* facade : liveFacades)
      if (facade != this && facade->fConexaoTransacao == conexao)
        RecusaPorTransacao(u"StartTransaction refused: the transaction another facade started on this connection, "
                           u"which a close rolled back, holds it until that facade's outermost Commit or Rollback");
    fConexaoTransacao = conexao;
    fTransacaoPerdida = false;
  }
  fTransactions = 1;
  try {
    conexao->StartTransaction();
  } catch (...) {
    std::lock_guard lock(creationMutex);
    fTransactions = 0;
    fConexaoTransacao = anterior;
    fTransacaoPerdida = anteriorPerdida;
    throw;
  }
}

void TdmdVtFinanceiro::Commit() {
  if (fTransactions > 1) {
    --fTransactions;
    return;
  }
  TNqServerConnection* conexao = fConexaoTransacao;
  if (conexao == nullptr) {
    TerminouTransacao();
    return;
  }
  try {
    conexao->Commit();
  } catch (...) {
    // A transaction gone with its connection is ended, and so is this facade's hold on it.
    if (!conexao->InTransaction()) {
      fTransactions = 0;
      fConexaoTransacao = nullptr;
      TerminouTransacao();
    }
    throw;
  }
  fTransactions = 0;
  fConexaoTransacao = nullptr;
  TerminouTransacao();
}

void TdmdVtFinanceiro::Rollback() {
  if (fTransactions > 1) {
    --fTransactions;
    return;
  }
  TNqServerConnection* conexao = fConexaoTransacao;
  if (conexao == nullptr) {
    TerminouTransacao();
    return;
  }
  // The transaction stays this facade's, holding the other facades back, until the connection's
  // rollback has ended; then it is over even when the server reported a failure.
  const auto solta = [this] {
    fTransactions = 0;
    fConexaoTransacao = nullptr;
    TerminouTransacao();
  };
  try {
    conexao->Rollback();
  } catch (...) {
    solta();
    throw;
  }
  solta();
}

bool TdmdVtFinanceiro::TemTransacaoPerdida() const {
  TNqServerConnection* const conexao = fConexaoTransacao;
  // A dropped connection is known to the connection alone: it carries no transaction any more
  // (also once it connected again) while this facade still counts levels there.
  return fTransactions > 0 && conexao != nullptr && (fTransacaoPerdida || !conexao->InTransaction());
}

void TdmdVtFinanceiro::VerificaTransacaoPerdida(const String& Operacao) const {
  if (!TemTransacaoPerdida()) return;
  const bool fechada = fTransacaoPerdida;
  const Char* const causa =
      fechada ? u"outra fachada fechou ou reabriu a conexão" : u"a conexão com o banco de dados foi perdida";
  const Char* const detalhe =
      fechada ? u"another facade's Close or Open of the connection rolled the facade's transaction back"
              : u"the server or the network dropped the connection, and the facade's transaction with it";
  throw EExpected(u"A transação desta fachada foi desfeita porque " + String(causa) +
                  u"; nada é gravado até o seu Commit ou Rollback.|" + Operacao + u" refused: " + detalhe +
                  u"; nothing is written for the facade until that transaction's outermost Commit, which raises, "
                  u"or Rollback");
}

void TdmdVtFinanceiro::AcompanhaTransacaoPerdida(TNqTransactionListener& Listener) const {
  if (std::find(fOuvintesDaPerdida.begin(), fOuvintesDaPerdida.end(), &Listener) == fOuvintesDaPerdida.end())
    fOuvintesDaPerdida.push_back(&Listener);
}

void TdmdVtFinanceiro::DeixaTransacaoPerdida(TNqTransactionListener& Listener) const noexcept {
  std::erase(fOuvintesDaPerdida, &Listener);
}

void TdmdVtFinanceiro::TerminouTransacao() noexcept {
  // Taken first: a listener may follow a transaction again while it is told.
  const std::vector<TNqTransactionListener*> ouvintes = std::move(fOuvintesDaPerdida);
  fOuvintesDaPerdida.clear();
  for (auto ouvinte = ouvintes.rbegin(); ouvinte != ouvintes.rend(); ++ouvinte) (*ouvinte)->TransactionEnded(false);
}

// ---- company and login data

String TdmdVtFinanceiro::GetEmpresa() {
  TdmdVtFinanceiro& sessao = Sessao();
  return &sessao == this ? fEmpresa : sessao.GetEmpresa();
}

void TdmdVtFinanceiro::SetEmpresa(const String& Codigo) {
  TdmdVtFinanceiro& sessao = Sessao();
  if (&sessao != this) {
    sessao.SetEmpresa(Codigo);
    return;
  }
  SetGlobalEmpresa(Codigo);
  fEmpresa = Codigo;
  dssMain->Enterprise()->Code = Codigo;
  // Settings catalogue (defaults), settings load and code masks, on the session object.
  DefineSettingsCatalogue(*dssMain);
  LoadSettings(*dssMain, *dtbMain);
  ReloadCodeMasks(*dssMain);
}

String TdmdVtFinanceiro::GetDriverNameBanco() {
  return dtbMain->DatabaseKind() == TNqDatabaseKind::dkMSSQL ? u"MSSQL" : u"INTRBASE";
}

void TdmdVtFinanceiro::SetDriverNameBanco(const String& aDriverNameBanco) {
  const bool mssql = aDriverNameBanco == u"MSSQL";
  dtbMain->SetDatabaseKind(mssql ? TNqDatabaseKind::dkMSSQL : TNqDatabaseKind::dkInterbase);
  fDriverName = mssql ? u"MSSQL" : u"INTRBASE";
}

String TdmdVtFinanceiro::GetUsuarioBanco() { return dtbMain->UserName(); }

void TdmdVtFinanceiro::SetUsuarioBanco(const String& aUsuarioBanco) { dtbMain->SetUserName(aUsuarioBanco); }

String TdmdVtFinanceiro::GetSenhaBanco() { return dtbMain->Password(); }

void TdmdVtFinanceiro::SetSenhaBanco(const String& aSenhaBanco) { dtbMain->SetPassword(aSenhaBanco); }

bool TdmdVtFinanceiro::EncontraUsuario(const String& Usuario, String& Senha) {
  // Quoted first, then the whole literal upper-cased, as the column is compared upper-cased.
  Senha = QueryValueAsString(Sessao().dtbMain, u"select Senha from USU where UPPER(Codigo) = " + AnsiUpperCase(QuotedStr(Usuario)));
  return !Senha.empty();
}

String TdmdVtFinanceiro::GetVersion() { return u"" DARUZ_VERSION; }

std::int32_t TdmdVtFinanceiro::GetVersionDB() {
  return QueryValueAsInteger(Sessao().dtbMain, u"SELECT VERSAOBD\rFROM INFO\rWHERE SISTEMA = " + QuotedStr(u"QP"));
}

// ---- from the registered services

IPtr<IContasaReceber> TdmdVtFinanceiro::GetContasaReceber() {
  return CreateRegistered(&TFacadeServices::GetContasaReceber, *this, u"GetContasaReceber");
}
IPtr<IBaixaVencimentoaReceber> TdmdVtFinanceiro::GetBaixaVencimentoaReceber() {
  return CreateRegistered(&TFacadeServices::GetBaixaVencimentoaReceber, *this, u"GetBaixaVencimentoaReceber");
}
IPtr<IBaixaVencimentoChequeaReceber> TdmdVtFinanceiro::GetBaixaVencimentoChequeaReceber() {
  return CreateRegistered(&TFacadeServices::GetBaixaVencimentoChequeaReceber, *this, u"GetBaixaVencimentoChequeaReceber");
}
IPtr<IBaixaVencimentoCartaoaReceber> TdmdVtFinanceiro::GetBaixaVencimentoCartaoaReceber() {
  return CreateRegistered(&TFacadeServices::GetBaixaVencimentoCartaoaReceber, *this, u"GetBaixaVencimentoCartaoaReceber");
}
IPtr<ICliente> TdmdVtFinanceiro::GetCliente() {
  return CreateRegistered(&TFacadeServices::GetCliente, *this, u"GetCliente");
}
IPtr<ILancamentos> TdmdVtFinanceiro::GetLancamento() {
  return CreateRegistered(&TFacadeServices::GetLancamento, *this, u"GetLancamento");
}
IPtr<IRateioLancamentos> TdmdVtFinanceiro::GetRateioLancamento() {
  return CreateRegistered(&TFacadeServices::GetRateioLancamento, *this, u"GetRateioLancamento");
}
IPtr<IAgenteCobrador> TdmdVtFinanceiro::GetAgenteCobrador() {
  return CreateRegistered(&TFacadeServices::GetAgenteCobrador, *this, u"GetAgenteCobrador");
}
IPtr<IContasaPagar> TdmdVtFinanceiro::GetContasaPagar() {
  return CreateRegistered(&TFacadeServices::GetContasaPagar, *this, u"GetContasaPagar");
}
IPtr<IFornecedor> TdmdVtFinanceiro::GetFornecedor() {
  return CreateRegistered(&TFacadeServices::GetFornecedor, *this, u"GetFornecedor");
}
IPtr<IVencimentosaPagar> TdmdVtFinanceiro::GetVencimentosaPagar() {
  return CreateRegistered(&TFacadeServices::GetVencimentosaPagar, *this, u"GetVencimentosaPagar");
}
IPtr<IBaixaVencimentoaPagar> TdmdVtFinanceiro::GetBaixaVencimentoaPagar() {
  return CreateRegistered(&TFacadeServices::GetBaixaVencimentoaPagar, *this, u"GetBaixaVencimentoaPagar");
}
IPtr<IDespesasaPagar> TdmdVtFinanceiro::GetDespesasaPagar() {
  return CreateRegistered(&TFacadeServices::GetDespesasaPagar, *this, u"GetDespesasaPagar");
}
IPtr<IDocContasaPagar> TdmdVtFinanceiro::GetDocContasaPagar() {
  return CreateRegistered(&TFacadeServices::GetDocContasaPagar, *this, u"GetDocContasaPagar");
}
IPtr<IReceitasDespesas> TdmdVtFinanceiro::GetReceitasDespesas() {
  return CreateRegistered(&TFacadeServices::GetReceitasDespesas, *this, u"GetReceitasDespesas");
}
IPtr<INotasFiscaisEntrada> TdmdVtFinanceiro::GetNotasFiscaisEntrada() {
  return CreateRegistered(&TFacadeServices::GetNotasFiscaisEntrada, *this, u"GetNotasFiscaisEntrada");
}
IPtr<IVendedorRepresentante> TdmdVtFinanceiro::GetVendedorRepresentante() {
  return CreateRegistered(&TFacadeServices::GetVendedorRepresentante, *this, u"GetVendedorRepresentante");
}
IPtr<ITransportadora> TdmdVtFinanceiro::GetTransportadora() {
  return CreateRegistered(&TFacadeServices::GetTransportadora, *this, u"GetTransportadora");
}
IPtr<IPrazoDePagamento> TdmdVtFinanceiro::GetPrazoDepagamento() {
  return CreateRegistered(&TFacadeServices::GetPrazoDepagamento, *this, u"GetPrazoDepagamento");
}
IPtr<IParcelasDoPrazoDePagamento> TdmdVtFinanceiro::GetParcelasDoPrazoDePagamento() {
  return CreateRegistered(&TFacadeServices::GetParcelasDoPrazoDePagamento, *this, u"GetParcelasDoPrazoDePagamento");
}
IPtr<IAdiantamentoCliente> TdmdVtFinanceiro::GetAdiantamentoCliente() {
  return CreateRegistered(&TFacadeServices::GetAdiantamentoCliente, *this, u"GetAdiantamentoCliente");
}
IPtr<IMunicipio> TdmdVtFinanceiro::GetMunicipio() {
  return CreateRegistered(&TFacadeServices::GetMunicipio, *this, u"GetMunicipio");
}
String TdmdVtFinanceiro::GetVencimentosEmAbertoCRE(const String& CNPJCPF, TDateTime Data, bool RetornaDadosCliente,
                                                   bool EscreveCabecalho) {
  return VencimentosEmAbertoCRE(Sessao().dtbMain, GetEmpresa(), CNPJCPF, Data, RetornaDadosCliente, EscreveCabecalho);
}
String TdmdVtFinanceiro::RenegociarCRE(const String& EMP_Codigo, const String& CRE_Codigo, TDateTime DataVencimento,
                                       std::int32_t SequencialVencimento, double Juros, double Multa, double Desconto) {
  const TFachadaAtuante atuante(this);
  const TEntradaDaFachada entrada(EntradasDaFachada::RenegociarCRE, u"RenegociarCRE", this);
  const TRenegociacaoCRE renegociacao = FacadeService(&TFacadeServices::RenegociacaoCRE);
  if (!renegociacao) RaiseNotAvailable(u"RenegociarCRE");
  return renegociacao(EMP_Codigo, CRE_Codigo, DataVencimento, SequencialVencimento, Juros, Multa, Desconto);
}
std::int32_t TdmdVtFinanceiro::GetBoletoPDFStream(const String& EMP, TDateTime DtInicialEmi, TDateTime DtFinalEmi,
                                                  double Juros, double Multa, const std::vector<String>& ListaBOL,
                                                  String& Retorno) {
  // It numbers the slips and audits their printing.
  const TFachadaAtuante atuante(this);
  const TEntradaDaFachada entrada(EntradasDaFachada::GetBoletoPDFStream, u"GetBoletoPDFStream", this);
  return BoletoPDFStream(EMP, DtInicialEmi, DtFinalEmi, Juros, Multa, ListaBOL, Retorno);
}
IPtr<INotasFiscaisSaida> TdmdVtFinanceiro::GetNotasFiscaisSaida() {
  return CreateRegistered(&TFacadeServices::GetNotasFiscaisSaida, *this, u"GetNotasFiscaisSaida");
}
IPtr<ICentroEstoque> TdmdVtFinanceiro::GetCentrosEstoque() {
  return CreateRegistered(&TFacadeServices::GetCentrosEstoque, *this, u"GetCentrosEstoque");
}
IPtr<IItens> TdmdVtFinanceiro::GetItens() {
  return CreateRegistered(&TFacadeServices::GetItens, *this, u"GetItens");
}
IPtr<IAlmoxarifado> TdmdVtFinanceiro::GetAlmoxarifado() {
  return CreateRegistered(&TFacadeServices::GetAlmoxarifado, *this, u"GetAlmoxarifado");
}
IPtr<ISaidas> TdmdVtFinanceiro::GetSaidas() {
  return CreateRegistered(&TFacadeServices::GetSaidas, *this, u"GetSaidas");
}
IPtr<IItensSaida> TdmdVtFinanceiro::GetItensSaida() {
  return CreateRegistered(&TFacadeServices::GetItensSaida, *this, u"GetItensSaida");
}
IPtr<ITransferenciaEstoque> TdmdVtFinanceiro::GetTransferenciaEstoque() {
  return CreateRegistered(&TFacadeServices::GetTransferenciaEstoque, *this, u"GetTransferenciaEstoque");
}
IPtr<IItensTransferenciaEstoque> TdmdVtFinanceiro::GetItensTransferenciaEstoque() {
  return CreateRegistered(&TFacadeServices::GetItensTransferenciaEstoque, *this, u"GetItensTransferenciaEstoque");
}
IPtr<IDevolucoesEntrada> TdmdVtFinanceiro::GetDevolucoesEntrada() {
  return CreateRegistered(&TFacadeServices::GetDevolucoesEntrada, *this, u"GetDevolucoesEntrada");
}
IPtr<IItensDevolucoesEntrada> TdmdVtFinanceiro::GetItensDevolucao() {
  return CreateRegistered(&TFacadeServices::GetItensDevolucao, *this, u"GetItensDevolucao");
}
IPtr<IDevolucoesSaida> TdmdVtFinanceiro::GetDevolucoesSaida() {
  return CreateRegistered(&TFacadeServices::GetDevolucoesSaida, *this, u"GetDevolucoesSaida");
}
IPtr<IItensDevolucoesSaida> TdmdVtFinanceiro::GetItensDevolucaoSaida() {
  return CreateRegistered(&TFacadeServices::GetItensDevolucaoSaida, *this, u"GetItensDevolucaoSaida");
}
IPtr<IRequisicoes> TdmdVtFinanceiro::GetRequisicoes() {
  return CreateRegistered(&TFacadeServices::GetRequisicoes, *this, u"GetRequisicoes");
}
IPtr<IItensRequisicao> TdmdVtFinanceiro::GetItensRequisicao() {
  return CreateRegistered(&TFacadeServices::GetItensRequisicao, *this, u"GetItensRequisicao");
}
IPtr<IEntradas> TdmdVtFinanceiro::GetEntradas() {
  return CreateRegistered(&TFacadeServices::GetEntradas, *this, u"GetEntradas");
}
IPtr<IItensEntrada> TdmdVtFinanceiro::GetItensEntrada() {
  return CreateRegistered(&TFacadeServices::GetItensEntrada, *this, u"GetItensEntrada");
}
IListaEmpresas TdmdVtFinanceiro::GetListaEmpresas() { return ListaEmpresas(); }
IPtr<IDanfe> TdmdVtFinanceiro::GetDanfe() {
  return CreateRegistered(&TFacadeServices::GetDanfe, *this, u"GetDanfe");
}
TLista TdmdVtFinanceiro::GetListaEstabelecimentos(const String& EMP_CODIGO) {
  return ListaTabela(EMP_CODIGO, u"EST", {u"CODIGO", u"NOME"});
}
TLista TdmdVtFinanceiro::GetListaCentrosDeResultados(const String& EMP_CODIGO) {
  return ListaTabela(EMP_CODIGO, u"CRS", {u"CODIGO", u"NOME"});
}
TLista TdmdVtFinanceiro::GetListaServicos(const String& EMP_CODIGO) {
  return ListaTabela(EMP_CODIGO, u"SER", {u"CODIGO", u"NOME"});
}
TLista TdmdVtFinanceiro::GetListaModalidades(const String& EMP_CODIGO) {
  return ListaTabela(EMP_CODIGO, u"MDS", {u"CODIGO", u"NOME"});
}
TLista TdmdVtFinanceiro::GetListaBancos(const String& EMP_CODIGO) {
  return ListaTabela(EMP_CODIGO, u"BAN", {u"NUMERO", u"NOME", u"CODIGO"});
}
TLista TdmdVtFinanceiro::GetListaAdministradorasDeCartoes(const String& EMP_Codigo) {
  return ListaTabela(EMP_Codigo, u"ADC", {u"CODIGO", u"NOME"});
}
TLista TdmdVtFinanceiro::GetListaAgentesCobradores(const String& EMP_CODIGO) {
  return ListaTabela(EMP_CODIGO, u"COB", {u"CODIGO", u"NOME"});
}
TLista TdmdVtFinanceiro::GetListaGrupoClientes(const String& EMP_CODIGO) {
  return ListaTabela(EMP_CODIGO, u"GCL", {u"CODIGO", u"NOME"});
}
String TdmdVtFinanceiro::GetListaClientes(bool ConsiderarCancelados, const String& CPFCNPJ,
                                          bool DetalhaContatosEServicos) {
  return ListaClientes(Sessao().dtbMain, GetEmpresa(), ConsiderarCancelados, CPFCNPJ, DetalhaContatosEServicos);
}
String TdmdVtFinanceiro::GetListaFornecedores() { return ListaFornecedores(Sessao().dtbMain, GetEmpresa()); }
IPtr<IPedidoDeVenda> TdmdVtFinanceiro::GetPedidoDeVenda() {
  return CreateRegistered(&TFacadeServices::GetPedidoDeVenda, *this, u"GetPedidoDeVenda");
}
TArrayDadosColeta TdmdVtFinanceiro::GetColetas(const String& Emp_Codigo, const String& Est_Codigo,
                                               TDateTime DataInicial, TDateTime DataFinal, const String& Ces_Codigo,
                                               const String& Rit_Codigo, const String& Pro_Codigo,
                                               const String& Frn_Codigo) {
  return CarregaColetas(Emp_Codigo, Est_Codigo, DataInicial, DataFinal, Ces_Codigo, Rit_Codigo, Pro_Codigo,
                        Frn_Codigo);
}
std::int32_t TdmdVtFinanceiro::GetNFPDFStream(const String& Emp_Codigo, const String& Nfs_Codigo, String& Retorno,
                                              String& NumeroNF) {
  return NFPDFStream(Emp_Codigo, Nfs_Codigo, Retorno, NumeroNF);
}
std::int32_t TdmdVtFinanceiro::GetNFPDFStreamDeContasAReceber(const String& Emp_Codigo, const String& Cre_Codigo,
                                                              String& Retorno, String& NumeroNF) {
  return NFPDFStreamDeContasAReceber(Emp_Codigo, Cre_Codigo, Retorno, NumeroNF);
}
String TdmdVtFinanceiro::GetListaCFOP() { return ListaCFOP(Sessao().dtbMain); }
String TdmdVtFinanceiro::GetListaSTA() { return ListaSituacaoTributaria(Sessao().dtbMain, u"STA"); }
String TdmdVtFinanceiro::GetListaSTB() { return ListaSituacaoTributaria(Sessao().dtbMain, u"STB"); }
String TdmdVtFinanceiro::GetListaSTBSN() { return ListaSituacaoTributaria(Sessao().dtbMain, u"STBSN"); }
IPtr<IServicos> TdmdVtFinanceiro::GetServicos() {
  return CreateRegistered(&TFacadeServices::GetServicos, *this, u"GetServicos");
}
IPtr<ICentroDeResultado> TdmdVtFinanceiro::GetCentroDeResultado() {
  return CreateRegistered(&TFacadeServices::GetCentroDeResultado, *this, u"GetCentroDeResultado");
}
