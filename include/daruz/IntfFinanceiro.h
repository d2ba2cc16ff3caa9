#pragma once
// The host's whole interface to the library: IFinanceiro, handed out by GetFinanceiro, and the
// interfaces of the objects it creates. Self-contained: a host includes this header and
// nothing else of the project.
//
// Calling order: GetFinanceiro; SetDriverNameBanco, SetUsuarioBanco, SetSenhaBanco; Open;
// SetEmpresa; then anything else. Every call runs on the caller's thread; a facade and what it
// hands out are used by one thread at a time.
//
// Ownership: the facade and the entity modules it creates are components of the library; their
// AddRef and Release count nothing and releasing the last reference frees nothing (they live
// until the process ends). IAlmoxarifado, IDanfe and the collection data count references and
// free themselves with the last one, so hold every interface in an IPtr.
//
// Failures are raised as the exceptions of daruz/Exceptions.h (or descendants of
// daruz::Exception); results that carry binary data report failure as text beginning "@ERRO:".
#include <cstdint>
#include <vector>

#include "daruz/Exceptions.h"
#include "daruz/Interfaces.h"

namespace daruz {

// Rows of a list: one element per row, the row's fields joined by "|".
using TLista = std::vector<String>;
using IListaEmpresas = std::vector<String>;
using IListaCRD = std::vector<String>;
using IListaCES = std::vector<String>;
using IListaItens = std::vector<String>;
using IListaRequisitantes = std::vector<String>;
using IListaEstoquesPRO_CES_LOTE = std::vector<String>;
using IListaEstoqueAtivoComLote = std::vector<String>;

// Every interface below, so that any of them may name any other.
class IAdiantamentoCliente;
class IAgenteCobrador;
class IAlmoxarifado;
class IBaixaVencimentoCartaoaReceber;
class IBaixaVencimentoChequeaReceber;
class IBaixaVencimentoaPagar;
class IBaixaVencimentoaReceber;
class ICentroDeResultado;
class ICentroEstoque;
class ICliente;
class IComissionadosServicosaReceber;
class IContasaPagar;
class IContasaReceber;
class IDadosColeta;
class IDadosColetaFornecedor;
class IDadosColetaItem;
class IDanfe;
class IDespesasaPagar;
class IDevolucoesEntrada;
class IDevolucoesSaida;
class IDocContasaPagar;
class IEntradas;
class IFinanceiro;
class IFornecedor;
class IItens;
class IItensDevolucoesEntrada;
class IItensDevolucoesSaida;
class IItensEntrada;
class IItensNotaFiscalSaida;
class IItensPedidoDeVenda;
class IItensRequisicao;
class IItensSaida;
class IItensTransferenciaEstoque;
class IItensaReceber;
class ILancamentos;
class IMunicipio;
class INotasFiscaisEntrada;
class INotasFiscaisSaida;
class IParcelasDoPrazoDePagamento;
class IPedidoDeVenda;
class IPrazoDePagamento;
class IRateioLancamentos;
class IRateiosaReceber;
class IReceitasDespesas;
class IRequisicoes;
class ISaidas;
class IServicos;
class IServicosCliente;
class IServicosPedidoDeVenda;
class IServicosaReceber;
class ITransferenciaEstoque;
class ITransportadora;
class IVencimentosCartoesaReceber;
class IVencimentosChequesaReceber;
class IVencimentosaPagar;
class IVencimentosaReceber;
class IVendedorRepresentante;

using TArrayDadosColeta = std::vector<IPtr<IDadosColeta>>;
using TArrayDadosColetaItem = std::vector<IPtr<IDadosColetaItem>>;
using TArrayDadosColetaFornecedor = std::vector<IPtr<IDadosColetaFornecedor>>;

// Editing one record.
class DARUZ_PUBLIC IDBEditActions : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{193505EA-78DD-437C-B98E-3797DEBB038E}");
  virtual void Append() = 0;
  virtual void Edit() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual void Delete() = 0;
};

// Editing and walking a list of child rows.
class DARUZ_PUBLIC IDBEditAndNavigateActions : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{DD5743DF-80CA-41C3-85DE-17F1AB914B63}");
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Prior() = 0;
  virtual void Next() = 0;
  virtual bool Eof() = 0;
  virtual bool Bof() = 0;
};

