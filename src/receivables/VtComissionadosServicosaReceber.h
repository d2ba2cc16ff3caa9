#pragma once
// TdmdVtComissionadosServicosaReceber: the commissioned sellers of the service rows of a
// receivable (table CSR), behind IComissionadosServicosaReceber, a child of the service module
// that owns it (TdmdVtServicosaReceber). Rows are edited in the cache; the service module's
// ConfirmaCache writes them during the receivable's Post. No audit rows.
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtServicosaReceber;

class TdmdVtComissionadosServicosaReceber : public TFilhoDe<TModuloFilho, IComissionadosServicosaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtComissionadosServicosaReceber)
  // AOwner must be the service module (EInvalidCast at first use otherwise).
  explicit TdmdVtComissionadosServicosaReceber(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Appends a commission of the service module's current row: the row being inserted there (with
  // the number it will get) or the existing row it stands on.
  void Append() override;
  // A new row gets one more than the greatest number among the stored and cached commissions of
  // its service row. Cache only; errors come back reworded by TraduzErroBanco.
  void Post() override;
  void Delete() override;

  // ---- IComissionadosServicosaReceber
  // The commission with that key among those the module holds (TLinhasDoMestre::Acha).
  bool Find(const String& CRE_Codigo, std::int32_t SCR_Sequencial, const String& VRP_Codigo,
            std::int32_t Sequencial) override;
  // The commissions of the service module's current row, read again unless commission rows are
  // pending for the receivable's Post (TLinhasDoMestre::Abre).
  bool Open() override;
  String GetCodigoContasAReceber() override;
  std::int32_t GetSequencialServicoContasAReceber() override;
  String GetVendedorRepresentante() override;
  void SetVendedorRepresentante(const String& Value) override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  double GetPercentualComissao() override;
  void SetPercentualComissao(double Value) override;

  // The commissions of the service module's current row, read again.
  bool LeLinhasDoRegistroAtual() override;
  // The service row Servico of receivable Receber goes: its commissions' pending changes are
  // undone (a row inserted goes, one edited or deleted is as stored), its row in insert or edit
  // state given up; the others' stay.
  void DescartaDoServico(const String& Empresa, const String& Receber, std::int32_t Servico);

  TQueryDoModulo* qryCSR = nullptr;

 private:
  TdmdVtServicosaReceber& Servicos() const;

  std::int32_t fProximoSequencial = 1;
};
