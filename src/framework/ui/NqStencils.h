#pragma once
// The check that a program was built for this version of the form framework (6.45).

// The pair given to the last CheckStencilsVersion call (0 and 0 until then).
extern int StencilsVersionMajor;
extern int StencilsVersionMinor;

// Shows the plain message box (through the presenter) naming both versions when major.minor is not 6.45; stores the pair. Never
// raises.
void CheckStencilsVersion(int major, int minor);
