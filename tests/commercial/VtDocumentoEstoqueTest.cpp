/*
 * Saves, edits, finds and deletes stock documents through the facade's modules, then compares the
 * stored balances, audit rows and columns with figures worked out by hand. A document is built in
 * a fixed order: append the header, set its centre and date, post the item lines, and post the
 * header last, which draws the code and moves the stock. The balances form a running total with
 * one row for each centre, batch, product and day that has a movement, so a change on one day also
 * shifts the rows of later days. The helpers hide this sequence where a test needs only its
 * result; tests about edits, deletions and refusals hold on to the module, because these work on
 * its current row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "StockFixture.h"
#include "commercial/VtDocumentoEstoque.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// One item line: product, batch, quantity.
struct Linha {
  const char16_t* produto;
  // 0 means a line without a batch; 1 is the batch that SetUp stores.
  int lote;
  // In the line's own unit: an entry moves the stock by this figure times the line's conversion
  // factor.
  double quantidade;
};

// Stock documents saved through the facade's modules: product P1 (no negative stock) and P2
// (negative allowed), centres X and Y, batch 1. Company 01 draws codes per year-month.
class DocumentosEstoque : public StockFixture {
 protected:
  void SetUp() override {
    StockFixture::SetUp();
    // P1 is left without the third argument, so it refuses any balance below zero; the refusal
    // tests depend on that, while P2 lets a document take out stock that never came in.
    Produto("P1", "Parafuso");
    Produto("P2", "Porca", true);
    Centro("X", "Central");
    Centro("Y", "Filial");
    Lote(1, "L-1");
  }

  // Every date falls in March 2024, so the codes drawn start with 202403 and a test chooses only
  // the order of the days.
  static TDateTime Dia(int dia) { return EncodeDate(2024, 3, dia); }

  // Appends the lines to a document's items, each numbered 9 by the host.
  template <class Itens>
  static void Acrescenta(Itens& itens, std::initializer_list<Linha> linhas) {
    for (const Linha& linha : linhas) {
      itens.Append();
      // The 9 is deliberately the same on each line: the save has to replace it with 1, 2, 3 and
      // so on, or the stored numbers would collide.
      itens.SetSequencial(9);
      itens.SetItem(linha.produto);
      itens.SetLOT_Sequencial(linha.lote);
      itens.SetQuantidade(linha.quantidade);
      itens.Post();
    }
  }

  // A new issue of centre `centro` on day `dia` at 10:00, saved; its code.
  String Saida(const String& centro, int dia, std::initializer_list<Linha> linhas) {
    IPtr<ISaidas> saida = facade_->GetSaidas();
    saida->Append();
    saida->SetCentroDeEstoque(centro);
    saida->SetData(Dia(dia));
    saida->SetHora(EncodeTime(10, 0, 0, 0));
    // The lines are posted while the header is still unsaved and has no code of its own; they wait
    // in the module and are stored by the header's Post below.
    Acrescenta(*saida->GetItensSaida(), linhas);
    saida->Post();
    return saida->GetCodigo();
  }

  // A new entry (factor 1) of centre `centro` on day `dia` at 08:00, saved.
  String Entrada(const String& centro, int dia, std::initializer_list<Linha> linhas, IPtr<IEntradas> entrada = {}) {
    // A caller that passes its own module can go on to find, edit or delete the entry through it;
    // the others need only the code.
    if (!entrada) entrada = facade_->GetEntradas();
    entrada->Append();
    entrada->SetCentroDeEstoque(centro);
    entrada->SetData(Dia(dia));
    entrada->SetHora(EncodeTime(8, 0, 0, 0));
    IPtr<IItensEntrada> itens = entrada->GetItensEntrada();
    for (const Linha& linha : linhas) {
      // One line at a time, because Acrescenta serves all item types and knows no conversion
      // factor. The line it has just posted is still the current one, so the Edit that follows
      // reaches it and adds the factor.
      Acrescenta(*itens, {linha});
      itens->Edit();
      itens->SetFatorConversao(1);
      itens->Post();
    }
    entrada->Post();
    return entrada->GetCodigo();
  }

  // A transfer of `quantidade` of P1 batch 1 on day `dia`, not yet saved.
  IPtr<ITransferenciaEstoque> Transferencia(const String& origem, const String& destino, int dia, double quantidade) {
    IPtr<ITransferenciaEstoque> transferencia = facade_->GetTransferenciaEstoque();
    transferencia->Append();
    transferencia->SetCentroDeEstoqueOrigem(origem);
    transferencia->SetCentroDeEstoqueDestino(destino);
    transferencia->SetData(Dia(dia));
    transferencia->SetHora(EncodeTime(12, 0, 0, 0));
    // The transfer is returned unposted so that a test can post it itself and catch the refusal.
    Acrescenta(*transferencia->GetItensTransferenciaEstoque(), {{u"P1", 1, quantidade}});
    return transferencia;
  }

  // Rows of a table of company 01, "col|col|..." lines in the given order (committed).
  static std::string Linhas(const std::string& tabela, const std::string& colunas, const std::string& ordem) {
    // The inner select does the ordering and list() joins its rows with line feeds, so one string
    // comparison checks the number of rows, their order and their content together.
    return Committed("select list(l, ascii_char(10)) from (select " + colunas + " as l from " + tabela +
                     " where EMP_CODIGO = '01' order by " + ordem + ")");
  }
  // The audit rows as module, operation and system number, by module and operation (last first).
  static std::string Auditoria() {
    // Descending order puts an item's rows before its header's and an insertion before a change: a
    // purchase return with a corrected line reads IDFI6,IDFA6,DIFI6.
    return Committed(
        "select list(MODULO || OPERACAO || SIS_CODIGO, ',') from (select MODULO, OPERACAO, SIS_CODIGO "
        "from AUD order by MODULO desc, OPERACAO desc)");
  }
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; whatever follows the prefix is not compared.
  static bool ComecaCom(const std::string& texto, const std::string& inicio) { return texto.rfind(inicio, 0) == 0; }
};

// ---- every document

struct CasoDocumento {
  const char* nome;
  // Table of the item lines; the test also uses it to tell the two kinds of return from the other
  // documents.
  const char* itens;
  // Column of the item table that holds the code of the document the line belongs to.
  const char* colunaDocumento;
  const char* auditoriaItens;
  // Saves a document of centre X, day 5, with the lines; returns its code.
  std::function<String(TdmdVtFinanceiro&, std::initializer_list<Linha>)> salva;
  // The balances after two lines of 3 and 2 units of P2, batch 1, and one of 0 of P1 without
  // batch.
  const char* saldos;
};

// Both interfaces must come from the same document: the lines posted on itens are saved by
// documento's Post. The centre is set through a callback because a transfer has two of them and
// the others one.
template <class Documento, class Itens>
String SalvaDocumento(IPtr<Documento> documento, IPtr<Itens> itens, std::initializer_list<Linha> linhas,
                      const std::function<void()>& cabecalho) {
  documento->Append();
  // Runs after Append, so that the centres are set on the new document.
  cabecalho();
  documento->SetData(EncodeDate(2024, 3, 5));
  documento->SetHora(EncodeTime(10, 0, 0, 0));
  for (const Linha& linha : linhas) {
    itens->Append();
    itens->SetSequencial(9);  // overwritten
    itens->SetItem(linha.produto);
    itens->SetLOT_Sequencial(linha.lote);
    itens->SetQuantidade(linha.quantidade);
    itens->Post();
  }
  documento->Post();
  return documento->GetCodigo();
}

TEST_F(DocumentosEstoque, EveryDocumentNumbersItsLinesAuditsThemAndMovesTheStockOnce) {
  const CasoDocumento casos[] = {
      {"issue", "ISI", "SIT_CODIGO", "ISI",
       [](TdmdVtFinanceiro& f, std::initializer_list<Linha> l) {
         IPtr<ISaidas> d = f.GetSaidas();
         return SalvaDocumento(d, d->GetItensSaida(), l, [&] { d->SetCentroDeEstoque(u"X"); });
       },
       "X|0|P1|05/03/2024|0.00\nX|1|P2|05/03/2024|-5.00"},
      {"entry", "IEN", "ENT_CODIGO", "IEN",
       [](TdmdVtFinanceiro& f, std::initializer_list<Linha> l) {
         // An entry is written out here instead of going through SalvaDocumento because its lines
         // need a conversion factor.
         IPtr<IEntradas> d = f.GetEntradas();
         IPtr<IItensEntrada> itens = d->GetItensEntrada();
         d->Append();
         d->SetCentroDeEstoque(u"X");
         d->SetData(EncodeDate(2024, 3, 5));
         for (const Linha& linha : l) {
           itens->Append();
           itens->SetSequencial(9);
           itens->SetItem(linha.produto);
           itens->SetLOT_Sequencial(linha.lote);
           itens->SetQuantidade(linha.quantidade);
           // With factor 2 the lines of 3 and 2 units bring in 10, not 5, which shows that the
           // factor reaches the balance.
           itens->SetFatorConversao(2);
           itens->Post();
         }
         d->Post();
         return d->GetCodigo();
       },
       "X|0|P1|05/03/2024|0.00\nX|1|P2|05/03/2024|10.00"},
      {"transfer", "ITE", "TES_CODIGO", "ITE",
       [](TdmdVtFinanceiro& f, std::initializer_list<Linha> l) {
         IPtr<ITransferenciaEstoque> d = f.GetTransferenciaEstoque();
         return SalvaDocumento(d, d->GetItensTransferenciaEstoque(), l, [&] {
           d->SetCentroDeEstoqueOrigem(u"X");
           // The destination gets the mirror image of the origin: X ends at -5 and Y at 5, and the
           // zero line leaves a 0.00 row in both.
           d->SetCentroDeEstoqueDestino(u"Y");
         });
       },
       "X|0|P1|05/03/2024|0.00\nX|1|P2|05/03/2024|-5.00\nY|0|P1|05/03/2024|0.00\nY|1|P2|05/03/2024|5.00"},
      {"purchase return", "IDF", "DIF_CODIGO", "IDF",
       [](TdmdVtFinanceiro& f, std::initializer_list<Linha> l) {
         IPtr<IDevolucoesEntrada> d = f.GetDevolucoesEntrada();
         return SalvaDocumento(d, d->GetItensDevolucao(), l, [&] { d->SetCentroDeEstoque(u"X"); });
       },
       "X|0|P1|05/03/2024|0.00\nX|1|P2|05/03/2024|-5.00"},
      {"sales return", "IDI", "DIC_CODIGO", "IDI",
       [](TdmdVtFinanceiro& f, std::initializer_list<Linha> l) {
         IPtr<IDevolucoesSaida> d = f.GetDevolucoesSaida();
         return SalvaDocumento(d, d->GetItensDevolucoesSaida(), l, [&] { d->SetCentroDeEstoque(u"X"); });
       },
       "X|0|P1|05/03/2024|0.00\nX|1|P2|05/03/2024|5.00"},
  };
  for (const CasoDocumento& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Each case starts again from a freshly set up fixture, so that every document draws number
    // 00001 and finds no audit or balance rows of the previous case. The pair ends with SetUp
    // because the framework calls TearDown once more after the test.
    TearDown();
    SetUp();
    const std::string codigo = StringToUtf8(caso.salva(*facade_, {{u"P2", 1, 3}, {u"P2", 1, 2}, {u"P1", 0, 0}}));
    EXPECT_EQ(codigo, "20240300001");
    // The lines were all numbered 9 by the host; stored, they run 1, 2, 3 in the order they were
    // posted.
    EXPECT_EQ(Linhas(caso.itens, std::string(caso.colunaDocumento) + " || '|' || SEQUENCIAL || '|' || PRO_CODIGO",
                     "SEQUENCIAL"),
              codigo + "|1|P2\n" + codigo + "|2|P2\n" + codigo + "|3|P1");
    // The two P2 lines share product, batch and day, so they add up in one row (3 + 2 = 5). The P1
    // line of quantity 0 still gets a row, under batch 0.
    EXPECT_EQ(SaldosGravados(), caso.saldos);
    // One audit row per item line, the new lines with "I"; a return's header writes its own.
    const std::string itens = std::string(caso.auditoriaItens) + "I6";
    // The header's module sorts below its items' in descending order (DIF after IDF, DIC after
    // IDI), so its row is appended at the end.
    const std::string cabecalho = std::string(caso.itens) == "IDF"   ? ",DIFI6"
                                  : std::string(caso.itens) == "IDI" ? ",DICI6"
                                                                     : "";
    EXPECT_EQ(Auditoria(), itens + "," + itens + "," + itens + cabecalho);
    const bool devolucao = std::string(caso.itens) == "IDF" || std::string(caso.itens) == "IDI";
    // The first line's row.
    const std::string dados = Committed(std::string("select DADOS from AUD where DADOS containing ") +
                                        (devolucao ? "'QUANTIDADE=3,00'" : "'SEQUENCIAL=1' || ascii_char(13)"));
    if (devolucao)
      EXPECT_TRUE(ComecaCom(dados, "[CHAVE]\r\nEMP_CODIGO=01\r\n" + std::string(caso.colunaDocumento) + "=" + codigo +
                                       "\r\nPRO_CODIGO=P2\r\n[DADOS]\r\nQUANTIDADE=3,00\r\n\r\nLOT_SEQUENCIAL=1\r\n"
                                       "Editado através da DARuz.dll\r\n"))
          << dados;
    else
      EXPECT_TRUE(ComecaCom(dados, "[CHAVE]\r\nEMP_CODIGO=01\r\n" + std::string(caso.colunaDocumento) + "=" + codigo +
                                       "\r\nPRO_CODIGO=P2\r\nSEQUENCIAL=1\r\nEditado através da DARuz.dll\r\n"))
          << dados;
  }
}

// Blanks alone and an empty text must both be stored as null. The coalesce makes this visible: a
// stored blank would come back as itself and not as the marker. The entry has no lines, so a
// header can be saved alone.
TEST_F(DocumentosEstoque, EntryStoresBlankOrderAndCarrierAsNull) {
  IPtr<IEntradas> entrada = facade_->GetEntradas();
  entrada->Append();
  entrada->SetCentroDeEstoque(u"X");
  entrada->SetData(Dia(5));
  entrada->SetPedido(u"   ");
  entrada->SetTransportadora(u"");
  entrada->SetDocumento(u"NF 10");
  entrada->Post();
  EXPECT_EQ(Linhas("ENT", "coalesce(PED_CODIGO, '<null>') || '|' || coalesce(TRA_CODIGO, '<null>') || '|' || DOCUMENTO",
                   "CODIGO"),
            "<null>|<null>|NF 10");
  // The entry just saved is still the current row, so it can be edited without a Find.
  entrada->Edit();
  entrada->SetPedido(u"PC1");
  entrada->Post();
  EXPECT_EQ(Linhas("ENT", "PED_CODIGO", "CODIGO"), "PC1");
}

// ---- transfers

TEST_F(DocumentosEstoque, TransferMovesFromOriginToDestinationFromItsDayOn) {
  // X holds 10 from day 1. Y has nothing until day 8, so the transfer on day 5 has to create a row
  // for Y and also raise the later one from 1 to 6.
  Entrada(u"X", 1, {{u"P1", 1, 10}});
  Entrada(u"Y", 8, {{u"P1", 1, 1}});
  Transferencia(u"X", u"Y", 5, 5)->Post();
  EXPECT_EQ(SaldosGravados(),
            "X|1|P1|01/03/2024|10.00\nX|1|P1|05/03/2024|5.00\n"
            "Y|1|P1|05/03/2024|5.00\nY|1|P1|08/03/2024|6.00");

  // Within one centre the two movements cancel.
  Transferencia(u"X", u"X", 6, 5)->Post();
  // Day 6 still gets its own row in X, with the balance unchanged at 5.00; Y is not touched.
  EXPECT_EQ(SaldosGravados(),
            "X|1|P1|01/03/2024|10.00\nX|1|P1|05/03/2024|5.00\nX|1|P1|06/03/2024|5.00\n"
            "Y|1|P1|05/03/2024|5.00\nY|1|P1|08/03/2024|6.00");
}

TEST_F(DocumentosEstoque, TransferRefusedAtItsOriginLeavesNothingWithOrWithoutHostTransaction) {
  // Only 3 are in stock and the transfer asks for 5, which would leave X at -2.
  Entrada(u"X", 1, {{u"P1", 1, 3}});
  const std::string saldos = SaldosGravados();
  for (bool transacaoDoHost : {false, true}) {
    SCOPED_TRACE(transacaoDoHost ? "host transaction" : "no host transaction");
    // On the second round the host's transaction is open during the refused Post. The refusal must
    // take back the document's own rows and still leave that transaction usable, since the
    // corrected document is saved in it.
    if (transacaoDoHost) facade_->StartTransaction();
    IPtr<ITransferenciaEstoque> transferencia = Transferencia(u"X", u"Y", 5, 5);
    const String erro = Failure([&] { transferencia->Post(); });
    EXPECT_TRUE(StartsStr(u"Esta movimentação tornará o saldo negativo nas seguintes condições:", erro))
        << StringToUtf8(erro);
    EXPECT_EQ(Current(u"select count(*) from TES"), u"0");
    EXPECT_EQ(Current(u"select count(*) from ITE"), u"0");
    // The one balance row is the entry's; neither X nor Y gained one for day 5.
    EXPECT_EQ(Current(u"select count(*) from SDP"), u"1");

    // Still being edited with its line pending: corrected, it saves with the line.
    IPtr<IItensTransferenciaEstoque> itens = transferencia->GetItensTransferenciaEstoque();
    itens->First();
    itens->Edit();
    // Taking all 3 leaves exactly 0.00 at the origin, which is allowed: only a balance below zero
    // is refused.
    itens->SetQuantidade(3);
    itens->Post();
    transferencia->Post();
    if (transacaoDoHost) facade_->Commit();
    EXPECT_EQ(Committed("select count(*) from TES"), "1");
    EXPECT_EQ(Committed("select count(*) || '|' || cast(sum(QUANTIDADE) as integer) from ITE"), "1|3");
    EXPECT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|3.00\nX|1|P1|05/03/2024|0.00\nY|1|P1|05/03/2024|3.00");

    // Deleting the transfer brings back the starting balances, which the next round of the loop
    // relies on.
    transferencia->Delete();
    EXPECT_EQ(Committed("select count(*) from TES"), "0");
    EXPECT_EQ(SaldosGravados(), saldos);
  }
}

// ---- deletions and edits

TEST_F(DocumentosEstoque, DeletingAnEntryTakesItsQuantityOutOfTheLaterBalances) {
  // The balances run 10, then 10 + 4 = 14, then 14 - 2 = 12.
  Entrada(u"X", 1, {{u"P1", 1, 10}});
  IPtr<IEntradas> entrada = facade_->GetEntradas();
  const String codigo = Entrada(u"X", 3, {{u"P1", 1, 4}}, entrada);
  Saida(u"X", 5, {{u"P1", 1, 2}});
  ASSERT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00\nX|1|P1|03/03/2024|14.00\nX|1|P1|05/03/2024|12.00");

  // Delete works on the current row, so the entry is looked up first; the assertion stops the test
  // if it is not there.
  ASSERT_TRUE(entrada->Find(codigo));
  entrada->Delete();
  EXPECT_EQ(Committed("select count(*) from ENT where CODIGO = '" + StringToUtf8(codigo) + "'"), "0");
  EXPECT_EQ(Committed("select count(*) from IEN where ENT_CODIGO = '" + StringToUtf8(codigo) + "'"), "0");
  // The row of day 3 disappears, as no movement is left on that day, and day 5 falls from 12 to 8.
  EXPECT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00\nX|1|P1|05/03/2024|8.00");
}

TEST_F(DocumentosEstoque, DeletingAnEntryALaterIssueDrewOnIsRefusedAndDeletesNothing) {
  IPtr<IEntradas> entrada = facade_->GetEntradas();
  const String codigo = Entrada(u"X", 1, {{u"P1", 1, 10}}, entrada);
  // Without the entry of 10 this issue of 4 would leave day 5 at -4, so the entry can no longer be
  // removed.
  Saida(u"X", 5, {{u"P1", 1, 4}});
  const std::string saldos = SaldosGravados();

  ASSERT_TRUE(entrada->Find(codigo));
  const String erro = Failure([&] { entrada->Delete(); });
  EXPECT_TRUE(StartsStr(u"Esta movimentação tornará o saldo negativo nas seguintes condições:", erro))
      << StringToUtf8(erro);
  // Header, line and balances are all checked, because a refusal halfway through the deletion must
  // undo every part of it.
  EXPECT_EQ(Committed("select count(*) from ENT"), "1");
  EXPECT_EQ(Committed("select count(*) from IEN"), "1");
  EXPECT_EQ(SaldosGravados(), saldos);
  // The entry is current again.
  EXPECT_EQ(entrada->GetCodigo(), codigo);
}

TEST_F(DocumentosEstoque, MovingAnIssueToAnotherCentreRestoresTheFirstCentresBalances) {
  Entrada(u"X", 1, {{u"P1", 1, 10}});
  Entrada(u"Y", 1, {{u"P1", 1, 10}});
  IPtr<ISaidas> saida = facade_->GetSaidas();
  saida->Append();
  saida->SetCentroDeEstoque(u"X");
  saida->SetData(Dia(5));
  Acrescenta(*saida->GetItensSaida(), {{u"P1", 1, 4}});
  saida->Post();

  ASSERT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00\nX|1|P1|05/03/2024|6.00\nY|1|P1|01/03/2024|10.00");

  saida->Edit();
  // Only the header changes here, yet the stored line of 4 has to leave X on day 5 and enter Y on
  // day 6: X loses its day 5 row and Y gets 10 - 4 = 6.
  saida->SetCentroDeEstoque(u"Y");
  saida->SetData(Dia(6));
  saida->Post();
  EXPECT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00\nY|1|P1|01/03/2024|10.00\nY|1|P1|06/03/2024|6.00");

  // An earlier day and a larger quantity in the same centre: rebuilt from the earlier day.
  saida->Edit();
  // Date and quantity change in one save: the old movement of 4 on day 6 is taken back and 7 is
  // drawn on day 2, leaving 10 - 7 = 3 and no row for day 6.
  saida->SetData(Dia(2));
  IPtr<IItensSaida> itens = saida->GetItensSaida();
  itens->First();
  itens->Edit();
  itens->SetQuantidade(7);
  itens->Post();
  saida->Post();
  EXPECT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00\nY|1|P1|01/03/2024|10.00\nY|1|P1|02/03/2024|3.00");

  // A later day in the same centre: the days in between lose the issue.
  saida->Edit();
  saida->SetData(Dia(7));
  saida->Post();
  // The row of day 2 is gone and the same 3.00 now stands on day 7.
  EXPECT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00\nY|1|P1|01/03/2024|10.00\nY|1|P1|07/03/2024|3.00");

  // A new issue appended after the stored one was found moves only its own line.
  saida->Append();
  // The module still worked on the issue in Y a moment ago; its old movement must not be taken
  // back again, so Y keeps its rows while X goes from 10 to 9 on day 8.
  saida->SetCentroDeEstoque(u"X");
  saida->SetData(Dia(8));
  Acrescenta(*saida->GetItensSaida(), {{u"P1", 1, 1}});
  saida->Post();
  EXPECT_EQ(SaldosGravados(),
            "X|1|P1|01/03/2024|10.00\nX|1|P1|08/03/2024|9.00\nY|1|P1|01/03/2024|10.00\nY|1|P1|07/03/2024|3.00");
}

// ---- returns

TEST_F(DocumentosEstoque, ReturnSavedWithDateAndTimeStoresMidnightAndItsDaysBalanceOnce) {
  Entrada(u"X", 5, {{u"P1", 1, 10}});
  IPtr<IDevolucoesSaida> devolucao = facade_->GetDevolucoesSaida();
  devolucao->Append();
  devolucao->SetCentroDeEstoque(u"X");
  // Both setters get the full date and time; each column must keep only its own part.
  devolucao->SetData(EncodeDateTime(2024, 3, 5, 15, 45, 0, 0));
  devolucao->SetHora(EncodeDateTime(2024, 3, 5, 15, 45, 0, 0));
  devolucao->SetEspecie(u"NFe");
  Acrescenta(*devolucao->GetItensDevolucoesSaida(), {{u"P1", 1, 2}});
  devolucao->Post();
  EXPECT_EQ(devolucao->GetEspecie(), u"NFe");
  // The date is stored at midnight, and the time on 30/12/1899, day zero of TDateTime.
  EXPECT_EQ(Linhas("DIC", "DATA || '|' || HORA", "CODIGO"), "2024-03-05 00:00:00.0000|1899-12-30 15:45:00.0000");
  // The return falls on the same day as the entry, so 10 + 2 share a single row.
  EXPECT_EQ(SaldosGravados(), "X|1|P1|05/03/2024|12.00");
}

TEST_F(DocumentosEstoque, PurchaseReturnAuditsItsHeaderOnSaveAndDeletion) {
  Entrada(u"X", 1, {{u"P1", 1, 10}});
  // Clears the audit rows written by the entry above, so that those listed from here on come from
  // the return alone.
  Script("delete from AUD; insert into FRN (EMP_CODIGO, CODIGO, NOME) values ('01', 'F1', 'Papelaria')");
  IPtr<IDevolucoesEntrada> devolucao = facade_->GetDevolucoesEntrada();
  devolucao->Append();
  devolucao->SetCentroDeEstoque(u"X");
  devolucao->SetFornecedor(u"F1");
  devolucao->SetNotaFiscal(u"NF9");
  devolucao->SetData(Dia(5));
  // Far more than the 10 in stock, so the first save is refused.
  Acrescenta(*devolucao->GetItensDevolucao(), {{u"P1", 1, 1234.5}});
  const String erro = Failure([&] { devolucao->Post(); });
  EXPECT_TRUE(StartsStr(u"Esta movimentação tornará o saldo negativo", erro)) << StringToUtf8(erro);
  // Refused: only the item's own audit row stands.
  EXPECT_EQ(Auditoria(), "IDFI6");
  IPtr<IItensDevolucoesEntrada> itens = devolucao->GetItensDevolucao();
  // The refused return keeps its line current, so it can be corrected at once without going back
  // to the first line.
  itens->Edit();
  itens->SetQuantidade(4);
  itens->Post();
  devolucao->Post();
  const std::string codigo = StringToUtf8(devolucao->GetCodigo());
  // The correction adds a row with A beside the first I. The header has a single row although Post
  // was called twice, because the refused save left none.
  EXPECT_EQ(Auditoria(), "IDFI6,IDFA6,DIFI6");
  const std::string texto = "[DADOS]\r\nEMPRESA=01\r\nCODIGO=" + codigo + "\r\nFRN_CODIGO=F1\r\nNFS_CODIGO=NF9\r\n";
  EXPECT_TRUE(
      ComecaCom(Committed("select DADOS from AUD where MODULO = 'DIF'"), texto + "Editado através da DARuz.dll\r\n"));
  EXPECT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00\nX|1|P1|05/03/2024|6.00");

  // The deletion's audit text holds the same header fields as the one written on saving and
  // differs in its closing words; the 4 units go back and the row of day 5 disappears.
  devolucao->Delete();
  EXPECT_EQ(Committed("select OPERACAO || CHAVE from AUD where MODULO = 'DIF' and OPERACAO = 'E'"), "E" + codigo);
  EXPECT_TRUE(ComecaCom(Committed("select DADOS from AUD where MODULO = 'DIF' and OPERACAO = 'E'"),
                        texto + "Excluído através da DARuz.dll\r\n"));
  EXPECT_EQ(SaldosGravados(), "X|1|P1|01/03/2024|10.00");
}

// The same message is expected before the module is opened and, for the deletion, after it is
// opened with no document stored, and for the item lines as well.
TEST_F(DocumentosEstoque, EditAndDeleteWithoutACurrentRowAreRefused) {
  IPtr<ISaidas> saida = facade_->GetSaidas();
  IPtr<IItensSaida> itens = saida->GetItensSaida();
  const String mensagem = u"Nenhum registro selecionado para alteração/exclusão.";
  EXPECT_EQ(Failure([&] { saida->Edit(); }), mensagem);
  EXPECT_EQ(Failure([&] { saida->Delete(); }), mensagem);
  saida->Open();
  EXPECT_EQ(Failure([&] { saida->Delete(); }), mensagem);
  EXPECT_EQ(Failure([&] { itens->Edit(); }), mensagem);
  EXPECT_EQ(Failure([&] { itens->Delete(); }), mensagem);
  EXPECT_FALSE(saida->Find(u"20240300001"));
}

TEST_F(DocumentosEstoque, ItemFindBindsTheCodeAQuotedCodeUnquoted) {
  // The two lines differ in quantity, so the quantity read back tells which line Find has made
  // current.
  const std::string codigo = StringToUtf8(Saida(u"X", 5, {{u"P2", 1, 1}, {u"P2", 1, 2}}));
  IPtr<IItensSaida> itens = facade_->GetItensSaida();  // stand-alone
  EXPECT_TRUE(itens->Find(Utf8ToString(codigo), 2));
  EXPECT_EQ(itens->GetQuantidade(), 2);
  // One pair of quotes around the code is dropped before the search, so a caller that passes the
  // code already quoted finds the same line.
  EXPECT_TRUE(itens->Find(Utf8ToString("'" + codigo + "'"), 1));
  EXPECT_EQ(itens->GetQuantidade(), 1);
  const std::string longo(300, 'x');
  // Texts with quotes, SQL or too many characters are compared as plain values and match no code;
  // the count below confirms that both lines are still stored.
  for (const char* texto : {"x' or '1'='1", "'; delete from ISI; --", "''", longo.c_str()}) {
    SCOPED_TRACE(texto);
    EXPECT_FALSE(itens->Find(Utf8ToString(texto), 1));
  }
  EXPECT_EQ(Committed("select count(*) from ISI"), "2");
  // Without a document to belong to, a stand-alone module cannot add a line.
  EXPECT_THROW(itens->Append(), EInvalidCast);
}

}  // namespace
