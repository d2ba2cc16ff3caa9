#pragma once
// The slip request: a list of receivable instalments (or, for an empty list, every open
// instalment of the issue period) laid out by the slip form and returned as one PDF packed into
// a string (the facade's GetBoletoPDFStream). Runs on the calling thread's current connection
// for the session's company.
#include <cstdint>
#include <vector>

#include "platform/Types.h"

class TStrings;

// Lines "CRE;SEQ[;key=value...]" (keys DataVencimento, PercentualJurosMensal, PercentualMulta).
// Success: Retorno := N ":" and the N PDF bytes packed two to a character, result N. A failed
// rendering (the PDF writer, or an error that ended the report's preparation: a slip code that
// cannot be built, the numbering audit, a database error) gives Retorno := "@ERRO:" + its
// message and the text's length as result; no audit row is kept then (slip numbers drawn
// before stay). The size of the list is the caller's to check (the facade's BoletoPDFStream
// refuses more than MaxLinhasBoletos lines before calling). Raises EExpected, before anything
// is stored, for an interest or fine percentage (Juros, Multa, or of a line) below zero or not
// finite; "Não há boletos a serem impressos a partir desses filtros." for no slip; a stored
// layout that cannot be applied and database errors while the selection is stored or the slips
// are numbered are raised too. The selection rows in MVDR are removed in every case, and the
// audit rows' transaction ends whatever leaves the call.
std::int32_t GerarBoletosPDF(const String& EMP, const std::vector<String>& ListaBOL, String& Retorno,
                             TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros, double Multa);

// The slip layout (DRV class 7) named for the company and the establishment of receivable CRE
// by the list file "DriversRelatoriosDaRuz.txt" beside the library, its image paths moved into
// the library's "Arquivos" folder; "" when none applies.
void CarregarDriverBoleto(const String& CRE, String& Layout);
// Each text between "<filename>" and the next "</filename>" replaced by the same base name
// inside Folder ("\" written as "&#92;"). A name holding ".." becomes empty.
void AjustarCaminhosImagens(const String& Text, const String& Folder, String& Result);
// Stores the rows of a slip selection (values in the order of Fields) under a new selection
// number from the generator GEN_MVDR_ID, through one prepared INSERT with bound values; 0 (and
// nothing stored) for no rows. Table, IdColumn and Fields must be identifiers (EExpected).
int InserirSelecao(const String& Table, const String& IdColumn, const std::vector<String>& Fields,
                   const std::vector<std::vector<String>>& Rows);
// Deletes the rows of selection Id (and of Company, when not blank).
void ExcluirSelecao(const String& Company, const String& Table, const String& IdColumn, int Id);

// Registers GerarBoletosPDF as the facade's slip generator; the library calls it when it loads.
void RegisterSlipDocuments();
