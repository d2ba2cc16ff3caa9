#pragma once
// TdmdVtFinanceiro: the facade behind IFinanceiro. It holds the database connection named
// "FinanceiroBD" and a session object, connects with the schema-version check, counts the
// host's nested transactions, selects the company and hands out the entity modules it owns.
//
// Process-wide state it writes: the current connection (the connection of the facade created
// last, for the process, the creating thread and every thread that had an earlier facade's;
// entity modules built afterwards and the business code's one-shot queries run on it),
// GlobalEmpresa (the company last selected by any facade), GlobalNqSystem (the session object
// of the facade created last), the session number (NumeroDaSessao), the application's exception
// handler and the format settings. A facade is used by one thread at a time. Of that state,
// GlobalEmpresa, GlobalNqSystem and the session number are safe to read from any thread; the
// rest follows the host's one call at a time.
//
// The newest live facade is the session (Sessao). An earlier facade keeps its own connection
// for Open, IsOpen, Close and the connection's settings; everything else it does acts on the
// session: the company (SetEmpresa, GetEmpresa), the transactions it starts, the lists and
// look-ups. The entity modules it makes work on the current connection, the session's; a module
// made before a newer facade refuses to work (TEntityDataModule::VerificaSessao).
//
// One facade's transaction at a time in the process: while one facade's transaction is open
// (TemTransacaoAberta: from its StartTransaction to its outermost Commit or Rollback, or until a
// close of the connection it runs on rolled it back), another
// facade's StartTransaction and every write made for another facade are refused
// (VerificaTransacaoDeOutraFachada): on its connection they would join that transaction, on any
// other wait on its locks. Whom a write is made for is the calling thread's acting facade
// (TFachadaAtuante): the owner of the entity module whose operation runs, or the facade whose own
// writing operation runs. A unit of work checks when it starts, and every facade's connection
// before a statement or an apply writes (BeforeWrite). The acting facade's own writes go to the
// connection of its open transaction: a module made after a newer facade works on that one's
// connection, where its writes are refused until the transaction ends.
//
// A transaction lost before its end (TemTransacaoPerdida: its connection dropped, or another
// facade closed or reopened it) stores nothing more: the facade's StartTransaction and every write
// made for it are refused the same way until its outermost Commit (which raises) or Rollback, so
// that no save of it is stored in a transaction of its own while the host is told that the
// transaction stored nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtConst.h"
#include "framework/data/NqTransactionListener.h"
#include "platform/Component.h"

class TNqServerConnection;
class TNqSystem;
namespace daruz {
class Exception;
}

// The schema version the library needs at least (INFO.VERSAOBD).
inline constexpr int VersaoBDMinima = 459;

class TdmdVtFinanceiro : public TComponent, public IFinanceiro {
 public:
  DARUZ_CLASS_NAME(TdmdVtFinanceiro)
  // Creates the connection and the session object, makes the connection the current one (see
  // above), forces the Brazilian formats, installs the application's exception handler (which
  // raises any exception handed to it again as a plain Exception with its message) and points
  // GlobalNqSystem at the new session object.
  explicit TdmdVtFinanceiro(TComponent* AOwner);
  // Clears GlobalNqSystem when it points at this facade's session object; its connection stops
  // being current anywhere (no thread is handed back an earlier facade's).
  ~TdmdVtFinanceiro() override;

  // ---- IFinanceiro (see daruz/IntfFinanceiro.h for the contracts)
  void Open(const String& URL) override;
  bool IsOpen() override;
  void Close() override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  String GetEmpresa() override;
  void SetEmpresa(const String& Codigo) override;
  String GetDriverNameBanco() override;
  void SetDriverNameBanco(const String& aDriverNameBanco) override;
  String GetUsuarioBanco() override;
  void SetUsuarioBanco(const String& aUsuarioBanco) override;
  String GetSenhaBanco() override;
  void SetSenhaBanco(const String& aSenhaBanco) override;
  bool EncontraUsuario(const String& Usuario, String& Senha) override;
  String GetVersion() override;
  std::int32_t GetVersionDB() override;

