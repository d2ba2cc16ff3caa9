// The entries that write a record's stored rows by a statement of their own, through the public
// header alone: the receivable's cancellation of its open plain instalments and its move of a slip,
// the customer's cancellation of its services, an instalment's removal of its settlements and the
// payment authorisations. With nothing pending they write, and the module then lists what is
// stored, on the row it was on. While a row of the record the module (or its master) holds is in
// insert or edit state, or a change of it is pending, they are refused as a child's
// ApplyUpdates<table> is, nothing written, also when the change pending is of a sibling child of the
// record: the pending work stays, and its master's save stores it.
// Each answer of the library is checked against isql-fb on the same database, once the facade has
// closed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024
constexpr daruz::TDateTime kMay2024 = 45413;    // 01/05/2024
constexpr daruz::TDateTime kJune2024 = 45444;   // 01/06/2024
constexpr daruz::TDateTime kJanuary2020 = 43831;  // 01/01/2020
constexpr daruz::TDateTime kJanuary2021 = 44197;  // 01/01/2021
constexpr daruz::TDateTime kJanuary2022 = 44562;  // 01/01/2022
constexpr daruz::TDateTime kJanuary2023 = 44927;  // 01/01/2023

// Beside the plain host company's rows: result centre 01, service 0001 and modality 01; customers
// 000002 to 000005 (identifiers C2 to C5), each with services 0001 numbered 1 and 2; user U1
// (limit 1,000) and master user M1; one approval authorises an instalment.
const std::string kRows = [] {
  std::string rows = kHostPlainCompanyRows +
                     "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
                     "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Impressao');"
                     "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
                     "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) "
                     "  values ('01', 'U1', 0, 1000);"
                     "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) values ('01', 'M1', 1, 0);"
                     "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'QTDAUTPAG', '1');";
  // A rule of the database that refuses the deletion of the settlements of a receivable whose
  // document begins with "refused".
  rows += "create exception E_RECUSA 'Recusado pela regra do banco';"
          "set term ^ ;"
          "create trigger BVD_RECUSA for BVD before delete as begin "
          "  if (exists(select 1 from CRE where CRE.EMP_CODIGO = old.EMP_CODIGO and CRE.CODIGO = old.VDR_CRE_CODIGO "
          "      and CRE.DOCUMENTO starting with 'refused')) then exception E_RECUSA; "
          "end^"
          "set term ; ^";
  for (const char digit : {'2', '3', '4', '5'}) {
    const std::string code = std::string("00000") + digit;
    rows += "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS, IDENTIFICADOR) values "
            "('01', '" + code + "', 'Cliente " + digit + "', '1122233300018" + digit + "', 0, 0, 0, 'C" + digit + "');";
    for (const char line : {'1', '2'})
      rows += "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL, MDS_CODIGO) values ('01', '" + code +
              "', '0001', " + line + ", '01');";
  }
  return rows;
}();

// What the record holds when the entry is called.
enum class Pending {
  Nothing,
  // A row of the record in edit state, posted once the entry is refused: a change pending.
  Unposted,
  // A row of the record changed and posted into the module's cache, for its master's Post.
  Changed,
  // The same of a sibling child of the record (a child of the same master), the module's own
  // rows untouched.
  Sibling,
};

const char* PendingName(Pending pending) {
  switch (pending) {
    case Pending::Nothing:
      return "nothing pending";
    case Pending::Unposted:
      return "a row unposted";
    case Pending::Changed:
      return "a change pending";
    case Pending::Sibling:
      return "a sibling's change pending";
  }
  return "";
}

// The document of the record of an entry's row (at most 30 characters): Entry and a letter for
// Pending.
std::string Tag(const std::string& entry, Pending pending) {
  switch (pending) {
    case Pending::Nothing:
      return entry + "-N";
    case Pending::Unposted:
      return entry + "-U";
    case Pending::Changed:
      break;
    case Pending::Sibling:
      return entry + "-S";
  }
  return entry + "-C";
}

