/*
 * Carries out GET and multipart POST transfers for a link. Every public call ends in Transfer,
 * which announces the URL, builds a session for this one transfer and lets the session's HTTP
 * client write the answer into the caller's stream. PrepareHttp ties the client's callbacks to the
 * link's handlers and copies its settings. Handlers are reached through Synchronize with data
 * captured by reference, so the code relies on each handler having finished when Synchronize
 * returns.
 */
#include "framework/system/NqInternet.h"

#include <algorithm>
#include <climits>

#include "platform/Streams.h"
#include "platform/Threads.h"

namespace {

// The progress event takes an int, so larger counts stick at the top: 3,000,000,000 bytes are
// reported as 2,147,483,647.
int ProgressValue(std::int64_t bytes) { return static_cast<int>(std::clamp<std::int64_t>(bytes, 0, INT_MAX)); }

}  // namespace

TNqInternetLink::TNqInternetLink(TComponent* aOwner) : TComponent(aOwner) {}

void TNqInternetLink::Transfer(const String& URL, const THttpMultipartForm* Source, TStream& Dest,
                               const String& Display) {
  if (OnOpenURL) Synchronize([&] { OnOpenURL(this, URL); });
  TNqInternetSession session(this);
  session.SetDisplay(Display.empty() ? URL : Display);
  THttpClient& http = session.PrepareHttp();
  if (Source) http.Post(URL, *Source, Dest);
  else http.Get(URL, Dest);
}

void TNqInternetLink::Get(const String& URL, TStream& Dest, const String& Display) {
  try {
    Transfer(URL, nullptr, Dest, Display);
  } catch (const std::exception& e) {
    // Only the message is carried over: an HTTP error's status code and body do not reach the
    // caller, whereas Post lets the original exception through.
    throw ENqInternetException(ExceptionMessage(e));
  }
}

String TNqInternetLink::Get(const String& URL, const String& Display) {
  TStringStream body;
  Get(URL, body, Display);
  // One character per byte, which is the form TNqJSON::ParseText turns back into bytes before it
  // decodes UTF-8.
  return Win1252ToString(body.DataString());
}

void TNqInternetLink::Post(const String& URL, const THttpMultipartForm& Source, TStream& Dest,
                           const String& Display) {
  Transfer(URL, &Source, Dest, Display);
}

String TNqInternetLink::Post(const String& URL, const THttpMultipartForm& Source, const String& Display) {
  TStringStream body;
  Post(URL, Source, body, Display);
  return Win1252ToString(body.DataString());
}

TNqInternetSession::~TNqInternetSession() = default;

THttpClient& TNqInternetSession::PrepareHttp() {
  TNqInternetLink* link = fInternetLink;
  if (!fIdHttp) {
    fIdHttp = std::make_unique<THttpClient>();
    const auto report = [this, link](TNqInternetDownloadState state, int value) {
      if (link->OnProgress) Synchronize([&] { link->OnProgress(this, state, value); });
    };
    fIdHttp->OnWorkBegin = [report](std::int64_t expected) { report(dsStarting, ProgressValue(expected)); };
    fIdHttp->OnWork = [report](std::int64_t received) { report(dsTransfering, ProgressValue(received)); };
    fIdHttp->OnWorkEnd = [report] { report(dsDone, 0); };
    fIdHttp->OnProxyAuthorization = [link](String& userName, String& password) {
      if (!link->OnLogin) return false;
      bool handled = false;
      Synchronize([&] {
        // The handler starts from blank fields. What it fills in goes to the client, not into the
        // link's settings.
        userName.clear();
        password.clear();
        link->OnLogin(link, userName, password, handled);
      });
      return handled;
    };
  }
  fIdHttp->HandleRedirects = true;
  fIdHttp->ProxyParams.BasicAuthentication = true;
  fIdHttp->ProxyParams.ProxyServer = link->ProxyServer();
  fIdHttp->ProxyParams.ProxyPort = link->ProxyPort();
  fIdHttp->ProxyParams.ProxyUsername = link->UserName();
  fIdHttp->ProxyParams.ProxyPassword = link->Password();
  fIdHttp->ReadTimeout = link->TimeOut();
  fIdHttp->CallTimeout = link->CallTimeOut();  // 0: the client's default, three times TimeOut
  return *fIdHttp;
}
