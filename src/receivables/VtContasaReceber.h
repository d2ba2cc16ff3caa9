#pragma once
// TdmdVtContasaReceber: one receivable of the facade's company (table CRE) behind
// IContasaReceber, master of its plain, cheque and card instalments, services (with their
// commissions), items and revenue apportionments, which it creates, owns and saves (in the
// order CRE, VDR, VHR, VCR, SCR, ICR, RRR).
//
// Post derives the document's value, discount and the PIS, COFINS, CSLL and ISS it withholds from
// the service and item rows, checks revenue nature, apportionments (every row held, whatever a set
// Find of them shows), instalments and taxes against each other, draws the code, then saves the receivable and every child table, and writes its
// audit row (module "CRE") as one unit: in a transaction of the connection, which joins the
// host's when one is open. The export of postings follows a successful save. Delete removes the
// exported postings, then deletes and audits as one unit (the schema deletes the receivable's
// rows with it); the children's unsaved changes go, never written, once the deletion stands.
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TdmdVtVencimentosaReceber;
class TdmdVtVencimentosChequesaReceber;
class TdmdVtVencimentosCartoesaReceber;
class TdmdVtServicosaReceber;
class TdmdVtItensaReceber;
class TdmdVtRateiosaReceber;

class TdmdVtContasaReceber : public TRegistroDe<TEntityDataModule, IContasaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtContasaReceber)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtContasaReceber(TComponent* AOwner);

  // ---- IDBEditActions
  // Validates, derives, draws the code and saves as described above. A failed validation leaves
  // the record as it is (in insert or edit state, with what was derived so far); a database
  // error comes back reworded by TraduzErroBanco with nothing of the unit stored (inside the
  // host's transaction: what was written before the failure waits for the host's commit or
  // rollback) and the record in insert or edit state again, so the host may correct it and Post
  // again, or Cancel. A registry code left blank or without its row (VerificaCadastros) is
  // refused as EExpected after the revenue's nature is checked and before the code is drawn.
  void Post() override;
  // Exception "Contas a Receber já possui baixas. Não pode ser excluído." while a settlement is
  // active. Database errors come back unchanged and the receivable stays.
  void Delete() override;

  // ---- IContasaReceber
  void Open() override;
  bool Find(const String& Codigo) override;
  // The look-ups and slip operations (VtContasaReceberConsultas.cpp) run at once on the
  // database through qryCREAux: no cache, no audit row, no transaction of their own. The two that
  // write the plain instalments are refused by their entry kind while anything of the receivable
  // is unposted or pending, and leave the instalments' module listing them as stored.
  // Codes of the facade company's receivables whose document equals aDocumento in any letter
  // case, joined by ";" ("" when none).
  String GetCodigoWithDocumento(const String& aDocumento) override;
  // Codes of the receivables with a plain instalment of that slip, joined by ";".
  String GetCodigoWithBoleto(const String& aBoleto, std::int32_t aIdBloquete) override;
  // Cancels every plain instalment of the current receivable without a money settlement
  // (cancelled ones again); "" or "Boletos que possuem baixas (Não foram cancelados): " + the
  // slips of the settled ones.
  String CancelaVencimentosDiversosEmAberto(TDateTime aDtCancel, const String& aMotCancel) override;
  // Moves the current receivable's plain instalment of the old slip to the new due date, slip
  // and id; "" when done, "Boleto inexistente." or "Boletos que possuem baixas: " + slips.
  String AlteraVencimentoDiversoEmAberto(TDateTime aNewDtVenc, const String& aOldNrBoleto, const String& aNewNrBoleto,
                                         std::int32_t aOldIdBloquete, std::int32_t aNewIdBloquete) override;
  // The facade company's plain instalments due before the server's today, neither cancelled
  // nor paid: the header line of column names, then one line per instalment, each field's text
  // ("" for null) joined by ";" (not escaped).
  std::vector<String> GetListaVencimentosEmAberto() override;
  String GetCodigo() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroResultados() override;
  void SetCentroResultados(const String& Value) override;
  // The stored customer's CNPJ/CPF ("" when none).
  String GetCliente() override;
  // Exception "Cliente não encontrado." when the company has no customer with that CNPJ/CPF.
  void SetCliente(const String& CNPJCPF) override;
  String GetCodigoCliente() override;
  void SetCodigoCliente(const String& Value) override;
  String GetReceita() override;
  void SetReceita(const String& Value) override;
  String GetDocumento() override;
  void SetDocumento(const String& Value) override;
  String GetTipoGeracao() override;
  void SetTipoGeracao(const String& Value) override;
  TDateTime GetEmissao() override;
  void SetEmissao(TDateTime Value) override;
  double GetValor() override;
  double GetISS() override;
  void SetISS(double Value) override;
  double GetIRRF() override;
  void SetIRRF(double Value) override;
  double GetINSS() override;
  void SetINSS(double Value) override;
  double GetPIS() override;
  void SetPIS(double Value) override;
  double GetCOFINS() override;
  void SetCOFINS(double Value) override;
  double GetCSLL() override;
  void SetCSLL(double Value) override;
  double GetDescontoIncondicional() override;
  std::int32_t GetExportaXW() override;
  void SetExportaXW(std::int32_t Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  String GetMesAno() override;
  void SetMesAno(const String& Value) override;
  IPtr<IVencimentosaReceber> GetVencimentosaReceber() override;
  IPtr<IVencimentosChequesaReceber> GetVencimentosChequesaReceber() override;
  IPtr<IVencimentosCartoesaReceber> GetVencimentosCartoesaReceber() override;
  IPtr<IServicosaReceber> GetServicosaReceber() override;
  IPtr<IItensaReceber> GetItensaReceber() override;
  IPtr<IRateiosaReceber> GetRateiosaReceber() override;

  // ---- used by the child modules
  // Draws CODIGO when the current row has none: the period of the issue date followed by five
  // digits per company and period when the company setting "UTILIZARMESANO" is on, else an
  // 11-digit number per company.
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetCodigo(); }
  // CRD.Natureza of the company's revenue class (NaturezaDaClasse).
  String Natureza(const String& aCRD_Codigo);
  // The ISS of one service row (percent rate of BuscaAliquotaISSArredondada): 0 when the base
  // is not positive, when the document's ISS deduction reaches the base, or when the customer,
  // the service (FSCR_SER_ISS) or the modality (FSCR_MDS_ISS) does not withhold ISS; else
  // (base − deduction) × rate / 100, not rounded.
  double CalculaISS(const String& SER, const String& MDS, double BaseCalculoISSServico, double DeducaoIssServico,
                    std::int32_t FSCR_SER_ISS, std::int32_t FSCR_MDS_ISS);

  TQueryDoModulo* qryCRE = nullptr;
  TQueryDoModulo* qryCREAux = nullptr;
  TQueryDoModulo* qryBVD = nullptr;
  TQueryDoModulo* qryBVH = nullptr;
  TQueryDoModulo* qryBVC = nullptr;
  TQueryDoModulo* qryCRD = nullptr;
  TdmdVtVencimentosaReceber* fVencimentosaReceber = nullptr;
  TdmdVtVencimentosChequesaReceber* fVencimentosChequesaReceber = nullptr;
  TdmdVtVencimentosCartoesaReceber* fVencimentosCartoesaReceber = nullptr;
  TdmdVtServicosaReceber* fServicosaReceber = nullptr;
  TdmdVtItensaReceber* fItensaReceber = nullptr;
  TdmdVtRateiosaReceber* fRateiosaReceber = nullptr;

 private:
  // Append: the new receivable is not renegotiated (RENEGOCIADO 0).
  void AposAcrescentar() override;
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the
  // receivable and its rows (establishment, result centre, customer; services and modalities;
  // apportionments' establishments, centres and revenues; items' products, CFOP and tax
  // situations A and B; collection agents and document types, banks, card administrators;
  // commissioned sellers) that has no row;
  // before it, EExpected "O campo <campo> é obrigatório." for the first of them that the record
  // needs left blank (all but the result centre and the instalments' and commissions' codes).
  void VerificaCadastros();
  // Edit: Exception "Contas a Receber já possui baixas. Não pode ser editado." while an
  // instalment has an active settlement.
  void VerificaEdicao() override;
  // qryCREAux closed with a new SQL text.
  TNqQuery* Consulta(const String& SQL);
  // Opens every child on the current receivable (rows of another would count in its totals).
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return TdmdVtContasaReceber::Find(Chave.at(0).ToString()); }
  // The active settlements of the current receivable: money, cheques not returned, cards.
  double TotalBaixas();
  // The audit text of the current receivable with the remark.
  String TextoAuditoria(const String& Observacao);
};
