// A record reaches the database whole and through its own Post's checks, through the public header
// alone: the receivable's Post counts every apportionment whatever a set Find shows, and a set
// Find shows a row appended since; no move, and no cancellation of a settlement or an instalment,
// posts a row left in its insert or edit state; an instalment whose Post was refused is given up
// by its Cancel; the invoice lines' Close gives up no pending line; a service given up takes its
// pending commissions with it. Each answer is checked against isql-fb on the same database, once
// the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024
constexpr daruz::TDateTime kApril15 = 45397;    // 15/04/2024

// Beside the plain host company's rows: result centres 01 to 03, service 1 in modality 01, seller
// 0001, stock centre X and product P1; and a rule of the database that refuses the audit row of a
// payable instalment titled "RECUSAR".
const std::string kRows =
    kHostPlainCompanyRows +
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Um');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Dois');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '03', 'Tres');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Servico');"
    "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Vendedor');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Central');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Produto', 1);"
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger AUD_RECUSA for AUD before insert as begin "
    "  if (new.MODULO = 'VCP' and new.DADOS containing 'RECUSAR') then exception E_RECUSA; "
    "end^"
    "set term ; ^";

// What Action did: "done", "unposted" for the refusal that names a row left in its insert or edit
// state, "pending" for the one that names rows pending for a master's Post, else the message before
// its "|", each carriage return shown as " / ".
std::string Do(const std::function<void()>& action) {
  try {
    action();
    return "done";
  } catch (const daruz::Exception& e) {
    std::string user = U8(e.Message().substr(0, e.Message().find(u'|')));
    if (user.rfind("Há uma linha de ", 0) == 0 &&
        user.find(" não gravada: grave-a (Post) ou cancele-a (Cancel) antes.") != std::string::npos)
      return "unposted";
    if (user.rfind("As linhas de ", 0) == 0 && user.find(": grave-o ou cancele-o antes.") != std::string::npos)
      return "pending";
    for (std::size_t at = user.find('\r'); at != std::string::npos; at = user.find('\r', at))
      user.replace(at, 1, " / ");
    return user;
  }
}

class WholeRecordHost : public HostRowsTest {};

// Appends a receivable of customer 000001 with one service of Value and one plain instalment of it.
void AppendReceivable(daruz::IContasaReceber& r, double value) { FillHostReceivable(r, u"1", u"01", value, {}, value); }

// Appends a payable of supplier 000001 of expense 4.01 with that document and an instalment of
// Value titled Title, posted.
void AppendPayable(daruz::IContasaPagar& p, const std::u16string& document, double value, const std::u16string& title) {
  p.Append();
  p.SetCodigoFornecedor(u"000001");
  p.SetEstabelecimento(u"01");
  p.SetDespesa(u"4.01");
  p.SetCentroResultados(u"01");
  p.SetDocumento(document);
  p.SetEmissao(kMarch2024);
  IPtr<daruz::IVencimentosaPagar> v = p.GetVencimentosaPagar();
  v->Append();
  v->SetVencimento(kApril2024);
  v->SetValor(value);
  v->SetTitulo(title);
  v->Post();
}

// The first row of a child set to Value and posted.
template <class Child>
void SetFirst(Child& child, double value) {
  child.First();
  child.Edit();
  child.SetValor(value);
  child.Post();
}

// The rows a child lists, first to last.
template <class Child>
int Listed(Child& child) {
  int n = 0;
  for (child.First(); !child.Eof(); child.Next()) ++n;
  return n;
}

