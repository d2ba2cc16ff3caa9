#pragma once
// The two child modules of a sales order (VtPedidoDeVenda.h), both owned by the order module and
// reached through it:
// - TdmdVtItensPedidoDeVenda behind IItensPedidoDeVenda (table IPV). Saving an item fills its
//   defaults from the product, the order's establishment and customer: the value per unit of
//   weight (VALORPESO), the CFOP by comparing the establishment's state with the customer's,
//   and the tax situations A and B.
// - TdmdVtServicosPedidoDeVenda behind IServicosPedidoDeVenda (table SPV).
// Rows posted or deleted here wait in the module's cache for the order's save; each post and
// deletion writes its audit row at once (modules "IPV" and "SPV", keyed by the order's code).
// One created under any other owner than an order fails with EInvalidCast at first use.
#include "commercial/VtEst.h"
#include "facade/IntfFinanceiro.h"
#include "facade/VtDadosNFSe.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtPedidoDeVenda;

// The product data of one look-up (PRO, with its group's name).
struct TDadosProduto {
  String Empresa, Codigo, Nome;
  double Valor = 0;
  String STI_Codigo, STF_Codigo, STS_Codigo, CodigoNCM, STI_CodigoEntrada, STF_CodigoEntrada, STS_CodigoEntrada,
      STA_CODIGO, STB_CODIGO, CFOP_CODIGODENTROESTADO, CFOP_CODIGOFORAESTADO, STBSN_CODIGO, ICMSSubstTipo, GIT_Nome,
      CompDescricao;
  bool Inativo = false;
};

// Fills Dados (all but Empresa) from the first product of company Empresa found by code (when
// Codigo is not blank), else by name (when Nome is not blank), narrowed by the complementary
// description (a LIKE pattern) when it is given and Nome is exactly 40 characters long. No
// product found: Dados stays as it was. Values bound; runs on the current connection.
void CarregaDadosProduto(TDadosProduto& Dados, const String& Empresa, const String& Codigo, const String& Nome,
                         const String& CompDescricao);
// PRO.PESO of the product; 0 when null or no such product.
double PesoProduto(const String& Empresa, const String& Produto);
// "" unless both states are non-blank; CFOPDentro when they are equal (exactly), else CFOPFora.
String BuscaCFOPPorUF(const String& UFEstabelecimento, const String& UFCliente, const String& CFOPDentro,
                      const String& CFOPFora);

class TdmdVtItensPedidoDeVenda : public TFilhoDe<TModuloFilho, IItensPedidoDeVenda> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensPedidoDeVenda)
  // AOwner: the order module.
  explicit TdmdVtItensPedidoDeVenda(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the order's code first; the new row (of the process-wide company) belongs to it and
  // will take the next line number when posted without one.
  void Append() override;
  // Fills VALORPESO, then the CFOP, STA and STB the host left blank, numbers a new row posted
  // with SEQUENCIAL below 1, audits and posts into the cache. A failed look-up (EExpected
  // from GetESTInfo among them) or audit row leaves the row unposted. The establishment's certificate
  // password read on the way is cleared before returning.
  void Post() override;
  // Audits the current row, then deletes it in the cache.
  void Delete() override;

  // ---- IItensPedidoDeVenda
  // The row of order Codigo and line Sequencial among those the module holds (TLinhasDoMestre::Acha). A
  // code given as an SQL string literal ('20240300001') is taken without its quotes; any other
  // text is compared as it is.
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  // The rows of the owning order's current record, read again unless some are pending for its
  // Post (TLinhasDoMestre::Abre); true when there is any.
  bool Open() override;
  String GetPEV_CODIGO() override;
  String GetPRO_Codigo() override;
  void SetPRO_Codigo(const String& Value) override;
  std::int32_t GetSEQUENCIAL() override;
  void SetSequencial(std::int32_t Value) override;
  double GetQTDE() override;
  void SetQTDE(double Value) override;
  double GetVALOR() override;
  void SetValor(double Value) override;
  double GetAliquotaICMS() override;
  void SetAliquotaICMS(double Value) override;
  double GetAliquotaIPI() override;
  void SetAliquotaIPI(double Value) override;
  String GetCFOP_Codigo() override;
  void SetCFOP_Codigo(const String& Value) override;
  String GetSTA_Codigo() override;
  void SetSTA_Codigo(const String& Value) override;
  String GetSTB_Codigo() override;
  void SetSTB_Codigo(const String& Value) override;
  String GetUnidade() override;
  void SetUnidade(const String& Value) override;
  double GetFrete() override;
  void SetFrete(double Value) override;
  String GetCOMPDESCRICAO() override;
  void SetCOMPDESCRICAO(const String& Value) override;
  double GetComprimento() override;
  void SetComprimento(double Value) override;
  double GetAltura() override;
  void SetAltura(double Value) override;
  double GetLargura() override;
  void SetLargura(double Value) override;
  double GetDesconto() override;
  void SetDesconto(double Value) override;
  String GetSTBSN_Codigo() override;
  void SetSTBSN_Codigo(const String& Value) override;
  double GetAliqICMSSubst() override;
  void SetAliqICMSSubst(double Value) override;
  double GetBaseICMSSubst() override;
  void SetBaseICMSSubst(double Value) override;
  double GetValorICMSSubst() override;
  void SetValorICMSSubst(double Value) override;

  // The rows of the owning order's current record, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryIPV = nullptr;
  // Refilled by each Post (the product data cleared first, but for Empresa).
  TDadosProduto DadosProduto;
  TDadosEstabelecimento DadosEstabelecimento;
  TDadosCliente DadosCliente;

 private:
  TdmdVtPedidoDeVenda& Pedido() const;
  // The audit row of the current row.
  void Audita(const String& Operacao);
};

class TdmdVtServicosPedidoDeVenda : public TFilhoDe<TModuloFilho, IServicosPedidoDeVenda> {
 public:
  DARUZ_CLASS_NAME(TdmdVtServicosPedidoDeVenda)
  // AOwner: the order module.
  explicit TdmdVtServicosPedidoDeVenda(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions (as for the items)
  void Append() override;
  // Numbers a new row posted with SEQUENCIAL below 1, audits and posts into the cache.
  void Post() override;
  void Delete() override;

  // ---- IServicosPedidoDeVenda
  // As the items' Find and Open.
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  bool Open() override;
  // The rows of the owning order's current record, read again.
  bool LeLinhasDoRegistroAtual() override;
  String GetPEV_Codigo() override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  String GetSER_Codigo() override;
  void SetSER_Codigo(const String& Value) override;
  String GetMDS_Codigo() override;
  void SetMDS_Codigo(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetObservacao() override;
  void SetObservacao(const String& Value) override;
  double GetQTDSERVICOS() override;
  void SetQTDSERVICOS(double Value) override;
  double GetDESCONTO() override;
  void SetDESCONTO(double Value) override;

  TQueryDoModulo* qrySPV = nullptr;

 private:
  TdmdVtPedidoDeVenda& Pedido() const;
};
