/*
 * Builds SOAP RPC requests for an accounting service and sends them over HTTP. Each supported
 * method of the proxy fills a request and hands it to Executa, which applies the shared limits and
 * the calling thread's connections, then returns the parsed response. ObtemCredencial yields the
 * string that the entry methods take as Credencial and that LiberaCredencial gives back at the
 * end. GetIXW sets up a proxy for an address, while ProxyIXW also keeps the latest one in a
 * process-wide holder until it is replaced or LiberaProxyIXW drops it.
 */
#include "accounting_export/IWSXW.h"

#include <algorithm>
#include <climits>

#include "framework/system/NqHttpClient.h"
#include "platform/FormatSettings.h"
#include "platform/Strings.h"

const StringView kIXWNamespace = u"urn:XWIntf-IXW";
const StringView kXWTypesNamespace = u"urn:XWIntf";

// Joins the service namespace and the operation with a hash, so Eco gives urn:XWIntf-IXW#Eco.
String IXWSoapAction(StringView Operation) { return String(kIXWNamespace) + u"#" + String(Operation); }

// Hands out the one shared object by reference. Executa reads it on every call, so a changed limit
// applies from the next call on, to existing proxies too.
TLimitesXW& LimitesXW() {
  static TLimitesXW limites;
  return limites;
}

namespace {

// The connections of the calling thread's outermost TConexoesXW, or none.
thread_local THttpConnections* conexoesAtuais = nullptr;

}  // namespace

// Only the outermost object on a thread owns connections; a nested one leaves fConexoes empty and
// the calls inside it share the outer set.
TConexoesXW::TConexoesXW() {
  if (conexoesAtuais != nullptr) return;
  fConexoes = std::make_unique<THttpConnections>();
  conexoesAtuais = fConexoes.get();
}

// Must run on the thread that built the object, since the pointer is thread-local. It is cleared
// before the member fConexoes is freed, and a nested object leaves it alone.
TConexoesXW::~TConexoesXW() {
  if (fConexoes) conexoesAtuais = nullptr;
}

THTTPRIO::THTTPRIO() = default;

TSoapResponse THTTPRIO::Executa(const TSoapRpcRequest& Request) {
  if (URL.empty()) throw ESoapError(u"No SOAP address (URL) for " + Request.Operation());
  const TLimitesXW& limites = LimitesXW();
  TSoapClient client;
  client.TimeoutMs = limites.TempoMs;
  // The whole call may take TempoMs times the factor: 30000 ms with factor 4 gives 120000 ms. A
  // factor of zero or less counts as 1. The product is made in 64 bits and capped at INT_MAX,
  // because 1000000 times 3000 would overflow an int.
  client.CallTimeoutMs = static_cast<int>(
      std::min<std::int64_t>(INT_MAX, std::int64_t{limites.TempoMs} * std::max(1, limites.FatorTempoTotal)));
  client.MaxResponseBytes = limites.MaxRespostaBytes;
  // Null when the thread has no live TConexoesXW.
  client.Connections = conexoesAtuais;
  client.OnBeforeExecute = OnBeforeExecute;
  return client.Call(URL, IXWSoapAction(Request.Operation()), Request);
}

// Must always throw: the unsupported methods that declare a result have no return statement and
// rely on control never coming back.
void THTTPRIO::NaoSuportada(StringView Operation) {
  throw ESoapError(u"IXW." + String(Operation) + u" is not supported by this client");
}

String THTTPRIO::Eco(const String& s) {
  TSoapRpcRequest request(kIXWNamespace, u"Eco");
  request.AddString(u"s", s);
  return Executa(request).Return;
}

String THTTPRIO::ObtemCredencial(const String& Usuario, const String& Senha, const String& CdSistema,
                                 const String& CdEmpresa) {
  TSoapRpcRequest request(kIXWNamespace, u"ObtemCredencial");
  request.AddString(u"Usuario", Usuario);
  request.AddString(u"Senha", Senha);
  request.AddString(u"CdSistema", CdSistema);
  request.AddString(u"CdEmpresa", CdEmpresa);
  return Executa(request).Return;
}

void THTTPRIO::LiberaCredencial(const String& Credencial) {
  TSoapRpcRequest request(kIXWNamespace, u"LiberaCredencial");
  request.AddString(u"Credencial", Credencial);
  Executa(request);
}

std::int32_t THTTPRIO::IncluiLancamento(const String& Credencial, const TXSDateTime& Data, std::int32_t Seq,
                                        const String& Historico, const TComplementares& Complementares) {
  TSoapRpcRequest request(kIXWNamespace, u"IncluiLancamento", kXWTypesNamespace);
  request.AddString(u"Credencial", Credencial);
  request.AddDateTime(u"Data", Data.AsDateTime, Data.UTCOffsetMinutes);
  request.AddInteger(u"Seq", Seq);
  request.AddString(u"Historico", Historico);
  // The item count is written ahead of the items, so the loop must add exactly one item per
  // element. Each element is dereferenced and must not be null.
  request.BeginArray(u"Complementares", u"TComplementar", static_cast<int>(Complementares.size()));
  for (const auto& c : Complementares) {
    request.BeginItem();
    request.AddInteger(u"Movimento", c->Movimento);
    request.AddString(u"CdConta", c->CdConta);
    request.AddString(u"CdEstab", c->CdEstab);
    request.AddString(u"CdCentroRes", c->CdCentroRes);
    request.AddDouble(u"Valor", c->Valor);
    request.EndItem();
  }
  request.EndArray();
  const TSoapResponse response = Executa(request);
  int number = 0;
  // A padded " 42 " is accepted as 42, while a missing, empty or non-numeric return throws. The
  // service has already answered by then, so this error does not prove that the entry was not
  // recorded.
  if (!response.HasReturn || !TryStrToInt(Trim(response.Return), number))
    throw ESoapError(u"Invalid SOAP response: IncluiLancamento returned no integer");
  return number;
}