// A receivable of 100 stored with apportionments of 60 (centre 01) and 40 (centre 02), edited
// after a Find of a set of them, which shows one row or none: the shown row set so that the
// apportionments add up to 140 (or, with none shown, the services and instalments set to 120)
// is refused by the receivable's Post; set to 50 with services and instalments of 90 (or, with
// none shown, nothing changed but a remark), it is saved, the row not shown stored as it was. A
// Post that counted only the rows shown would store 100 and 40 under 100, or refuse the balanced
// record. Open, before the edit and after the Post, lists both rows again.
TEST_F(WholeRecordHost, TheReceivablesPostCountsEveryApportionmentWhateverASetFindShows) {
  struct Case {
    const char* name;
    std::u16string establishment, revenue, centre;
    bool balances;
    std::string answer, stored;
  };
  const std::string refused140 =
      "Totalização dos valores das receitas não corresponde ao valor do documento. / Total dos rateios: 140 / "
      "Total dos serviços: 100 / Total dos Itens: 0";
  const std::string refused100 =
      "Totalização dos valores das receitas não corresponde ao valor do documento. / Total dos rateios: 100 / "
      "Total dos serviços: 120 / Total dos Itens: 0";
  const std::vector<Case> cases = {
      {"one code, unbalanced", u"", u"", u"01", false, "1 1 2 " + refused140 + " 2", "100: 60 40"},
      {"two codes, unbalanced", u"01", u"", u"01", false, "1 1 2 " + refused140 + " 2", "100: 60 40"},
      {"no row selected, unbalanced", u"", u"", u"03", false, "0 0 2 " + refused100 + " 2", "100: 60 40"},
      {"one code, balanced", u"", u"", u"01", true, "1 1 2 done 2", "90: 50 40"},
      {"two codes, balanced", u"", u"3.02", u"01", true, "1 1 2 done 2", "90: 50 40"},
      {"no row selected, balanced", u"", u"", u"03", true, "0 0 2 done 2", "100: 60 40"},
  };
  HostRowTable table;
  for (const Case& c : cases) {
    auto code = std::make_shared<std::string>();
    table.Add(
        c.name,
        [&c, code](daruz::IFinanceiro& f) {
          IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
          IPtr<daruz::IRateiosaReceber> a = r->GetRateiosaReceber();
          AppendReceivable(*r, 100);
          for (const auto& [centre, value] : {std::pair{u"01", 60}, std::pair{u"02", 40}}) {
            a->Append();
            a->SetEstabelecimento(u"01");
            a->SetReceita(u"3.02");
            a->SetCentroDeResultados(centre);
            a->SetValor(value);
            a->Post();
          }
          r->Post();
          *code = U8(r->GetCodigo());
          r->Find(r->GetCodigo());
          r->Edit();
          bool found = a->Find(c.establishment, c.revenue, c.centre);
          const int shown = Listed(*a);
          // Open shows every row again; the set is selected once more.
          a->Open();
          const int reopened = Listed(*a);
          found = a->Find(c.establishment, c.revenue, c.centre);
          IPtr<daruz::IServicosaReceber> s = r->GetServicosaReceber();
          IPtr<daruz::IVencimentosaReceber> v = r->GetVencimentosaReceber();
          if (c.balances && found) {
            // The row shown, of centre 01.
            SetFirst(*a, 50);
            SetFirst(*s, 90);
            SetFirst(*v, 90);
          } else if (c.balances) {
            r->SetOBS(u"conferido");
          } else if (found) {
            SetFirst(*a, 100);
          } else {
            SetFirst(*s, 120);
            SetFirst(*v, 120);
          }
          std::string answer = Found(found) + " " + std::to_string(shown) + " " + std::to_string(reopened) + " " +
                               Do([&] { r->Post(); });
          if (answer.find("done") == std::string::npos) r->Cancel();
          a->Open();
          return answer + " " + std::to_string(Listed(*a));
        },
        c.answer,
        [code] {
          return "select (select cast(VALOR as integer) from CRE where CODIGO = '" + *code +
                 "') || ': ' || (select list(v, ' ') from (select cast(VALOR as integer) as v from RRR where CRE_CODIGO = '" +
                 *code + "' order by CRS_CODIGO)) from rdb$database";
        },
        c.stored);
  }
  ExpectRows(kRows, table);
}

