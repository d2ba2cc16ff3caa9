#pragma once
// Texts of a slip's bank-dependent boxes. Each takes the correspondent switch and both the
// correspondent's and the row's bank number (and wallet): the correspondent's are in effect when
// the switch is on. Bank numbers are read as integers. Pure functions; safe on any thread.
#include "platform/Types.h"

// "Carteira": 453 "CC"; 104 wallet 99 "01", 20, 21, 22, 51, 54 "RG", 24, 61 "SR", other wallets
// two digits; 004 the wallet code of CarteiraBNB; 399 wallet 0 "CNR", 1 "CSB", other wallets
// the number; any other bank the wallet number.
String TextoCarteira(bool correspondente, StringView numeroBanco, int carteira, StringView bancoCorrespondente,
                     int carteiraCorrespondente);
// "Espécie Documento": "DM" for 237, 453 and 409; 399 "09 - Real" with wallet 0, "PD" with
// wallet 1, "FAT" with others; "FAT" for every other bank.
String EspecieDocumento(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco,
                        int carteiraCorrespondente, int carteira);
// "Aceite": "N".
String TextoAceite(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco);
// "Espécie": "REAL" for 453 and 399, "R$" for every other bank.
String EspecieMoeda(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco);
// The bank's display name for 001, 003, 004, 033, 035, 047, 104, 237, 320, 341, 347, 356, 389,
// 399, 409, 422, 453, 479 and 756; empty for any other number.
String NomeBanco(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco);
