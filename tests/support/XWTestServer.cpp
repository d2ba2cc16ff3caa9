/*
 * Plays a SOAP posting service over a local HTTP server, so that a client can be tested against
 * real requests. Atende receives a request, runs the test's callback and hands over to Responde,
 * which parses the body by plain text search, records the call, applies a scripted failure if
 * there is one and then carries out the operation. Credentials, postings, failures and the call
 * log are shared between the test and the request handler, and mutex_ guards them. A posting needs
 * a credential obtained earlier and not yet released.
 */
#include "XWTestServer.h"

#include <sstream>
#include <utility>

namespace {

// Goes through the text once and never looks at its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<". An entity outside the table is copied as it stands.
std::string Unescape(const std::string& s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#13;", "\r"}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool done = false;
    if (s[i] == '&')
      for (const auto& [entity, text] : kEntities)
        if (s.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          out += text;
          i += std::char_traits<char>::length(entity);
          done = true;
          break;
        }
    if (!done) out += s[i++];
  }
  return out;
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// The text of the first element <name ...>text</name> inside [from, to).
bool Element(const std::string& body, const std::string& name, std::size_t from, std::size_t to, std::string& text) {
  // The blank after the name keeps "s" from matching a longer name such as "<soap", but it also
  // means that an element without attributes is not found. When nothing is found, text keeps its
  // value.
  const std::string open = "<" + name + " ", close = "</" + name + ">";
  const std::size_t at = body.find(open, from);
  if (at == std::string::npos || at >= to) return false;
  const std::size_t start = body.find('>', at) + 1;
  const std::size_t end = body.find(close, start);
  if (end == std::string::npos) return false;
  text = Unescape(body.substr(start, end - start));
  return true;
}

std::string Envelope(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>" +
         inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

HttpTestResponse Resposta(const std::string& operation, const std::string& type = "", const std::string& value = "") {
  std::string inner = "<NS1:" + operation + "Response xmlns:NS1=\"urn:XWIntf-IXW\">";
  // An operation without a result passes no type and gets a response without a return element.
  if (!type.empty()) inner += "<return xsi:type=\"" + type + "\">" + Escape(value) + "</return>";
  inner += "</NS1:" + operation + "Response>";
  HttpTestResponse r = HttpTestResponse::Text(200, Envelope(inner));
  r.Headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  return r;
}

// SOAP 1.1 over HTTP sends a fault with status 500, so the client has to read the body of a failed
// request.
HttpTestResponse Fault(const std::string& text) {
  HttpTestResponse r = HttpTestResponse::Text(
      500, Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>" + Escape(text) +
                    "</faultstring></SOAP-ENV:Fault>"));
  r.Reason = "Internal Server Error";
  r.Headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  return r;
}

}  // namespace

XWTestServer::XWTestServer(int maxConnections, std::string senha)
    : senha_(std::move(senha)),
      http_([this](const HttpTestRequest& request) { return Atende(request); }, maxConnections) {}

XWTestServer::~XWTestServer() = default;

std::string XWTestServer::Url() const { return http_.BaseURL() + "/cgi-bin/XWSvc.exe/soap/IXW"; }

// Holds one failure per operation: a second call replaces the first, and it applies to every later
// request until LimpaFalhas.
void XWTestServer::FalhaEm(const std::string& operation, Falha falha, const std::string& faultText) {
  std::lock_guard lock(mutex_);
  falhas_[operation] = {falha, faultText};
}

void XWTestServer::FalhaAoExcluir(int numero) {
  std::lock_guard lock(mutex_);
  falhaAoExcluir_.insert(numero);
}

void XWTestServer::EcoErrado(bool errado) {
  std::lock_guard lock(mutex_);
  ecoErrado_ = errado;
}

// Leaves the AoAtender callback, the call log, the credentials and the postings alone.
void XWTestServer::LimpaFalhas() {
  std::lock_guard lock(mutex_);
  falhas_.clear();
  falhaAoExcluir_.clear();
  ecoErrado_ = false;
}

std::vector<XWTestCall> XWTestServer::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::string XWTestServer::Sequence() const {
  std::string out;
  // Takes no lock here, since Calls() locks and returns a copy.
  for (const XWTestCall& c : Calls()) out += (out.empty() ? "" : " ") + c.Operation;
  return out;
}

std::set<std::string> XWTestServer::CredenciaisAbertas() const {
  std::lock_guard lock(mutex_);
  return abertas_;
}

std::map<int, XWTestPosting> XWTestServer::Lancamentos() const {
  std::lock_guard lock(mutex_);
  return lancamentos_;
}

int XWTestServer::ProximoNumero() const {
  std::lock_guard lock(mutex_);
  return proximoNumero_;
}

// Clears the call log only; open credentials, postings and the numbering carry on.
void XWTestServer::Limpa() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void XWTestServer::AoAtender(std::function<void()> acao) {
  std::lock_guard lock(mutex_);
  aoAtender_ = std::move(acao);
}

HttpTestResponse XWTestServer::Atende(const HttpTestRequest& request) {
  std::function<void()> antes;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock but run outside it, so the callback may itself call methods that lock,
    // such as FalhaEm or Calls. It runs before the request is handled, so a failure it sets
    // already applies to this request.
    antes = aoAtender_;
  }
  if (antes) antes();
  bool gotejar = false;
  HttpTestResponse r = Responde(request, gotejar);
  // The operation has been carried out by now; only its answer is slow. A client that gives up on
  // an IncluiLancamento may therefore leave a posting behind.
  if (gotejar) r.DripMs = 100;
  return r;
}

