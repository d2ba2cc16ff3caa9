#pragma once
// The payables library's part of the facade: its entity modules as the creators of the facade's
// factory operations (VtFactories.h).

// Registers the creators of GetContasaPagar, GetVencimentosaPagar, GetDespesasaPagar,
// GetDocContasaPagar and GetBaixaVencimentoaPagar. The three child modules created so have the
// facade as owner: their operations that need the payable raise EInvalidCast, and their cached
// rows reach the database only through a payable's save. Called explicitly by the library's load
// step and by tests before they create facades; calling it again changes nothing.
void RegisterPayablesModules();
