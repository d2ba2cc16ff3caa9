#pragma once
// The settings catalogue: every system, company and local key the library knows, with its type
// and default, and the load of their values from CFG (system), CFE (the selected company) and
// the section "LocalSettings" of the user's configuration file. Company selection runs
// DefineConfiguracoes, CarregaConfiguracoes and AtualizaMascarasCodigo in that order.
//
// The collections are those of the session object passed in: Settings (system),
// Enterprise.Settings (company) and LocalSettings (local). Runs on the host's calling thread.
#include "platform/Types.h"

class TNqServerConnection;
class TNqSystem;

// Clears the system collection and defines its 46 keys with their defaults.
void DefineConfiguracoesSistema(TNqSystem& aSystem);
// DefineConfiguracoesSistema, then clears and defines the 762 company keys and the 28 local
// keys, so nothing loaded for an earlier company survives.
void DefineConfiguracoes(TNqSystem& aSystem);

// Loads every CFG row into the system key it names (undefined keys ignored). A stored text
// that does not convert to the key's type shows the warning box ("Houve um problema ao
// converter dados, ...|" + the conversion message) and then raises that conversion error; the
// keys of the rows before it stay loaded. Other errors pass unchanged.
void CarregaConfiguracoesSistema(TNqSystem& aSystem, TNqServerConnection& aConnection);
// The whole load on aConnection: CarregaConfiguracoesSistema; the CFE rows of
// Enterprise.Code, each written to the session log first ("Codigo: X; Valor: V", the value
// "***" when the key names a secret); the "LocalSettings" lines of User.ConfigFile (the key
// TEXTOBAMATECH1 takes CarregaLayoutRecibo instead of the line's value); the company's EMP.Brumel
// written to BRUMELINFORMATICA as a change; AtualizaMascarasCodigo. Conversion and database
// errors end the load and pass to the caller.
void CarregaConfiguracoes(TNqSystem& aSystem, TNqServerConnection& aConnection);
// Copies the company mask keys into the four code display masks (group layout, display
// layout): FormatoCRS (DEFGRPCRS, MASKEDTCRS), FormatoCRD (DEFGRPCRD, MASKEDTCRD), FormatoAPU
// (DEFGRPAPU, MASKEDTAPU), FormatoCES (MASKGRPCES, MASKEDTCES). An undefined key gives "".
void AtualizaMascarasCodigo(TNqSystem& aSystem);

// The whole content of "LayoutReciboQPBematech.bmt" in the current folder, read as
// Windows-1252 text; "" when the file does not exist. A file above 1 MiB raises EInOutError.
String CarregaLayoutRecibo();
// EMP.Brumel of the company as an integer; 0 when null or when the company has no row.
int ValorBrumelEmpresa(const String& aEmpresa, TNqServerConnection& aConnection);

// The facade's company-selection steps 4 to 6.
inline void DefineSettingsCatalogue(TNqSystem& system) { DefineConfiguracoes(system); }
inline void LoadSettings(TNqSystem& system, TNqServerConnection& connection) {
  CarregaConfiguracoes(system, connection);
}
inline void ReloadCodeMasks(TNqSystem& system) { AtualizaMascarasCodigo(system); }