void THTTPRIO::ExcluiLancamento(const String& Credencial, const TXSDateTime& Data, std::int32_t Seq) {
  TSoapRpcRequest request(kIXWNamespace, u"ExcluiLancamento");
  request.AddString(u"Credencial", Credencial);
  request.AddDateTime(u"Data", Data.AsDateTime, Data.UTCOffsetMinutes);
  request.AddInteger(u"Seq", Seq);
  Executa(request);
}

// Declared so that the proxy matches the service; the library never calls them.
TEmpresas THTTPRIO::ObtemEmpresas() { NaoSuportada(u"ObtemEmpresas"); }
String THTTPRIO::ObtemEmpresasXML() { NaoSuportada(u"ObtemEmpresasXML"); }
TEstabelecimentos THTTPRIO::ObtemEstabelecimentos(const String&) { NaoSuportada(u"ObtemEstabelecimentos"); }
String THTTPRIO::ObtemEstabelecimentosXML(const String&) { NaoSuportada(u"ObtemEstabelecimentosXML"); }
TCentrosResultados THTTPRIO::ObtemCentrosResultados(const String&) { NaoSuportada(u"ObtemCentrosResultados"); }
String THTTPRIO::ObtemCentrosResultadosXML(const String&) { NaoSuportada(u"ObtemCentrosResultadosXML"); }
TContas THTTPRIO::ObtemContas(const String&, const String&) { NaoSuportada(u"ObtemContas"); }
String THTTPRIO::ObtemContasXML(const String&, const String&) { NaoSuportada(u"ObtemContasXML"); }
String THTTPRIO::IncluiConta(const String&, const String&, const String&) { NaoSuportada(u"IncluiConta"); }
String THTTPRIO::IncluiDocLan(const String&, const TDocumento&) { NaoSuportada(u"IncluiDocLan"); }
TParticipantes THTTPRIO::ObtemParticipantes(const String&, std::int32_t) { NaoSuportada(u"ObtemParticipantes"); }
String THTTPRIO::ObtemParticipantesXML(const String&, std::int32_t) { NaoSuportada(u"ObtemParticipantesXML"); }
std::int32_t THTTPRIO::IncluiParticipante(const String&, const TParticipantes&) {
  NaoSuportada(u"IncluiParticipante");
}
std::int32_t THTTPRIO::AlteraParticipante(const String&, const TParticipantes&) {
  NaoSuportada(u"AlteraParticipante");
}
void THTTPRIO::ExcluiParticipante(const String&, std::int32_t) { NaoSuportada(u"ExcluiParticipante"); }

void THTTPRIOQP::RioBeforeExecute(const String&, TStream&) { FormatSettings.DecimalSeparator = u','; }

String EnderecoPadraoIXW(bool UseWSDL) {
  return UseWSDL ? u"http://127.0.0.1:8082/cgi-bin/XWSvc.exe/wsdl/IXW" : u"http://127.0.0.1:8082/cgi-bin/XWSvc.exe/soap/IXW";
}

IPtr<IXW> GetIXW(bool UseWSDL, const String& Addr, THTTPRIOQP* HTTPRIO) {
  const String addr = Addr.empty() ? EnderecoPadraoIXW(UseWSDL) : Addr;
  // The new proxy is counted from here on: it goes with the last reference to its interface.
  THTTPRIOQP* rio = HTTPRIO != nullptr ? HTTPRIO : new THTTPRIOQP;
  IPtr<IXW> xw(static_cast<IXW*>(rio));
  // The handler is stored inside the proxy it points to, so a plain pointer is enough; a counted
  // reference here would keep the proxy alive forever.
  rio->OnBeforeExecute = [rio](const String& MethodName, TStream& SOAPRequest) {
    rio->RioBeforeExecute(MethodName, SOAPRequest);
  };
  if (UseWSDL) {
    rio->WSDLLocation = addr;
    rio->Service = u"IXWservice";
    rio->Port = u"IXWPort";
  } else {
    rio->URL = addr;
  }
  return xw;
}

namespace {

// Lives until the process ends (the library's unload runs after static destructors may have).
IPtr<IXW>& ProxyAtual() {
  static auto* const proxy = new IPtr<IXW>();
  return *proxy;
}

}  // namespace

// Every call builds a new proxy and replaces the held one, even for the same address. Callers
// still holding an earlier proxy keep it alive through their own reference.
IPtr<IXW> ProxyIXW(const String& Addr) {
  ProxyAtual() = GetIXW(false, Addr);
  return ProxyAtual();
}

// Drops only the holder's reference, so a proxy still in use elsewhere survives. Repeated calls do
// no harm, and a later ProxyIXW fills the holder again.
void LiberaProxyIXW() noexcept { ProxyAtual() = IPtr<IXW>(); }
