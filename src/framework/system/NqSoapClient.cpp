/*
 * Builds SOAP request envelopes, posts them over HTTP and reads the answers back. A request
 * gathers its parameters as finished XML text in call order, and nothing is wrapped into an
 * envelope until the client asks for it. The client lets its hook see the envelope, posts it and
 * hands the answer to the reader, which reports a fault as plain data; only the client turns that
 * into an exception. Values are escaped on their way in, while element and type names are written
 * as given and must already be valid XML names.
 */
#include "framework/system/NqSoapClient.h"

#include <cstdio>
#include <cstdlib>

#include "framework/system/FiscalXml.h"
#include "framework/system/NqHttpClient.h"
#include "framework/system/NqSocket.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

namespace {

constexpr const char* kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
constexpr const char* kEnvelopeClose = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

[[noreturn]] void Invalid(StringView why) { throw ESoapError(u"Invalid SOAP response: " + String(why)); }

// The name after the namespace prefix.
StringView LocalName(StringView tag) {
  // The last colon counts: "SOAP-ENV:Body" gives "Body", and a name without a colon comes back
  // whole.
  const std::size_t colon = tag.rfind(u':');
  return colon == StringView::npos ? tag : tag.substr(colon + 1);
}

// Returns the first match among the direct children, whatever its prefix. The document keeps
// ownership, so the pointer is good only while the tree lives.
const TFiscalXmlNode* ChildByLocalName(const TFiscalXmlNode* node, StringView name) {
  for (const auto& child : node->ChildNodes())
    if (child->NodeType() == TFiscalXmlNodeType::Element && SameText(LocalName(child->NodeName()), name))
      return child.get();
  return nullptr;
}

// Skips nodes that are not elements, such as text between tags, so an indented answer reads like a
// compact one.
const TFiscalXmlNode* FirstElement(const TFiscalXmlNode* node) {
  for (const auto& child : node->ChildNodes())
    if (child->NodeType() == TFiscalXmlNodeType::Element) return child.get();
  return nullptr;
}

// The element's own texts joined (CDATA sections are texts of their own).
String NodeText(const TFiscalXmlNode& node) {
  // Only direct text children count; text inside nested elements is left out, and an element
  // without text gives "".
  String text;
  for (const auto& child : node.ChildNodes())
    if (child->NodeType() == TFiscalXmlNodeType::Text) text += child->NodeValue();
  return text;
}

}  // namespace

RawByteString SoapXmlText(StringView Text) {
  // The whole text is checked before any output is built. A surrogate is accepted only as half of
  // a pair: D83D followed by DE00 passes, D83D followed by "A" raises.
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    bool loneSurrogate = false;
    if (c >= 0xD800 && c <= 0xDBFF)
      loneSurrogate = i + 1 >= Text.size() || Text[i + 1] < 0xDC00 || Text[i + 1] > 0xDFFF;
    else if (c >= 0xDC00 && c <= 0xDFFF)
      loneSurrogate = i == 0 || Text[i - 1] < 0xD800 || Text[i - 1] > 0xDBFF;
    if (control || loneSurrogate || c == 0xFFFE || c == 0xFFFF)
      throw ESoapError(u"Character not allowed in XML: #" + IntToStr(static_cast<int>(c)));
  }
  RawByteString out;
  // Escaping byte by byte works on UTF-8 because every byte of a multi-byte character is 0x80 or
  // above and so matches none of the ASCII cases.
  for (const char b : StringToUtf8(Text)) {
    switch (b) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\r': out += "&#13;"; break;  // kept through the receiver's line-end normalisation
      default: out += b;
    }
  }
  return out;
}

// ---------------------------------------------------------------- request

TSoapRpcRequest::TSoapRpcRequest(StringView OperationNamespace, StringView Operation, StringView TypesNamespace)
    : fOperation(Operation) {
  // The tag is complete here, but its closing counterpart is added only by Envelope. Arrays and
  // their items refer to the NS2 prefix, so a request that uses them needs a TypesNamespace.
  fOpening = "<NS1:" + StringToUtf8(Operation) + " xmlns:NS1=\"" + SoapXmlText(OperationNamespace) + "\"";
  if (!TypesNamespace.empty()) fOpening += " xmlns:NS2=\"" + SoapXmlText(TypesNamespace) + "\"";
  fOpening += ">";
}

