// A kept master module after it read a record of many child rows (60 and more: a packet and more
// of the rows a query reads at a time), through the public header alone: found again, given up for
// that record with Cancel, found twice, or opened again, the module goes on storing new records,
// each with its own rows. Each answer is checked against isql-fb on the same database, once the
// facade has closed it.
#include <gtest/gtest.h>

#include <functional>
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

// What Call raised, its message's first line up to any "|"; "done" when it raised nothing.
std::string Answer(const std::function<void()>& call) {
  try {
    call();
    return "done";
  } catch (const daruz::Exception& e) {
    return "raised " + U8(e.Message().substr(0, e.Message().find_first_of(u"|\r\n")));
  }
}

// A master module got once from the facade and kept, with Rows child rows a record.
struct Kept {
  // Appends a record whose marked column holds Mark, with Rows child rows posted: all but its Post.
  std::function<void(int Rows, const std::u16string& Mark)> append;
  std::function<void()> post, cancel;
  // Open of the record module (unset for a module without one).
  std::function<void()> open;
  std::function<bool(const std::u16string& Code)> find;
  // The current record's code.
  std::function<std::u16string()> code;
};

Kept OrderItems(daruz::IFinanceiro& f) {
  IPtr<daruz::IPedidoDeVenda> o = f.GetPedidoDeVenda();
  IPtr<daruz::IItensPedidoDeVenda> items = o->GetItensPedidoDeVenda();
  return {[o, items](int rows, const std::u16string& mark) {
            o->Append();
            o->SetEST_Codigo(u"01");
            o->SetCLI_Codigo(u"000001");
            o->SetData(kMarch2024);
            o->SetDocumento(mark);
            for (int i = 0; i < rows; ++i) {
              items->Append();
              items->SetPRO_Codigo(u"P1");
              items->SetQTDE(1);
              items->SetValor(10);
              items->Post();
            }
          },
          [o] { o->Post(); }, [o] { o->Cancel(); }, [o] { o->Open(); },
          [o](const std::u16string& code) { return o->Find(code); }, [o] { return o->GetPEV_Codigo(); }};
}

Kept OrderServices(daruz::IFinanceiro& f) {
  IPtr<daruz::IPedidoDeVenda> o = f.GetPedidoDeVenda();
  IPtr<daruz::IServicosPedidoDeVenda> services = o->GetServicosPedidoDeVenda();
  return {[o, services](int rows, const std::u16string& mark) {
            o->Append();
            o->SetEST_Codigo(u"01");
            o->SetCLI_Codigo(u"000001");
            o->SetData(kMarch2024);
            o->SetDocumento(mark);
            for (int i = 0; i < rows; ++i) {
              services->Append();
              services->SetSER_Codigo(u"0001");
              services->SetMDS_Codigo(u"01");
              services->SetQTDSERVICOS(1);
              services->SetValor(100);
              services->Post();
            }
          },
          [o] { o->Post(); }, [o] { o->Cancel(); }, [o] { o->Open(); },
          [o](const std::u16string& code) { return o->Find(code); }, [o] { return o->GetPEV_Codigo(); }};
}

Kept InvoiceLines(daruz::IFinanceiro& f) {
  IPtr<daruz::INotasFiscaisSaida> n = f.GetNotasFiscaisSaida();
  IPtr<daruz::IItensNotaFiscalSaida> lines = n->GetItensNotaFiscalSaida();
  return {[n, lines](int rows, const std::u16string& mark) {
            n->Append();
            FillHostInvoice(*n, 10.0 * rows);
            n->SetNUMERO(mark);
            for (int i = 0; i < rows; ++i) PostHostInvoiceLine(*lines);
          },
          [n] { n->Post(); }, [n] { n->Cancel(); }, [n] { n->Open(); },
          [n](const std::u16string& code) { return n->Find(code); }, [n] { return n->GetCODIGO(); }};
}

Kept TermInstalments(daruz::IFinanceiro& f) {
  IPtr<daruz::IPrazoDePagamento> t = f.GetPrazoDepagamento();
  IPtr<daruz::IParcelasDoPrazoDePagamento> instalments = t->GetParcelas();
  return {[t, instalments](int rows, const std::u16string& mark) {
            t->Append();
            t->SetNome(mark);
            for (int i = 1; i <= rows; ++i) {
              instalments->Append();
              instalments->SetPrazo(i);
              instalments->Post();
            }
          },
          [t] { t->Post(); }, [t] { t->Cancel(); }, nullptr,
          [t](const std::u16string& code) { return t->Find(code); }, [t] { return t->GetCodigo(); }};
}