// ---- Receivables, settlements, postings, customers and collection agents.

class DARUZ_PUBLIC IContasaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{EAB3087A-52F6-434B-92C1-BBC65B643A2B}");
};

class DARUZ_PUBLIC IVencimentosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{1E58976D-0E8E-4373-BBF3-D51CC328A3A7}");
};

class DARUZ_PUBLIC IVencimentosChequesaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{2B5857CD-E3EE-4DA1-8C87-0BC53DB16161}");
};

class DARUZ_PUBLIC IVencimentosCartoesaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{EC9A4EDF-BFDE-4B8F-8B33-127D15F4FE6B}");
};

class DARUZ_PUBLIC IComissionadosServicosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{832C9750-95F8-427B-A19E-247521979B37}");
};

class DARUZ_PUBLIC IServicosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{FF652AFD-2181-4420-945F-7BE5E87ED461}");
};

class DARUZ_PUBLIC IItensaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{62EF9A1B-15A3-4349-BDF7-93972223538F}");
};

class DARUZ_PUBLIC IRateiosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{FAD9FBEC-5683-4648-B6B2-DA9426965D72}");
};

class DARUZ_PUBLIC IBaixaVencimentoaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{0C04DB06-B83F-4FF8-BC74-FDA06F93C818}");
};

class DARUZ_PUBLIC IBaixaVencimentoChequeaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{A87DD286-FE23-4885-B468-C6577102B183}");
};

class DARUZ_PUBLIC IBaixaVencimentoCartaoaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{7F98BBE9-4E59-48F5-AECA-32731C566330}");
};

class DARUZ_PUBLIC ICliente : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{D264BE57-F398-4646-B553-4F6E3F1ECDC4}");
};

class DARUZ_PUBLIC IServicosCliente : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{340E99A9-7853-42A4-8D9A-5A94E4E6B308}");
};

class DARUZ_PUBLIC IAgenteCobrador : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{B75A8CF0-810A-4EE9-A675-5B7FC5334011}");
};

class DARUZ_PUBLIC ILancamentos : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{0DAEC335-0E0B-4EA1-BD6E-A818245B13DF}");
};

class DARUZ_PUBLIC IRateioLancamentos : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{E797B3AE-8A3C-45FE-8A75-6E8421BCA76C}");
};

// ---- Payables.

class DARUZ_PUBLIC IVencimentosaPagar : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{719EC176-1997-4926-ACD1-F2CD63606513}");
};

class DARUZ_PUBLIC IDespesasaPagar : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{C7497A82-545D-49E0-A7B6-002CB9DFFC55}");
};

class DARUZ_PUBLIC IDocContasaPagar : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{F262C71B-0E26-4862-A99D-B55FC51D2548}");
};

class DARUZ_PUBLIC IContasaPagar : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{007780F7-E710-4374-965F-52537B1C734C}");
};

class DARUZ_PUBLIC IBaixaVencimentoaPagar : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{13E0230C-9F5A-47EE-912B-C19ED8850B0E}");
};

// ---- Commercial registries, invoices, stock and sales orders.

class DARUZ_PUBLIC ISaidas : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{46D7010C-D5DE-4435-BEA7-25E0D6528C4A}");
};

class DARUZ_PUBLIC IItensSaida : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{7222018E-1139-4940-90FC-AD3DC525A32F}");
};

class DARUZ_PUBLIC ITransferenciaEstoque : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{C9FC7FA1-1457-4BB5-99F0-46952C773934}");
};

class DARUZ_PUBLIC IItensTransferenciaEstoque : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{E8A8817A-55F5-434E-93B0-6E5F11D98CED}");
};

class DARUZ_PUBLIC IEntradas : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{0B934D58-CFBE-4AC0-BE49-822AE3F51819}");
};

class DARUZ_PUBLIC IItensEntrada : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{B50B25EA-CFC6-4B4E-AEF3-A67386471D76}");
};

class DARUZ_PUBLIC IDevolucoesEntrada : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{1975A8B9-65BA-4F33-A17A-ACCB83C27251}");
};

class DARUZ_PUBLIC IItensDevolucoesEntrada : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{BA25DAF1-9BA3-4715-84AF-8CB0C21AEA90}");
};

class DARUZ_PUBLIC IDevolucoesSaida : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{BFCEAC76-2988-409A-8A70-D66BC5DC07B3}");
};

