#pragma once
// Slip numbers: which rows get a new number, the agreement code inside the numbers, the
// account data in effect for a row, the number printed, and the length checks of the number
// and of the agreement code per bank. Bank numbers are three-digit texts ("001"); where a rule
// reads one as an integer it says so.
//
// Pure functions of their arguments: what the database holds (the agent's flag, the row's
// values) is read by the caller. Safe on any thread.
#include <cstdint>

#include "documents/slips/SlipData.h"
#include "platform/Types.h"

// True when the instalment gets a new number in this printing: not a reprint, and renumbering
// not blocked or the instalment without a stored number yet.
bool DeveNumerarBoleto(bool bloqRenumBoleto, bool naoEhSegundaVia, StringView nrBoleto);
// Whether the agent's numbers leave the agreement code out: banks "237", "004" and "001" when
// the agent's flag (COB.NaoUtilizarCodConvenio) is 1; banks "104", "399", "341", "479" and
// "756" always. The bank number is compared as text.
bool NaoUtilizaCodigoConvenio(StringView numeroBanco, int naoUtilizarCodConvenio);
// 0 when NaoUtilizaCodigoConvenio holds, else the length of the agreement code.
int TamanhoCodigoConvenio(StringView numeroBanco, StringView convenio, int naoUtilizarCodConvenio);
// The characters after the agreement code as a 64-bit integer (StrParaInt64); 0 when they are
// no number.
std::int64_t NumeroDoBloquete(StringView numero, int tamanhoCodigo);
// True when `numero` is above the number part of the range end `fim`.
bool BloqueteAcimaDoFim(StringView fim, int tamanhoCodigo, std::int64_t numero);

// The account data in effect for the row: the correspondent's when `correspondenteBancario` is
// on, else the row's (CONVENIO, COB_CODIGO, BAN_NUMERO, BAN_DV, CARTEIRA, PREFAG, DVPREFAG,
// CONTA, DVCONTA); the operation code is always the row's, "870" when empty. The agreement-code
// length comes from TamanhoCodigoConvenio with the flag of the row's own agent
// (naoUtilizarCodConvenio), the number length from the row's number `numeroBoleto` (the one
// drawn or stored for this printing). Bloquete stays empty.
TDadosCobranca CarregaDadosAgente(const TLinhaBoleto& linha, bool correspondenteBancario,
                                  const TContaCobranca& correspondente, int naoUtilizarCodConvenio,
                                  StringView numeroBoleto);
// Sets Bloquete from the number drawn now (N), the number length L and the code length C, by
// bank (the first row that matches decides):
//   "104": L(N, 8) with wallet 14 or 12 and L = 8, else the number part of N padded to L;
//          then "9" in front with wallet 12.
//   "001", "237", "004" with the row's flag cobNaoUtilizarCodConvenio = 1, "341", "479": the
//          number after no code, padded to L.
//   "399": N.  "756": N padded to L.
//   any other ("409" included): the agreement code followed by the number part of N padded
//          to L minus the code's length.
// "Padded" is PadLeft with "0": cut to the width when longer.
void FormataBloqueteNumerado(TDadosCobranca& dados, StringView numeroBoleto, int cobNaoUtilizarCodConvenio);
// A reprint: Bloquete is the stored number and the number length becomes its length.
void FormataBloqueteReimpresso(TDadosCobranca& dados, StringView nrBoleto);

// Checks the length of the slip number for the bank (read as an integer). True when it passes
// or the bank has no rule for it; false with the reason in `mensagem` ("Tamanho do Bloquete
// deve ser de 11 dígitos.", ...) otherwise. `mensagem` is cleared first. A bank the checks do
// not list gives !recusaBancoNaoListado with an empty message.
bool ValidaTamanhoBloquete(StringView numeroBanco, StringView convenio, StringView bloquete, int carteira,
                           String& mensagem, bool recusaBancoNaoListado);
// The same for the length of the agreement code ("Convênio precisa ter 6 ou 7 dígitos", ...).
bool ValidaTamanhoConvenio(StringView numeroBanco, StringView convenio, int carteira, String& mensagem,
                           bool recusaBancoNaoListado);
