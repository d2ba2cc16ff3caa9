#pragma once
// TdmdVtBaixaaReceber: what the settlements of a receivable's instalments share, whether by
// money (BVD over VDR), by card (BVC over VCR) or of a cheque (BVH over VHR);
// TdmdVtBaixaaReceberDe adds the operations their interfaces share (TdmdVtBaixaComDescontoDe
// the discount and interest of the money and cheque settlements), and
// TdmdVtBaixaVencimentoaReceber, TdmdVtBaixaVencimentoCartaoaReceber and
// TdmdVtBaixaVencimentoChequeaReceber their postings, audit texts and the rest of their
// interfaces.
//
// A settlement is active while its row counts in the instalment's settled sum (the derived
// module's condition); the active amounts of an instalment never exceed its value at two
// decimals, and the instalment is paid (QUITADO = 1) while they reach it. Post, the
// cancellation and Delete each run as one unit in a transaction of the module's connection,
// which joins the host's when one is open. The export of postings follows a successful Post;
// its removal comes before a cancellation or deletion, and its errors stop them.
//
// Settlements are numbered per instalment (greatest number plus one); two connections settling
// one instalment at once can draw the same number.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtConst.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtBaixaaReceber : public TEntityDataModule {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaaReceber)

  // Numbers the current settlement when its SEQUENCIAL is null or 0: the instalment's greatest
  // settlement number plus one (1 for the first).
  void SequencialNeeded();

  // The instalment with its receivable's establishment, class, result centre and export mark
  // and the sum of its active settlements ("qry" + instalment table).
  TQueryDoModulo* qryVencimento = nullptr;
  TQueryDoModulo* qryVencimentoUpd = nullptr;
  TQueryDoModulo* qryLAN = nullptr;
  TQueryDoModulo* qryORL = nullptr;
  TQueryDoModulo* qryLANDel = nullptr;
  TQueryDoModulo* qryORLDel = nullptr;
  TQueryDoModulo* qryBaixaAux = nullptr;

  String LAN_ContaFinanceira;
  String LAN_Historico;

 protected:
  // The tables of a kind of settlement and what its rows carry.
  struct TFormaBaixa {
    // The settlement and instalment tables ("BVD", "VDR").
    StringView Baixa;
    StringView Vencimento;
    // The condition on the settlement table that makes a row count.
    StringView Ativa;
    // Whether the origin links carry the settlement's date (<Baixa>_Data).
    bool DataNaOrigem;
    // Whether the key sent to the accounting export carries DATA.
    bool DataNaExportacao;
    // Whether the table has AUTOMATICA, set to 0 by every Post.
    bool Automatica;
    // The origins of the postings, in the order they are written and removed.
    std::initializer_list<StringView> Origens;
    // The origin of the postings for the accounting export.
    TOrigemLancamentoWeb Exportacao;
    // What a failure of GeraLancamentos says before its cause (and CR LF); a dropped connection's
    // error passes as it is.
    StringView ErroLancamento;
  };

  // AOwner must be the facade (EInvalidCast at first use otherwise).
  TdmdVtBaixaaReceber(TComponent* AOwner, const TFormaBaixa& Forma);

  // ---- columns of the main query by their role
  String Receber() const;
  void GravaReceber(const String& Valor);
  std::int32_t Parcela() const;
  void GravaParcela(std::int32_t Valor);
  std::int32_t Numero() const;
  TDateTime Data() const;
  double Valor() const;

  // ---- the editing steps of the main query
  // The main query on no row (EMP_Codigo is null).
  void AbreVazia();
  // The settlement of the facade's company with that receivable, instalment and number.
  bool Localiza(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial);
  // Append: a new settlement has EXPORTAXW 0.
  void AposAcrescentar() override;

  // ---- what each kind writes
  // The postings of the current settlement, with their origin links.
  virtual void GeraLancamentos() = 0;
  // Notes the registry codes the kind's postings take from the host beyond the financial account
  // (classes and result centres of the amounts the settlement has), for PostBaixa to check.
  virtual void ExigeCadastros(TCodigosCadastrados&) {}
  // The audit rows of a Post and of a Delete.
  virtual void AuditaGravacao() = 0;
  virtual void AuditaExclusao() = 0;

  // Post of the settlement being inserted (nothing without one): a registry code of its postings
  // without its row refused first (EExpected "<registro> <código> não cadastrado.", the
  // settlement still being inserted: the financial account, ExigeCadastros); number, limit and
  // paid mark,
  // AUTOMATICA 0 where the table has it, the row, GeraLancamentos, AuditaGravacao; translated
  // by TraduzErroBanco; a failure leaves the settlement being inserted. Then the export.
  void PostBaixa();
  // Removes the exported postings, then, as one unit: the postings and links, Audita, the row,
  // the paid mark from the active settlements left. Nothing changes on failure.
  void RemoveBaixa(const std::function<void()>& Audita);
  // Removes the exported postings, then, as one unit: the postings and links, DTCANCEL and
  // OBSCANCEL stored, the paid mark, Audita. On failure the cancellation alone is taken back
  // (AlteraComoUmaUnidade): the settlement stays active, the module's other pending changes stay.
  void CancelaBaixa(TDateTime aData, const String& aMotivo, const std::function<void()>& Audita);

  // The receivable's column read with the instalment ("EST_Codigo", "CRD_Codigo", ...).
  String DoReceber(StringView Coluna) const;
  // Inserts one posting of the settlement with its origin link; its code. A class, result centre or
  // account left empty is stored as null.
  String GeraLancamento(const String& Origem, const String& Natureza, double Valor, const String& ReceitaDespesa,
                        const String& CentroResultado);
  // "[CHAVE]" with EMP_CODIGO, the receivable, the instalment and SEQUENCIAL of the current row.
  TTextoAuditoria ChaveAuditoria() const;

 private:
  // The key of an instalment: company, receivable, number.
  struct TParcela {
    String Empresa;
    String Receber;
    std::int32_t Sequencial;
  };
  TParcela ParcelaAtual() const;
  // Opens qryVencimento for the instalment.
  void AbreVencimento(const TParcela& Vencimento);
  void GravaQuitado(const TParcela& Vencimento, std::int32_t Quitado);
  // Paid while active settlements remain whose amounts reach the instalment's value at two
  // decimals (read within the unit, after its changes).
  void RecalculaQuitado(const TParcela& Vencimento);
  void ExcluiLancamentos();
  // EMP_CODIGO, receivable, instalment, DATA where the form says so, and SEQUENCIAL for the
  // accounting export.
  std::vector<Variant> ChaveExportacao() const;

  String fVencimento;
  bool fDataNaOrigem;
  bool fDataNaExportacao;
  bool fAutomatica;
  std::vector<String> fOrigens;
  TOrigemLancamentoWeb fExportacao;
  String fErroLancamento;
  // The columns (and parameters) named after the tables: <Vencimento>_CRE_Codigo,
  // <Vencimento>_Sequencial, and in ORL <Baixa>_<Vencimento>_Sequencial and <Baixa>_Sequencial.
  String fColunaReceber;
  String fColunaParcela;
  String fOrigemParcela;
  String fOrigemNumero;
  // The registries' look-ups of PostBaixa, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};