// A receivable of 100 stored with apportionments 01:60 and 02:40, found and edited; a Find of the
// set of centre 01 shows that row alone. An apportionment of centre 03 appended and posted is
// shown beside it, and still once edited (its value, then its revenue, a column of its key), and
// the row of 01 is set to 50; Open shows every row; the receivable's Post stores the three, and a
// Find of centre 01 then shows that row alone again. A filter that judged the appended row by the
// set Find's codes would hide it from the host until Open.
TEST_F(WholeRecordHost, AnApportionmentAppendedAfterASetFindStaysShownUntilTheNextFindOrOpen) {
  const auto listed = [](daruz::IRateiosaReceber& a) {
    std::string rows;
    for (a.First(); !a.Eof(); a.Next())
      rows += (rows.empty() ? "" : " ") + U8(a.GetCentroDeResultados()) + ":" + Number(a.GetValor());
    return rows;
  };
  auto code = std::make_shared<std::string>();
  HostRowTable table;
  table.Add(
      "an apportionment appended after a Find of centre 01",
      [code, listed](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        IPtr<daruz::IRateiosaReceber> a = r->GetRateiosaReceber();
        AppendReceivable(*r, 100);
        for (const auto& [centre, value] : {std::pair{u"01", 60}, std::pair{u"02", 40}}) {
          a->Append();
          a->SetEstabelecimento(u"01");
          a->SetReceita(u"3.02");
          a->SetCentroDeResultados(centre);
          a->SetValor(value);
          a->Post();
        }
        r->Post();
        *code = U8(r->GetCodigo());
        r->Find(r->GetCodigo());
        r->Edit();
        // Each call in a statement of its own: the operands of a sum are evaluated in no set order.
        std::string answer = Found(a->Find(u"", u"", u"01"));
        answer += " " + listed(*a);
        a->Append();
        a->SetEstabelecimento(u"01");
        a->SetReceita(u"3.02");
        a->SetCentroDeResultados(u"03");
        a->SetValor(5);
        a->Post();
        answer += " / " + listed(*a);
        a->Last();
        a->Edit();
        a->SetValor(10);
        a->Post();
        answer += " / " + listed(*a);
        a->Last();
        a->Edit();
        a->SetReceita(u"3.03");
        a->Post();
        answer += " / " + listed(*a);
        SetFirst(*a, 50);
        answer += " / " + listed(*a);
        a->Open();
        answer += " / " + listed(*a);
        answer += " " + Do([&] { r->Post(); });
        answer += " / " + Found(a->Find(u"", u"", u"01"));
        return answer + " " + listed(*a);
      },
      "1 01:60 / 01:60 03:5 / 01:60 03:10 / 01:60 03:10 / 01:50 03:10 / 01:50 02:40 03:10 done / 1 01:50",
      [code] {
        return "select (select cast(VALOR as integer) from CRE where CODIGO = '" + *code +
               "') || ': ' || (select list(v, ' ') from (select CRS_CODIGO || '/' || CRD_CODIGO || '=' || "
               "cast(VALOR as integer) as v from RRR where CRE_CODIGO = '" + *code + "' order by CRS_CODIGO)) "
               "from rdb$database";
      },
      "100: 01/3.02=50 02/3.02=40 03/3.03=10");
  ExpectRows(kRows + "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.03', 'Outros', 'E');",
             table);
}

// Requisitions A and B stored; each move of the requisitions' module, with A edited or a third
// appended and given stock centre NOPE, is refused and posts nothing:
// the requisition's own Post then refuses the centre, and once corrected stores it. A move that
// posted the record into the module's cache would have the next Post store it unchecked.
TEST_F(WholeRecordHost, ARequisitionsMovesAreRefusedWhileItIsInsertedOrEdited) {
  struct Move {
    const char* name;
    void (daruz::IRequisicoes::*move)();
  };
  const std::vector<Move> moves = {{"First", &daruz::IRequisicoes::First},
                                   {"Last", &daruz::IRequisicoes::Last},
                                   {"Prior", &daruz::IRequisicoes::Prior},
                                   {"Next", &daruz::IRequisicoes::Next}};
  HostRowTable table;
  int tag = 0;
  for (const Move& m : moves) {
    for (const bool inserted : {false, true}) {
      const std::string document = "R" + std::to_string(++tag);
      table.Add(
          std::string(m.name) + (inserted ? ", a requisition appended" : ", a requisition edited"),
          [&m, inserted, document](daruz::IFinanceiro& f) {
            IPtr<daruz::IRequisicoes> r = f.GetRequisicoes();
            const auto fill = [&](const std::string& d) {
              r->SetEstabelecimento(u"01");
              r->SetCentroDeResultados(u"01");
              r->SetData(kMarch2024);
              r->SetDocumento(daruz::FromUtf8(d));
            };
            for (const char* stored : {"A", "B"}) {
              r->Append();
              fill(document + stored);
              r->Post();
            }
            r->FindRequisicoes(u"01", u"", kMarch2024);
            if (inserted) {
              r->Append();
              fill(document + "C");
            } else {
              for (r->First(); r->GetDocumento() != daruz::FromUtf8(document + "A"); r->Next()) {
              }
              r->Edit();
              r->SetDocumento(daruz::FromUtf8(document + "A2"));
            }
            r->SetCentroDeEstoque(u"NOPE");
            std::string answer = Do([&] { ((*r).*m.move)(); });
            answer += " " + Do([&] { r->Post(); });
            r->SetCentroDeEstoque(u"X");
            return answer + " " + Do([&] { r->Post(); });
          },
          "unposted Centro de Estoque NOPE não cadastrado. done",
          [document] {
            return "select list(d, ' ') from (select DOCUMENTO || ':' || coalesce(CES_CODIGO, '-') as d from RIT "
                   "where DOCUMENTO starting with '" + document + "' order by DOCUMENTO)";
          },
          inserted ? document + "A:- " + document + "B:- " + document + "C:X" : document + "A2:X " + document + "B:-");
    }
  }
  ExpectRows(kRows, table);
}