HttpTestResponse XWTestServer::Responde(const HttpTestRequest& request, bool& gotejar) {
  XWTestCall call;
  call.Body = request.Body;
  call.SoapAction = request.Header("SOAPAction");
  call.ContentType = request.Header("Content-Type");
  const std::string& b = request.Body;
  const std::size_t body = b.find("<SOAP-ENV:Body");
  const std::size_t op = body == std::string::npos ? body : b.find("<NS1:", body + 1);
  // Such a request is answered before it is recorded, so it does not show up in Calls().
  if (op == std::string::npos) return Fault("Pedido inválido");
  const std::size_t nameEnd = b.find_first_of(" >", op);
  // Skips the five characters of "<NS1:". For "<NS1:Eco xmlns..." the name ends at the blank,
  // which leaves "Eco".
  call.Operation = b.substr(op + 5, nameEnd - op - 5);
  for (const char* name : {"s", "Usuario", "Senha", "CdSistema", "CdEmpresa", "Credencial", "Data", "Seq", "Historico"}) {
    // Parameters are searched for only up to the array of legs, so an element inside the array is
    // not taken for one of them.
    const std::size_t arrays = b.find("<Complementares ");
    std::string text;
    if (Element(b, name, op, arrays == std::string::npos ? b.size() : arrays, text)) call.Params[name] = text;
  }
  // Each item becomes a leg, in the order sent. An element the item lacks leaves its field empty.
  for (std::size_t at = b.find("<item "); at != std::string::npos; at = b.find("<item ", at + 1)) {
    const std::size_t end = b.find("</item>", at);
    XWTestLeg leg;
    Element(b, "Movimento", at, end, leg.Movimento);
    Element(b, "CdConta", at, end, leg.CdConta);
    Element(b, "CdEstab", at, end, leg.CdEstab);
    Element(b, "CdCentroRes", at, end, leg.CdCentroRes);
    Element(b, "Valor", at, end, leg.Valor);
    call.Legs.push_back(leg);
  }

  // Held to the end, so recording the call and changing the state happen as one step for other
  // threads. The call is recorded before failures are applied, so failed calls are listed too.
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  const auto& p = call.Params;
  // An absent parameter and an empty one both give an empty string.
  auto param = [&p](const char* name) {
    const auto it = p.find(name);
    return it == p.end() ? std::string() : it->second;
  };
  // Fault, Drop and Stall return from here, before the operation touches credentials or postings.
  // Drip and Nenhuma go on to carry it out.
  if (const auto it = falhas_.find(call.Operation); it != falhas_.end()) {
    switch (it->second.first) {
      case Falha::Fault: {
        std::string text = it->second.second;
        // Puts the credential the client sent in place of the first "{cred}", whose length is 6,
        // so a test can have the fault text contain it.
        if (const std::size_t at = text.find("{cred}"); at != std::string::npos)
          text.replace(at, 6, param("Credencial"));
        return Fault(text);
      }
      case Falha::Drop: {
        HttpTestResponse r;
        r.CloseAtOnce = true;
        return r;
      }
      case Falha::Stall: {
        HttpTestResponse r;
        r.Stall = true;
        return r;
      }
      case Falha::Drip: gotejar = true; break;
      case Falha::Nenhuma: break;
    }
  }
  const std::string& o = call.Operation;
  if (o == "Eco") return Resposta(o, "xsd:string", ecoErrado_ ? "xyz" : param("s"));
  if (o == "ObtemCredencial") {
    // With an empty senha_ any password is accepted.
    if (!senha_.empty() && param("Senha") != senha_)
      return Fault("Usuário " + param("Usuario") + " com senha " + param("Senha") + " recusado");
    const std::string credencial = "CRED-" + std::to_string(proximaCredencial_++);
    abertas_.insert(credencial);
    return Resposta(o, "xsd:string", credencial);
  }
  if (o == "LiberaCredencial") {
    // erase returns 0 when the credential is not open, so releasing it twice gives a fault the
    // second time.
    if (abertas_.erase(param("Credencial")) == 0) return Fault("Credencial desconhecida");
    return Resposta(o);
  }
  if (o == "IncluiLancamento" || o == "ExcluiLancamento") {
    if (abertas_.count(param("Credencial")) == 0) return Fault("Credencial inválida");
    if (o == "IncluiLancamento") {
      XWTestPosting posting;
      // The number is used up for good; excluding the posting does not give it back.
      posting.Numero = proximoNumero_++;
      posting.Credencial = param("Credencial");
      posting.Data = param("Data");
      posting.Historico = param("Historico");
      posting.Legs = call.Legs;
      lancamentos_[posting.Numero] = posting;
      return Resposta(o, "xsd:int", std::to_string(posting.Numero));
    }
    // atoi gives 0 for a Seq that is missing or not a number.
    const int numero = std::atoi(param("Seq").c_str());
    // Tested before the erase, so a blocked posting stays in the list.
    if (falhaAoExcluir_.count(numero) != 0) return Fault("Lançamento " + std::to_string(numero) + " bloqueado");
    if (lancamentos_.erase(numero) == 0) return Fault("Lançamento " + std::to_string(numero) + " não existe");
    return Resposta(o);
  }
  return Fault("Operação não suportada: " + o);
}
