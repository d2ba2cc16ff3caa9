#pragma once
// The data of one slip row that the slip rules read: the stored fields of the slip query's
// current row, the collecting agent's account, and the account data in effect for the row with
// the printed slip number.
#include "platform/Types.h"

// Stored fields of the slip query's current row, each as its field's text (a null field is
// the empty text) unless said.
struct TLinhaBoleto {
  double Valor = 0;             // "VALOR", reais
  TDateTime DtVenc = 0;         // "DTVENC"
  String NrBoleto;              // "NRBOLETO": the stored slip number
  String Convenio;              // "CONVENIO"
  String Carteira;              // "CARTEIRA"
  String Modalidade;            // "MODALIDADE"
  String PrefixoAgencia;        // "PREFAG"
  String DVPrefixoAgencia;      // "DVPREFAG"
  String Conta;                 // "CONTA"
  String DVConta;               // "DVCONTA"
  String NumeroBanco;           // "BAN_NUMERO"
  String DVBanco;               // "BAN_DV"
  String AgenteCobrador;        // "COB_CODIGO"
  String CodigoOperacao;        // "CodigoOperacao"
  int NaoUtilizarCodConvenio = 0;  // "COB_NaoUtilizarCodConvenio"
};

// A collecting agent's account: the row's own, or a correspondent bank's.
struct TContaCobranca {
  String Convenio;        // agreement code with the bank
  String AgenteCobrador;  // COB code
  String NumeroBanco;     // three digits with leading zeros
  String DVBanco;
  String NumeroAgencia;   // as stored
  String DVAgencia;
  String NumeroConta;     // as stored
  String DVConta;
  int Carteira = 0;       // wallet
};

// The account data in effect for a row (CarregaDadosAgente) and the slip number printed on it
// (FormataBloqueteNumerado or FormataBloqueteReimpresso).
struct TDadosCobranca : TContaCobranca {
  String CodigoOperacao;   // the account's operation code, "870" when it has none
  int TamanhoCodigo = 0;   // length of the agreement code in the slip numbers (0: left out)
  int TamanhoNumero = 0;   // length of the row's slip number
  String Bloquete;         // the slip number printed ("Bloquete")
};
