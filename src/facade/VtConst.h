#pragma once
// Constants of the business core: the table codes with their descriptions (which the
// translated database messages name), the posting origins and invoice transmission modes,
// a supplier's bank data, and the session reference that business code reads the selected
// company, the user and the settings from.
#include <array>

#include "platform/Types.h"

class TNqSystem;

// "CODE|Description", in a fixed order: a substring lookup takes the first entry whose code
// contains the text, and some codes occur twice ("SCL").
inline constexpr int TabelasSistemaCount = 371;
extern const std::array<StringView, TabelasSistemaCount> TabelasSistema;

// The description of a table code: the first entry whose code equals aCodigo; failing that,
// the first whose code contains it (case-sensitive); "" for an empty or unknown code.
// "CRE" gives "Contas a Receber" although "CREESP" comes first; "BVP" is not "BVP_BVP".
String DescricaoTabela(StringView aCodigo);

// Origin of a posting sent to the accounting service; each name carries its table's code.
enum TOrigemLancamentoWeb {
  tolCRE, tolCPG, tolLAN, tolTCF, tolAFR, tolDAF, tolACL,
  tolDAC, tolBVP, tolBVD, tolBVC, tolBVH, tolECH, tolSITDIC,
};

// Transmission mode of an electronic invoice.
enum TModalidadeEnvio { mdNormal, mdScan, mdDpec, mdSVCAN, mdSVCRS, mdNulo };

// A supplier's bank data.
struct TRegDadosFRN {
  String EMP_Codigo, Codigo, BAN_Codigo, Agencia, DvAg, CC, DvConta;
};

// The company code last given to SetEmpresa by any facade ("" at load and after unload).
String GlobalEmpresa();
void SetGlobalEmpresa(const String& Codigo);
// The session object of the facade created last (nullptr at load, and after that facade is
// freed). Both are safe to read from any thread.
TNqSystem* GlobalNqSystem();
void SetGlobalNqSystem(TNqSystem* System);
