#pragma once
// The remote interface IXW of the accounting service, the data classes that travel through it,
// and the factory of its proxies.
//
// The proxy speaks SOAP 1.1, RPC style with encoded parameters, over HTTP POST (TSoapClient):
// namespace "urn:XWIntf-IXW", action "urn:XWIntf-IXW#" + the operation's name, data classes in
// "urn:XWIntf", UTF-8. Of the twenty operations the five the export calls (Eco, ObtemCredencial,
// LiberaCredencial, IncluiLancamento, ExcluiLancamento) are marshalled; the others raise
// ESoapError without sending anything. Transport errors, HTTP errors and faults arrive as the
// client's exceptions (a fault's message is its faultstring).
//
// Proxies and the unit's proxy variable are used from the calling thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "accounting_export/VtConversorDeDados.h"
#include "framework/system/NqSoapClient.h"
#include "platform/Interfaces.h"
#include "platform/Object.h"
#include "platform/Types.h"

// ---- data classes (their members are the XML elements, in this order)

class TRemotable : public TObject {
 public:
  DARUZ_CLASS_NAME(TRemotable)
};

class TEmpresa : public TRemotable {
 public:
  DARUZ_CLASS_NAME(TEmpresa)
  String Codigo, Nome, CNPJBase;
};

class TEstabelecimento : public TRemotable {
 public:
  DARUZ_CLASS_NAME(TEstabelecimento)
  String Codigo, Nome, SeqCNPJ;
};

class TCentroResultados : public TRemotable {
 public:
  DARUZ_CLASS_NAME(TCentroResultados)
  String Codigo, Nome;
};

class TConta : public TRemotable {
 public:
  DARUZ_CLASS_NAME(TConta)
  String Codigo, Nome;
  bool Analitica = false;
};

// One leg of a posting: Movimento 1 debit, -1 credit; accounting codes; the amount.
class TComplementar : public TRemotable {
 public:
  DARUZ_CLASS_NAME(TComplementar)
  std::int32_t Movimento = 0;
  String CdConta, CdEstab, CdCentroRes;
  double Valor = 0;
};

// Owns its two dates.
class TDocumento : public TRemotable {
 public:
  DARUZ_CLASS_NAME(TDocumento)
  String EmpCodigo;
  std::int32_t Seq = 0, SecLan = 0;
  std::unique_ptr<TXSDateTime> DataLan, Data;
  String CdTipoDoc, Path, Observacao;
};

class TParticipante : public TRemotable {
 public:
  DARUZ_CLASS_NAME(TParticipante)
  std::int32_t Codigo = 0;
  String Nome, UFD_Sigla, CNPJCPF, IE, IM;
  bool InfISSDigital = false, OrgaoPublico = false, FornProdPrim = false, SociedSimples = false;
  std::int32_t EndLogradTipo = 0;
  String EndLogradouro, EndNumero, EndComplemento;
  std::int32_t BairroTipo = 0;
  String Bairro, CEP, MUN_Codigo, DDD, Fone, Suframa;
  bool Industria = false, SubstitutoISS = false, OptSimplesNac = false;
  String PASSAPORTE;
};

// Dynamic arrays of the classes; each array owns its elements.
using TEmpresas = std::vector<std::unique_ptr<TEmpresa>>;
using TEstabelecimentos = std::vector<std::unique_ptr<TEstabelecimento>>;
using TCentrosResultados = std::vector<std::unique_ptr<TCentroResultados>>;
using TContas = std::vector<std::unique_ptr<TConta>>;
using TComplementares = std::vector<std::unique_ptr<TComplementar>>;
using TParticipantes = std::vector<std::unique_ptr<TParticipante>>;

// ---- the interface

class IXW : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IXW, "{4DA14B43-1972-E06F-CE8A-17F1EE92D880}")
  virtual String Eco(const String& s) = 0;
  virtual TEmpresas ObtemEmpresas() = 0;
  virtual String ObtemEmpresasXML() = 0;
  virtual String ObtemCredencial(const String& Usuario, const String& Senha, const String& CdSistema,
                                 const String& CdEmpresa) = 0;
  virtual void LiberaCredencial(const String& Credencial) = 0;
  virtual TEstabelecimentos ObtemEstabelecimentos(const String& Credencial) = 0;
  virtual String ObtemEstabelecimentosXML(const String& Credencial) = 0;
  virtual TCentrosResultados ObtemCentrosResultados(const String& Credencial) = 0;
  virtual String ObtemCentrosResultadosXML(const String& Credencial) = 0;
  virtual TContas ObtemContas(const String& Credencial, const String& Mascara) = 0;
  virtual String ObtemContasXML(const String& Credencial, const String& Mascara) = 0;
  virtual String IncluiConta(const String& Credencial, const String& CtaMae, const String& Nome) = 0;
  virtual std::int32_t IncluiLancamento(const String& Credencial, const TXSDateTime& Data, std::int32_t Seq,
                                        const String& Historico, const TComplementares& Complementares) = 0;
  virtual String IncluiDocLan(const String& Credencial, const TDocumento& Documento) = 0;
  virtual void ExcluiLancamento(const String& Credencial, const TXSDateTime& Data, std::int32_t Seq) = 0;
  virtual TParticipantes ObtemParticipantes(const String& Credencial, std::int32_t CdCodigo) = 0;
  virtual String ObtemParticipantesXML(const String& Credencial, std::int32_t CdCodigo) = 0;
  virtual std::int32_t IncluiParticipante(const String& Credencial, const TParticipantes& Participantes) = 0;
  virtual std::int32_t AlteraParticipante(const String& Credencial, const TParticipantes& Participantes) = 0;
  virtual void ExcluiParticipante(const String& Credencial, std::int32_t aCodigo) = 0;
};

