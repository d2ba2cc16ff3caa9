/*
 * Carries a three-level tree of plain data: the quotation holds an array of items, and each item
 * holds an array of supplier quotes. References run downwards only, since no level stores its
 * parent; with counted references, a link back to the parent would form a cycle that is never
 * released. Nothing is computed, checked or passed between levels, so the code that fills the tree
 * must keep keys and totals consistent. There is no locking either, so a tree should be filled
 * before another thread reads it.
 */
#pragma once
// The purchase-quotation tree that GetColetas hands the host: a quotation (CLT), its items (ICL)
// and the suppliers' quotes of each item (FIC). Plain value holders counting their references:
// each getter and setter only reads and stores its field; arrays are stored as they are given
// (the elements are shared, not copied). An object lives while some reference holds it.
#include "facade/IntfFinanceiro.h"
#include "platform/Interfaces.h"

// One supplier's quote for one item, the lowest level of the tree. It refers to its item and
// quotation by the codes it repeats (Emp_Codigo, Clt_Codigo, Pro_Codigo), not by a reference.
class TDadosColetaFornecedor : public TInterfacedObject, public IDadosColetaFornecedor {
 public:
  DARUZ_CLASS_NAME(TDadosColetaFornecedor)

  String GetEmp_Codigo() override { return fEmp_Codigo; }
  void SetEmp_Codigo(const String& Value) override { fEmp_Codigo = Value; }
  String GetClt_Codigo() override { return fClt_Codigo; }
  // The code is not compared with the quotation whose tree this quote is placed in; a wrong one
  // goes unnoticed here.
  void SetClt_Codigo(const String& Value) override { fClt_Codigo = Value; }
  String GetPro_Codigo() override { return fPro_Codigo; }
  void SetPro_Codigo(const String& Value) override { fPro_Codigo = Value; }
  String GetFrn_Codigo() override { return fFrn_Codigo; }
  void SetFrn_Codigo(const String& Value) override { fFrn_Codigo = Value; }
  std::int32_t GetSequencial() override { return fSequencial; }
  void SetSequencial(std::int32_t Value) override { fSequencial = Value; }
  String GetFrn_Nome() override { return fFrn_Nome; }
  void SetFrn_Nome(const String& Value) override { fFrn_Nome = Value; }
  std::int32_t GetSituacao() override { return fSituacao; }
  // Stores any integer without a range check and leaves DataUltimaSituacao alone, so a change of
  // situation needs both setters.
  void SetSituacao(std::int32_t Value) override { fSituacao = Value; }
  TDateTime GetDataUltimaSituacao() override { return fDataUltimaSituacao; }
  void SetDataUltimaSituacao(TDateTime Value) override { fDataUltimaSituacao = Value; }
  double GetQuantidade() override { return fQuantidade; }
  void SetQuantidade(double Value) override { fQuantidade = Value; }
  double GetValor() override { return fValor; }
  // Does not touch the total or ValorOriginal. After SetQuantidade(10) and SetValor(2.5),
  // GetValortotal still returns 0 until SetValortotal(25) is called.
  void SetValor(double Value) override { fValor = Value; }
  double GetValortotal() override { return fValortotal; }
  void SetValortotal(double Value) override { fValortotal = Value; }
  String GetMar_Codigo() override { return fMar_Codigo; }
  void SetMar_Codigo(const String& Value) override { fMar_Codigo = Value; }
  String GetMar_Nome() override { return fMar_Nome; }
  void SetMar_Nome(const String& Value) override { fMar_Nome = Value; }
  String GetObs() override { return fObs; }
  void SetObs(const String& Value) override { fObs = Value; }
  String GetCondicaopagamento() override { return fCondicaopagamento; }
  void SetCondicaopagamento(const String& Value) override { fCondicaopagamento = Value; }
  double GetFrete() override { return fFrete; }
  void SetFrete(double Value) override { fFrete = Value; }
  TDateTime GetPrevisao() override { return fPrevisao; }
  void SetPrevisao(TDateTime Value) override { fPrevisao = Value; }
  String GetTipofrete() override { return fTipofrete; }
  void SetTipofrete(const String& Value) override { fTipofrete = Value; }
  double GetDesconto() override { return fDesconto; }
  // Desconto and DescontoTotal are separate values; setting one neither derives the other nor
  // lowers Valor or Valortotal.
  void SetDesconto(double Value) override { fDesconto = Value; }
  double GetDescontoTotal() override { return fDescontoTotal; }
  void SetDescontoTotal(double Value) override { fDescontoTotal = Value; }
  TDateTime GetDataValidade() override { return fDataValidade; }
  void SetDataValidade(TDateTime Value) override { fDataValidade = Value; }
  double GetValorOriginal() override { return fValorOriginal; }
  void SetValorOriginal(double Value) override { fValorOriginal = Value; }
  double GetAcrescimo() override { return fAcrescimo; }
  void SetAcrescimo(double Value) override { fAcrescimo = Value; }
  TDateTime GetDtlimiteEntrega() override { return fDtlimiteEntrega; }
  void SetDtlimiteEntrega(TDateTime Value) override { fDtlimiteEntrega = Value; }
  double GetFatorConversao() override { return fFatorConversao; }
  // The factor is only stored; no quantity or value of this object is converted with it.
  void SetFatorConversao(double Value) override { fFatorConversao = Value; }

