#pragma once
// The shared library libdaruz.so: its one export, GetFinanceiro (daruz/IntfFinanceiro.h), and the
// steps run when the library is loaded and unloaded.

// Start-up, in the order of the units: the form-resource loader (the table appended to the
// running program, if any); the database factory; the message hook, system folders
// and "/log" switch; the message boxes; the facade's process-wide state and the version checks;
// the holidays; the business and document libraries' services in the facade's table
// (RegisterReceivablesModules, RegisterCommercialModules, ...); the report engine and the
// published properties its formulas read; the municipality table of the invoice
// printouts; the preview window's calculator (F11).
void DaruzLibraryLoad();
// The unload steps, the other way round. Facades are never freed: they live until the process
// ends.
void DaruzLibraryUnload();
