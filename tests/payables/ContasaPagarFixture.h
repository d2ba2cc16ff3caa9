#pragma once
// A payable module (IContasaPagar) of company "01" with the payables' creators registered:
// - supplier 000001 (CNPJ 45723174000110) with bank 341, branch 1234-5, account 98765-4;
//   supplier 000002 (CPF 12345678901) without bank data;
// - expense classes 4.01 and 4.02 ("S"), income class 3.02 ("E"), class 4.99 without nature;
// - establishment 01, result centre 02;
// - the legislation from 2000-01-01: VLRMINIRRF 10, PISOINSS 10, TETOINSS 600.
// The audit rows carry the host version 5.3.2.
#include <vector>

#include "EntityHelpersFixture.h"
#include "facade/IntfFinanceiro.h"
#include "platform/DateTime.h"

class ContasaPagarFixture : public EntityHelpersFixture {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Appends a payable of supplier Fornecedor, establishment 01, class 4.01, result centre 02,
  // document Documento, issued Emissao.
  void NewPayable(const String& Documento = u"NF-1", TDateTime Emissao = EncodeDate(2015, 3, 15),
                  const String& Fornecedor = u"000001");
  // Appends and posts an instalment (numbered by the module).
  void AddInstalment(double Valor, TDateTime Vencimento = EncodeDate(2015, 4, 15));
  // Appends and posts an expense line.
  void AddExpense(double Valor, const String& Despesa = u"4.01", const String& Centro = u"02");
  // A payable with one instalment of Valor, saved.
  String SavePayable(double Valor, const String& Documento = u"NF-1", const String& Fornecedor = u"000001",
                     TDateTime Emissao = EncodeDate(2015, 3, 15));
  // A settlement of Valor of instalment (Data, 1) of payable Codigo, cancelled when Cancelada.
  static void Settle(const String& Codigo, TDateTime Data, double Valor, bool Cancelada = false);
  // Switches a company setting of "01" and reloads the settings.
  void Setting(const char* Key, const char* Value);
  // One line per committed row: the columns joined by "|", rows separated by "\n".
  static String Rows(const std::string& sql);

  IPtr<IContasaPagar> payable_;
  IPtr<IVencimentosaPagar> instalments_;
  IPtr<IDespesasaPagar> expenses_;
  IPtr<IDocContasaPagar> documents_;
};