// A receivable of one service worth 1000, whose customer withholds ISS of 30: its instalments add
// up to 970, the last one taking what the equal ones leave.
Kept ReceivableInstalments(daruz::IFinanceiro& f) {
  IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
  IPtr<daruz::IServicosaReceber> services = r->GetServicosaReceber();
  IPtr<daruz::IVencimentosaReceber> instalments = r->GetVencimentosaReceber();
  return {[r, services, instalments](int rows, const std::u16string& mark) {
            r->Append();
            r->SetCliente(u"45723174000110");
            r->SetEstabelecimento(u"01");
            r->SetReceita(u"3.02");
            r->SetCentroResultados(u"01");
            r->SetDocumento(mark);
            r->SetEmissao(kMarch2024);
            services->Append();
            services->SetServico(u"0001");
            services->SetModalidade(u"01");
            services->SetValor(1000);
            services->Post();
            const int each = 970 / rows;
            for (int i = 1; i <= rows; ++i) {
              instalments->Append();
              instalments->SetVencimento(kApril2024);
              instalments->SetValor(i < rows ? each : 970 - each * (rows - 1));
              instalments->Post();
            }
          },
          [r] { r->Post(); }, [r] { r->Cancel(); }, [r] { r->Open(); },
          [r](const std::u16string& code) { return r->Find(code); }, [r] { return r->GetCodigo(); }};
}

struct Kind {
  const char* name;
  // The record's table and its marked column; the child table and its column of the record's code.
  std::string table, markColumn, childTable, childColumn;
  Kept (*keep)(daruz::IFinanceiro&);
};

// What the module reads before the next record's save. The routes run in this order on one kept
// module, the first right after the record of many rows (code Big) was saved.
struct Route {
  const char* name;
  // Runs on the kept module; answers each step ("done done" for two).
  std::function<std::string(Kept&, const std::u16string& Big)> read;
  std::string answers;
};

const std::vector<Route>& Routes() {
  const auto found = [](Kept& k, const std::u16string& code) {
    return Answer([&] {
      if (!k.find(code)) throw daruz::Exception(u"not found");
    });
  };
  static const std::vector<Route> routes = {
      // Another record appended and given up: the saved one is current again, its rows read from
      // the database.
      {"Cancel", [](Kept& k, const std::u16string&) { return Answer([&] { k.append(1, u"Desistido"); }) + " " +
                                                             Answer(k.cancel); },
       "done done"},
      {"Find", found, "done"},
      {"Find twice", [found](Kept& k, const std::u16string& big) { return found(k, big) + " " + found(k, big); },
       "done done"},
      // A module without Open is found once more instead.
      {"Find, Open",
       [found](Kept& k, const std::u16string& big) {
         return found(k, big) + " " + (k.open ? Answer(k.open) : found(k, big));
       },
       "done done"},
  };
  return routes;
}

class ManyRowsHost : public LoadedLibraryTest {};

// A module that read 60 rows or more of a record (a full packet: the query still had rows to give)
// met that query still open when it opened it again, for the next record or for the same one, and
// refused that and every later Append, Post and Cancel. 59 rows leave room in the packet for the
// query to find its end.
TEST_F(ManyRowsHost, AKeptModuleStoresNewRecordsAfterReadingOneOfManyRows) {
  const std::vector<Kind> kinds = {
      {"sales order items", "PEV", "DOCUMENTO", "IPV", "PEV_CODIGO", OrderItems},
      {"sales order services", "PEV", "DOCUMENTO", "SPV", "PEV_CODIGO", OrderServices},
      {"outgoing invoice lines", "NFS", "NUMERO", "PNF", "NFS_CODIGO", InvoiceLines},
      {"payment term instalments", "TPP", "NOME", "PPP", "TPP_CODIGO", TermInstalments},
      {"receivable instalments", "CRE", "DOCUMENTO", "VDR", "CRE_CODIGO", ReceivableInstalments},
  };
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows +
                            "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');");
  database.DisableForcedWrites();
  IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  std::vector<HostRow> stored;
  int n = 0;
  for (const Kind& kind : kinds) {
    for (const int rows : {59, 60, 121}) {
      const std::string trace = std::string(kind.name) + ", " + std::to_string(rows) + " rows";
      SCOPED_TRACE(trace);
      Kept kept = kind.keep(*facade);
      const std::string big = "Grande " + std::to_string(++n);
      ASSERT_EQ(Answer([&] {
                  kept.append(rows, daruz::FromUtf8(big));
                  kept.post();
                }),
                "done");
      const std::u16string bigCode = kept.code();
      const auto count = [&](const std::string& mark) {
        return "select count(*) from " + kind.childTable + " c join " + kind.table + " r on r.EMP_CODIGO = " +
               "c.EMP_CODIGO and r.CODIGO = c." + kind.childColumn + " where r." + kind.markColumn + " = '" + mark +
               "'";
      };
      stored.push_back({trace + ": the record of many rows", nullptr, "", count(big), std::to_string(rows)});
      for (const Route& route : Routes()) {
        SCOPED_TRACE(route.name);
        const std::string small = "Depois " + std::to_string(++n);
        EXPECT_EQ(route.read(kept, bigCode), route.answers);
        EXPECT_EQ(Answer([&] {
                    kept.append(1, daruz::FromUtf8(small));
                    kept.post();
                  }),
                  "done");
        stored.push_back({trace + ", " + route.name + ": the next record", nullptr, "", count(small), "1"});
      }
    }
  }
  facade->Close();
  database.Detach();
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(answers[i], stored[i].isqlAnswer);
  }
}

}  // namespace