 private:
  // Texts start empty by themselves. The numbers and dates below need their "= 0", because without
  // it a getter called before its setter would read an indeterminate value.
  String fEmp_Codigo, fClt_Codigo, fPro_Codigo, fFrn_Codigo;
  std::int32_t fSequencial = 0;
  String fFrn_Nome;
  std::int32_t fSituacao = 0;
  // A date never set reads as 0, which a consumer has to tell apart from a real date; the same
  // holds for the other date fields of the tree.
  TDateTime fDataUltimaSituacao = 0;
  double fQuantidade = 0, fValor = 0, fValortotal = 0;
  String fMar_Codigo, fMar_Nome, fObs, fCondicaopagamento;
  double fFrete = 0;
  TDateTime fPrevisao = 0;
  String fTipofrete;
  double fDesconto = 0, fDescontoTotal = 0;
  TDateTime fDataValidade = 0;
  double fValorOriginal = 0, fAcrescimo = 0;
  TDateTime fDtlimiteEntrega = 0;
  // Starts at 0, not at a neutral 1, so code that multiplies or divides by it must make sure it
  // has been set.
  double fFatorConversao = 0;
};

// One item of the quotation and the middle level of the tree: it carries the product's own data
// and holds the quotes the suppliers gave for it.
class TDadosColetaItem : public TInterfacedObject, public IDadosColetaItem {
 public:
  DARUZ_CLASS_NAME(TDadosColetaItem)

  String GetEmp_Codigo() override { return fEmp_Codigo; }
  void SetEmp_Codigo(const String& Value) override { fEmp_Codigo = Value; }
  String GetClt_Codigo() override { return fClt_Codigo; }
  void SetClt_Codigo(const String& Value) override { fClt_Codigo = Value; }
  String GetPro_Codigo() override { return fPro_Codigo; }
  void SetPro_Codigo(const String& Value) override { fPro_Codigo = Value; }
  String GetPro_Nome() override { return fPro_Nome; }
  void SetPro_Nome(const String& Value) override { fPro_Nome = Value; }
  double GetQuantidade() override { return fQuantidade; }
  void SetQuantidade(double Value) override { fQuantidade = Value; }
  String GetUndEntrada() override { return fUndEntrada; }
  void SetUndEntrada(const String& Value) override { fUndEntrada = Value; }
  String GetUndSaida() override { return fUndSaida; }
  void SetUndSaida(const String& Value) override { fUndSaida = Value; }
  double GetSaldo() override { return fSaldo; }
  // Saldo is independent of Quantidade: setting the quantity does not start or adjust the balance.
  void SetSaldo(double Value) override { fSaldo = Value; }
  String GetPro_Compdescricao() override { return fPro_Compdescricao; }
  void SetPro_Compdescricao(const String& Value) override { fPro_Compdescricao = Value; }
  TDateTime GetDataValidade() override { return fDataValidade; }
  void SetDataValidade(TDateTime Value) override { fDataValidade = Value; }
  std::int32_t GetValidadeMinima() override { return fValidadeMinima; }
  // The minimum validity is a plain integer beside the date DataValidade; neither is checked
  // against the other.
  void SetValidadeMinima(std::int32_t Value) override { fValidadeMinima = Value; }
  TDateTime GetDtlimiteEntrega() override { return fDtlimiteEntrega; }
  void SetDtlimiteEntrega(TDateTime Value) override { fDtlimiteEntrega = Value; }
  String GetPro_Codigointerno() override { return fPro_Codigointerno; }
  void SetPro_Codigointerno(const String& Value) override { fPro_Codigointerno = Value; }
  double GetPro_FatorConversao() override { return fPro_FatorConversao; }
  void SetPro_FatorConversao(double Value) override { fPro_FatorConversao = Value; }
  TArrayDadosColetaFornecedor GetArrayDadosColetaFornecedor() override { return fArrayDadosColetaFornecedor; }
  // Replaces the whole array; quotes stored before are dropped from this item, not merged with the
  // new ones. The quotes' product and quotation codes are not compared with those of the item.
  void SetArrayDadosColetaFornecedor(const TArrayDadosColetaFornecedor& Value) override {
    fArrayDadosColetaFornecedor = Value;
  }

