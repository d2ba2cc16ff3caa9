#pragma once
// The version of the Firebird server behind a database URL, asked over the Firebird remote
// protocol (connect, service attach, service information).
#include "platform/Types.h"

// Asks the Firebird server at host:port for its version and implementation texts (connect,
// service attach with the probe credentials, service information). False with both texts
// empty on any failure: refused or silent connection, early close, refused attach,
// unexpected answer. Never raises; each network step waits at most the probe timeout (host
// name resolution excepted).
bool QueryServerVersion(StringView host, int port, String& version, String& implementation);
// The version text, or version + " - " + implementation; "" on failure. Never raises.
String GetServerVersionDescription(StringView host, int port, bool withImplementation);
// GetServerVersionDescription of the URL's host and port, without implementation; "" on
// failure, an unusable port included. Never raises.
String GetServerVersionText(StringView url);

// Credentials the probe sends with the service attach: process-wide, by default the server's
// stock administrator ("sysdba" and its default password). Only the first 8 characters of the
// password count (the protocol's legacy encrypted form). Never written to logs or messages.
// Safe across threads.
void SetFirebirdProbeCredentials(StringView user, StringView password);
// Back to the default credentials.
void ResetFirebirdProbeCredentials();
// How long each network step of the probe (connect, send, receive) may wait, in
// milliseconds; 5000 by default. Values below 1 count as 1.
void SetFirebirdProbeTimeout(int milliseconds);
int FirebirdProbeTimeout();