void TSoapRpcRequest::Element(StringView Name, StringView XsdType, StringView Text) {
  // Only Text is escaped; Name and XsdType go into the tag unchanged.
  const std::string name = StringToUtf8(Name);
  fParams += "<" + name + " xsi:type=\"" + StringToUtf8(XsdType) + "\">" + SoapXmlText(Text) + "</" + name + ">";
}

void TSoapRpcRequest::AddString(StringView Name, StringView Value) { Element(Name, u"xsd:string", Value); }

void TSoapRpcRequest::AddInteger(StringView Name, std::int32_t Value) { Element(Name, u"xsd:int", IntToStr(Value)); }

void TSoapRpcRequest::AddBoolean(StringView Name, bool Value) {
  Element(Name, u"xsd:boolean", Value ? u"true" : u"false");
}

void TSoapRpcRequest::AddDouble(StringView Name, double Value) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = u',';  // FloatToStr writes none
  String text = FloatToStr(Value, fs);
  // XML Schema spells this value "NaN", and its spelling is case-sensitive.
  if (text == u"NAN") text = u"NaN";
  Element(Name, u"xsd:double", text);
}

void TSoapRpcRequest::AddDateTime(StringView Name, TDateTime Local, int UTCOffsetMinutes) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(Local, y, mo, d, h, mi, s, ms);
  // The sign is printed separately from the magnitude, so offsets under an hour keep it: -30 gives
  // "-00:30" and -210 gives "-03:30". Local itself is not shifted.
  const int offset = UTCOffsetMinutes < 0 ? -UTCOffsetMinutes : UTCOffsetMinutes;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", y, mo, d, h, mi, s, ms,
                UTCOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  Element(Name, u"xsd:dateTime", Utf8ToString(text));
}

// Count is copied into the arrayType, as in "NS2:TItem[3]", and has to equal the number of items
// that follow.
void TSoapRpcRequest::BeginArray(StringView Name, StringView ItemType, int Count) {
  // Remembered for BeginItem. There is one slot, so arrays cannot be nested.
  fItemType = String(ItemType);
  fParams += "<" + StringToUtf8(Name) + " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:" +
             StringToUtf8(ItemType) + "[" + std::to_string(Count) + "]\">";
}

void TSoapRpcRequest::BeginItem() { fParams += "<item xsi:type=\"NS2:" + StringToUtf8(fItemType) + "\">"; }

void TSoapRpcRequest::EndItem() { fParams += "</item>"; }

// Needs a preceding BeginArray. The searched marker cannot come from a value, since SoapXmlText
// turns its quotes into &quot;. For "<Items xsi:type=..." the text between "<" and the marker is
// "Items", which becomes "</Items>".
void TSoapRpcRequest::EndArray() {
  // The array's name is the last element opened at this level: close it by scanning back.
  const std::size_t open = fParams.rfind(" xsi:type=\"SOAP-ENC:Array\"");
  const std::size_t start = fParams.rfind('<', open);
  fParams += "</" + fParams.substr(start + 1, open - start - 1) + ">";
}

// Assembles a new text each time and changes nothing, so one request can be posted repeatedly.
RawByteString TSoapRpcRequest::Envelope() const {
  return kEnvelopeOpen + fOpening + fParams + "</NS1:" + StringToUtf8(fOperation) + ">" + kEnvelopeClose;
}

// ---------------------------------------------------------------- response

