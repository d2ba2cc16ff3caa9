#pragma once
// TdmdVtCliente: the customers of the selected company (table CLI) behind ICliente, master of
// the customer's services (TdmdVtServicosCliente, created and owned here). Besides editing it
// refuses a second customer with the same CNPJ/CPF, fills the accounting account from the
// revenue class, lists the customer's instalments and cancels all its services at once. Every
// save and deletion writes an audit row (module "CLI"); the customer-portal password never
// reaches an audit text, a list or the session log.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TdmdVtServicosCliente;

class TdmdVtCliente : public TRegistroDe<TEntityDataModule, ICliente> {
 public:
  DARUZ_CLASS_NAME(TdmdVtCliente)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtCliente(TComponent* AOwner);

  // ---- IDBEditActions
  // Always raises: the host saves through Post(CriticaCPFCNPJ).
  void Post() override;
  // Deletes the current customer (its stored services go with it by the schema) and audits, as one
  // unit; the services' unsaved changes then go, never written, and the services of the customer
  // now current are opened. Database errors (the audit row's too) come back unchanged, nothing of
  // the unit stored, and the customer stays current with its services' changes pending.
  void Delete() override;

  // ---- ICliente
  bool Find(const String& CNPJCPF) override;
  bool FindCodigo(const String& Codigo) override;
  bool FindIdentificador(const String& Identificador) override;
  // "CRE_Codigo;Sequencial" CR LF per open instalment (various, cheque, card) of the current
  // customer. The three lists raise what a failed read raises, never a list cut short.
  String VencimentosEmAberto() override;
  // One line per open various instalment with a slip number, issued by today: thirteen
  // ";"-separated columns and the due date moved to the next business day of the customer's
  // state and municipality.
  String VencimentosBoletosEmAberto() override;
  // "type;CRE_Codigo;Sequencial;state" CR LF per instalment of the current customer; the state
  // is "Renegociado", "Cancelado", "Quitado" or "Aberto", in that precedence.
  String VencimentosGeral(bool ConsideraCancelados) override;
  // Cancels every service line of the only customer with the current identifier (none: nothing
  // happens; several: Exception). A failed update raises Exception "Erro ao efetuar cancelamento
  // de todos os serviços do cliente (<code>)", but a lost transaction's refusal and a dropped
  // connection's error as they are. Refused by
  // its entry kind while anything of the customer is unposted or pending; the services' module then
  // lists them as stored (GravaPorComando).
  void CancelamentoTodosServicosAtivos(TDateTime DtCancelamento, const String& ObsCancel) override;
  // Checks (CNPJ/CPF given unless abroad; with CriticaCPFCNPJ an insertion with a CNPJ/CPF that
  // another customer has is refused, discarded and the query read again, the services with it; a
  // registry code of the customer or of a service row it inserts or changes without its row,
  // VerificaCadastros, refused with the record still being edited), draws the code,
  // fills the accounting account, saves the customer and its services and audits, as one unit. A
  // database error (the audit row's too) comes back reworded by TraduzErroBanco, nothing of the
  // unit stored, with the query read again; a text the library refuses (too long, a character the
  // connection cannot carry, of the customer or of a service row) leaves the customer still being
  // edited with its service rows, nothing stored.
  void Post(bool CriticaCPFCNPJ) override;
  void Close() override;
  String GetCodigo() override;
  // The first 6 characters, filled on the left with "0".
  void SetCodigo(const String& Value) override;
  String GetNome() override;
  void SetNome(const String& Value) override;
  String GetNomeFantasia() override;
  void SetNomeFantasia(const String& Value) override;
  void SetSenhaPortal(const String& Value) override;
  String GetSenhaPortal() override;
  String GetCNPJCPF() override;
  void SetCNPJCPF(const String& Value) override;
  String GetCEP() override;
  void SetCEP(const String& Value) override;
  String GetLogradouro() override;
  void SetLogradouro(const String& Value) override;
  String GetBairro() override;
  void SetBairro(const String& Value) override;
  String GetNumero() override;
  void SetNumero(const String& Value) override;
  String GetComplemento() override;
  void SetComplemento(const String& Value) override;
  String GetUF() override;
  void SetUF(const String& Value) override;
  String GetCidade() override;
  void SetCidade(const String& Value) override;
  String GetDDD() override;
  void SetDDD(const String& Value) override;
  String GetFone() override;
  void SetFone(const String& Value) override;
  String GetFax() override;
  void SetFax(const String& Value) override;
  String GetEmail() override;
  void SetEmail(const String& Value) override;
  String GetContato() override;
  void SetContato(const String& Value) override;
  String GetSite() override;
  void SetSite(const String& Value) override;
  String GetRG() override;
  void SetRG(const String& Value) override;
  String GetIE() override;
  void SetIE(const String& Value) override;
  String GetGrupo() override;
  void SetGrupo(const String& Value) override;
  String GetAgenteCobrador() override;
  void SetAgenteCobrador(const String& Value) override;
  String GetReceita() override;
  void SetReceita(const String& Value) override;
  String GetContaContabil() override;
  void SetContaContabil(const String& Value) override;
  std::int32_t GetExterior() override;
  void SetExterior(std::int32_t Value) override;
  String GetReferencia() override;
  void SetReferencia(const String& Value) override;
  String GetVendedorRepresentante() override;
  void SetVendedorRepresentante(const String& Value) override;
  std::int32_t GetDiaVencimento() override;
  void SetDiaVencimento(std::int32_t Value) override;
  std::int32_t GetEtiqueta() override;
  void SetEtiqueta(std::int32_t Value) override;
  std::int32_t GetGeraNFAuto() override;
  void SetGeraNFAuto(std::int32_t Value) override;
  std::int32_t GetRetemISS() override;
  void SetRetemISS(std::int32_t Value) override;
  std::int32_t GetRetemINSS() override;
  void SetRetemINSS(std::int32_t Value) override;
  String GetIM() override;
  void SetIM(const String& Value) override;
  double GetAliquotaISS() override;
  void SetAliquotaISS(double Value) override;
  String GetCentroResultado() override;
  void SetCentroResultado(const String& Value) override;
  String GetIdentificador() override;
  void SetIdentificador(const String& Value) override;
  String GetCelular() override;
  void SetCelular(const String& Value) override;
  TDateTime GetDtNascimento() override;
  void SetDtNascimento(TDateTime Value) override;
  String GetSexo() override;
  void SetSexo(const String& Value) override;
  String GetRepresentante() override;
  void SetRepresentante(const String& Value) override;
  String GetCampoExtra1() override;
  void SetCampoExtra1(const String& Value) override;
  String GetCampoExtra2() override;
  void SetCampoExtra2(const String& Value) override;
  String GetCampoExtra3() override;
  void SetCampoExtra3(const String& Value) override;
  String GetCampoExtra4() override;
  void SetCampoExtra4(const String& Value) override;
  String GetCampoExtra5() override;
  void SetCampoExtra5(const String& Value) override;
  String GetCampoExtra6() override;
  void SetCampoExtra6(const String& Value) override;
  String GetCampoExtra7() override;
  void SetCampoExtra7(const String& Value) override;
  String GetCampoExtra8() override;
  void SetCampoExtra8(const String& Value) override;
  String GetCampoExtra9() override;
  void SetCampoExtra9(const String& Value) override;
  String GetCampoExtra10() override;
  void SetCampoExtra10(const String& Value) override;
  IPtr<IServicosCliente> GetServicosCliente() override;