 private:
  String fEmp_Codigo, fClt_Codigo, fPro_Codigo, fPro_Nome;
  double fQuantidade = 0;
  String fUndEntrada, fUndSaida;
  double fSaldo = 0;
  String fPro_Compdescricao;
  TDateTime fDataValidade = 0;
  std::int32_t fValidadeMinima = 0;
  TDateTime fDtlimiteEntrega = 0;
  String fPro_Codigointerno;
  double fPro_FatorConversao = 0;
  // Empty until the setter runs, so an item without quotes gives an empty array. These references
  // keep the quotes alive for as long as the item holds them.
  TArrayDadosColetaFornecedor fArrayDadosColetaFornecedor;
};

// The root of the tree. Its own key is Emp_Codigo with Codigo, and holding a reference to this
// object is enough to keep the items and quotes below it alive.
class TDadosColeta : public TInterfacedObject, public IDadosColeta {
 public:
  DARUZ_CLASS_NAME(TDadosColeta)

  String GetEmp_Codigo() override { return fEmp_Codigo; }
  void SetEmp_Codigo(const String& Value) override { fEmp_Codigo = Value; }
  String GetCodigo() override { return fCodigo; }
  // Does not reach the items already stored: their Clt_Codigo, and that of their quotes, keeps its
  // value and must be set separately.
  void SetCodigo(const String& Value) override { fCodigo = Value; }
  String GetEst_Codigo() override { return fEst_Codigo; }
  void SetEst_Codigo(const String& Value) override { fEst_Codigo = Value; }
  String GetEst_Nome() override { return fEst_Nome; }
  void SetEst_Nome(const String& Value) override { fEst_Nome = Value; }
  TDateTime GetData() override { return fData; }
  void SetData(TDateTime Value) override { fData = Value; }
  std::int32_t GetCriterio() override { return fCriterio; }
  // Any integer is accepted and handed back unchanged; the object itself never acts on the
  // criterion.
  void SetCriterio(std::int32_t Value) override { fCriterio = Value; }
  String GetObs() override { return fObs; }
  void SetObs(const String& Value) override { fObs = Value; }
  String GetUsu_Codigo() override { return fUsu_Codigo; }
  void SetUsu_Codigo(const String& Value) override { fUsu_Codigo = Value; }
  String GetCes_Codigo() override { return fCes_Codigo; }
  void SetCes_Codigo(const String& Value) override { fCes_Codigo = Value; }
  String GetCes_Nome() override { return fCes_Nome; }
  void SetCes_Nome(const String& Value) override { fCes_Nome = Value; }
  TArrayDadosColetaItem GetArrayDadosColetaItem() override { return fArrayDadosColetaItem; }
  // Takes the place of the earlier array as a whole. To add an item, the caller passes an array
  // that also contains the present ones.
  void SetArrayDadosColetaItem(const TArrayDadosColetaItem& Value) override { fArrayDadosColetaItem = Value; }
  String GetRequisicoes() override { return fRequisicoes; }
  void SetRequisicoes(const String& Value) override { fRequisicoes = Value; }

 private:
  String fEmp_Codigo, fCodigo, fEst_Codigo, fEst_Nome;
  TDateTime fData = 0;
  std::int32_t fCriterio = 0;
  String fObs, fUsu_Codigo, fCes_Codigo, fCes_Nome;
  TArrayDadosColetaItem fArrayDadosColetaItem;
  // A single text, not an array like the items, so any division into separate requisitions is left
  // to the code that reads it.
  String fRequisicoes;
};
