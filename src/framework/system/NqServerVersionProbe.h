#pragma once
// The version of the Firebird server behind a database URL, asked over the Firebird remote
// protocol (connect, service attach, service information).
#include "platform/Types.h"

// The user the probe signs in with at the server's service manager (the caller's own; the probe
// has none of its own). Only the first 8 characters of the password count (the protocol's legacy
// encrypted form). Never written to logs or messages.
struct ProbeCredentials {
  String user;
  String password;
};

// Asks the Firebird server at host:port for its version and implementation texts (connect,
// service attach with the given credentials, service information). False with both texts
// empty on any failure: refused or silent connection, early close, refused attach,
// unexpected answer. Never raises; each network step waits at most the probe timeout (host
// name resolution excepted). Safe across threads.
bool QueryServerVersion(StringView host, int port, const ProbeCredentials& credentials, String& version,
                        String& implementation);
// The version text, or version + " - " + implementation; "" on failure. Never raises.
String GetServerVersionDescription(StringView host, int port, bool withImplementation,
                                   const ProbeCredentials& credentials);
// GetServerVersionDescription of the URL's host and port, without implementation; "" on
// failure, an unusable port included. Never raises.
String GetServerVersionText(StringView url, const ProbeCredentials& credentials);
// How long each network step of the probe (connect, send, receive) may wait, in
// milliseconds; 5000 by default. Values below 1 count as 1.
void SetFirebirdProbeTimeout(int milliseconds);
int FirebirdProbeTimeout();