  // Entity modules, lists and documents. The entity modules, GetDanfe and RenegociarCRE come from
  // the services the business libraries register (VtFactories.h); an operation whose service is
  // not registered raises EExpected "Operação não disponível nesta versão da biblioteca:
  // <operation>.". The lists, JSON texts and stored PDFs are in VtListas.h, VtColetas.h and
  // VtDocumentosPDF.h.
  IPtr<IContasaReceber> GetContasaReceber() override;
  IPtr<IBaixaVencimentoaReceber> GetBaixaVencimentoaReceber() override;
  IPtr<IBaixaVencimentoChequeaReceber> GetBaixaVencimentoChequeaReceber() override;
  IPtr<IBaixaVencimentoCartaoaReceber> GetBaixaVencimentoCartaoaReceber() override;
  IPtr<ICliente> GetCliente() override;
  IPtr<ILancamentos> GetLancamento() override;
  IPtr<IRateioLancamentos> GetRateioLancamento() override;
  IPtr<IAgenteCobrador> GetAgenteCobrador() override;
  IPtr<IContasaPagar> GetContasaPagar() override;
  IPtr<IFornecedor> GetFornecedor() override;
  IPtr<IVencimentosaPagar> GetVencimentosaPagar() override;
  IPtr<IBaixaVencimentoaPagar> GetBaixaVencimentoaPagar() override;
  IPtr<IDespesasaPagar> GetDespesasaPagar() override;
  IPtr<IDocContasaPagar> GetDocContasaPagar() override;
  IPtr<IReceitasDespesas> GetReceitasDespesas() override;
  IPtr<INotasFiscaisEntrada> GetNotasFiscaisEntrada() override;
  IPtr<IVendedorRepresentante> GetVendedorRepresentante() override;
  IPtr<ITransportadora> GetTransportadora() override;
  IPtr<IPrazoDePagamento> GetPrazoDepagamento() override;
  IPtr<IParcelasDoPrazoDePagamento> GetParcelasDoPrazoDePagamento() override;
  IPtr<IAdiantamentoCliente> GetAdiantamentoCliente() override;
  IPtr<IMunicipio> GetMunicipio() override;
  String GetVencimentosEmAbertoCRE(const String& CNPJCPF, TDateTime Data, bool RetornaDadosCliente,
                                   bool EscreveCabecalho) override;
  String RenegociarCRE(const String& EMP_Codigo, const String& CRE_Codigo, TDateTime DataVencimento,
                       std::int32_t SequencialVencimento, double Juros, double Multa, double Desconto) override;
  std::int32_t GetBoletoPDFStream(const String& EMP, TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros,
                                  double Multa, const std::vector<String>& ListaBOL, String& Retorno) override;
  IPtr<INotasFiscaisSaida> GetNotasFiscaisSaida() override;
  IPtr<ICentroEstoque> GetCentrosEstoque() override;
  IPtr<IItens> GetItens() override;
  IPtr<IAlmoxarifado> GetAlmoxarifado() override;
  IPtr<ISaidas> GetSaidas() override;
  IPtr<IItensSaida> GetItensSaida() override;
  IPtr<ITransferenciaEstoque> GetTransferenciaEstoque() override;
  IPtr<IItensTransferenciaEstoque> GetItensTransferenciaEstoque() override;
  IPtr<IDevolucoesEntrada> GetDevolucoesEntrada() override;
  IPtr<IItensDevolucoesEntrada> GetItensDevolucao() override;
  IPtr<IDevolucoesSaida> GetDevolucoesSaida() override;
  IPtr<IItensDevolucoesSaida> GetItensDevolucaoSaida() override;
  IPtr<IRequisicoes> GetRequisicoes() override;
  IPtr<IItensRequisicao> GetItensRequisicao() override;
  IPtr<IEntradas> GetEntradas() override;
  IPtr<IItensEntrada> GetItensEntrada() override;
  IListaEmpresas GetListaEmpresas() override;
  IPtr<IDanfe> GetDanfe() override;
  TLista GetListaEstabelecimentos(const String& EMP_CODIGO) override;
  TLista GetListaCentrosDeResultados(const String& EMP_CODIGO) override;
  TLista GetListaServicos(const String& EMP_CODIGO) override;
  TLista GetListaModalidades(const String& EMP_CODIGO) override;
  TLista GetListaBancos(const String& EMP_CODIGO) override;
  TLista GetListaAdministradorasDeCartoes(const String& EMP_Codigo) override;
  TLista GetListaAgentesCobradores(const String& EMP_CODIGO) override;
  TLista GetListaGrupoClientes(const String& EMP_CODIGO) override;
  String GetListaClientes(bool ConsiderarCancelados, const String& CPFCNPJ, bool DetalhaContatosEServicos) override;
  String GetListaFornecedores() override;
  IPtr<IPedidoDeVenda> GetPedidoDeVenda() override;
  TArrayDadosColeta GetColetas(const String& Emp_Codigo, const String& Est_Codigo, TDateTime DataInicial,
                               TDateTime DataFinal, const String& Ces_Codigo, const String& Rit_Codigo,
                               const String& Pro_Codigo, const String& Frn_Codigo) override;
  std::int32_t GetNFPDFStream(const String& Emp_Codigo, const String& Nfs_Codigo, String& Retorno,
                              String& NumeroNF) override;
  std::int32_t GetNFPDFStreamDeContasAReceber(const String& Emp_Codigo, const String& Cre_Codigo, String& Retorno,
                                              String& NumeroNF) override;
  String GetListaCFOP() override;
  String GetListaSTA() override;
  String GetListaSTB() override;
  String GetListaSTBSN() override;
  IPtr<IServicos> GetServicos() override;
  IPtr<ICentroDeResultado> GetCentroDeResultado() override;

