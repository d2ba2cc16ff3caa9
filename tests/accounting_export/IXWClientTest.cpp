// The accounting service's SOAP interface against the loopback stand-in: what goes on the wire,
// faults and transport failures, the answer reader, and the proxies' life.
#include <gtest/gtest.h>

#include <string>

#include "HttpTestServer.h"
#include "XWTestServer.h"
#include "accounting_export/IWSXW.h"
#include "framework/system/NqHttpClient.h"
#include "framework/system/NqSocket.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }
String S(const std::string& s) { return Utf8ToString(s); }

// The establishment and cost centre are the same for each leg, so that the tests vary only
// direction, account and value.
std::unique_ptr<TComplementar> Perna(int movimento, const String& conta, double valor) {
  auto c = std::make_unique<TComplementar>();
  c->Movimento = movimento;
  c->CdConta = conta;
  c->CdEstab = u"0001";
  c->CdCentroRes = u"CR01";
  c->Valor = valor;
  return c;
}

// The message of what f raises, with its class.
template <class F>
std::string Failure(F f) {
  // The class name leads the text, so a comparison tells a fault from a transport error even when
  // the messages are alike. An exception not derived from Exception passes through and fails the
  // test.
  try {
    f();
  } catch (const Exception& e) {
    return U8(e.ClassName() + u": " + e.Message());
  }
  return "nothing raised";
}

// Narrows the limits that all proxies share and puts the old ones back at the end of the scope,
// also when an assertion returns early.
class LimitesCurtos {
 public:
  // The old limits are copied in the initializer list, before the body changes them.
  explicit LimitesCurtos(int ms, std::int64_t bytes = 1024 * 1024) : saved_(LimitesXW()) {
    LimitesXW().TempoMs = ms;
    LimitesXW().MaxRespostaBytes = bytes;
  }
  ~LimitesCurtos() { LimitesXW() = saved_; }

 private:
  TLimitesXW saved_;
};

}  // namespace

