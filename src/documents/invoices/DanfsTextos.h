#pragma once
// The texts that the DANFS printout puts into its controls, from the service invoice. Amounts
// use ",0.00" of FormatSettings (1234.5 gives "1.234,50" with the library's settings).
#include <vector>

#include "documents/invoices/NotaDeServico.h"
#include "platform/Types.h"

// The lines of a service description: every ";;" is a line break, then the text splits at CR,
// LF or CR LF; a final break adds no empty line, an empty description gives none.
std::vector<String> QuebraDiscriminacao(StringView discriminacao);

// An amount as ",0.00".
String FormataValorDanfs(double valor);
// A rate given as a fraction (below 1.00 once rounded to whole hundredths, half to even) is
// shown as percent: 0.05 gives "5,00", 5 gives "5,00", 0.994 "99,40", 0.996 "1,00".
String FormataAliquota(double aliquota);

// "PREFEITURA MUNICIPAL DE " + the provider's municipality.
String TextoPrefeitura(const TNotaDeServico& nota);
// Street, number, complement, district and CEP joined by single blanks (empty parts keep theirs).
String TextoEndereco(const TEndereco& endereco);
// CodigoCnae " - " ItemListaServico " / " CodigoTributacaoMunicipio, each separator only
// between non-empty parts.
String TextoServico(const TServico& servico);
// "Código da Obra: <obra>     |     Código Art: <art>", " - " for an empty code.
String TextoConstrucaoCivil(const TConstrucao& construcao);
// "Sim (x)    Não ( )" when withheld, else "Sim ( )    Não (x)".
String TextoISSReter(bool issRetido);