class DARUZ_PUBLIC IItensDevolucoesSaida : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{FDBDD4C4-12D1-4116-B363-4CDDD229C9C7}");
};

// IRequisicoes and ICentroEstoque carry one and the same id; hosts built against these values
// rely on both as they stand.
class DARUZ_PUBLIC IRequisicoes : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4D348269-AEF2-4D9D-B219-6614AF4CBD4C}");
};

class DARUZ_PUBLIC IItensRequisicao : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4153501E-5361-42F3-AE56-60738BF6F1C3}");
};

class DARUZ_PUBLIC ICentroEstoque : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4D348269-AEF2-4D9D-B219-6614AF4CBD4C}");
};

class DARUZ_PUBLIC IAdiantamentoCliente : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{CAFC9079-E3B4-49A8-ADF6-6A7BB6DE9666}");
};

class DARUZ_PUBLIC INotasFiscaisEntrada : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{3CB50095-E6F3-47AA-87AE-BFDED72A1C7F}");
};

class DARUZ_PUBLIC IVendedorRepresentante : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{DC0BC1C7-B15E-4F6A-86AD-91DF84AEF96F}");
};

class DARUZ_PUBLIC ITransportadora : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4E54FE1D-D26E-41DA-ADA9-97A648B6A383}");
};

class DARUZ_PUBLIC IPrazoDePagamento : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{1F76883E-F75D-43EE-9078-6EDABB184E4D}");
};

class DARUZ_PUBLIC IParcelasDoPrazoDePagamento : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4F277A12-CF59-4F42-9628-F75F8A381905}");
};

class DARUZ_PUBLIC IMunicipio : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{B5B6C619-820F-4A89-8A57-4BAE24833B10}");
};

class DARUZ_PUBLIC IReceitasDespesas : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{0F7FBF6A-90C8-4A4B-817B-2B04619B395A}");
};

class DARUZ_PUBLIC IFornecedor : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{3CB20978-5879-4634-93C3-FA1B1783A5BC}");
};

class DARUZ_PUBLIC IServicos : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4920EC4F-0DF4-48B9-B82C-883BC6CDA425}");
};

class DARUZ_PUBLIC IItens : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{EB5FF9B1-18A0-4D84-BD94-E080010176E8}");
};

class DARUZ_PUBLIC INotasFiscaisSaida : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{7E00B463-49D7-401B-8681-DD71674E9DB8}");
};

class DARUZ_PUBLIC IItensNotaFiscalSaida : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{97554B8E-C70E-4881-A8EB-FBDB4B4F3CAC}");
};

class DARUZ_PUBLIC IPedidoDeVenda : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{465C9BBA-6614-438D-B953-DF60C93824C6}");
};

class DARUZ_PUBLIC IItensPedidoDeVenda : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{747E57E1-5E65-41A8-9732-3C26CE80CF01}");
};

class DARUZ_PUBLIC IServicosPedidoDeVenda : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{21967E69-B096-48E0-BFFB-CE3D46C0E7D1}");
};

class DARUZ_PUBLIC ICentroDeResultado : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{F0C18B2C-ED0D-4947-8FBB-213BEA6FE9CA}");
};

class DARUZ_PUBLIC IAlmoxarifado : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{2D39AD12-F01B-4947-840C-371AB3D65F8D}");
};

// ---- Invoice printouts.

class DARUZ_PUBLIC IDanfe : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{2079B2D2-766C-4E3F-A108-CBCC377D3C21}");
};

// ---- Purchase quotations (GetColetas): a quotation, its items, the suppliers' quotes.

class DARUZ_PUBLIC IDadosColeta : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{3D2A85C1-687D-4585-A540-6B43C9BEA3DF}");
};

class DARUZ_PUBLIC IDadosColetaItem : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{03931DBA-62C9-44AB-8FE2-1B1448CD46CC}");
};

class DARUZ_PUBLIC IDadosColetaFornecedor : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{B466F8CB-D018-4F84-A454-E5FCAB19D38B}");
};