// A payable of supplier 000001 with instalment "1" of 100 posted and instalment "RECUSAR" of 50
// appended: the second's Post is refused at its audit row, or by the connection dropped at the
// supplier's read; its Cancel gives it up, and the payable's Post stores the first alone, numbered
// 1 (the row numbered and posted into the cache before the refusal would stay there, unnumbered
// again, and the payable's Post fail on its null number). Corrected and posted instead, the
// second is stored numbered 2.
TEST_F(WholeRecordHost, AnInstalmentWhosePostWasRefusedIsGivenUpByItsCancel) {
  struct Case {
    const char* name;
    bool drop;
    bool correct;  // else Cancel
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"refused at its audit row, then Cancel", false, false, "1:1"},
      {"refused at its audit row, then corrected", false, true, "1:1 2:2"},
      {"refused by a dropped connection, then Cancel", true, false, "1:1"},
      {"refused by a dropped connection, then posted again", true, true, "1:1 2:2"},
  };
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  std::vector<std::string> codes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPtr<daruz::IContasaPagar> p = facade->GetContasaPagar();
    IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
    AppendPayable(*p, daruz::FromUtf8("NF-" + std::to_string(codes.size())), 100, u"1");
    v->Append();
    v->SetVencimento(kApril2024);
    v->SetValor(50);
    v->SetTitulo(u"RECUSAR");
    if (c.drop) {
      database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
      const std::string refusal = Do([&] { v->Post(); });
      EXPECT_NE(refusal.find("connection shutdown"), std::string::npos) << refusal;
    } else {
      const std::string refusal = Do([&] { v->Post(); });
      EXPECT_NE(refusal.find("Recusado pela regra do banco"), std::string::npos) << refusal;
    }
    if (c.correct) {
      v->SetTitulo(u"2");
      EXPECT_EQ(Do([&] { v->Post(); }), "done");
    } else {
      v->Cancel();
    }
    EXPECT_EQ(Listed(*v), c.correct ? 2 : 1);
    EXPECT_EQ(Do([&] { p->Post(); }), "done");
    codes.push_back(U8(p->GetCodigo()));
  }
  facade->Close();
  database.Detach();
  std::vector<HostRow> stored;
  for (std::size_t i = 0; i < cases.size(); ++i)
    stored.push_back({cases[i].name, nullptr, "",
                      "select list(t, ' ') from (select NUMTIT || ':' || SEQUENCIAL as t from VCP where CPG_CODIGO = '" +
                          codes[i] + "' order by SEQUENCIAL)",
                      cases[i].stored});
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(answers[i], stored[i].isqlAnswer);
  }
}