// The operations the settlement interfaces share, on the columns of TdmdVtBaixaaReceber.
// Append (a settlement of the facade's company with ExportaXW 0; one left unsaved is given up)
// and Cancel (also drops what a failed Post left in the cache) are the frame's steps.
template <class TInterface>
class TdmdVtBaixaaReceberDe : public TRegistroDe<TdmdVtBaixaaReceber, TInterface> {
 public:
  // ---- IDBEditActions
  // Always raises Exception "Method not implemented.": a settlement is cancelled or deleted,
  // never edited.
  void Edit() override { throw Exception(u"Method not implemented."); }
  void Post() override { this->PostBaixa(); }
  // Removes the exported postings, then deletes the settlement's postings and links, audits
  // (AuditaExclusao), deletes the settlement and sets the instalment's paid mark from the
  // active settlements left. "Nenhum registro selecionado para alteração/exclusão." without a
  // current settlement; any failure comes back unchanged with nothing deleted.
  void Delete() override {
    this->Intencao = u"E";
    this->RemoveBaixa([this] { this->AuditaExclusao(); });
  }

  // ---- the settlement interface
  void Open() override { this->AbreVazia(); }
  bool Find(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial) override {
    return this->Localiza(CRE_Codigo, SequencialVencimento, Sequencial);
  }
  String GetCRE_Codigo() override { return this->Receber(); }
  void SetCRE_Codigo(const String& Value) override { this->GravaReceber(Value); }
  std::int32_t GetSequencialVencimento() override { return this->Parcela(); }
  void SetSequencialVencimento(std::int32_t Value) override { this->GravaParcela(Value); }
  std::int32_t GetSequencial() override { return this->Numero(); }
  void SetSequencial(std::int32_t Value) override { this->GravaInteiro(u"SEQUENCIAL", Value); }
  TDateTime GetData() override { return this->Data(); }
  // Keeps the time of day.
  void SetData(TDateTime Value) override { this->GravaData(u"DATA", Value); }
  double GetValor() override { return this->Valor(); }
  void SetValor(double Value) override { this->GravaReal(u"VALOR", Value); }
  TDateTime GetDtCancel() override { return this->LeData(u"DTCANCEL"); }
  String GetMotivoCancel() override { return this->LeTexto(u"OBSCANCEL"); }
  std::int32_t GetExportaXW() override { return this->LeInteiro(u"EXPORTAXW"); }
  void SetExportaXW(std::int32_t Value) override { this->GravaInteiro(u"EXPORTAXW", Value); }
  // What the postings of the following Posts carry (kept from one Post to the next).
  void SetLAN_ContaFinanceira(const String& Value) override { this->LAN_ContaFinanceira = this->CodigoOuVazio(Value); }
  void SetLAN_Historico(const String& Value) override { this->LAN_Historico = Value; }

