#pragma once
// Stock on a facade (EntityHelpersFixture): the commercial library's creators are registered,
// company "01" is selected, every stock table is emptied before each test. Rows are written
// committed on the fixture's own attachment, as saved documents are when the engine runs.
#include <memory>
#include <string>

#include "EntityHelpersFixture.h"
#include "platform/Types.h"

class TNqQuery;

class StockFixture : public EntityHelpersFixture {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // PRO row of company 01 (ESTOQUENEGATIVO 1 when negative stock is allowed).
  static void Produto(const std::string& codigo, const std::string& nome, bool negativo = false);
  static void Centro(const std::string& codigo, const std::string& nome);
  static void Lote(int sequencial, const std::string& lote, const std::string& validade = "");
  // One stored daily balance (day "YYYY-MM-DD").
  static void SaldoDiario(const std::string& centro, int lote, const std::string& produto, const std::string& dia,
                          double quantidade);
  // A stored document of company 01: its header (day "YYYY-MM-DD", hour "HH:MM") unless it
  // exists, and one item row. Kind: A, E, S, C, F by their tables; O and D write a transfer
  // whose origin and destination are the same centre unless Destino is given.
  static void Movimento(char tipo, const std::string& documento, const std::string& centro, const std::string& dia,
                        const std::string& hora, const std::string& produto, int lote, double quantidade,
                        double fator = 1, const std::string& destino = "");

  // The daily balances "CES|LOT|PRO|DD/MM/YYYY|quantity" in key order, one per line: as the
  // facade's connection sees them, or committed.
  static String Saldos();
  static std::string SaldosGravados();

  // Runs the engine as a document module's Post does for a stored document of kind Tipo ("S",
  // "E", "O", "D", "C", "F"): its header and its item rows opened on the current connection,
  // the header's day as the day to start from (or DataInicial when given).
  static void Reprocessa(const std::string& tipo, const std::string& documento, double DataInicial = -1);
};
