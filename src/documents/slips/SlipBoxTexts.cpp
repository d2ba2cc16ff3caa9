/*
 * Chooses the short texts printed in the slip's boxes from the bank and wallet in effect. Each
 * function that depends on the bank resolves it through EffectiveBank, so the correspondent bank
 * replaces the account's own when the flag is set.
 */
#include "documents/slips/SlipBoxTexts.h"

#include "documents/slips/SlipBankRules.h"
#include "documents/slips/SlipCheckDigits.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

int EffectiveBank(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco) {
  return NumeroBancoInteiro(correspondente ? bancoCorrespondente : numeroBanco);
}

}  // namespace

// The account's bank comes before the correspondent one here, while the other functions take them
// the other way round. Both are StringViews, so a swapped call still compiles.
String TextoCarteira(bool correspondente, StringView numeroBanco, int carteira, StringView bancoCorrespondente,
                     int carteiraCorrespondente) {
  const int bank = EffectiveBank(correspondente, bancoCorrespondente, numeroBanco);
  // Wallet and bank must follow the same flag, since a wallet number has meaning only within its
  // bank.
  const int wallet = correspondente ? carteiraCorrespondente : carteira;
  switch (bank) {
    case 453:
      return u"CC";
    case 104:
      switch (wallet) {
        case 99: return u"01";
        case 20:
        case 21:
        case 22:
        case 51:
        case 54: return u"RG";
        case 24:
        case 61: return u"SR";
        // Two digits at least: wallet 1 prints "01" and wallet 14 prints "14".
        default: return ZeroPadInt(wallet, 2);
      }
    case 4:
      // The same code Bank004 writes into the free field, so box and barcode agree.
      return CarteiraBNB(wallet);
    case 399:
      if (wallet == 0) return u"CNR";
      if (wallet == 1) return u"CSB";
      return IntToStr(wallet);
    default:
      return IntToStr(wallet);
  }
}

// Here the correspondent wallet precedes the account's own, the reverse of TextoCarteira; both are
// plain ints.
String EspecieDocumento(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco,
                        int carteiraCorrespondente, int carteira) {
  const int bank = EffectiveBank(correspondente, bancoCorrespondente, numeroBanco);
  const int wallet = correspondente ? carteiraCorrespondente : carteira;
  switch (bank) {
    case 237:
    case 453:
    case 409: return u"DM";
    case 399:
      if (wallet == 0) return u"09 - Real";
      return wallet == 1 ? u"PD" : u"FAT";
    default: return u"FAT";
  }
}

// The answer is "N" whatever the bank; the unnamed parameters are ignored.
String TextoAceite(bool, StringView, StringView) { return u"N"; }

String EspecieMoeda(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco) {
  const int bank = EffectiveBank(correspondente, bancoCorrespondente, numeroBanco);
  return bank == 453 || bank == 399 ? u"REAL" : u"R$";
}

String NomeBanco(bool correspondente, StringView bancoCorrespondente, StringView numeroBanco) {
  // Covers the same bank numbers as the switch in RegraBanco, so a new bank needs an entry in
  // both. Bank 479 shares its rule with 341 but keeps its own name.
  switch (EffectiveBank(correspondente, bancoCorrespondente, numeroBanco)) {
    case 1: return u"BANCO DO BRASIL";
    case 3: return u"BANCO DA AMAZÔNIA";
    case 4: return u"BANCO DO NORDESTE";
    case 33: return u"SANTANDER";
    case 35: return u"BANCO DO ESTADO DO CEARÁ";
    case 47: return u"BANESE";
    case 104: return u"CAIXA ECONÔMICA FEDERAL";
    case 237: return u"BRADESCO";
    case 320: return u"BANCO INDUSTRIAL E COMERCIAL";
    case 341: return u"Banco Itaú SA";
    case 347: return u"SUDAMERIS";
    case 356: return u"BANCO REAL";
    case 389: return u"MERCANTIL DO BRASIL";
    case 399: return u"HSBC";
    case 409: return u"UNIBANCO";
    case 422: return u"SAFRA";
    case 453: return u"BANCO RURAL";
    case 479: return u"Itaú Bank";
    case 756: return u"SICOOB";
    default: return String();
  }
}