 protected:
  TdmdVtBaixaaReceberDe(TComponent* AOwner, const TdmdVtBaixaaReceber::TFormaBaixa& Forma)
      : TRegistroDe<TdmdVtBaixaaReceber, TInterface>(AOwner, Forma) {}
};

// The discount and interest of a settlement by money or of a cheque, and the classes of their
// postings (kept from one Post to the next).
template <class TInterface>
class TdmdVtBaixaComDescontoDe : public TdmdVtBaixaaReceberDe<TInterface> {
 public:
  double GetDesconto() override { return this->LeReal(u"DESCONTO"); }
  void SetDesconto(double Value) override { this->GravaReal(u"DESCONTO", Value); }
  double GetJuros() override { return this->LeReal(u"JUROS"); }
  void SetJuros(double Value) override { this->GravaReal(u"JUROS", Value); }
  void SetLAN_CRD_Desconto(const String& Value) override { LAN_CRD_Desconto = this->CodigoOuVazio(Value); }
  void SetLAN_CRD_Juros(const String& Value) override { LAN_CRD_Juros = this->CodigoOuVazio(Value); }

  String LAN_CRD_Desconto;
  String LAN_CRD_Juros;

 protected:
  using TdmdVtBaixaaReceberDe<TInterface>::TdmdVtBaixaaReceberDe;
  // The classes of the discount and of the interest, where the settlement has them.
  void ExigeCadastros(TCodigosCadastrados& Codigos) override {
    if (GetDesconto() != 0)
      Codigos.ExigeValor(Cadastros::Receita, u"LAN.CRD_CODIGO", LAN_CRD_Desconto, kTamanhoCodigoLancamento);
    if (GetJuros() != 0)
      Codigos.ExigeValor(Cadastros::Receita, u"LAN.CRD_CODIGO", LAN_CRD_Juros, kTamanhoCodigoLancamento);
  }
};