// The facade. Operations in slot order; string arguments are read only unless passed by
// non-const reference (then the library writes them). Interface results are new objects on
// every call: nothing is cached or shared between calls.
class DARUZ_PUBLIC IFinanceiro : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{A3035B5B-0647-47CB-B82F-EE441BC1C662}");

  // ---- connection
  // Connects to URL (a Firebird database path or host:path; for SQL Server "server:database")
  // and checks that the database's schema is recent enough. Any failure raises Exception
  // "Houve uma falha na tentativa de conectar com o banco de dados: <cause>" and leaves the
  // facade closed. Resets the transaction counter on success.
  virtual void Open(const String& URL) = 0;
  virtual bool IsOpen() = 0;
  virtual void Close() = 0;
  // Nested transactions: only the outermost StartTransaction starts one on the database and
  // only the matching outermost Commit or Rollback ends it; a Commit or Rollback without a
  // pending StartTransaction does nothing. Starting on a closed facade connects it first (and
  // checks the schema, raising EExpected when it is too old).
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  // ---- company and login data
  // The company code last given to SetEmpresa ("" before).
  virtual String GetEmpresa() = 0;
  // Selects the company and loads its settings; needs an open facade. Raises what reading the
  // settings raises (the code is stored by then).
  virtual void SetEmpresa(const String& Codigo) = 0;
  // "MSSQL" or "INTRBASE" (the Firebird driver, also the default).
  virtual String GetDriverNameBanco() = 0;
  // Exactly "MSSQL" selects SQL Server; any other text the Firebird driver.
  virtual void SetDriverNameBanco(const String& aDriverNameBanco) = 0;
  virtual String GetUsuarioBanco() = 0;
  virtual void SetUsuarioBanco(const String& aUsuarioBanco) = 0;
  virtual String GetSenhaBanco() = 0;
  virtual void SetSenhaBanco(const String& aSenhaBanco) = 0;
  // Looks the user code up ignoring case and writes the stored password text to Senha ("" when
  // there is no such user); true when that text is not empty. Compares no password.
  virtual bool EncontraUsuario(const String& Usuario, String& Senha) = 0;

  // ---- entity modules (slots 16 to 37)
  virtual IPtr<IContasaReceber> GetContasaReceber() = 0;
  virtual IPtr<IBaixaVencimentoaReceber> GetBaixaVencimentoaReceber() = 0;
  virtual IPtr<IBaixaVencimentoChequeaReceber> GetBaixaVencimentoChequeaReceber() = 0;
  virtual IPtr<IBaixaVencimentoCartaoaReceber> GetBaixaVencimentoCartaoaReceber() = 0;
  virtual IPtr<ICliente> GetCliente() = 0;
  virtual IPtr<ILancamentos> GetLancamento() = 0;
  virtual IPtr<IRateioLancamentos> GetRateioLancamento() = 0;
  virtual IPtr<IAgenteCobrador> GetAgenteCobrador() = 0;
  virtual IPtr<IContasaPagar> GetContasaPagar() = 0;
  virtual IPtr<IFornecedor> GetFornecedor() = 0;
  virtual IPtr<IVencimentosaPagar> GetVencimentosaPagar() = 0;
  virtual IPtr<IBaixaVencimentoaPagar> GetBaixaVencimentoaPagar() = 0;
  virtual IPtr<IDespesasaPagar> GetDespesasaPagar() = 0;
  virtual IPtr<IDocContasaPagar> GetDocContasaPagar() = 0;
  virtual IPtr<IReceitasDespesas> GetReceitasDespesas() = 0;
  virtual IPtr<INotasFiscaisEntrada> GetNotasFiscaisEntrada() = 0;
  virtual IPtr<IVendedorRepresentante> GetVendedorRepresentante() = 0;
  virtual IPtr<ITransportadora> GetTransportadora() = 0;
  virtual IPtr<IPrazoDePagamento> GetPrazoDepagamento() = 0;
  virtual IPtr<IParcelasDoPrazoDePagamento> GetParcelasDoPrazoDePagamento() = 0;
  virtual IPtr<IAdiantamentoCliente> GetAdiantamentoCliente() = 0;
  virtual IPtr<IMunicipio> GetMunicipio() = 0;

  // ---- receivables: open instalments as text, renegotiation
  virtual String GetVencimentosEmAbertoCRE(const String& CNPJCPF, TDateTime Data, bool RetornaDadosCliente,
                                           bool EscreveCabecalho) = 0;
  virtual String RenegociarCRE(const String& EMP_Codigo, const String& CRE_Codigo, TDateTime DataVencimento,
                               std::int32_t SequencialVencimento, double Juros, double Multa, double Desconto) = 0;
  // Bank slips of the selected lines (one per line of ListaBOL) as one PDF in Retorno.
  virtual std::int32_t GetBoletoPDFStream(const String& EMP, TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros,
                                          double Multa, const std::vector<String>& ListaBOL, String& Retorno) = 0;

  // ---- versions
  // The library's version, "1.1.131".
  virtual String GetVersion() = 0;
  // The schema version of the database of system "QP" (0 when none is stored).
  virtual std::int32_t GetVersionDB() = 0;

  // ---- more entity modules and lists (slots 43 to 80)
  virtual IPtr<INotasFiscaisSaida> GetNotasFiscaisSaida() = 0;
  virtual IPtr<ICentroEstoque> GetCentrosEstoque() = 0;
  virtual IPtr<IItens> GetItens() = 0;
  // Bound to the company selected at the time of the call.
  virtual IPtr<IAlmoxarifado> GetAlmoxarifado() = 0;
  virtual IPtr<ISaidas> GetSaidas() = 0;
  virtual IPtr<IItensSaida> GetItensSaida() = 0;
  virtual IPtr<ITransferenciaEstoque> GetTransferenciaEstoque() = 0;
  virtual IPtr<IItensTransferenciaEstoque> GetItensTransferenciaEstoque() = 0;
  virtual IPtr<IDevolucoesEntrada> GetDevolucoesEntrada() = 0;
  virtual IPtr<IItensDevolucoesEntrada> GetItensDevolucao() = 0;
  virtual IPtr<IDevolucoesSaida> GetDevolucoesSaida() = 0;
  virtual IPtr<IItensDevolucoesSaida> GetItensDevolucaoSaida() = 0;
  virtual IPtr<IRequisicoes> GetRequisicoes() = 0;
  virtual IPtr<IItensRequisicao> GetItensRequisicao() = 0;
  virtual IPtr<IEntradas> GetEntradas() = 0;
  virtual IPtr<IItensEntrada> GetItensEntrada() = 0;
  // Every company: "CODIGO|NOME".
  virtual IListaEmpresas GetListaEmpresas() = 0;
  virtual IPtr<IDanfe> GetDanfe() = 0;
  virtual TLista GetListaEstabelecimentos(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaCentrosDeResultados(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaServicos(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaModalidades(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaBancos(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaAdministradorasDeCartoes(const String& EMP_Codigo) = 0;
  virtual TLista GetListaAgentesCobradores(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaGrupoClientes(const String& EMP_CODIGO) = 0;
  // JSON texts, compact UTF-8 carried one byte per character.
  virtual String GetListaClientes(bool ConsiderarCancelados, const String& CPFCNPJ, bool DetalhaContatosEServicos) = 0;
  virtual String GetListaFornecedores() = 0;
  virtual IPtr<IPedidoDeVenda> GetPedidoDeVenda() = 0;
  virtual TArrayDadosColeta GetColetas(const String& Emp_Codigo, const String& Est_Codigo, TDateTime DataInicial,
                                       TDateTime DataFinal, const String& Ces_Codigo, const String& Rit_Codigo,
                                       const String& Pro_Codigo, const String& Frn_Codigo) = 0;
  // Stored invoice PDFs, packed two bytes to a character in Retorno.
  virtual std::int32_t GetNFPDFStream(const String& Emp_Codigo, const String& Nfs_Codigo, String& Retorno,
                                      String& NumeroNF) = 0;
  virtual std::int32_t GetNFPDFStreamDeContasAReceber(const String& Emp_Codigo, const String& Cre_Codigo,
                                                      String& Retorno, String& NumeroNF) = 0;
  virtual String GetListaCFOP() = 0;
  virtual String GetListaSTA() = 0;
  virtual String GetListaSTB() = 0;
  virtual String GetListaSTBSN() = 0;
  virtual IPtr<IServicos> GetServicos() = 0;
  virtual IPtr<ICentroDeResultado> GetCentroDeResultado() = 0;
};

// Creates a new facade (closed, no company) and returns it. Exported by the library under this
// name; the facade is not counted and lives until the process ends.
using TGetFinanceiro = IFinanceiro* (*)();

}  // namespace daruz

extern "C" DARUZ_PUBLIC daruz::IFinanceiro* GetFinanceiro();