TSoapResponse ReadSoapResponse(const RawByteString& Body) {
  const String text = Utf8ToString(Body);
  // Only well-formed UTF-8 comes back unchanged.
  if (StringToUtf8(text) != Body) Invalid(u"not UTF-8");
  TFiscalXmlDocument doc;
  try {
    doc.LoadFromText(text, true);
  } catch (const Exception& e) {
    // Parser errors are converted because Call recognises an unreadable error answer by
    // ESoapError.
    Invalid(e.Message());
  }
  const TFiscalXmlNode* envelope = doc.DocumentElement();
  if (envelope == nullptr || !SameText(LocalName(envelope->NodeName()), u"Envelope")) Invalid(u"no Envelope");
  const TFiscalXmlNode* body = ChildByLocalName(envelope, u"Body");
  if (body == nullptr) Invalid(u"no Body");
  const TFiscalXmlNode* first = FirstElement(body);
  if (first == nullptr) Invalid(u"empty Body");

  TSoapResponse response;
  if (SameText(LocalName(first->NodeName()), u"Fault")) {
    response.Fault = true;
    // A missing faultcode or faultstring leaves its field empty; Fault alone tells that the call
    // failed.
    if (const TFiscalXmlNode* code = ChildByLocalName(first, u"faultcode")) response.FaultCode = NodeText(*code);
    if (const TFiscalXmlNode* fault = ChildByLocalName(first, u"faultstring")) response.FaultString = NodeText(*fault);
    return response;
  }
  // The result is taken by position, not by name. HasReturn separates an empty return value from
  // an operation that returned no element at all.
  if (const TFiscalXmlNode* result = FirstElement(first)) {
    response.HasReturn = true;
    response.Return = NodeText(*result);
  }
  return response;
}

// ---------------------------------------------------------------- client

TSoapResponse TSoapClient::Call(StringView Url, StringView Action, const TSoapRpcRequest& Request) {
  // An address without "://" leaves the scheme empty and is refused as "(none)".
  const std::size_t sep = Url.find(u"://");
  const String scheme = sep == StringView::npos ? String() : String(Url.substr(0, sep));
  if (!SameText(scheme, u"http"))
    throw ESoapError(u"Unsupported scheme in the service address: " + (scheme.empty() ? u"(none)" : scheme) +
                     u" (only http)");

  // The stream is filled before the hook runs and read again when posting, so what is sent is the
  // content the hook leaves behind.
  TStringStream request(Request.Envelope());
  if (OnBeforeExecute) OnBeforeExecute(Request.Operation(), request);

  // The HTTP client lives for this call only, so changed limits apply from the next call; just the
  // Connections object can carry anything over.
  THttpClient http;
  http.ReadTimeout = TimeoutMs;
  http.CallTimeout = CallTimeoutMs;
  http.Connections = Connections;
  http.MaxResponseBytes = MaxResponseBytes;
  http.HandleRedirects = false;  // an envelope goes only to the address given
  http.ContentType = "text/xml; charset=utf-8";
  http.CustomHeaders = {{"SOAPAction", "\"" + StringToUtf8(Action) + "\""}};
  TStringStream answer;
  RawByteString body;
  try {
    http.Post(Url, request.DataString(), answer);
    body = answer.DataString();
  } catch (ENqCallTimeout& e) {
    // The message is changed on the caught object itself, and the bare throw passes that same
    // object on with its type intact.
    e.SetMessage(e.Message() + u" (" + Request.Operation() + u")");
    throw;
  } catch (const EHttpProtocolError& e) {
    // A fault travels in an error answer (500); anything else stays the HTTP failure.
    TSoapResponse fault;
    // If the body is no SOAP answer, the HTTP failure must win. Inside the inner handler a bare
    // throw would raise the parsing error instead, hence the explicit "throw e"; after that
    // handler a bare throw means the HTTP failure again.
    try {
      fault = ReadSoapResponse(e.Body());
    } catch (const ESoapError&) {
      throw e;
    }
    if (!fault.Fault) throw;
    throw ESoapFault(fault.FaultCode, fault.FaultString);
  }
  // A fault can also arrive with a success status, so it is checked here as well.
  TSoapResponse response = ReadSoapResponse(body);
  if (response.Fault) throw ESoapFault(response.FaultCode, response.FaultString);
  return response;
}
