#pragma once
// The calls the dispatch makes on the accounting service: sending one posting (and writing its
// link row) and deleting one posting, each under a credential of its own.
//
// TDadosWSXWContabil holds the service's settings and a credential for one such call. The
// password and the credential never appear in what this unit raises or logs: a service message
// that repeats either shows "***" in its place, in every form MaskSecrets (platform/SecretText.h)
// knows, the password inside the user's Basic credential included.
//
// Caller's thread only; database work on the current connection, inside the caller's transaction
// when one is open.
#include "accounting_export/VtConversorDeDados.h"
#include "platform/Object.h"
#include "platform/Types.h"

class TLancamento;

// While one lives on the calling thread, GetEmpresaContabil reads each establishment's row once
// and answers the later calls from memory: for one send or removal of the dispatch, which writes
// no establishment. Nested scopes share the outermost one's answers; nothing is kept after it.
class TEscopoEmpresasContabeis {
 public:
  TEscopoEmpresasContabeis();
  ~TEscopoEmpresasContabeis();
  TEscopoEmpresasContabeis(const TEscopoEmpresasContabeis&) = delete;
  TEscopoEmpresasContabeis& operator=(const TEscopoEmpresasContabeis&) = delete;

 private:
  bool fExterno;
};

// The system code sent as CdSistema.
inline constexpr StringView kCdSistemaXW = u"1";
// The word the service must echo for a connection test to pass.
inline constexpr StringView kPalavraEcoXW = u"QPX";

class TDadosWSXWContabil : public TObject {
 public:
  DARUZ_CLASS_NAME(TDadosWSXWContabil)
  // Stores both, then CarregaConfiguracoes.
  TDadosWSXWContabil(const String& EST_Codigo, const String& EMP_Contabil);
  // A credential still held is released; a failure then is logged (masked), never raised.
  ~TDadosWSXWContabil() override;

  // Address, user and password from the company settings ("ENDERECOWSXW", "USUARIOWSXW",
  // "PASSWORDWSXW"); an empty accounting company from GetEmpresaContabil.
  void CarregaConfiguracoes();
  // The setting "EMPCONTABIL", replaced by the establishment row's "EMPContabil" (even an empty
  // one) when the row exists. Inside a TEscopoEmpresasContabeis the row of an establishment is
  // read once.
  String GetEmpresaContabil() const;
  // Raises EExpected "A integração com o sistema Brumel Contábil não está configurada
  // corretamente:\r\n" + one line per missing company, address or user.
  void ValidaConfiguracoes() const;
  // Clears the credential, validates, tests the service and, when the echo came back, obtains a
  // credential. Any failure raises EExpected "Não foi possível obter a Credencial do WebService
  // do Brumel Contábil. Erro: " + the (masked) message.
  void CarregaCredencial();
  // Releases the credential held (none: nothing); the credential is forgotten either way.
  // Failures raise the (masked) service error.
  void LiberaCredencial();

  // Whether Eco of kPalavraEcoXW at Endereco answers that word exactly; transport errors raise.
  static bool TestaConexao(const String& Endereco);
  String ObtemCredencialWebService() const;
  void LiberaCredencialWebService(const String& Credencial) const;

  // MaskSecrets of the text for the password and the credentials (held or released), with the
  // service user as the Basic credential's user.
  String Mascara(StringView Texto) const;

  const String& EnderecoWS() const { return FEnderecoWS; }
  const String& EMP_Contabil() const { return FEMP_Contabil; }
  const String& EST_Codigo() const { return FEST_Codigo; }
  const String& Credencial() const { return FCredencial; }

 private:
  String FEnderecoWS, FUsuarioXW, FSenhaXW, FEST_Codigo, FCredencial, FEMP_Contabil;
  String FCredencialLiberada;  // kept for masking after the release
};

// Sends the posting with a credential of its own, stores the returned number in its mapping and
// writes its link row. Any failure raises EExpected: "\r\n" + the message, or, when the message
// names "FK_SDO_CON", "Alguma das seguintes Contas Contábeis não existem no XW: \r\n" + the
// posting's accounts (each followed by "\r\n") + "\r\n" + the message. When the link row cannot
// be written, the posting is first deleted from the service again; when that fails too, the
// message says so and names the posting's number. A credential release failing after a failed
// call is logged; after a successful send it is raised as the send's failure.
void EnviaLancamentoWebService(TLancamento& Lancamento, const String& EST_Codigo);

// Deletes posting Seq (dated Data, a date in days since 1899-12-30) from the service under a
// credential for EST_Codigo and EMP_Contabil (empty: looked up). Any failure raises EExpected
// "Erro ao excluir o lançamento no WebService do Brumel Contábil. " + the message.
void ExcluiLancamentoWebService(std::int32_t Seq, const String& EST_Codigo, const String& EMP_Contabil,
                                TDateTime Data);

// Writes the posting's link row into its origin's link table on a fresh query.
void GravaLancamentoExportado(const TLancamento& Lancamento, const String& EMP_Contabil);