// The invoice lines' Close: refused while a line is pending for the invoice's Post (a new
// invoice's line) or unposted, the line kept and stored by that Post; with nothing pending (a
// stored invoice of two lines, edited) it closes, and the invoice's Post counts and keeps the
// stored lines. A Close that dropped the lines would have the Post store an invoice without its
// line, or refuse its total, or raise on the closed lines.
TEST_F(WholeRecordHost, TheInvoiceLinesCloseGivesUpNoPendingLine) {
  struct Case {
    const char* name;
    bool stored;     // a stored invoice of two lines, edited; else a new one with a line posted
    bool unposted;   // a line left in its edit state at the Close
    std::string answer, lines;
  };
  const std::vector<Case> cases = {
      {"a new invoice's line pending", false, false, "pending done", "1 10"},
      {"a stored invoice's line unposted", true, true, "unposted done", "2 20"},
      {"a stored invoice with nothing pending", true, false, "done done", "2 20"},
  };
  HostRowTable table;
  for (const Case& c : cases) {
    auto code = std::make_shared<std::string>();
    table.Add(
        c.name,
        [&c, code](daruz::IFinanceiro& f) {
          IPtr<daruz::INotasFiscaisSaida> i = f.GetNotasFiscaisSaida();
          IPtr<daruz::IItensNotaFiscalSaida> l = i->GetItensNotaFiscalSaida();
          i->Append();
          FillHostInvoice(*i, c.stored ? 20 : 10);
          PostHostInvoiceLine(*l);
          if (c.stored) {
            PostHostInvoiceLine(*l);
            i->Post();
            i->Find(i->GetCODIGO());
            i->Edit();
            i->SetOBSERVACAO(u"revista");
          }
          if (c.unposted) {
            l->First();
            l->Edit();
          }
          std::string answer = Do([&] { l->Close(); });
          if (c.unposted) l->Cancel();
          answer += " " + Do([&] { i->Post(); });
          *code = U8(i->GetCODIGO());
          return answer;
        },
        c.answer,
        [code] {
          return "select count(*) || ' ' || cast(sum(QUANTIDADE * VALOR) as integer) from PNF where NFS_CODIGO = '" +
                 *code + "'";
        },
        c.lines);
  }
  ExpectRows(kRows, table);
}

// A receivable's service row with a commission pending under it, given up: deleted (a new row, or
// a stored one whose stored commission is edited and beside which another is appended) or, new,
// cancelled; the receivable's Post stores the rest and no commission of it (one written under a
// service the same save deletes is refused by the database, and one left under a cancelled new
// row would go to the next row that takes its number). A pending commission of the other service
// stays and is stored.
TEST_F(WholeRecordHost, AServiceGivenUpTakesItsPendingCommissionsWithIt) {
  struct Case {
    const char* name;
    bool stored;   // the service and a commission stored before, else both new
    bool cancel;   // else Delete
    bool other;    // a commission of the first service pending beside them
    std::string rows;  // the receivable's stored services and commissions
  };
  const std::vector<Case> cases = {
      {"a new service deleted", false, false, false, "1 0"},
      {"a stored service deleted", true, false, false, "1 0"},
      {"a new service cancelled", false, true, false, "2 0"},
      {"two services with a pending commission each, the second deleted", false, false, true, "1 1"},
  };
  HostRowTable table;
  for (const Case& c : cases) {
    auto code = std::make_shared<std::string>();
    table.Add(
        c.name,
        [&c, code](daruz::IFinanceiro& f) {
          IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
          IPtr<daruz::IServicosaReceber> s = r->GetServicosaReceber();
          IPtr<daruz::IComissionadosServicosaReceber> k = s->GetComissionadosServicosaReceber();
          IPtr<daruz::IVencimentosaReceber> v = r->GetVencimentosaReceber();
          AppendReceivable(*r, 100);
          const auto second = [&] {
            s->Append();
            s->SetServico(u"1");
            s->SetModalidade(u"01");
            s->SetValor(50);
          };
          const auto commission = [&](double percent) {
            k->Append();
            k->SetVendedorRepresentante(u"0001");
            k->SetPercentualComissao(percent);
            k->Post();
          };
          if (c.stored) {
            second();
            s->Post();
            commission(5);
            SetFirst(*v, 150);
            r->Post();
            r->Find(r->GetCodigo());
            r->Edit();
            s->Find(r->GetCodigo(), 2);
            k->Open();
            k->Edit();
            k->SetPercentualComissao(6);
            k->Post();
            commission(7);
            SetFirst(*v, 100);
          } else {
            if (c.other) commission(4);
            second();
            if (!c.cancel) s->Post();
            commission(5);
          }
          std::string answer = Do([&] { c.cancel ? s->Cancel() : s->Delete(); });
          if (c.cancel) {
            // The next row appended takes the number the cancelled one had.
            second();
            s->Post();
            SetFirst(*v, 150);
          }
          answer += " " + Do([&] { r->Post(); });
          *code = U8(r->GetCodigo());
          return answer;
        },
        "done done",
        [code] {
          return "select (select count(*) from SCR where CRE_CODIGO = '" + *code +
                 "') || ' ' || (select count(*) from CSR where CRE_CODIGO = '" + *code + "') from rdb$database";
        },
        c.rows);
  }
  ExpectRows(kRows, table);
}