  // ---- components (owned)
  TNqServerConnection* dtbMain = nullptr;
  TNqSystem* dssMain = nullptr;

  // Nesting depth of the host's transactions; never below 0.
  int Transactions() const { return fTransactions; }
  // Whether this facade's transaction is open: from its StartTransaction to its outermost Commit
  // or Rollback, or until a close of the connection it runs on rolled it back.
  bool TemTransacaoAberta() const { return fConexaoTransacao != nullptr && !fTransacaoPerdida; }
  // Whether that transaction is open on a connection other than Conexao.
  bool TransacaoEmOutraConexao(const TNqServerConnection* Conexao) const {
    return Conexao != nullptr && TemTransacaoAberta() && fConexaoTransacao != Conexao;
  }
  // Whether this facade counts levels of a transaction that is gone: the server or the network
  // dropped the connection it ran on (that connection carries no transaction any more), or
  // another facade's Close or Open of that connection rolled it back. It owes that transaction's
  // outermost Commit (which raises) or Rollback, and nothing is written for it until then. Its own
  // Close or Open of the connection resets its count, and so ends this. Read on the facade's
  // thread.
  bool TemTransacaoPerdida() const;
  // Raises EExpected "A transação desta fachada foi desfeita porque <cause>; nada é gravado até o
  // seu Commit ou Rollback.|<Operacao> refused: ..." when TemTransacaoPerdida, the cause being "a
  // conexão com o banco de dados foi perdida" or "outra fachada fechou ou reabriu a conexão".
  void VerificaTransacaoPerdida(const String& Operacao) const;
  // What a module does while this facade owes a lost transaction belongs to it, though no
  // connection carries it any more: Listener is told once, that its work did not reach the
  // database, when the facade's transaction ends (its outermost Commit, which raises, or Rollback;
  // its own Close or Open; the facade going). Only while TemTransacaoPerdida; on the facade's
  // thread. Leave removes a listener not told yet.
  void AcompanhaTransacaoPerdida(TNqTransactionListener& Listener) const;
  void DeixaTransacaoPerdida(TNqTransactionListener& Listener) const noexcept;

  // The newest live facade of the process (this one when none is newer).
  TdmdVtFinanceiro& Sessao();

 private:
  // The schema check, on every connect of dtbMain.
  void dtbMainAfterConnect();
  // dtbMain was closed: a transaction running there, this facade's or an earlier one's, ended
  // with it.
  void FechouConexao();
  // This facade's transaction has ended: the listeners of a lost one are told.
  void TerminouTransacao() noexcept;

