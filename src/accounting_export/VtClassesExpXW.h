#pragma once
// The posting model of the export to the accounting service: a posting (TLancamento) with its
// debit and credit legs (TCompLAN) and 40-character history complements (TCompHist), the keys
// of its link row (TDadosMapeamentoWeb), the provision base that readers load records into
// (TProvisao), the allocation base (TRateio), the owning typed lists, and the set of origins one
// generation covers (TLancamentosAGerar).
//
// The fields follow the records of the fixed-width export file ("1"/"0040" posting, "1"/"0050"
// leg, "1"/"0041" complement). Texts start empty, numbers at zero. Objects of this file belong
// to the generator that creates them and are used on its thread only.
#include <memory>
#include <vector>

#include "facade/VtConst.h"
#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "platform/Types.h"

// ---- owning lists

// Owns its items: Delete, Clear and the list's destruction free them. Positions are 0-based.
class TListaObjetosExp : public TObject {
 public:
  DARUZ_CLASS_NAME(TListaObjetosExp)
  int Count() const { return static_cast<int>(fItems.size()); }
  // Takes ownership; nullptr is ignored. Returns the item.
  TObject* Add(TObject* Item);
  // Frees the item at Index and closes the gap.
  void Delete(int Index);
  void Clear() { fItems.clear(); }

 protected:
  // The item at Index; EListError "List index out of bounds (%d)" outside 0..Count-1.
  TObject* Get(int Index) const;
  // Frees the item at Index and puts Item (owned from now on) in its place.
  void Put(int Index, TObject* Item);

 private:
  std::vector<std::unique_ptr<TObject>> fItems;
};

// A list whose Items(Index) answers the item as T; an item of another class raises EInvalidCast
// "Invalid class typecast".
template <class T>
class TListaTipada : public TListaObjetosExp {
 public:
  T* Add(T* Item) { return static_cast<T*>(TListaObjetosExp::Add(Item)); }
  T* Items(int Index) const {
    T* item = dynamic_cast<T*>(Get(Index));
    if (item == nullptr) throw EInvalidCast(u"Invalid class typecast");
    return item;
  }
  void SetItems(int Index, T* Item) { Put(Index, Item); }
};

// ---- posting

// One history complement: a piece of at most 40 characters.
class TCompHist : public TObject {
 public:
  DARUZ_CLASS_NAME(TCompHist)
  String RegistroDados;          // "1"
  String IdentificadorRegistro;  // "0041"
  String CompHist;
};

class TListaCompHist : public TListaTipada<TCompHist> {
 public:
  DARUZ_CLASS_NAME(TListaCompHist)
};

// One debit or credit leg.
class TCompLAN : public TObject {
 public:
  DARUZ_CLASS_NAME(TCompLAN)
  // RegistroDados "1", IdentificadorRegistro "0050".
  TCompLAN();

  String RegistroDados;
  String IdentificadorRegistro;
  String CredDeb;      // "D" debit, "C" credit
  String SeqLanData;   // leg number, right-aligned in 10 characters; not sent
  String NumeroConta;  // accounting account
  String Est;          // accounting establishment
  String CRS;          // accounting cost centre
  String CodHist;      // not sent
  String CompHist;     // not sent
  String ValorAbsMovConta;  // amount with 2 decimals and "," (TConversorDeDados::FormataFloat)
  // Continuation of a leg history longer than 40 characters; not sent.
  TListaCompHist ListaCompHistLan;
};

class TListaCompLan : public TListaTipada<TCompLAN> {
 public:
  DARUZ_CLASS_NAME(TListaCompLan)
};

// The keys of the link row of a sent posting.
class TDadosMapeamentoWeb : public TObject {
 public:
  DARUZ_CLASS_NAME(TDadosMapeamentoWeb)
  String Codigo;      // source record
  String Codigo_Pai;  // parent record (advance of a return; payable or receivable of a settlement)
  std::int32_t Sequencial_QP = 0;    // sequence of the posting in the library
  std::int32_t Sequencial_XW = 0;    // number the accounting service returned
  std::int32_t Sequencial_Venc = 0;  // instalment of a settlement
  TDateTime Data_Venc = 0;           // due date of a payable instalment
};

