#pragma once
// The receivables library's part of the facade: its entity modules as the creators of the
// facade's factory operations (VtFactories.h).

// Registers the creators of GetContasaReceber, GetBaixaVencimentoaReceber,
// GetBaixaVencimentoChequeaReceber, GetBaixaVencimentoCartaoaReceber, GetLancamento,
// GetRateioLancamento, GetAgenteCobrador and GetCliente, and the renegotiation behind
// RenegociarCRE. Called explicitly by the library's load step and by tests before they create
// facades; calling it again changes nothing.
void RegisterReceivablesModules();
