#pragma once
// What the stock documents share (issues SIT/ISI, entries ENT/IEN, transfers TES/ITE, purchase
// returns DIF/IDF, sales returns DIC/IDI): a header record module whose Post stores the header
// with its item rows and has the stock-balance engine rebuild the balances the document moves,
// and the child module of its item rows. A document is told apart by its tables, its code
// counter, its movement kinds and its audit texts (TDescricaoDocumento).
//
// Post and Delete are each one unit of work (header, items, rebuilds, audit rows), inside
// the host's transaction under a savepoint: a refusal of the engine leaves the document and the
// balances as they were, the header still being edited and the item rows still pending. Delete
// rebuilds the balances the deleted document moved, its own movement left out; an edit also
// rebuilds what the stored version moved where the new version does not, from the earlier of
// the two dates. The item rows go with their header by the schema's cascading keys.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"
#include "framework/data/NqQuery.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TNqTempTable;
class TdmdVtItensDocumentoEstoque;

// One rebuild a document's Post asks of the engine: the kind and the header's stock-centre
// column (a transfer: "O" at CES_ORIGEM, then "D" at CES_DESTINO), a code the document needs,
// named by a refusal as CampoCentro (empty: "Centro de Estoque").
struct TMovimentoDocumento {
  StringView Tipo;
  StringView ColunaCentro;
  StringView CampoCentro = {};
};

// A document's constants; the modules keep a reference (give them one that lives with the
// process).
struct TDescricaoDocumento {
  // The header's table ("SIT"), also its code counter ("KSIT_Codigo") and its audit module.
  StringView Tabela;
  // The items' table ("ISI"), also the items' audit module.
  StringView TabelaItens;
  // The items' column holding the header's code ("SIT_CODIGO").
  StringView ColunaDocumento;
  // The items' quantity ("QTDE") and, for entries only, conversion factor ("FATORCONVERSAO").
  StringView ColunaQuantidade;
  StringView ColunaFator;
  std::vector<TMovimentoDocumento> Movimentos;
  // The header's other registry codes, each checked at the Post (the stock centres of Movimentos
  // are checked as codes the document needs).
  std::vector<TColunaCadastro> Cadastros = {};
};

// The header of a stock document. The derived class declares the main query, creates its items
// module (AtribuiItens) and forwards its interface's operations to the protected ones below
// (Append, Edit and Cancel are the frame's; Cancel drops what a failed save left in the cache).
class TdmdVtDocumentoEstoque : public TEntityDataModule {
 public:
  DARUZ_CLASS_NAME(TdmdVtDocumentoEstoque)

  // When CODIGO is empty: draws "K" + table + "_Codigo" for the facade's company, 11
  // characters with a 5-character sequence, per year-month of DATA when the company setting
  // "UTILIZARMESANO" is on. EGeracaoSequenciais passes to the caller.
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return CodigoDocumento(); }
  // CODIGO of the current header ("" without one).
  String CodigoDocumento() const;
  const TDescricaoDocumento& Descricao() const { return fDescricao; }

 protected:
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  TdmdVtDocumentoEstoque(TComponent* AOwner, const TDescricaoDocumento& Descricao);
  void AtribuiItens(TdmdVtItensDocumentoEstoque* Itens) { fItens = Itens; }

  // An empty set, the items reopened.
  void AbreDocumento();
  // The items of the current header (of another, they would be saved and moved as its own).
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return AchaDocumento(Chave.at(0).ToString()); }
  // The header of the facade's company with that code, the items reopened; true when found.
  bool AchaDocumento(const String& Codigo);
  // VerificaCadastros and SequencialNeeded, then the unit: header and items stored, balances
  // rebuilt, the header's audit row. Errors of the unit come back reworded by TraduzErroBanco.
  void GravaDocumento();
  // The unit: header deleted (its items by the schema), balances rebuilt without it, the
  // header's audit row; the items' unsaved changes go, unwritten, once it stands. Errors come
  // back unchanged; nothing is deleted then and the items' changes stay pending.
  void ExcluiDocumento();

  // The header's audit text; "" when the document writes no header audit row (the default).
  virtual String TextoAuditoriaCabecalho(bool Exclusao) const;

  TdmdVtItensDocumentoEstoque* fItens = nullptr;

 private:
  // Before anything is drawn or written, the EExpected of TCodigosCadastrados for a stock centre
  // of the movements' columns, or the product (PRO_CODIGO) of an item row of the current
  // document that the save inserts or changes, left blank or without its row in the header's
  // company.
  void VerificaCadastros();
  struct TVersaoGravada;
  std::unique_ptr<TVersaoGravada> LeVersaoGravada(const String& Codigo) const;
  // The engine for the current header and item rows, from Inicio.
  void ReprocessaDocumento(TDateTime Inicio);
  // The engine for the stored version, its own movement left out: the lines whose
  // (centre, product, batch) the current version does not rebuild (all of them when Atual is
  // false).
  void ReprocessaVersaoGravada(TVersaoGravada& Gravada, bool Atual);

  const TDescricaoDocumento& fDescricao;
  TConsultasCadastros fConsultasCadastros;
};