// One posting with its header, legs and history complements.
class TLancamento : public TObject {
 public:
  DARUZ_CLASS_NAME(TLancamento)

  String RegistroDados;          // "1"; not sent
  String IdentificadorRegistro;  // "0040"; not sent
  String DtFatoContabil;         // "yyyymmdd"
  String SeqLanData;             // sequence within the date
  String NumeroArquivo;          // not sent
  String NumeroLote;             // not sent
  String CodHist;                // standard history code; not sent
  String CompHist;               // history text; with the complements, the history sent
  String Codigo, Codigo_Pai;     // not filled
  TOrigemLancamentoWeb Origem = tolCRE;  // selects the link table
  double ValorTotMovimentado = 0;        // not sent
  TListaCompHist ListaCompHistLan;
  TListaCompLan ListaCompLan;
  std::int32_t Sequencial_QP = 0;  // not filled
  TDadosMapeamentoWeb DadosMapeamento;

  // ValorTotMovimentado with 2 decimals and ".", right-aligned in 15 characters.
  String GetValorTotalFormatado() const;
};

class TListaLancamentos : public TListaTipada<TLancamento> {
 public:
  DARUZ_CLASS_NAME(TListaLancamentos)
};

// ---- provisions and allocations

// Base of every provision: one record read for export.
class TProvisao : public TObject {
 public:
  DARUZ_CLASS_NAME(TProvisao)

  String EST_Codigo;    // establishment in the library
  String EST_Contabil;  // establishment in the accounting service
  String Codigo;        // source record
  String Documento;
  String OBS;
  String HIS_Codigo;    // standard history
  TDateTime DtEmissao = 0;
  TDateTime DataLancamento = 0;  // 0: the issue date is the posting date
  double Valor = 0;
  double ValorLancamento = 0;
  std::int32_t ExpLanUnico = 0;  // single-posting marker, as read
  std::int32_t SeqLancamento = 0;
  TListaCompHist Historico;  // history complements prepared for the provision

  // DataLancamento as "yyyymmdd"; DtEmissao when DataLancamento is 0.
  String GetDataFormatada() const;
  // Valor with 2 decimals and ".", right-aligned in 15 characters.
  String GetValorFormatado() const;
};

// Base of the allocations: a share of a record's value assigned to an establishment, a cost
// centre and a revenue/expense class.
class TRateio : public TObject {
 public:
  DARUZ_CLASS_NAME(TRateio)

  String EST_Codigo;
  String EST_Contabil;        // establishment in the accounting service
  String CRD_Codigo;          // revenue/expense class
  String CRD_ContaContabil;   // its accounting account
  String CRS_Codigo;          // cost centre
  String CRS_Contabil;        // cost centre in the accounting service
  String CRS_ContaContabil;   // accounting account of the cost centre
  String HIS_Codigo;
  String OBS;
  double Valor = 0;           // as stored
  double ValorLancamento = 0; // to post for this allocation
  double ValorRateado = 0;    // apportioned (origins that apportion)
  std::int32_t Sequencial = 0;
};

// ---- what one generation covers

enum TTipoEnvioContabil { tpEnvioWebService, tpEnvioArquivo };

class TLancamentosAGerar : public TObject {
 public:
  DARUZ_CLASS_NAME(TLancamentosAGerar)
  // Limpar.
  TLancamentosAGerar() { Limpar(); }

  // The twelve flags false; the mode stays.
  void Limpar();
  // Cheque postings: file mode, the company setting "INTEGRACHEQUES" on, and GeraLAN, GeraTCF or
  // GeraBVP set. The setting is read only in file mode.
  bool GeraECH() const;
  // Stock-account postings are never generated.
  bool GeraSITDIC() const { return false; }

  TTipoEnvioContabil TipoEnvioContabil = tpEnvioWebService;
  bool GeraLAN = false, GeraTCF = false, GeraCPG = false, GeraCRE = false, GeraBVP = false,
       GeraBVD = false, GeraBVH = false, GeraBVC = false, GeraAFR = false, GeraDAF = false,
       GeraACL = false, GeraDAC = false;
};