// Walks a full session: echo, obtain a credential, post, delete the posting, release the
// credential. What the server recorded is checked afterwards. Each step takes a new proxy, so the
// credential and the posting number are all that link the calls.
TEST(IXWClient, TheFiveOperationsOnTheWire) {
  XWTestServer server;
  const String url = S(server.Url());
  // FormatSettings is shared by the whole process and the requests change it, so the old separator
  // is kept and put back after the last call.
  const Char separador = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = u'.';  // the proxy sets "," before each request

  IPtr<IXW> xw = ProxyIXW(url);
  EXPECT_EQ(xw->Eco(u"QPX"), u"QPX");
  const String credencial = ProxyIXW(url)->ObtemCredencial(u"ana", u"s3", u"1", u"EMP1");
  EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
  TComplementares legs;
  legs.push_back(Perna(1, u"1.1.2.01", 150.25));
  legs.push_back(Perna(-1, u"3.1.1", 150.25));
  // 0.1 has no exact binary form; the body must still carry the short text "0.1".
  legs.push_back(Perna(-1, u"2.1.6.01", 0.1));
  // Holds the characters XML must escape, both kinds of quotes, accented letters and the euro
  // sign. The server has to read back exactly this text.
  const String historico = u"Vr. venda ref. NF.: 12 <A&B> \"ação\" 'ç' €";
  // The offset is in minutes: -180 is written as -03:00 after the time.
  const TXSDateTime data{EncodeDate(2024, 3, 10) + EncodeTime(14, 5, 9, 0), -180};
  const std::int32_t numero = ProxyIXW(url)->IncluiLancamento(credencial, data, 0, historico, legs);
  ProxyIXW(url)->ExcluiLancamento(credencial, data, numero);
  ProxyIXW(url)->LiberaCredencial(credencial);
  FormatSettings.DecimalSeparator = separador;

  EXPECT_EQ(server.Sequence(), "Eco ObtemCredencial IncluiLancamento ExcluiLancamento LiberaCredencial");
  const auto calls = server.Calls();
  for (const XWTestCall& call : calls) {
    SCOPED_TRACE(call.Operation);
    EXPECT_EQ(call.SoapAction, "\"urn:XWIntf-IXW#" + call.Operation + "\"");
    EXPECT_EQ(call.ContentType, "text/xml; charset=utf-8");
    EXPECT_NE(call.Body.find("<NS1:" + call.Operation + " xmlns:NS1=\"urn:XWIntf-IXW\""), std::string::npos);
    EXPECT_NE(call.Body.find("encoding=\"utf-8\""), std::string::npos);
  }
  EXPECT_EQ(calls[1].Params.at("Usuario"), "ana");
  EXPECT_EQ(calls[1].Params.at("CdSistema"), "1");
  EXPECT_EQ(calls[1].Params.at("CdEmpresa"), "EMP1");
  // Calls are indexed in the order sent: 1 is the credential, 2 the posting, 3 the deletion.
  const XWTestCall& inclui = calls[2];
  EXPECT_EQ(inclui.Params.at("Historico"), U8(historico));
  EXPECT_EQ(inclui.Params.at("Data"), "2024-03-10T14:05:09.000-03:00");
  EXPECT_EQ(inclui.Params.at("Seq"), "0");
  EXPECT_NE(inclui.Body.find("SOAP-ENC:arrayType=\"NS2:TComplementar[3]\""), std::string::npos);
  EXPECT_NE(inclui.Body.find("xmlns:NS2=\"urn:XWIntf\""), std::string::npos);
  ASSERT_EQ(inclui.Legs.size(), 3u);
  // Values carry a point although the separator is a comma while the request is built: the wire
  // format must not follow the local settings.
  const std::string legsText[3][3] = {{"1", "1.1.2.01", "150.25"}, {"-1", "3.1.1", "150.25"}, {"-1", "2.1.6.01", "0.1"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(inclui.Legs[i].Movimento, legsText[i][0]);
    EXPECT_EQ(inclui.Legs[i].CdConta, legsText[i][1]);
    EXPECT_EQ(inclui.Legs[i].Valor, legsText[i][2]);
    EXPECT_EQ(inclui.Legs[i].CdCentroRes, "CR01");
  }
  // The deletion has to name the number that the service returned for the posting.
  EXPECT_EQ(calls[3].Params.at("Seq"), std::to_string(numero));
  // The posting was deleted and the credential released, so the server must hold neither.
  EXPECT_TRUE(server.Lancamentos().empty());
  EXPECT_TRUE(server.CredenciaisAbertas().empty());
}

TEST(IXWClient, FailuresArriveAsTheClientsExceptions) {
  XWTestServer server;
  const String url = S(server.Url());
  // Skips the seven characters of the scheme and its slashes and stops at the next slash, which
  // leaves the host and port quoted by the timeout message.
  const std::string endereco = server.Url().substr(7, server.Url().find('/', 7) - 7);  // 127.0.0.1:<port>
  struct Case {
    const char* name;
    XWTestServer::Falha falha;
    std::string expected;
  } cases[] = {
      {"fault: its faultstring", XWTestServer::Falha::Fault, "ESoapFault: Conta 9.9 <inexistente> & \"FK_SDO_CON\""},
      {"dropped connection", XWTestServer::Falha::Drop, "EHttpError: Connection closed gracefully."},
      {"stalled answer", XWTestServer::Falha::Stall, "ENqSocketTimeout: Read timed out after 400 ms from " + endereco + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text matters only to the fault case, where the markup characters and quotes must arrive
    // unescaped; the other two kinds show the client's own messages.
    server.FalhaEm("Eco", c.falha, "Conta 9.9 <inexistente> & \"FK_SDO_CON\"");
    const TLimitesXW salvos = LimitesXW();
    if (c.falha == XWTestServer::Falha::Stall) {
      // The one case a wait ends: a short wait, and the whole call far beyond it, so that a
      // loaded machine slow to connect and send cannot reach the call's limit first. The
      // answered cases keep the long default waits.
      LimitesXW().TempoMs = 400;
      LimitesXW().FatorTempoTotal = 1000;
    }
    EXPECT_EQ(Failure([&] { ProxyIXW(url)->Eco(u"QPX"); }), c.expected);
    // Reached also after a failed call, because Failure catches the client's exception.
    LimitesXW() = salvos;
  }
  server.LimpaFalhas();
  // With the planned failures cleared, this fault is the server's own answer to a credential it
  // never issued.
  EXPECT_EQ(Failure([&] { ProxyIXW(url)->LiberaCredencial(u"nenhuma"); }), "ESoapFault: Credencial desconhecida");
  const int before = server.RequestCount();
  EXPECT_EQ(Failure([&] { ProxyIXW(url)->ObtemContas(u"c", u"*"); }),
            "ESoapError: IXW.ObtemContas is not supported by this client");
  // An operation the client does not support is refused before anything is sent, so the request
  // count stays the same.
  EXPECT_EQ(server.RequestCount(), before);
}

TEST(IXWClient, OnlyPlainHttpAddressesAreContacted) {
  XWTestServer server;
  const std::string url = server.Url();
  for (const std::string scheme : {"https", "ftp", "HTTPS"}) {
    SCOPED_TRACE(scheme);
    // Replaces the first four characters, "http", and keeps the host and port of the running
    // server. A client that ignored the scheme would therefore reach it and be noticed by the
    // count below.
    const String addr = S(scheme + url.substr(4));
    EXPECT_EQ(Failure([&] { ProxyIXW(addr)->Eco(u"QPX"); }),
              "ESoapError: Unsupported scheme in the service address: " + scheme + " (only http)");
  }
  EXPECT_EQ(server.RequestCount(), 0);
  // The scheme is compared without regard to case, so capitals are accepted.
  EXPECT_EQ(ProxyIXW(S("HTTP" + url.substr(4)))->Eco(u"ok"), u"ok");
}

TEST(IXWClient, AnswersAreReadWithinTheirLimits) {
  // 300 KiB against a limit of 64 KiB, which is the 65536 in the message. The envelope around it
  // is well formed, so size is the only ground for refusal.
  const std::string big(300 * 1024, 'x');
  HttpTestServer http([&](const HttpTestRequest&) {
    return HttpTestResponse::Text(200, "<E:Envelope xmlns:E=\"e\"><E:Body><R><return>" + big + "</return></R></E:Body></E:Envelope>");
  });
  LimitesCurtos limites(2000, 64 * 1024);
  EXPECT_EQ(Failure([&] { ProxyIXW(S(http.BaseURL() + "/soap"))->Eco(u"a"); }),
            "EHttpError: Response larger than 65536 bytes.");
}

TEST(IXWClient, ResponseReader) {
  // Each tag takes three characters. The error is expected at character 196, right after 65 tags
  // (195 characters), so the reader has to stop long before the 600th.
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "<a>";
  // Positions in the messages count from 1. The four opening tags before the text take 27
  // characters and the letter a is the 28th, so the bad character is at 29. The body with a NUL
  // gives its length, 61, because the literal would otherwise end at the NUL.
  struct Case {
    const char* name;
    std::string body;
    std::string expected;  // "return:<text>", "fault:<code>|<text>", or the error
  } cases[] = {
      {"return value, UTF-8 and entities",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"x\"><soap:Body><m:EcoResponse><return>"
       "a\xC3\xA7\xC3\xA3o &amp; &lt;b&gt;</return></m:EcoResponse></soap:Body></soap:Envelope>",
       "return:ação & <b>"},
      {"no declaration", "<Envelope><Body><R><return>1 &amp; 2</return></R></Body></Envelope>", "return:1 & 2"},
      {"response without result", "<S:Envelope><S:Body><NS1:LiberaCredencialResponse/></S:Body></S:Envelope>",
       "none"},
      {"fault", "<S:Envelope><S:Body><S:Fault><faultcode>S:Server</faultcode><faultstring>Sem acesso</faultstring>"
                "</S:Fault></S:Body></S:Envelope>",
       "fault:S:Server|Sem acesso"},
      {"character references, decimal and hexadecimal",
       "<Envelope><Body><R><return>&#65;&#x42;&#xe7;&#231;&#x1F600; &#38;amp;</return></R></Body></Envelope>",
       "return:ABçç\U0001F600 &amp;"},
      {"CDATA and text joined", "\xEF\xBB\xBF<Envelope><Body><R><return>a<![CDATA[<b>]]>c</return></R></Body></Envelope>",
       "return:a<b>c"},
      {"a reference to NUL", "<Envelope><Body><R><return>a&#0;b</return></R></Body></Envelope>",
       "Invalid SOAP response: XML error at character 29: an invalid character reference"},
      {"a reference to a control character", "<Envelope><Body><R><return>a&#x1;b</return></R></Body></Envelope>",
       "Invalid SOAP response: XML error at character 29: an invalid character reference"},
      {"NUL", std::string("<Envelope><Body><R><return>a\0b</return></R></Body></Envelope>", 61),
       "Invalid SOAP response: XML error at character 29: a character not allowed in XML"},
      {"not UTF-8", "<Envelope><Body><R><return>a\xE7\xE3o</return></R></Body></Envelope>", "Invalid SOAP response: not UTF-8"},
      {"a DTD is refused",
       "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Envelope><Body><R><return>&e;</return></R></Body>"
       "</Envelope>",
       "Invalid SOAP response: XML error at character 1: DTD is prohibited"},
      {"not an envelope", "<html><body>erro</body></html>", "Invalid SOAP response: no Envelope"},
      {"no body", "<Envelope><Header/></Envelope>", "Invalid SOAP response: no Body"},
      {"unclosed", "<Envelope><Body><R>", "Invalid SOAP response: XML error at character 20: the document ends inside an element"},
      {"nested too deep", deep, "Invalid SOAP response: XML error at character 196: the elements are nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got;
    try {
      const TSoapResponse r = ReadSoapResponse(c.body);
      // A fault is looked at first. An answer without a return element is not an error: it reads
      // as "none", which is what an operation without a result sends.
      got = r.Fault ? "fault:" + U8(r.FaultCode) + "|" + U8(r.FaultString)
                    : r.HasReturn ? "return:" + U8(r.Return) : "none";
    } catch (const ESoapError& e) {
      got = U8(e.Message());
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(IXWClient, ProxiesAndTheirAddresses) {
  EXPECT_EQ(EnderecoPadraoIXW(false), u"http://127.0.0.1:8082/cgi-bin/XWSvc.exe/soap/IXW");
  EXPECT_EQ(EnderecoPadraoIXW(true), u"http://127.0.0.1:8082/cgi-bin/XWSvc.exe/wsdl/IXW");

  IPtr<THTTPRIOQP> dado(new THTTPRIOQP);
  // With the first argument true, the default address goes to WSDLLocation together with the
  // service and port names, and URL stays empty. With false it goes to URL. The proxy passed in is
  // the one that gets configured.
  IPtr<IXW> xw = GetIXW(true, u"", dado.get());
  EXPECT_EQ(dado->WSDLLocation, EnderecoPadraoIXW(true));
  EXPECT_EQ(dado->Service, u"IXWservice");
  EXPECT_EQ(dado->Port, u"IXWPort");
  EXPECT_TRUE(dado->URL.empty());
  IPtr<IXW> padrao = GetIXW(false);
  EXPECT_EQ(dynamic_cast<THTTPRIOQP*>(padrao.get())->URL, EnderecoPadraoIXW(false));

  // Each ProxyIXW makes a new proxy; the unit holds it until the next call.
  IPtr<IXW> primeiro = ProxyIXW(u"http://127.0.0.1:1/a");
  auto* rio = dynamic_cast<THTTPRIOQP*>(primeiro.get());
  // The lines below use the pointer, so a failed cast must end the test here. It is a plain
  // pointer and does not count as a reference.
  ASSERT_NE(rio, nullptr);
  EXPECT_EQ(rio->URL, u"http://127.0.0.1:1/a");
  // One reference is held by primeiro and one by the unit.
  EXPECT_EQ(rio->RefCount(), 2);
  IPtr<IXW> segundo = ProxyIXW(u"http://127.0.0.1:1/b");
  EXPECT_NE(segundo.get(), primeiro.get());
  // The second call replaced the proxy held by the unit, so only primeiro still keeps the first
  // one alive.
  EXPECT_EQ(rio->RefCount(), 1);
  LiberaProxyIXW();
  // Releasing the unit's hold leaves segundo as sole owner; a proxy in use by a caller outlives
  // the release.
  EXPECT_EQ(dynamic_cast<THTTPRIOQP*>(segundo.get())->RefCount(), 1);
}