  String fEmpresa;
  String fDriverName;
  // These two are also cleared by a facade freed on another thread (its connection ends the
  // transaction running there).
  std::atomic<int> fTransactions{0};
  // The connection this facade's transaction started on, kept until its outermost Commit or
  // Rollback ends it (also across a Close that rolled it back, whose Commit then raises);
  // nullptr when there is none. No other facade starts a transaction there meanwhile, nor starts
  // one or writes anywhere while it is open.
  std::atomic<TNqServerConnection*> fConexaoTransacao{nullptr};
  // The transaction on fConexaoTransacao went with that connection's close: it owes its Commit
  // or Rollback there and holds no other facade back. Written under the facades' lock.
  std::atomic<bool> fTransacaoPerdida{false};
  // The listeners of the lost transaction (AcompanhaTransacaoPerdida), on the facade's thread.
  mutable std::vector<TNqTransactionListener*> fOuvintesDaPerdida;
};

// The calling thread's acting facade (TFachadaAtuante). __thread, not thread_local: every entry of
// an entity module reads and writes it, and __thread has no wrapper call to pay.
extern __thread const TdmdVtFinanceiro* FachadaAtuanteDaThread;

// Makes Fachada the calling thread's acting facade until it goes, when it gives back the one
// before it; a null Fachada leaves the acting one as it is. Nests.
class TFachadaAtuante {
 public:
  explicit TFachadaAtuante(const TdmdVtFinanceiro* Fachada) noexcept : fAnterior(FachadaAtuanteDaThread) {
    if (Fachada != nullptr) FachadaAtuanteDaThread = Fachada;
  }
  ~TFachadaAtuante() { FachadaAtuanteDaThread = fAnterior; }
  TFachadaAtuante(const TFachadaAtuante&) = delete;
  TFachadaAtuante& operator=(const TFachadaAtuante&) = delete;

 private:
  const TdmdVtFinanceiro* fAnterior;
};

// The calling thread's acting facade; nullptr when none acts.
const TdmdVtFinanceiro* FachadaAtuante() noexcept;

// Whether a live facade other than Fachada has its transaction open. Safe from any thread.
bool OutraFachadaEmTransacao(const TdmdVtFinanceiro& Fachada);
// Raises Fachada.VerificaTransacaoPerdida's EExpected when Fachada owes the end of a lost
// transaction; EExpected "Outra fachada tem uma transação aberta neste processo; termine-a com
// Commit ou Rollback antes.|<Operacao> refused: ..." when OutraFachadaEmTransacao(Fachada); and
// EExpected "A transação desta fachada está aberta em outra conexão; termine-a com Commit ou
// Rollback antes.|..." when Fachada's own transaction is open on a connection other than Conexao
// (the one the write would run on; nullptr: not known): the write would run apart from that
// transaction and could wait on its locks for ever.
void VerificaTransacaoDeOutraFachada(const TdmdVtFinanceiro& Fachada, const String& Operacao,
                                     const TNqServerConnection* Conexao = nullptr);
// The same for the calling thread's acting facade; nothing when none acts.
void VerificaEscritaDaFachadaAtuante(const String& Operacao, const TNqServerConnection* Conexao = nullptr);
// Whether Error is the refusal of a write made for the calling thread's acting facade while that
// facade owes the end of a lost transaction (an EExpected while its TemTransacaoPerdida holds).
// Code that rewords the failures of a write lets this one pass as every write raises it.
bool RecusaPorTransacaoPerdida(const daruz::Exception& Error);

// Raised by every facade made or freed (under the facades' lock): an entity module belongs to the
// session of the number it was made under, and is refused once it changed. Read at every entry of
// an entity module, so inline. Safe from any thread.
extern std::atomic<std::uint64_t> ContadorDeSessoes;
inline std::uint64_t NumeroDaSessao() { return ContadorDeSessoes.load(); }

// A new facade without owner, as GetFinanceiro hands it out; nothing frees it.
IFinanceiro* CreateFinanceiro();

// The library's load and unload steps of this unit: GlobalNqSystem cleared / GlobalEmpresa
// emptied.
void InitializeVtFinanceiro();
void FinalizeVtFinanceiro();