// An entry on a record a host keeps: Call runs the entry and gives its answer; Show what the
// module lists (and the row it is on); Edit leaves a row of the record in edit state with a change,
// Post posts it; Sibling posts a change of a sibling child of the record into its cache; Store has
// the master store what is pending (its Edit and Post), or give it up.
struct Steps {
  std::function<std::string()> call, show, store;
  std::function<void()> edit, post, sibling;
};

// The refusals, before their "|".
std::string Unposted(const std::string& table) {
  return "EExpected Há uma linha de " + table + " não gravada: grave-a (Post) ou cancele-a (Cancel) antes.";
}
std::string PendingRows(const std::string& table, const std::string& master) {
  return "EExpected As linhas de " + table + " são gravadas pelo Post de " + master + ": grave-o ou cancele-o antes.";
}

// The host's answer as the steps give it for Pending: with nothing pending the entry's answer and
// what the module then lists; with a row unposted the entry's refusal, then the row posted and the
// master's save, and what the module lists; with a change pending (the module's or a sibling's) the
// refusal, what the module lists (the change kept) and the master's save.
std::string Run(const Steps& s, Pending pending) {
  if (pending == Pending::Sibling) s.sibling();
  if (pending == Pending::Unposted || pending == Pending::Changed) s.edit();
  if (pending == Pending::Changed) s.post();
  std::string answer = s.call();
  if (pending == Pending::Unposted) {
    s.post();
    answer += "; " + s.store();
  }
  answer += "; " + s.show();
  if (pending == Pending::Changed || pending == Pending::Sibling) answer += "; " + s.store();
  return answer;
}

// "done" and the entry's text result when it raised nothing, else ClassAndMessage's.
std::string Done(const std::function<std::u16string()>& call) {
  std::u16string result;
  const std::string answer = ClassAndMessage([&] { result = call(); });
  return answer == "done" ? "done " + U8(result) : answer;
}

// ---- the receivable's plain instalments

// A receivable kept by a host: a service of 90 and plain instalments of 30 (slip B1) and 60 (slip
// B2) due 01/04 and 01/05/2024, slips of layout 7, stored.
struct Receivable {
  IPtr<daruz::IContasaReceber> receivable;
  IPtr<daruz::IVencimentosaReceber> instalments;
  IPtr<daruz::IServicosaReceber> services;

  Receivable(daruz::IFinanceiro& f, const std::string& tag)
      : receivable(f.GetContasaReceber()),
        instalments(receivable->GetVencimentosaReceber()),
        services(receivable->GetServicosaReceber()) {
    AppendHostReceivable(*receivable, daruz::FromUtf8(tag));
    services->Append();
    services->SetServico(u"0001");
    services->SetModalidade(u"01");
    services->SetValor(90);
    services->Post();
    for (const int value : {30, 60}) {
      instalments->Append();
      instalments->SetVencimento(value == 30 ? kApril2024 : kMay2024);
      instalments->SetValor(value);
      instalments->SetNrBoleto(value == 30 ? u"B1" : u"B2");
      instalments->SetIdBloquete(7);
      instalments->Post();
    }
    receivable->Post();
  }

  // "value:slip[:title][c]" of each instalment listed (c: cancelled; q: paid), after the number
  // of the row the module is on.
  std::string Show() const {
    const std::string on = "on " + std::to_string(instalments->GetSequencial());
    return on + ", listed " + Listed<daruz::IVencimentosaReceber>(*instalments, [](auto& i) {
             std::string row = Number(i.GetValor()) + ":" + U8(i.GetNrBoleto());
             if (!i.GetTitulo().empty()) row += ":" + U8(i.GetTitulo());
             if (i.GetDtCancel() != 0) row += "c";
             if (i.GetQuitado() != 0) row += "q";
             return row;
           });
  }
  // The first instalment's title set to T1 (in edit state); its Post.
  void Edit() const {
    instalments->First();
    instalments->Edit();
    instalments->SetTitulo(u"T1");
  }
  void Post() const { instalments->Post(); }
  // The service made 91 with an unconditional discount of 1 (90 net, as before) and posted into its
  // cache.
  void Sibling() const {
    services->First();
    services->Edit();
    services->SetValor(91);
    services->SetDescontoIncondicional(1);
    services->Post();
  }
  std::string Store() const {
    return Saved([this] {
      receivable->Edit();
      receivable->Post();
    });
  }
};

