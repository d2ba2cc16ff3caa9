#pragma once
// What the export reads of the session and of the business core: the selected company's code
// and settings (read at each use, never cached), and the business core's small helpers that the
// export's texts rely on.
//
// The session object is GlobalNqSystem(); with none, the company code is "" and every setting
// reads as absent (false, "").
#include "platform/Types.h"
#include "platform/Variant.h"

// The selected company's code (the text compared with EMP_Codigo).
String CodigoEmpresaSessao();
// A company setting as the catalogue types it; Null when the key is not defined or there is no
// session object.
Variant ConfiguracaoEmpresa(StringView Chave);
// A Boolean company setting; false when absent.
bool ConfiguracaoEmpresaBool(StringView Chave);
// A text company setting; "" when absent.
String ConfiguracaoEmpresaTexto(StringView Chave);

// ---- business-core helpers

// The company setting "EXPORTAROBS".
bool ExportarObservacao();
// Text without any CR (13) or LF (10).
String RemoveQuebrasLinha(StringView Texto);
// Kind of the current connection's database: 1 Firebird/InterBase ("INTRBASE"), 2 SQL Server
// ("MSSQL"), 0 otherwise or without a connection.
int TipoBancoDados();
// Value with Decimals decimals and "." as separator, no thousands separator, blanks on the left
// up to Width (a longer text is not cut).
String FormataFloatPonto(int Width, int Decimals, double Value);
