#pragma once
// A small SOAP 1.1 client for RPC-style calls with encoded parameters, over THttpClient (plain
// "http" only). Requests and answers are UTF-8.
//
// TSoapRpcRequest writes one call's envelope; ReadSoapResponse reads an answer; TSoapClient posts
// an envelope with its SOAPAction and turns a fault into ESoapFault. Answers are read as XML 1.0
// within the client's size cap: UTF-8, the five predefined entities and decimal and hexadecimal
// character references decoded; a DTD, NUL and every other character (or reference to one)
// outside XML's range refused; nothing external loaded; nesting capped. One object is used by
// one thread at a time.
#include <cstdint>
#include <functional>

#include "platform/Exceptions.h"
#include "platform/Types.h"

class TStream;
class THttpConnections;

// A malformed answer or an address the client does not speak to.
DARUZ_DECLARE_EXCEPTION(ESoapError, Exception);
// The service's fault: the message is its faultstring.
class ESoapFault : public ESoapError {
 public:
  ESoapFault(const String& faultCode, const String& faultString) : ESoapError(faultString), fFaultCode(faultCode) {}
  String ClassName() const override { return u"ESoapFault"; }
  const String& FaultCode() const { return fFaultCode; }

 private:
  String fFaultCode;
};

// The envelope of one RPC call: the operation's element in namespace OperationNamespace (prefix
// "NS1"), the data classes in TypesNamespace (prefix "NS2"), each parameter an element with its
// xsi:type. Texts are escaped; characters XML cannot carry (controls other than tab, LF, CR,
// and lone surrogates) are refused with ESoapError.
class TSoapRpcRequest {
 public:
  TSoapRpcRequest(StringView OperationNamespace, StringView Operation, StringView TypesNamespace = u"");

  void AddString(StringView Name, StringView Value);
  void AddInteger(StringView Name, std::int32_t Value);
  void AddBoolean(StringView Name, bool Value);
  // "." as decimal separator whatever the process's format settings; 15 significant digits.
  void AddDouble(StringView Name, double Value);
  // An xsd:dateTime: local date and time (days since 1899-12-30) with its offset from UTC in
  // minutes east, as "yyyy-mm-ddThh:nn:ss.zzz+hh:mm".
  void AddDateTime(StringView Name, TDateTime Local, int UTCOffsetMinutes);
  // An encoded array of Count structures of type ItemType (in TypesNamespace): BeginArray, then
  // for each element BeginItem, its members (the Add functions above), EndItem; then EndArray.
  void BeginArray(StringView Name, StringView ItemType, int Count);
  void BeginItem();
  void EndItem();
  void EndArray();

  const String& Operation() const { return fOperation; }
  // The whole envelope as UTF-8.
  RawByteString Envelope() const;

 private:
  void Element(StringView Name, StringView XsdType, StringView Text);

  String fOperation;
  std::string fOpening;  // the operation's opening tag
  std::string fParams;
  String fItemType;
};

// What an answer holds: a fault, or the operation's response with its return value (the text
// of the response element's first child; none for an operation without result).
struct TSoapResponse {
  bool Fault = false;
  String FaultCode;
  String FaultString;
  bool HasReturn = false;
  String Return;
};

// Reads an answer (UTF-8; an envelope in any namespace prefixes). Raises ESoapError
// "Invalid SOAP response: ..." when it is not UTF-8, not well-formed XML or not an envelope
// with a body.
TSoapResponse ReadSoapResponse(const RawByteString& Body);

// Escapes & < > " ' and refuses what XML cannot carry (see TSoapRpcRequest); UTF-8 result.
RawByteString SoapXmlText(StringView Text);

class TSoapClient {
 public:
  int TimeoutMs = 30000;                         // each wait: connect, send, every read
  int CallTimeoutMs = 0;                         // the whole call; 0: three times TimeoutMs
  std::int64_t MaxResponseBytes = 1024 * 1024;  // body of the answer
  // Connections kept open between calls (not owned); none: one connection per call.
  THttpConnections* Connections = nullptr;
  // Runs before each request is sent, with the operation's name and the envelope.
  std::function<void(const String& MethodName, TStream& SOAPRequest)> OnBeforeExecute;

  // Posts the envelope to Url with SOAPAction Action (quoted) and reads the answer. Raises
  // ESoapError "Unsupported scheme in the service address: <scheme> (only http)" for an address
  // whose scheme is not "http" before anything is connected; ESoapFault for a fault (also in an
  // HTTP error answer); ENqCallTimeout "No complete answer from <address> within <n> ms.
  // (<operation>)" past the whole call's limit; EHttpError, ENqSocketError or ESoapError for other
  // transport failures.
  TSoapResponse Call(StringView Url, StringView Action, const TSoapRpcRequest& Request);
};
