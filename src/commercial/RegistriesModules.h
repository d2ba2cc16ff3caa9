#pragma once
// The creators of the commercial registries' modules (products, services, result centres,
// revenue/expense classes, municipalities, carriers, suppliers, payment terms with their
// instalments, sellers, customer advances), each owned by the facade that asks for it.
// RegisterCommercialModules puts them into the facade's service table.
struct TFacadeServices;

// Fills the registries' slots of Services.
void AddRegistryFactories(TFacadeServices& Services);
