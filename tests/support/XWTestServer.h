#pragma once
// A stand-in for the accounting service on 127.0.0.1 (an ephemeral port, HttpTestServer's limits
// on requests and waits): it answers the five IXW operations the export calls, records each
// call, hands out credentials and tracks which are still held, numbers the postings it accepts
// and deletes them again. Failures can be scripted per operation: a fault with a given text, a
// dropped connection, a stalled answer, an answer dripped one byte at a time, a wrong echo, a
// fault deleting one number. Connections end after each answer unless keep-alive is on.
//
// The request reader here is deliberately minimal: it reads the envelopes our client writes.
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "HttpTestServer.h"

struct XWTestLeg {
  std::string Movimento, CdConta, CdEstab, CdCentroRes, Valor;  // as sent
};

struct XWTestCall {
  std::string Operation;  // from the body's operation element
  std::string SoapAction;
  std::string ContentType;
  std::map<std::string, std::string> Params;  // simple parameters, unescaped (UTF-8)
  std::vector<XWTestLeg> Legs;                // IncluiLancamento's Complementares
  std::string Body;                           // the envelope as received
};

struct XWTestPosting {
  int Numero = 0;
  std::string Credencial, Empresa, Data, Historico;
  std::vector<XWTestLeg> Legs;
};

class XWTestServer {
 public:
  // The word Eco must echo; the password ObtemCredencial accepts (any when empty).
  explicit XWTestServer(int maxConnections = 200, std::string senha = "");
  ~XWTestServer();

  // "http://127.0.0.1:<port>/cgi-bin/XWSvc.exe/soap/IXW"
  std::string Url() const;
  int RequestCount() const { return http_.RequestCount(); }
  int ConnectionCount() const { return http_.ConnectionCount(); }
  void SetKeepAlive(bool on) { http_.SetKeepAlive(on); }

  // ---- scripted failures (kept until cleared)
  // Drip: the call is carried out, and its answer sent one byte each 100 ms.
  enum class Falha { Nenhuma, Fault, Drop, Stall, Drip };
  // The next calls of Operation fail that way (a fault with the text FaultText, where "{cred}"
  // stands for the call's credential).
  void FalhaEm(const std::string& operation, Falha falha, const std::string& faultText = "");
  // ExcluiLancamento of that number faults.
  void FalhaAoExcluir(int numero);
  // Eco answers another text.
  void EcoErrado(bool errado);
  void LimpaFalhas();

  // Runs Acao on the server's thread before each call is answered (none: nothing).
  void AoAtender(std::function<void()> acao);

  // ---- what happened
  std::vector<XWTestCall> Calls() const;
  // The operations in order, joined by " ".
  std::string Sequence() const;
  // Credentials handed out and not released.
  std::set<std::string> CredenciaisAbertas() const;
  // The postings the service holds, by number.
  std::map<int, XWTestPosting> Lancamentos() const;
  // The number the next accepted posting gets.
  int ProximoNumero() const;
  // Forgets the calls recorded so far (credentials and postings stay).
  void Limpa();

 private:
  HttpTestResponse Atende(const HttpTestRequest& request);
  // The answer to the call; gotejar tells whether it is to be dripped.
  HttpTestResponse Responde(const HttpTestRequest& request, bool& gotejar);

  mutable std::mutex mutex_;
  std::string senha_;
  std::map<std::string, std::pair<Falha, std::string>> falhas_;
  std::set<int> falhaAoExcluir_;
  bool ecoErrado_ = false;
  std::function<void()> aoAtender_;
  std::vector<XWTestCall> calls_;
  std::set<std::string> abertas_;
  std::map<int, XWTestPosting> lancamentos_;
  int proximaCredencial_ = 1;
  int proximoNumero_ = 1001;
  HttpTestServer http_;  // last: stops before the state it serves goes
};
