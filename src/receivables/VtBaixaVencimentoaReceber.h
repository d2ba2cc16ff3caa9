#pragma once
// TdmdVtBaixaVencimentoaReceber: settlements by money of a receivable's plain instalment (table
// BVD) behind IBaixaVencimentoaReceber, with the postings they write (LAN, linked through ORL,
// split over the receivable's revenue apportionment in RDL when the receivable has no class or
// result centre of its own).
//
// A settlement is active while DTCANCEL is null; the active principals (VALOR) of an instalment
// never exceed its value at two decimals, and the instalment is paid (VDR.QUITADO = 1) while
// they reach it. Post, CancelarBaixa and Delete each run as one unit in a transaction of the
// module's connection, which joins the host's when one is open (then the host's commit or
// rollback decides). The export of postings follows a successful Post; its removal comes
// before a cancellation or deletion, and its errors stop them.
//
// Settlements are numbered per instalment (greatest number plus one, cancelled ones included);
// two connections settling one instalment at once can draw the same number.
#include <cstdint>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"

class TNqQuery;

class TdmdVtBaixaVencimentoaReceber : public TRegistroDe<TEntityDataModule, IBaixaVencimentoaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaVencimentoaReceber)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtBaixaVencimentoaReceber(TComponent* AOwner);

  // ---- IDBEditActions
  // Always raises Exception "Method not implemented.": a settlement is cancelled or deleted,
  // never edited.
  void Edit() override;
  // Numbers the settlement when it has no number, refuses it with "Soma das baixas superior ao
  // valor do vencimento." when the instalment's active principals would exceed its value (at
  // two decimals; an unknown instalment counts as 0), marks the instalment paid when they reach
  // it, stores the settlement, writes its postings ("Erro gerando lançamento referente a baixa
  // do contas a receber." + CR LF + the cause when one fails) and its audit row (module
  // "BVDMANUAL"). Errors come back reworded by TraduzErroBanco with nothing of the unit stored
  // and the settlement still being inserted, to be corrected and posted again, or cancelled
  // (inside the host's transaction what was written waits for the host's rollback, and the
  // settlement is shown as stored). Without a settlement being inserted it does nothing.
  void Post() override;
  // Removes the exported postings, then deletes the settlement's postings and links, audits
  // (module "BVDMANUAL", "E"), deletes the settlement and sets the instalment's paid mark from
  // the active settlements left. "Nenhum registro selecionado para alteração/exclusão." without
  // a current settlement; any failure comes back unchanged with nothing deleted.
  void Delete() override;

  // ---- IBaixaVencimentoaReceber
  void Open() override;
  bool Find(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial) override;
  // Removes the exported postings, then deletes the settlement's postings and links, stores
  // DTCANCEL := aData (time of day kept) and OBSCANCEL := aMotivo, sets the instalment's paid
  // mark from the active settlements left and audits (module "CANCELBVD"). "Nenhum registro
  // selecionado para alteração/exclusão." without a current settlement; any failure comes back
  // unchanged with the settlement still active.
  void CancelarBaixa(TDateTime aData, const String& aMotivo) override;
  String GetCRE_Codigo() override;
  void SetCRE_Codigo(const String& Value) override;
  std::int32_t GetSequencialVencimento() override;
  void SetSequencialVencimento(std::int32_t Value) override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  TDateTime GetData() override;
  // Keeps the date only.
  void SetData(TDateTime Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  double GetDesconto() override;
  void SetDesconto(double Value) override;
  double GetJuros() override;
  void SetJuros(double Value) override;
  double GetMulta() override;
  void SetMulta(double Value) override;
  TDateTime GetDtCancel() override;
  String GetMotivoCancel() override;
  std::int32_t GetExportaXW() override;
  void SetExportaXW(std::int32_t Value) override;
  // What the postings of the following Posts carry (kept from one Post to the next): the
  // financial account and history of all of them, and the class and result centre of the
  // discount, interest and fine postings in place of the receivable's.
  void SetLAN_ContaFinanceira(const String& Value) override;
  void SetLAN_Historico(const String& Value) override;
  void SetLAN_CRD_Desconto(const String& Value) override;
  void SetLAN_CRD_Juros(const String& Value) override;
  void SetLAN_CRD_Multa(const String& Value) override;
  void SetLAN_CRS_Desconto(const String& Value) override;
  void SetLAN_CRS_Juros(const String& Value) override;
  void SetLAN_CRS_Multa(const String& Value) override;

  // Numbers the current settlement when its SEQUENCIAL is null or 0: the instalment's greatest
  // settlement number plus one (1 for the first).
  void SequencialNeeded();

  TNqQuery* qryBVD = nullptr;
  // The instalment with its receivable's establishment, class, result centre and export mark
  // and the sum of its active settlements.
  TNqQuery* qryVDR = nullptr;
  TNqQuery* qryVDRUpd = nullptr;
  TNqQuery* qryLAN = nullptr;
  TNqQuery* qryORL = nullptr;
  TNqQuery* qryLANDel = nullptr;
  TNqQuery* qryORLDel = nullptr;
  TNqQuery* qryBVDAux = nullptr;
  TNqQuery* qryRDL = nullptr;

  String LAN_ContaFinanceira;
  String LAN_Historico;
  String LAN_CRD_Desconto;
  String LAN_CRS_Desconto;
  String LAN_CRD_Juros;
  String LAN_CRS_Juros;
  String LAN_CRD_Multa;
  String LAN_CRS_Multa;

 private:
  // Append: a new settlement has EXPORTAXW 0.
  void AposAcrescentar() override { GravaInteiro(u"EXPORTAXW", 0); }
  // The key of an instalment: company, receivable, number.
  struct TVencimento {
    String Empresa;
    String Receber;
    std::int32_t Sequencial;
  };
  // The current settlement's instalment.
  TVencimento Vencimento() const;
  // Opens qryVDR for the instalment.
  void AbreVencimento(const TVencimento& Vencimento);
  void GravaQuitado(const TVencimento& Vencimento, std::int32_t Quitado);
  // Paid while active settlements remain whose principals reach the instalment's value at two
  // decimals (read within the unit, after its changes).
  void RecalculaQuitado(const TVencimento& Vencimento);
  // The postings of the current settlement: principal, discount, interest, fine.
  void GeraLancamentos();
  // Inserts one posting with its origin link; its code.
  String GeraLancamento(const String& Origem, const String& Natureza, double Valor, const String& ReceitaDespesa,
                        const String& CentroResultado);
  // RDL rows of the posting: Valor split over the receivable's apportionment, numbered from 1.
  void GeraRateiosBaixa(const String& Lancamento, double Valor, const String& ReceitaDespesa,
                        const String& CentroResultado, const String& Estabelecimento, const String& Natureza);
  // Deletes the postings of the current settlement and their origin links (origins D, S, U, L).
  void ExcluiLancamentos();
  // EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL and SEQUENCIAL for the accounting export.
  std::vector<Variant> ChaveExportacao() const;
};