// "urn:XWIntf-IXW", "urn:XWIntf", "utf-8"
extern const StringView kIXWNamespace;
extern const StringView kXWTypesNamespace;
// The SOAP action of an operation: kIXWNamespace + "#" + its name.
String IXWSoapAction(StringView Operation);

// Limits of every proxy call from now on: each wait (connect, send, each read) in milliseconds,
// the whole call as a multiple of that, and the size of an answer's body in bytes. Defaults
// 30,000 ms, 3 (so 90 s a call) and 1 MiB. Set from the calling thread only.
struct TLimitesXW {
  int TempoMs = 30000;
  int FatorTempoTotal = 3;  // below 1 counts as 1
  std::int64_t MaxRespostaBytes = 1024 * 1024;
};
TLimitesXW& LimitesXW();

// While one lives, the proxies' calls on the calling thread share their connections to the
// service (HTTP keep-alive, where the service leaves them open) instead of one connection per
// call; the outermost one closes them when it goes, and nested ones share it. Each call keeps
// its own time limits.
class TConexoesXW {
 public:
  TConexoesXW();
  ~TConexoesXW();
  TConexoesXW(const TConexoesXW&) = delete;
  TConexoesXW& operator=(const TConexoesXW&) = delete;

 private:
  std::unique_ptr<THttpConnections> fConexoes;  // none when nested
};

// The proxy: a counted object implementing IXW, freed with its last reference.
class THTTPRIO : public TInterfacedObject, public IXW {
 public:
  DARUZ_CLASS_NAME(THTTPRIO)
  THTTPRIO();

  String URL;           // the SOAP address the calls go to
  String WSDLLocation;  // with a WSDL binding: kept, never fetched (calls need URL)
  String Service, Port;
  // Before each request is sent: the operation's name and the envelope.
  std::function<void(const String& MethodName, TStream& SOAPRequest)> OnBeforeExecute;

  String Eco(const String& s) override;
  TEmpresas ObtemEmpresas() override;
  String ObtemEmpresasXML() override;
  String ObtemCredencial(const String& Usuario, const String& Senha, const String& CdSistema,
                         const String& CdEmpresa) override;
  void LiberaCredencial(const String& Credencial) override;
  TEstabelecimentos ObtemEstabelecimentos(const String& Credencial) override;
  String ObtemEstabelecimentosXML(const String& Credencial) override;
  TCentrosResultados ObtemCentrosResultados(const String& Credencial) override;
  String ObtemCentrosResultadosXML(const String& Credencial) override;
  TContas ObtemContas(const String& Credencial, const String& Mascara) override;
  String ObtemContasXML(const String& Credencial, const String& Mascara) override;
  String IncluiConta(const String& Credencial, const String& CtaMae, const String& Nome) override;
  std::int32_t IncluiLancamento(const String& Credencial, const TXSDateTime& Data, std::int32_t Seq,
                                const String& Historico, const TComplementares& Complementares) override;
  String IncluiDocLan(const String& Credencial, const TDocumento& Documento) override;
  void ExcluiLancamento(const String& Credencial, const TXSDateTime& Data, std::int32_t Seq) override;
  TParticipantes ObtemParticipantes(const String& Credencial, std::int32_t CdCodigo) override;
  String ObtemParticipantesXML(const String& Credencial, std::int32_t CdCodigo) override;
  std::int32_t IncluiParticipante(const String& Credencial, const TParticipantes& Participantes) override;
  std::int32_t AlteraParticipante(const String& Credencial, const TParticipantes& Participantes) override;
  void ExcluiParticipante(const String& Credencial, std::int32_t aCodigo) override;

 private:
  TSoapResponse Executa(const TSoapRpcRequest& Request);
  [[noreturn]] void NaoSuportada(StringView Operation);
};

// The proxy the library uses: before each request it sets the process-wide decimal separator
// to ",".
class THTTPRIOQP : public THTTPRIO {
 public:
  DARUZ_CLASS_NAME(THTTPRIOQP)
  void RioBeforeExecute(const String& MethodName, TStream& SOAPRequest);
};

// "http://127.0.0.1:8082/cgi-bin/XWSvc.exe/wsdl/IXW" with UseWSDL, else ".../soap/IXW".
String EnderecoPadraoIXW(bool UseWSDL);

// IXW on the proxy HTTPRIO (a new THTTPRIOQP when none is given) for Addr (the default address
// when empty): with UseWSDL the proxy's WSDL location is Addr, its service "IXWservice" and its
// port "IXWPort"; otherwise its URL is Addr. The proxy's before-execute event is bound to
// RioBeforeExecute. A given proxy is counted like a new one: its caller holds it through an IPtr.
IPtr<IXW> GetIXW(bool UseWSDL, const String& Addr = u"", THTTPRIOQP* HTTPRIO = nullptr);

// GetIXW without WSDL on a new proxy; the interface replaces the one the unit holds (releasing
// the previous call's proxy) and is returned.
IPtr<IXW> ProxyIXW(const String& Addr);
// Releases the proxy the unit holds (the unit's finaliser).
void LiberaProxyIXW() noexcept;
