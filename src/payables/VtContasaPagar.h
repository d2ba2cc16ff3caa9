#pragma once
// TdmdVtContasaPagar: one payable of the facade's company (table CPG) behind IContasaPagar,
// master of its instalments (VCP), expense lines (DCP) and documents (CPD), which it creates,
// owns and saves in that order after its own row.
//
// Post checks the instalments against the issue date and the expense lines, refuses a repeated
// document when the company asks for it, applies the legal floors and ceiling of the withheld
// taxes, derives VALOR and VALORBRUTO, then saves the four tables, rebuilds the withheld-tax
// payables (company settings "TRIBUTOSONLINE" and "RETEMIMPOSTOS") and writes its audit row
// (module "CPG") as one unit: a transaction of the connection, which joins the host's when one
// is open. The tax payables created are sent to the accounting export after the unit commits,
// then the payable's postings. Delete removes the linked open tax payables and the exported
// postings, deletes, rebuilds the taxes and audits as one unit as well.
#include <memory>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TDataModuleTributosCPG;
class TdmdVtVencimentosaPagar;
class TdmdVtDespesasaPagar;
class TdmdVtDocContasaPagar;

// What one RefazImpostos call of a payable is given: which taxes it withholds, its issue date and
// the due dates of its instalments.
struct TImpostosContaPagar {
  bool ISS = false;
  bool INSS = false;
  bool IRRF = false;
  bool PISCOFINSCSL = false;
  TDateTime DtEmissao = 0;
  std::vector<TDateTime> Vencimentos;
};

// The withheld taxes of payable Codigo of company Empresa as stored, with the due dates of its
// stored instalments in order, read on Modulo's connection; false when it is not stored.
bool ImpostosArmazenados(const TEntityDataModule& Modulo, const String& Empresa, const String& Codigo,
                         TImpostosContaPagar& Impostos);

// Within the unit of a deletion at once of a stored row of the session company's payable Codigo
// (the row deleted, not yet committed), with the company setting "TRIBUTOSONLINE": the payable's
// open tax payables removed (ExcluiImpostosVinculados) and the tax payables of the months of its
// withheld taxes rebuilt from the stored payables (RefazImpostos over its issue date and the due
// dates of its stored instalments, Excluido's too when not 0: the deleted instalment's), as the
// payable's Delete rebuilds them, so that every payable of those months has the tax payables and
// links its Post would store; a settled tax payable stays as it is. Statements on Modulo's
// connection. Gives the instance that ran (null when none, or when the payable is not stored):
// the caller frees it after the unit, which sends the tax payables it created to the accounting
// export, or calls its DescartaExportacao first when the unit failed.
std::unique_ptr<TDataModuleTributosCPG> RefazImpostosDaExclusao(const TEntityDataModule& Modulo,
                                                                const String& Codigo, TDateTime Excluido);

// Numbers a new child row (instalment or document) of a payable that has no SEQUENCIAL: posts it
// into Query's cache, then puts it back in edit state with one more than the greatest SEQUENCIAL
// of the other rows of its payable whose column Grupo holds the same value (1 when none), the
// stored rows whose deletion waits in the cache counted too, so that no number of the edit is
// given twice. A child's Post runs it within PostaOuVolta, which takes it back when a later step
// raises.
void NumeraLinhaContaPagar(TNqQuery* Query, StringView Grupo);

class TdmdVtContasaPagar : public TRegistroDe<TEntityDataModule, IContasaPagar> {
 public:
  DARUZ_CLASS_NAME(TdmdVtContasaPagar)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtContasaPagar(TComponent* AOwner);
  ~TdmdVtContasaPagar() override;

  // ---- IDBEditActions
  // Always raises "Method no implemented. You must use the overload method
  // "Edit(PermiteMesmoComBaixas: Boolean = False)"." and changes nothing.
  void Edit() override;
  // Checks, derives and saves as described above. A failed check leaves the record in its
  // insert or edit state; a database error comes back reworded by TraduzErroBanco with nothing
  // of the unit stored and the record in insert or edit state again. A registry code without its
  // row (VerificaCadastros) is refused as EExpected first, before the code is drawn. A new payable
  // the host gave no origin is an ordinary one: ORIGEMCPG "O", which the tax runs and the
  // accounting export select.
  void Post() override;
  // Exception "Contas a Pagar já possui baixas. Não pode ser excluído." while a settlement is
  // active. Database errors come back unchanged and the payable stays with its tax payables,
  // current again with nothing of the deletion pending, its children's unsaved rows kept; once
  // the deletion stands those rows go, never written.
  void Delete() override;