// The item rows of the current document; a stand-alone module (owned by the facade) fails in
// Append and Open with EInvalidCast.
class TdmdVtItensDocumentoEstoque : public TModuloFilho {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensDocumentoEstoque)

  TQueryDoModulo* Query() const { return QueryPrincipal(); }
  // The rows of the master's current document, read again; true when there is one.
  bool LeLinhasDoRegistroAtual() override;

 protected:
  TdmdVtItensDocumentoEstoque(TComponent* AOwner, const TDescricaoDocumento& Descricao);

  TdmdVtDocumentoEstoque& Documento() const;
  // The host's Open: the rows of the master's current document, read again unless some are
  // pending for its Post (TLinhasDoMestre::Abre).
  bool AbreItens();
  // The row of document Codigo numbered Sequencial among those the module holds (TLinhasDoMestre::Acha);
  // one the facade made alone reads it, the code bound as a text. A code given as a quoted SQL
  // literal is unquoted first.
  bool AchaItens(const String& Codigo, std::int32_t Sequencial);
  // The master's code drawn first; the row gets EMP_CODIGO (process-wide company) and the
  // master's code, and is numbered after the document's greatest stored or cached row.
  void AcrescentaItem();
  // A new row numbered after the greatest stored or cached number whatever the host set; the
  // audit row, then into the cache (the master's Post writes it). Errors reworded.
  void GravaItem();
  // The audit row, then out of the cache.
  void ExcluiItem();

  // The items' audit text: "[CHAVE]", EMP_CODIGO, the document's column, PRO_CODIGO,
  // SEQUENCIAL, and the remark ("Editado através da DARuz.dll" or "Excluído através da
  // DARuz.dll").
  virtual String TextoAuditoria(bool Exclusao) const;
  // The returns' items' audit text: "[CHAVE]", EMP_CODIGO, the document's column, PRO_CODIGO,
  // "[DADOS]", "QUANTIDADE=" with ",0.00"; then, for a save, an empty line and
  // "LOT_SEQUENCIAL=", for a deletion "LOTE="; and the remark.
  String TextoAuditoriaDevolucao(bool Exclusao) const;
  // "[CHAVE]", EMP_CODIGO, the document's column and PRO_CODIGO of the current row.
  TTextoAuditoria ChaveAuditoria() const;

  const TDescricaoDocumento& fDescricaoItens;
};

// "Editado através da DARuz.dll" or "Excluído através da DARuz.dll": the audit remark of a save
// (a new row too) or a deletion.
String ObservacaoDocumento(bool Exclusao);

// The operations every document interface shares, forwarded to the header's.
template <class Interface>
class TDocumentoEstoqueDe : public TRegistroDe<TdmdVtDocumentoEstoque, Interface> {
 public:
  void Post() override { this->GravaDocumento(); }
  void Delete() override { this->ExcluiDocumento(); }
  void Open() override { this->AbreDocumento(); }
  bool Find(const String& Codigo) override { return this->AchaDocumento(Codigo); }
  String GetCodigo() override { return this->CodigoDocumento(); }

 protected:
  using TRegistroDe<TdmdVtDocumentoEstoque, Interface>::TRegistroDe;
};

// The operations and columns every items interface shares, forwarded to the items module's.
template <class Interface>
class TItensDocumentoEstoqueDe : public TFilhoDe<TdmdVtItensDocumentoEstoque, Interface> {
 public:
  void Append() override { this->AcrescentaItem(); }
  void Post() override { this->GravaItem(); }
  void Delete() override { this->ExcluiItem(); }
  bool Find(const String& Codigo, std::int32_t Sequencial) override { return this->AchaItens(Codigo, Sequencial); }
  bool Open() override { return this->AbreItens(); }
  String GetCodigo() override { return this->LeTexto(this->fDescricaoItens.ColunaDocumento); }
  std::int32_t GetSequencial() override { return this->LeInteiro(u"SEQUENCIAL"); }
  void SetSequencial(std::int32_t Value) override { this->GravaInteiro(u"SEQUENCIAL", Value); }
  String GetItem() override { return this->LeTexto(u"PRO_CODIGO"); }
  void SetItem(const String& Value) override { this->GravaCodigo(u"PRO_CODIGO", Value); }
  double GetQuantidade() override { return this->LeReal(this->fDescricaoItens.ColunaQuantidade); }
  void SetQuantidade(double Value) override { this->GravaReal(this->fDescricaoItens.ColunaQuantidade, Value); }
  std::int32_t GetLOT_Sequencial() override { return this->LeInteiro(u"LOT_SEQUENCIAL"); }
  void SetLOT_Sequencial(std::int32_t Value) override { this->GravaInteiro(u"LOT_SEQUENCIAL", Value); }

 protected:
  using TFilhoDe<TdmdVtItensDocumentoEstoque, Interface>::TFilhoDe;
  // Clears the cache without writing it (the ApplyUpdates<table> operation, refused while a row
  // is pending: Entrada).
  void ConfirmaCache() { TGravacaoDoRegistro::ConfirmaCache(this->Query()); }
};
