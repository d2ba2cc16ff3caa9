#pragma once
// The internet link: a component holding the proxy and time-out settings, offering GET and
// multipart POST with progress, proxy-login and opened-URL events. Each transfer runs in a
// short-lived TNqInternetSession. A transfer may run on any thread; its events run on the main
// thread (Synchronize), so they may touch the user interface. Transfers of one link do not
// overlap.
#include <functional>
#include <memory>

#include "framework/system/NqHttpClient.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"

class TStream;
class TNqInternetLink;
class TNqInternetSession;

enum TNqInternetDownloadState { dsStarting, dsTransfering, dsDone };

// dsStarting with the expected byte count (0 when unknown), dsTransfering with the bytes so
// far, dsDone with 0.
using TNqInternetProgressEvent =
    std::function<void(TNqInternetSession* Sender, TNqInternetDownloadState State, int Value)>;
// Asked when the proxy wants credentials; setting Handled repeats the request with them.
using TNqInternetLoginEvent =
    std::function<void(TNqInternetLink* Sender, String& UserName, String& Password, bool& Handled)>;
using TNqInternetOpenURLEvent = std::function<void(TNqInternetLink* Sender, const String& URL)>;

// A failed GET; the message is the underlying error's.
DARUZ_DECLARE_EXCEPTION(ENqInternetException, Exception);

class TNqInternetLink : public TComponent {
 public:
  DARUZ_CLASS_NAME(TNqInternetLink)
  explicit TNqInternetLink(TComponent* aOwner);

  bool Active() const { return fActive; }
  void SetActive(bool Value) { fActive = Value; }
  // Empty: no proxy.
  const String& ProxyServer() const { return fProxyServer; }
  void SetProxyServer(const String& Value) { fProxyServer = Value; }
  int ProxyPort() const { return fProxyPort; }
  void SetProxyPort(int Value) { fProxyPort = Value; }
  // Proxy credentials: sent only to the proxy. Never written to logs or messages.
  const String& UserName() const { return fUserName; }
  void SetUserName(const String& Value) { fUserName = Value; }
  const String& Password() const { return fPassword; }
  void SetPassword(const String& Value) { fPassword = Value; }
  int DefaultPort() const { return fDefaultPort; }
  void SetDefaultPort(int Value) { fDefaultPort = Value; }
  // Milliseconds each wait for the server may take (connecting, sending, each read).
  int TimeOut() const { return fTimeOut; }
  void SetTimeOut(int Value) { fTimeOut = Value; }
  // Milliseconds a whole transfer may take; 0 (the default): three times TimeOut. Past it the
  // transfer fails with ENqCallTimeout naming the address.
  int CallTimeOut() const { return fCallTimeOut; }
  void SetCallTimeOut(int Value) { fCallTimeOut = Value; }
  // Stored only: no transfer reads them.
  int SMTPPort() const { return fSMTPPort; }
  void SetSMTPPort(int Value) { fSMTPPort = Value; }
  const String& SMTPServer() const { return fSMTPServer; }
  void SetSMTPServer(const String& Value) { fSMTPServer = Value; }
  const String& UserNameSMTP() const { return fUserNameSMTP; }
  void SetUserNameSMTP(const String& Value) { fUserNameSMTP = Value; }
  const String& PasswordSMTP() const { return fPasswordSMTP; }
  void SetPasswordSMTP(const String& Value) { fPasswordSMTP = Value; }
  bool RequiresSSL() const { return fRequiresSSL; }
  void SetRequiresSSL(bool Value) { fRequiresSSL = Value; }
  const String& SenderName() const { return fSenderName; }
  void SetSenderName(const String& Value) { fSenderName = Value; }
  const String& SenderAddress() const { return fSenderAddress; }
  void SetSenderAddress(const String& Value) { fSenderAddress = Value; }

  TNqInternetLoginEvent OnLogin;
  TNqInternetProgressEvent OnProgress;
  TNqInternetOpenURLEvent OnOpenURL;

  // Fetches URL into Dest at its position. Any failure raises ENqInternetException with the
  // failure's message. Display describes the transfer to OnProgress (the URL when empty).
  void Get(const String& URL, TStream& Dest, const String& Display);
  // The body read as Windows-1252 text.
  String Get(const String& URL, const String& Display);
  // Posts the form and writes the answer's body into Dest. Failures pass unchanged (the HTTP
  // client's EHttpError, EHttpProtocolError, ENqSocketError, ...).
  void Post(const String& URL, const THttpMultipartForm& Source, TStream& Dest, const String& Display);
  String Post(const String& URL, const THttpMultipartForm& Source, const String& Display);

 private:
  friend class TNqInternetSession;
  void Transfer(const String& URL, const THttpMultipartForm* Source, TStream& Dest, const String& Display);

  bool fActive = true;
  String fProxyServer;
  int fProxyPort = 8080;
  String fUserName;
  String fPassword;
  int fDefaultPort = 80;
  int fTimeOut = 5000;
  int fCallTimeOut = 0;
  int fSMTPPort = 25;
  String fSMTPServer;
  String fUserNameSMTP;
  String fPasswordSMTP;
  bool fRequiresSSL = false;
  String fSenderName;
  String fSenderAddress;
};

class TNqInternetSession : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqInternetSession)
  // InternetLink is not owned.
  explicit TNqInternetSession(TNqInternetLink* InternetLink) : fInternetLink(InternetLink) {}
  ~TNqInternetSession() override;

  TNqInternetLink* InternetLink() const { return fInternetLink; }
  const String& Display() const { return fDisplay; }
  void SetDisplay(const String& Value) { fDisplay = Value; }
  // The session's HTTP client, created and wired to the link's events on first use; every
  // call takes the link's proxy and time-out settings again.
  THttpClient& PrepareHttp();

 private:
  TNqInternetLink* fInternetLink;
  std::unique_ptr<THttpClient> fIdHttp;
  String fDisplay;
};