  // ---- IContasaPagar
  void Open() override;
  bool Find(const String& Codigo) override;
  // The supplier's payable of that issue date with an open instalment (then current): its code,
  // "" when none, or "Existe mais de um contas a pagar em aberto para este fornecedor nesta data
  // de emissão." when there are several. The children follow the record now current. A date the
  // database cannot hold is refused (ExigeData), nothing read.
  String FindContasaPagarEmAberto(const String& aFRN_Codigo, TDateTime aDtEmissao) override;
  // Exception "Contas a Pagar já possui baixas. Não pode ser editado." while a settlement is
  // active, unless PermiteMesmoComBaixas.
  void Edit(bool PermiteMesmoComBaixas) override;
  String GetCodigo() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroResultados() override;
  void SetCentroResultados(const String& Value) override;
  // The stored supplier's CNPJ/CPF ("" when none).
  String GetFornecedor() override;
  // Exception "Fornecedor não encontrado." when the company has no supplier with that CNPJ/CPF.
  void SetFornecedor(const String& Value) override;
  String GetCodigoFornecedor() override;
  void SetCodigoFornecedor(const String& Value) override;
  String GetDespesa() override;
  void SetDespesa(const String& Value) override;
  String GetDocumento() override;
  void SetDocumento(const String& Value) override;
  String GetTipoDocumento() override;
  void SetTipoDocumento(const String& Value) override;
  TDateTime GetEmissao() override;
  void SetEmissao(TDateTime Value) override;
  String GetMesAnoComp() override;
  void SetMesAnoComp(const String& Value) override;
  TDateTime GetDtEntrada() override;
  void SetDtEntrada(TDateTime Value) override;
  double GetValor() override;
  double GetValorBruto() override;
  String GetContaFinanceira() override;
  void SetContaFinanceira(const String& Value) override;
  std::int32_t GetExportaXW() override;
  void SetExportaXW(std::int32_t Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  double GetISSValor() override;
  void SetISSValor(double Value) override;
  double GetISSBase() override;
  void SetISSBase(double Value) override;
  double GetIRRFBase() override;
  void SetIRRFBase(double Value) override;
  double GetIRRFValorCPF() override;
  void SetIRRFValorCPF(double Value) override;
  double GetIRRFValorCNPJ() override;
  void SetIRRFValorCNPJ(double Value) override;
  double GetINSSValorCPF() override;
  void SetINSSValorCPF(double Value) override;
  double GetINSSValorCNPJ() override;
  void SetINSSValorCNPJ(double Value) override;
  double GetINSSBase() override;
  void SetINSSBase(double Value) override;
  double GetPISCOFINSCSLLValor() override;
  void SetPISCOFINSCSLLValor(double Value) override;
  double GetPISCOFINSCSLLBase() override;
  void SetPISCOFINSCSLLBase(double Value) override;
  String GetOrigem() override;
  void SetOrigem(const String& Value) override;
  IPtr<IVencimentosaPagar> GetVencimentosaPagar() override;
  IPtr<IDespesasaPagar> GetDespesasaPagar() override;
  // Column Campo of the SLE row in force on dData (the greatest Data not after it); 0 when there
  // is none or the column is null. A column SLE lacks raises the query layer's error.
  double GetSituacaoLegislacao(const String& Campo, TDateTime dData) override;
  IPtr<IDocContasaPagar> GetDocContasaPagar() override;

  // ---- used by the child modules
  // Draws CODIGO when the current row has none (GeraCodigoContaPagar: per company, or per
  // company and the period of the issue date with "UTILIZARMESANO").
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetCodigo(); }
  // Within the unit of a child's deletion of a stored row of the current payable in browse state
  // (the row deleted, not yet committed): the Post's sums over the payable's rows as stored then,
  // refused with its messages ("Soma dos vencimentos difere da soma das despesas do Contas a
  // Pagar. …", "Valor dos vencimentos do Contas a Pagar está zerado."); then VALOR (the stored
  // instalments' sum) and VALORBRUTO (with the stored withheld taxes, as the Post adds them)
  // written, and the row held takes them with nothing pending; then the tax payables rebuilt
  // (RefazImpostosDaExclusao, Excluido as there), the instance that ran into Tributos. A payable
  // no longer stored (another user deleted it) refuses the unit, as an update that meets no row does.
  void GravaTotaisDasLinhas(TDateTime Excluido, std::unique_ptr<TDataModuleTributosCPG>& Tributos);
  // CRD.Natureza of the company's class (NaturezaDaClasse).
  String Natureza(const String& aCRD_Codigo);
  // False with Mensagem set when Documento repeats another payable's: with the company setting
  // "CPGDocRepetidoTodFRN" any supplier's, else with "CPGDOCUMENTOREPETIDO" the same supplier's;
  // true otherwise.
  bool CriticaContasaPagarMesmoDocumento(const String& Documento, const String& Fornecedor, bool Editando,
                                         String& Mensagem);
  // The check itself: another payable of the company whose document equals Documento in any
  // letter case, of supplier Fornecedor when it is not blank, other than the current one when
  // Editando. A blank Documento passes.
  bool CriticaContasaPagarMesmoDocumentoGenerica(const String& Documento, const String& Fornecedor, bool Editando,
                                                 String& Mensagem);

  TQueryDoModulo* qryCPG = nullptr;
  TQueryDoModulo* qryBVP = nullptr;
  TQueryDoModulo* qryCRD = nullptr;
  TQueryDoModulo* qryCPGAux = nullptr;
  // GravaTotaisDasLinhas's read of the stored rows and its write of the totals.
  TQueryDoModulo* qrySomasGravadas = nullptr;
  TQueryDoModulo* qryGravaTotais = nullptr;
  TdmdVtVencimentosaPagar* fVencimentosaPagar = nullptr;
  TdmdVtDespesasaPagar* fDespesasaPagar = nullptr;
  TdmdVtDocContasaPagar* fDocContasaPagar = nullptr;

 private:
  // Opens every child on the current payable.
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return TdmdVtContasaPagar::Find(Chave.at(0).ToString()); }
  // The active settlements of the current payable.
  double TotalBaixas();
  // The audit text of the current payable with the remark.
  String TextoAuditoria(const String& Observacao);
  // The taxes of the current row and its instalments (cached ones included).
  TImpostosContaPagar ImpostosAtuais();
  // Both company settings that make a save rebuild the tax payables.
  static bool RetemImpostosOnline();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the payable
  // (establishment, supplier, result centre, document type, financial account), of its expense
  // lines (establishment, result centre) or of its documents (document type) that the company
  // lacks. Expense classes are left to the nature checks of the payable and of its lines.
  void VerificaCadastros();
};