// isql-fb's "value:slip:due day:title:a|c:paid" of the instalments of the receivable tagged Tag,
// and the count of their settlements.
std::string StoredReceivable(const std::string& tag) {
  return StoredOf("VDR",
                  "cast(VALOR as integer) || ':' || NRBOLETO || ':' || IDBLOQUETE || ':' || "
                  "extract(day from DTVENC) || '/' || extract(month from DTVENC) || ':' || coalesce(TITULO, '-') || "
                  "':' || iif(DTCANCEL is null, 'a', 'c') || ':' || QUITADO",
                  "CRE_CODIGO", "CRE", "DOCUMENTO", tag) +
         " || ', ' || (select count(*) from BVD where VDR_CRE_CODIGO = (select CODIGO from CRE where DOCUMENTO = '" +
         tag + "')) || ' settled'";
}

// Settles the receivable's instalment in full through the facade's money-settlement module.
void Settle(daruz::IFinanceiro& f, const std::u16string& receivable, std::int32_t instalment, double value) {
  IPtr<daruz::IBaixaVencimentoaReceber> settlement = f.GetBaixaVencimentoaReceber();
  settlement->Append();
  settlement->SetCRE_Codigo(receivable);
  settlement->SetSequencialVencimento(instalment);
  settlement->SetData(kApril2024 + 5);
  settlement->SetValor(value);
  settlement->Post();
}

const std::string kInstalments = "Vencimentos Diversos do Contas a Receber";
const std::string kServices = "Serviços do Contas a Receber";

