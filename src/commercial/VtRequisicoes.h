#pragma once
// Stock requisitions (RIT) and their requested products (IRE): a result centre asks a stock
// centre for goods. Requisitions move no stock. The requisition module navigates a list of
// requisitions (each move reopens the items of the one now current) and writes no audit rows;
// the items' audit rows are module "IRE". Post and Delete are each one unit of work, the items
// going with their requisition by the schema's cascading key.
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TdmdVtItensRequisicao;

class TdmdVtRequisicoes : public TRegistroDe<TEntityDataModule, IRequisicoes> {
 public:
  DARUZ_CLASS_NAME(TdmdVtRequisicoes)
  // AOwner must be the facade.
  explicit TdmdVtRequisicoes(TComponent* AOwner);

  // Refuses a stock centre, establishment, result centre, requester or responsible user without
  // its row (none given is none asked), an item's product left
  // blank (EExpected "O campo Item é obrigatório.|...") or without its row (EExpected "Item
  // <code> não cadastrado.|..."); draws the code, then stores the requisition with its items;
  // errors come back reworded by TraduzErroBanco, nothing stored and the requisition still being
  // edited.
  void Post() override;
  // Deletes the current requisition with its items, whose unsaved changes then go unwritten;
  // errors come back unchanged, the requisition current again and its items' changes pending.
  void Delete() override;
  void First() override;
  void Last() override;
  void Prior() override;
  void Next() override;
  bool Eof() override;
  bool Bof() override;

  void Open() override;
  bool Find(const String& Codigo) override;
  // The facade company's requisitions, narrowed by each argument given; true when any. A date the
  // database cannot hold is refused (ExigeData), nothing read.
  bool FindRequisicoes(const String& CodCentroDeResultados, const String& CodGrupoItem, TDateTime Data) override;
  String GetCodigo() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroDeResultados() override;
  void SetCentroDeResultados(const String& Value) override;
  String GetRequisitante() override;
  void SetRequisitante(const String& Value) override;
  String GetUsuarioResponsavel() override;
  void SetUsuarioResponsavel(const String& Value) override;
  String GetCentroDeEstoque() override;
  // "" stores null.
  void SetCentroDeEstoque(const String& Value) override;
  TDateTime GetData() override;
  void SetData(TDateTime Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  String GetDocumento() override;
  void SetDocumento(const String& Value) override;
  IPtr<IItensRequisicao> GetItensRequisicao() override;

  // When CODIGO is empty: the greatest code of the session company's requisitions plus one, as
  // wide as CODIGO (6). EGeracaoSequenciais passes to the caller.
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetCodigo(); }

  TQueryDoModulo* qryRIT = nullptr;
  TdmdVtItensRequisicao* fItensRequisicao = nullptr;

 private:
  // The items of the current requisition (of another, they would be saved as its own).
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return TdmdVtRequisicoes::Find(Chave.at(0).ToString()); }

  TConsultasCadastros fConsultasCadastros;
};

class TdmdVtItensRequisicao : public TFilhoDe<TModuloFilho, IItensRequisicao> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensRequisicao)
  // AOwner: the requisition module (the facade for a stand-alone module, whose Append and Open
  // then fail with EInvalidCast).
  explicit TdmdVtItensRequisicao(TComponent* AOwner);

  void Append() override;
  // The audit row, then into the cache (the requisition's Post writes it).
  void Post() override;
  // The audit row, then out of the cache.
  void Delete() override;

  // The rows of requisition Codigo with that Sequencial, which the database compares (the module
  // holds no such column): a set. The code is bound as a text (a quoted SQL literal unquoted
  // first). Of the requisition's module: another requisition's code has the requisition read
  // first, and the rows are read again only while none is pending for the requisition's Post
  // (TLinhasDoMestre::Seleciona).
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  // The rows of the requisition's current record, read again unless some are pending for its
  // Post (TLinhasDoMestre::Abre).
  bool Open() override;
  String GetCodigo() override;
  String GetItem() override;
  void SetItem(const String& Value) override;
  double GetQuantidade() override;
  void SetQuantidade(double Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  // Clears the cache without writing it; refused while a row is pending (Entrada).
  void ApplyUpdatesIRE() override;

  // The rows of the requisition's current record, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryIRE = nullptr;

 private:
  TdmdVtRequisicoes& Requisicao() const;
  // "[CHAVE]", EMP_CODIGO, RIT_CODIGO, PRO_CODIGO and the remark.
  String TextoAuditoria(bool Exclusao) const;
};
