#pragma once
// The listening socket of the loopback test servers: 127.0.0.1 only, on a port the system picks.

// Returns the listening socket and sets port; raises std::runtime_error "<who>: cannot listen on
// 127.0.0.1" on failure. A port other than 0 asks for that port (free again while connections of
// an earlier run linger in TIME_WAIT).
int ListenOnLoopback(int backlog, int& port, const char* who, int fixedPort = 0);