// CancelaVencimentosDiversosEmAberto on the second instalment (settled in full with nothing
// pending, so that the first alone is cancelled and B2 is named).
HostRow CancelOpenRow(Pending pending) {
  const std::string tag = Tag("cancel-open", pending);
  auto host = [tag, pending](daruz::IFinanceiro& f) {
    const Receivable r(f, tag);
    if (pending == Pending::Nothing) {
      Settle(f, r.receivable->GetCodigo(), 2, 60);
      r.receivable->Find(r.receivable->GetCodigo());
    }
    r.instalments->First();
    r.instalments->Next();
    Steps s;
    s.call = [r] { return Done([r] { return r.receivable->CancelaVencimentosDiversosEmAberto(kJune2024, u"Fim"); }); };
    s.show = [r] { return r.Show(); };
    s.edit = [r] { r.Edit(); };
    s.post = [r] { r.Post(); };
    s.sibling = [r] { r.Sibling(); };
    s.store = [r] { return r.Store(); };
    return Run(s, pending);
  };
  switch (pending) {
    case Pending::Nothing:
      return {"CancelaVencimentosDiversosEmAberto, " + std::string(PendingName(pending)), host,
              "done Boletos que possuem baixas (Não foram cancelados): B2; on 2, listed 30:B1c 60:B2q",
              StoredReceivable(tag), "30:B1:7:1/4:-:c:0 60:B2:7:1/5:-:a:1, 1 settled"};
    case Pending::Unposted:
      return {"CancelaVencimentosDiversosEmAberto, " + std::string(PendingName(pending)), host,
              Unposted(kInstalments) + "; saved; on 1, listed 30:B1:T1 60:B2", StoredReceivable(tag),
              "30:B1:7:1/4:T1:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
    case Pending::Sibling:
      return {"CancelaVencimentosDiversosEmAberto, " + std::string(PendingName(pending)), host,
              PendingRows(kServices, "Contas a Receber") + "; on 2, listed 30:B1 60:B2; saved", StoredReceivable(tag),
              "30:B1:7:1/4:-:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
    case Pending::Changed:
      break;
  }
  return {"CancelaVencimentosDiversosEmAberto, " + std::string(PendingName(pending)), host,
          PendingRows(kInstalments, "Contas a Receber") + "; on 1, listed 30:B1:T1 60:B2; saved", StoredReceivable(tag),
          "30:B1:7:1/4:T1:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
}

// AlteraVencimentoDiversoEmAberto moves slip B1 to B9, layout 8, due 01/06/2024, the module on
// the second instalment.
HostRow MoveSlipRow(Pending pending) {
  const std::string tag = Tag("move-slip", pending);
  auto host = [tag, pending](daruz::IFinanceiro& f) {
    const Receivable r(f, tag);
    r.instalments->First();
    r.instalments->Next();
    Steps s;
    s.call = [r] {
      return Done([r] { return r.receivable->AlteraVencimentoDiversoEmAberto(kJune2024, u"B1", u"B9", 7, 8); });
    };
    s.show = [r] { return r.Show(); };
    s.edit = [r] { r.Edit(); };
    s.post = [r] { r.Post(); };
    s.sibling = [r] { r.Sibling(); };
    s.store = [r] { return r.Store(); };
    return Run(s, pending);
  };
  const std::string name = "AlteraVencimentoDiversoEmAberto, " + std::string(PendingName(pending));
  switch (pending) {
    case Pending::Nothing:
      return {name, host, "done ; on 2, listed 30:B9 60:B2", StoredReceivable(tag),
              "30:B9:8:1/6:-:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
    case Pending::Unposted:
      return {name, host, Unposted(kInstalments) + "; saved; on 1, listed 30:B1:T1 60:B2", StoredReceivable(tag),
              "30:B1:7:1/4:T1:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
    case Pending::Sibling:
      return {name, host, PendingRows(kServices, "Contas a Receber") + "; on 2, listed 30:B1 60:B2; saved",
              StoredReceivable(tag), "30:B1:7:1/4:-:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
    case Pending::Changed:
      break;
  }
  return {name, host, PendingRows(kInstalments, "Contas a Receber") + "; on 1, listed 30:B1:T1 60:B2; saved",
          StoredReceivable(tag), "30:B1:7:1/4:T1:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
}

// ExluirTodasBaixas on the second instalment, settled in full. With a row unposted the receivable
// was in edit state before the settlement (an Edit is refused after it): its own row is the one
// unposted, and its Post stores the instalment's title. A change pending of a settled receivable
// (the instalment's, or its service's) cannot be stored (its Edit is refused): its Cancel gives it
// up.
HostRow RemoveSettlementsRow(Pending pending) {
  const std::string tag = Tag("remove-settlements", pending);
  auto host = [tag, pending](daruz::IFinanceiro& f) {
    const Receivable r(f, tag);
    if (pending == Pending::Unposted) r.receivable->Edit();
    Settle(f, r.receivable->GetCodigo(), 2, 60);
    if (pending != Pending::Unposted) r.receivable->Find(r.receivable->GetCodigo());
    r.instalments->First();
    r.instalments->Next();
    Steps s;
    s.call = [r] { return Done([r] { return r.instalments->ExluirTodasBaixas() ? u"true" : u"false"; }); };
    s.show = [r] { return r.Show(); };
    s.edit = [r] { r.Edit(); };
    s.post = [r] { r.Post(); };
    s.sibling = [r] { r.Sibling(); };
    if (pending == Pending::Changed || pending == Pending::Sibling) {
      s.store = [r] {
        r.receivable->Cancel();
        return std::string("given up");
      };
    } else {
      s.store = [r] { return Saved([r] { r.receivable->Post(); }); };
    }
    return Run(s, pending);
  };
  const std::string name = "ExluirTodasBaixas, " + std::string(PendingName(pending));
  switch (pending) {
    case Pending::Nothing:
      return {name, host, "done true; on 2, listed 30:B1 60:B2", StoredReceivable(tag),
              "30:B1:7:1/4:-:a:0 60:B2:7:1/5:-:a:0, 0 settled"};
    case Pending::Unposted:
      return {name, host, Unposted("Contas a Receber") + "; saved; on 1, listed 30:B1:T1 60:B2", StoredReceivable(tag),
              "30:B1:7:1/4:T1:a:0 60:B2:7:1/5:-:a:1, 1 settled"};
    case Pending::Sibling:
      return {name, host, PendingRows(kServices, "Contas a Receber") + "; on 2, listed 30:B1 60:B2q; given up",
              StoredReceivable(tag), "30:B1:7:1/4:-:a:0 60:B2:7:1/5:-:a:1, 1 settled"};
    case Pending::Changed:
      break;
  }
  return {name, host, PendingRows(kInstalments, "Contas a Receber") + "; on 1, listed 30:B1:T1 60:B2q; given up",
          StoredReceivable(tag), "30:B1:7:1/4:-:a:0 60:B2:7:1/5:-:a:1, 1 settled"};
}

// ExluirTodasBaixas refused by the database at its deletion of the settlements, after it wrote the
// instalment open (no transaction of its own): the module lists that, and the settlement stays.
HostRow RefusedRemovalRow() {
  const std::string tag = "refused-removal";
  auto host = [tag](daruz::IFinanceiro& f) {
    const Receivable r(f, tag);
    Settle(f, r.receivable->GetCodigo(), 2, 60);
    r.receivable->Find(r.receivable->GetCodigo());
    r.instalments->First();
    r.instalments->Next();
    const std::string answer = RefusedByRule([r] { r.instalments->ExluirTodasBaixas(); });
    return answer + "; " + r.Show();
  };
  return {"ExluirTodasBaixas refused by the database", host, "refused; on 2, listed 30:B1 60:B2",
          StoredReceivable(tag), "30:B1:7:1/4:-:a:0 60:B2:7:1/5:-:a:0, 1 settled"};
}

// ---- the customer's services

// CancelamentoTodosServicosAtivos of customer Code (its services 1 and 2), the module on the
// second service. The change: the first service's contract K1.
HostRow CancelServicesRow(Pending pending, const std::string& code) {
  auto host = [code, pending](daruz::IFinanceiro& f) {
    IPtr<daruz::ICliente> customer = f.GetCliente();
    IPtr<daruz::IServicosCliente> services = customer->GetServicosCliente();
    customer->FindCodigo(daruz::FromUtf8(code));
    services->First();
    services->Next();
    Steps s;
    s.call = [customer] {
      return Done([customer] {
        customer->CancelamentoTodosServicosAtivos(kJune2024, u"Fim");
        return std::u16string();
      });
    };
    s.show = [services] {
      const std::string on = "on " + std::to_string(services->GetSequencial());
      return on + ", listed " + Listed<daruz::IServicosCliente>(*services, [](auto& m) {
               return std::to_string(m.GetSequencial()) + ":" + (m.GetContrato().empty() ? "-" : U8(m.GetContrato())) +
                      (m.GetDtCancelamento() != 0 ? "c" : "");
             });
    };
    s.edit = [services] {
      services->First();
      services->Edit();
      services->SetContrato(u"K1");
    };
    s.post = [services] { services->Post(); };
    s.store = [customer] {
      return Saved([customer] {
        customer->Edit();
        customer->Post(false);
      });
    };
    return Run(s, pending);
  };
  const std::string name = "CancelamentoTodosServicosAtivos, " + std::string(PendingName(pending));
  const std::string stored =
      "(select list(V, ' ') from (select SEQUENCIAL || ':' || coalesce(CONTRATO, '-') || ':' || "
      "iif(DTCANCEL is null, 'a', 'c') as V from SCL where CLI_CODIGO = '" + code + "' order by 1))";
  switch (pending) {
    case Pending::Nothing:
      return {name, host, "done ; on 2, listed 1:-c 2:-c", stored, "1:-:c 2:-:c"};
    case Pending::Unposted:
      return {name, host, Unposted("Serviço do cliente") + "; saved; on 1, listed 1:K1 2:-", stored, "1:K1:a 2:-:a"};
    case Pending::Changed:
    case Pending::Sibling:  // a customer's services have no sibling child: not run
      break;
  }
  return {name, host, PendingRows("Serviço do cliente", "Clientes") + "; on 1, listed 1:K1 2:-; saved", stored,
          "1:K1:a 2:-:a"};
}

// ---- the payment authorisations

// A payable kept by a host: instalments of 30 and 60 due 01/04 and 01/05/2024 (class 4.01),
// entered Entry (none: 0), stored.
struct Payable {
  IPtr<daruz::IContasaPagar> payable;
  IPtr<daruz::IVencimentosaPagar> instalments;
  IPtr<daruz::IDocContasaPagar> documents;

  Payable(daruz::IFinanceiro& f, const std::string& tag, daruz::TDateTime entry = 0)
      : payable(f.GetContasaPagar()),
        instalments(payable->GetVencimentosaPagar()),
        documents(payable->GetDocContasaPagar()) {
    AppendHostPayable(*payable, daruz::FromUtf8(tag));
    if (entry != 0) payable->SetDtEntrada(entry);
    for (const int value : {30, 60}) {
      instalments->Append();
      instalments->SetVencimento(value == 30 ? kApril2024 : kMay2024);
      instalments->SetValor(value);
      instalments->Post();
    }
    payable->Post();
  }

  std::u16string Code() const { return payable->GetCodigo(); }
  // The row the module is on (its value) and "value[:title]" of each instalment listed.
  std::string Show() const {
    const std::string on = "on " + Number(instalments->GetValor());
    return on + ", listed " + Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& i) {
             return Number(i.GetValor()) + (i.GetTitulo().empty() ? "" : ":" + U8(i.GetTitulo()));
           });
  }
  void Edit() const {
    instalments->First();
    instalments->Edit();
    instalments->SetTitulo(u"T1");
  }
  void Post() const { instalments->Post(); }
  // A document appended and posted into its cache.
  void Sibling() const {
    documents->Append();
    documents->SetData(kApril2024);
    documents->SetObservacao(u"D1");
    documents->Post();
  }
  std::string Store() const {
    return Saved([this] {
      payable->Edit(false);
      payable->Post();
    });
  }
  Steps Of(std::function<void(const Payable&)> call) const {
    const Payable p = *this;
    Steps s;
    s.call = [p, call] {
      return Done([&] {
        call(p);
        return std::u16string();
      });
    };
    s.show = [p] { return p.Show(); };
    s.edit = [p] { p.Edit(); };
    s.post = [p] { p.Post(); };
    s.sibling = [p] { p.Sibling(); };
    s.store = [p] { return p.Store(); };
    return s;
  }
};

// isql-fb's "value:title:authorised by:approvals" of the instalments of the payable tagged Tag.
std::string StoredPayable(const std::string& tag) {
  return StoredOf("VCP",
                  "cast(VALOR as integer) || ':' || coalesce(NUMTIT, '-') || ':' || "
                  "iif(AUTORIZADO = 1, USU_AUTORIZOU, '-') || ':' || (select count(*) from APG where "
                  "APG.EMP_CODIGO = VCP.EMP_CODIGO and APG.VCP_CPG_CODIGO = VCP.CPG_CODIGO and "
                  "APG.VCP_DATA = VCP.DATA and APG.VCP_SEQUENCIAL = VCP.SEQUENCIAL)",
                  "CPG_CODIGO", "CPG", "DOCUMENTO", tag);
}

const std::string kPayableInstalments = "Vencimento do Contas a Pagar";
const std::string kPayable = "Documento do Contas a Pagar";
const std::string kPayableDocuments = "Documentos do Contas a Pagar";

// The refused answers of a payable's entry, and what stays stored, its second instalment Second
// as before the entry: with a row unposted and with a change pending, the first instalment's title
// stored; with a sibling's change pending, its document stored.
HostRow RefusedPayableRow(const std::string& name, const std::string& tag, Pending pending,
                          std::function<std::string(daruz::IFinanceiro&)> host, const std::string& second) {
  if (pending == Pending::Sibling)
    return {name + ", " + PendingName(pending), std::move(host),
            PendingRows(kPayableDocuments, kPayable) + "; on 60, listed 30 60; saved",
            StoredPayable(tag) + " || ', ' || (select count(*) from CPD where CPG_CODIGO = (select CODIGO from CPG "
                                 "where DOCUMENTO = '" + tag + "')) || ' document'",
            "30:-:-:0 " + second + ", 1 document"};
  const std::string answer = pending == Pending::Unposted
                                 ? Unposted(kPayableInstalments) + "; saved; on 30, listed 30:T1 60"
                                 : PendingRows(kPayableInstalments, kPayable) + "; on 30, listed 30:T1 60; saved";
  return {name + ", " + PendingName(pending), std::move(host), answer, StoredPayable(tag), "30:T1:-:0 " + second};
}

// AutorizaPagamento by U1 of the second instalment, the module on it; with OtherPayable the
// approval names another payable's instalment (stored, with nothing pending), refused all the same.
HostRow AuthoriseRow(Pending pending, bool otherPayable = false) {
  const std::string tag = Tag(otherPayable ? "authorise-other" : "authorise", pending);
  const std::string other = tag + "-named";
  auto host = [tag, other, pending, otherPayable](daruz::IFinanceiro& f) {
    const Payable p(f, tag);
    std::u16string named = p.Code();
    if (otherPayable) named = Payable(f, other).Code();
    p.instalments->Last();
    return Run(p.Of([named](const Payable& q) {
                 q.instalments->AutorizaPagamento(named, u"U1", kMay2024, kApril2024, 1);
               }),
               pending);
  };
  const std::string name = std::string("AutorizaPagamento") + (otherPayable ? " of another payable" : "");
  if (pending == Pending::Nothing)
    return {name + ", " + PendingName(pending), host, "done ; on 60, listed 30 60", StoredPayable(tag),
            "30:-:-:0 60:-:U1:1"};
  HostRow row = RefusedPayableRow(name, tag, pending, host, "60:-:-:0");
  if (otherPayable) {
    row.sql += " || ', ' || " + StoredPayable(other);
    row.isqlAnswer += ", 30:-:-:0 60:-:-:0";
  }
  return row;
}

// DesautorizaPagamento by U1 of the second instalment, which U1 approved first (nothing pending).
HostRow UnauthoriseRow(Pending pending) {
  const std::string tag = Tag("unauthorise", pending);
  auto host = [tag, pending](daruz::IFinanceiro& f) {
    const Payable p(f, tag);
    p.instalments->AutorizaPagamento(p.Code(), u"U1", kMay2024, kApril2024, 1);
    p.instalments->Last();
    return Run(p.Of([](const Payable& q) { q.instalments->DesautorizaPagamento(q.Code(), u"U1", kMay2024, 1); }),
               pending);
  };
  if (pending == Pending::Nothing)
    return {std::string("DesautorizaPagamento, ") + PendingName(pending), host, "done ; on 60, listed 30 60",
            StoredPayable(tag), "30:-:-:0 60:-:-:0"};
  return RefusedPayableRow("DesautorizaPagamento", tag, pending, host, "60:-:U1:1");
}

// AutorizaCPGRetroativos by M1 of the payables entered before the day after Entry. Each row's
// payable is entered later than the rows before it call for, so each reaches only its own.
HostRow RetroactiveRow(Pending pending, daruz::TDateTime entry) {
  const std::string tag = Tag("retroactive", pending);
  auto host = [tag, pending, entry](daruz::IFinanceiro& f) {
    const Payable p(f, tag, entry);
    p.instalments->Last();
    return Run(p.Of([entry](const Payable& q) { q.instalments->AutorizaCPGRetroativos(u"M1", entry + 1); }), pending);
  };
  if (pending == Pending::Nothing)
    return {std::string("AutorizaCPGRetroativos, ") + PendingName(pending), host, "done ; on 60, listed 30 60",
            StoredPayable(tag), "30:-:M1:1 60:-:M1:1"};
  return RefusedPayableRow("AutorizaCPGRetroativos", tag, pending, host, "60:-:-:0");
}

// The instalments the facade hands out alone, found on the payable's second instalment: with
// nothing pending AutorizaPagamento approves it and the module stays on it; with its title changed
// and posted into the module's cache, which no save stores, it is refused.
HostRow StandAloneRow(bool changed) {
  const std::string tag = Tag("stand-alone", changed ? Pending::Changed : Pending::Nothing);
  auto host = [tag, changed](daruz::IFinanceiro& f) {
    const std::u16string code = Payable(f, tag).Code();
    IPtr<daruz::IVencimentosaPagar> alone = f.GetVencimentosaPagar();
    alone->Find(code, kMay2024, 1);
    if (changed) {
      alone->Edit();
      alone->SetTitulo(u"T2");
      alone->Post();
    }
    std::string answer = Done([&] {
      alone->AutorizaPagamento(code, u"U1", kMay2024, kApril2024, 1);
      return std::u16string();
    });
    return answer + "; on " + Number(alone->GetValor()) + ":" + U8(alone->GetTitulo());
  };
  if (!changed)
    return {"AutorizaPagamento of the instalments handed out alone, nothing pending", host, "done ; on 60:",
            StoredPayable(tag), "30:-:-:0 60:-:U1:1"};
  return {"AutorizaPagamento of the instalments handed out alone, a change pending", host,
          "EExpected Nenhuma gravação deste módulo armazena as linhas de " + kPayableInstalments + ".; on 60:T2",
          StoredPayable(tag), "30:-:-:0 60:-:-:0"};
}

class StatementWriteHost : public HostRowsTest {};

TEST_F(StatementWriteHost, TheReceivablesAndTheCustomersStatementsWriteOnlyWithNothingPending) {
  std::vector<HostRow> rows;
  std::string customer = "000002";
  for (const Pending pending : {Pending::Nothing, Pending::Unposted, Pending::Changed}) {
    rows.push_back(CancelOpenRow(pending));
    rows.push_back(MoveSlipRow(pending));
    rows.push_back(RemoveSettlementsRow(pending));
    rows.push_back(CancelServicesRow(pending, customer));
    ++customer.back();
  }
  rows.push_back(CancelOpenRow(Pending::Sibling));
  rows.push_back(MoveSlipRow(Pending::Sibling));
  rows.push_back(RemoveSettlementsRow(Pending::Sibling));
  rows.push_back(RefusedRemovalRow());
  ExpectRows(kRows, rows);
}

TEST_F(StatementWriteHost, TheAuthorisationsWriteOnlyWithNothingPending) {
  std::vector<HostRow> rows;
  for (const Pending pending : {Pending::Nothing, Pending::Unposted, Pending::Changed, Pending::Sibling}) {
    rows.push_back(AuthoriseRow(pending));
    rows.push_back(UnauthoriseRow(pending));
  }
  rows.push_back(AuthoriseRow(Pending::Changed, true));
  // The refused calls' payables entered after the day the done one calls for.
  rows.push_back(RetroactiveRow(Pending::Sibling, kJanuary2023));
  rows.push_back(RetroactiveRow(Pending::Unposted, kJanuary2022));
  rows.push_back(RetroactiveRow(Pending::Changed, kJanuary2021));
  rows.push_back(RetroactiveRow(Pending::Nothing, kJanuary2020));
  rows.push_back(StandAloneRow(false));
  rows.push_back(StandAloneRow(true));
  ExpectRows(kRows, rows);
}

}  // namespace