  // Draws CODIGO when the current row has none (the services call it before their first row).
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetCodigo(); }

  TQueryDoModulo* qryCLI = nullptr;
  TdmdVtServicosCliente* fServicosCliente = nullptr;

 private:
  // The services of the current customer.
  void AbreFilhos() override;
  // A child's Find of another customer's row: the customer read as FindCodigo reads it, by the code
  // as the row's key gives it (unfilled: the rows compare it as a text).
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return AbrePor(u"CODIGO", Chave.at(0).ToString()); }
  // A new customer gets ETIQUETA, GERANFAUTO and ISS 0.
  void AposAcrescentar() override;
  // Opens the customers of the facade's company whose column equals Valor, then their services.
  bool AbrePor(StringView Coluna, const String& Valor);
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the customer
  // (collection agent, group, revenue class, seller, result centre, state, municipality) or of a
  // service row its save writes (service, modality, index, establishment, result centre) that has
  // no row (TCodigosCadastrados).
  void VerificaCadastros();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
  // CRD.ContaContabil of the customer's revenue class; "" without its row. A failed read raises:
  // answered as no account, the save would go on past a dropped connection, its later steps over
  // the connection made anew, apart from the save's transaction.
  String ContaContabilDaReceita();
  // Each row of Query as a line made by Linha; a failed read (a fetch, a look-up of Linha) raises.
  static String Linhas(TNqQuery* Query, const std::function<String(TNqQuery*)>& Linha);
};
