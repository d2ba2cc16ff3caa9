#pragma once
// The commercial library's part of the facade: the stock-centre module, the stock documents
// (issues, entries, transfers, purchase and sales returns, requisitions, with their items
// modules), the incoming and outgoing invoices and the warehouse object as the creators of the facade's factory operations
// (VtFactories.h), and the warehouse object behind the balances of the collection data
// (VtColetas.h).

// Registers the creators of GetCentrosEstoque, the stock documents' operations, GetNotasFiscaisEntrada and
// GetAlmoxarifado (bound to the company the facade has selected at the call), those of the
// registries (RegistriesModules.h) and the collection data's warehouse. Called explicitly by the
// library's load step and by tests before they create facades; calling it again changes nothing.
void RegisterCommercialModules();
