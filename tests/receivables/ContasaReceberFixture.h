#pragma once
// A receivable module (IContasaReceber) of company "01" on registries that withhold taxes:
// - customer 000001 is a company (CNPJ of 14 digits) that withholds ISS; 000002 a person (CPF);
// - service S1 and modality M1 withhold PIS/COFINS/CSLL and ISS (service rate 5%); service S2
//   and modality M0 withhold nothing;
// - the legislation in force has PIS 0.65%, COFINS 3% and CSLL 1%;
// - revenue 3.02 is an inflow ("E"), 4.01 an outflow, 3.09 and 3.10 inflows of interest and
//   fines; result centre 01 has the child 01.01, 02 has none; establishments 01 and 02; sellers
//   V1 to V4; financial accounts CX and BCO.
// The helpers fill a receivable issued on 15/03/2015 through the interfaces.
#include <vector>

#include "ReceivablesFixture.h"
#include "facade/IntfFinanceiro.h"
#include "platform/DateTime.h"

class TdmdVtContasaReceber;

class ContasaReceberFixture : public ReceivablesFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends a receivable of customer 000001, establishment 01, revenue 3.02, result centre 02,
  // document "NF-1", issued Emissao.
  void NewReceivable(TDateTime Emissao = EncodeDate(2015, 3, 15));
  // Appends and posts a service row (gross value, no discount).
  void AddService(double Valor, const String& Servico = u"S1", const String& Modalidade = u"M1");
  // Appends and saves a receivable of one service that withholds nothing (S2, M0) worth Valor and
  // one instalment of Valor.
  void SaveUntaxedReceivable(double Valor);
  // Appends and posts a plain instalment (Sequencial 0: numbered by the module).
  void AddInstalment(double Valor, TDateTime Vencimento = EncodeDate(2015, 4, 15), std::int32_t Sequencial = 0);
  // Switches a company setting of "01" on or off and reloads the settings.
  void Setting(const char* Key, const char* Value);
  // One line per stored row of the receivable's table: the columns joined by "|".
  static String Rows(const String& Table, const String& Columns);

  TdmdVtContasaReceber& Module();

  IPtr<IContasaReceber> receivable_;
  IPtr<IVencimentosaReceber> instalments_;
  IPtr<IServicosaReceber> services_;
  IPtr<IItensaReceber> items_;
  IPtr<IRateiosaReceber> apportionments_;
};