// CancelarBaixa on a settlement of 100 appended, its instalment named by Fill, and not posted; then
// Cancel. What CancelarBaixa did.
template <class Settlement>
std::string CancelUnposted(IPtr<Settlement> settlement, const std::function<void(Settlement&)>& fill) {
  settlement->Append();
  fill(*settlement);
  settlement->SetData(kApril15);
  settlement->SetValor(100);
  const std::string answer = Do([&] { settlement->CancelarBaixa(kApril15, u"desistiu"); });
  settlement->Cancel();
  return answer;
}

// The other entries that would post a row left in its insert or edit state: a settlement's
// CancelarBaixa (of a receivable's instalment, of a payable's) on a settlement appended and not
// posted, and the stand-alone payable instalments' Next and CancelarVencimento on an instalment
// edited to 999: each is refused, nothing of the row stored; the instalment, its edit given up,
// is cancelled as stored.
TEST_F(WholeRecordHost, NoOtherEntryPostsARowLeftInItsInsertOrEditState) {
  // A stored receivable and a stored payable, each with one instalment of 100, their codes kept.
  struct Stored {
    std::string receivable, payable;
  };
  auto codes = std::make_shared<Stored>();
  const auto store = [codes](daruz::IFinanceiro& f) {
    if (!codes->receivable.empty()) return;
    IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
    AppendReceivable(*r, 100);
    r->Post();
    codes->receivable = U8(r->GetCodigo());
    IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
    AppendPayable(*p, u"NF-9", 100, u"1");
    p->Post();
    codes->payable = U8(p->GetCodigo());
  };
  HostRowTable table;
  table.Add(
      "a receivable instalment's settlement appended, CancelarBaixa",
      [store, codes](daruz::IFinanceiro& f) {
        store(f);
        return CancelUnposted<daruz::IBaixaVencimentoaReceber>(f.GetBaixaVencimentoaReceber(), [&](auto& b) {
          b.SetCRE_Codigo(daruz::FromUtf8(codes->receivable));
          b.SetSequencialVencimento(1);
        });
      },
      "unposted", [codes] { return "select count(*) from BVD"; }, "0");
  table.Add(
      "a payable instalment's settlement appended, CancelarBaixa",
      [store, codes](daruz::IFinanceiro& f) {
        store(f);
        return CancelUnposted<daruz::IBaixaVencimentoaPagar>(f.GetBaixaVencimentoaPagar(), [&](auto& b) {
          b.SetCPG_Codigo(daruz::FromUtf8(codes->payable));
          b.SetSequencialVencimento(1);
          b.SetDataVencimento(kApril2024);
        });
      },
      "unposted", [codes] { return "select count(*) from BVP"; }, "0");
  table.Add(
      "the stand-alone payable instalments, an instalment edited: Next, CancelarVencimento",
      [store, codes](daruz::IFinanceiro& f) {
        store(f);
        IPtr<daruz::IVencimentosaPagar> v = f.GetVencimentosaPagar();
        const std::u16string payable = daruz::FromUtf8(codes->payable);
        v->Find(payable, kApril2024, 1);
        v->Edit();
        v->SetValor(999);
        std::string answer = Do([&] { v->Next(); });
        answer += " " + Do([&] { v->CancelarVencimento(kApril15, u"desistiu"); });
        v->Cancel();
        v->Find(payable, kApril2024, 1);
        return answer + " " + Do([&] { v->CancelarVencimento(kApril15, u"desistiu"); });
      },
      "unposted unposted done",
      [codes] {
        return "select cast(VALOR as integer) || ' ' || iif(DTCANCEL is null, 'open', 'cancelled') from VCP where "
               "CPG_CODIGO = '" + codes->payable + "'";
      },
      "100 cancelled");
  ExpectRows(kRows, table);
}

}  // namespace
