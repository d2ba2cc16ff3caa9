/*
 * Loads one application's survey questions from an XML document in a database table, keeps the ids
 * the user has already answered, and hands the question that matches a form to the balloon. Init
 * has to run first: it takes the connection, reads the document through LoadQuestions and then
 * calls LoadAnswered, which needs the loaded ids to build its query. ShowVyr works from these two
 * lists without touching the database, and the balloon may call back into SetUsuarioJaRespondeu
 * once an answer is sent. One query object serves all the statements, so it is closed before its
 * text is replaced.
 */
#include "framework/ui/VyrClient.h"

#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqXMLDocument.h"
#include "platform/Strings.h"
#include "framework/ui/VyrPopUp.h"

namespace {

int applicationId = 0;
// Set by GetClientVyr and cleared by the destructor, so FreeClientVyr needs no reset of its own.
TClientVyr* instance = nullptr;

// A number written in the document; the document is unreadable when it is not one.
int DocumentNumber(const String& text, StringView what) {
  int value = 0;
  if (!TryStrToInt(Trim(text), value)) throw Exception(u"Número inválido em " + String(what) + u": " + text);
  return value;
}

// Closes the query when the scope ends, however it ends.
struct QueryCloser {
  TNqQuery* query;
  // The exception is swallowed because one leaving a destructor would end the program, and the
  // database error already on its way to the caller would be lost.
  ~QueryCloser() {
    try {
      query->Close();
    } catch (...) {
      // Closing a query that failed to open has nothing left to report.
    }
  }
};

}  // namespace

int VyrApplicationID() { return applicationId; }
void SetVyrApplicationID(int id) { applicationId = id; }

TClientVyr::TClientVyr() : FdqrVyr(std::make_unique<TNqQuery>(nullptr)) {}

TClientVyr::~TClientVyr() {
  FArrPesquisaRespondida.clear();
  FArrPesquisa.clear();
  // The query goes before the connection it was given through SetServer, so it never refers to a
  // freed one.
  FdqrVyr->Close();
  FdqrVyr.reset();
  if (FVyrConfig.FSQLConnection) {
    FVyrConfig.FSQLConnection->Close();
    delete FVyrConfig.FSQLConnection;
  }
  if (instance == this) instance = nullptr;
}

TClientVyr* TClientVyr::GetClientVyr() {
  if (!instance) instance = new TClientVyr();
  return instance;
}

void TClientVyr::FreeClientVyr() { delete instance; }

// Table names are joined into the SQL text, where a parameter cannot stand for them, so each
// statement passes its name through here first.
const String& TClientVyr::CheckedTable(const String& name) const {
  if (!IsIdentifierText(name)) throw Exception(u"Nome de tabela inválido: " + name);
  return name;
}

void TClientVyr::Init(const TVyrConf& aVyrConfig) {
  // Passing the same connection again keeps it open; a different one frees the old connection,
  // after the query that uses it is closed.
  if (FVyrConfig.FSQLConnection && FVyrConfig.FSQLConnection != aVyrConfig.FSQLConnection) {
    FdqrVyr->Close();
    FVyrConfig.FSQLConnection->Close();
    delete FVyrConfig.FSQLConnection;
  }
  FVyrConfig = aVyrConfig;
  FdqrVyr->SetServer(FVyrConfig.FSQLConnection);
  QueryCloser closer{FdqrVyr.get()};

  FdqrVyr->Close();
  FdqrVyr->SQL()->SetText(u"select VYRXML from " + CheckedTable(FVyrConfig.VyrTableXml));
  FdqrVyr->Open();
  const String document = FdqrVyr->Eof() ? String() : FdqrVyr->FieldByName(u"VYRXML")->AsString();
  FdqrVyr->Close();
  // The answered ids stay as they were too, since LoadAnswered is not reached.
  if (Trim(document).empty()) return;

  FArrPesquisa.clear();
  FArrPesquisaRespondida.clear();
  try {
    // A bad number can throw after some questions were added, which is why the handler clears the
    // list instead of keeping part of it.
    LoadQuestions(document);
  } catch (const std::exception& e) {
    // The questions stay empty for the session; the stored document is left for its owner.
    FArrPesquisa.clear();
    WriteLog(u"Pesquisa de satisfação: documento de perguntas inválido|" + ExceptionMessage(e));
    return;
  }
  LoadAnswered();
}

void TClientVyr::LoadQuestions(const String& document) {
  if (document.size() > kVyrMaxDocumentLength) throw Exception(u"Documento de perguntas grande demais");
  TNqXMLDocument xml(nullptr);
  xml.SetText(document);
  if (xml.Nodes()->Children().Count() == 0) return;
  TNqXMLNode* top = xml.Nodes()->Children()[0];
  // A forced id wins over the running application's number: with 12 forced, elements marked 7 are
  // skipped even when application 7 is running.
  const int wanted = FVyrConfig.VyrForcedApplicationID != 0 ? FVyrConfig.VyrForcedApplicationID : VyrApplicationID();
  for (int i = 0; i < top->Children().Count() && QuestionCount() < kVyrMaxQuestions; ++i) {
    TNqXMLNode* element = top->Children()[i];
    int sistema = 0;
    // An element whose ID attribute is not a number is skipped like one for another application,
    // whereas a bad question or option number further down rejects the whole document.
    if (!TryStrToInt(Trim(element->Attributes().GetValues(u"ID")), sistema) || sistema != wanted) continue;
    auto question = std::make_unique<TPesquisa>();
    question->Sistema = sistema;
    question->ID = DocumentNumber(element->GetChildText(u"ID"), u"ID");
    question->Form = element->GetChildText(u"Form");
    question->Titulo = element->GetChildText(u"Titulo");
    question->Pesquisa = element->GetChildText(u"Descricao");
    question->TipoResposta = Trim(element->GetChildText(u"TipoResposta")) == u"1" ? trStars : trDescription;
    if (TNqXMLNode* answers = element->FindChild(u"Respostas")) {
      for (int k = 0; k < answers->Children().Count() && k < kVyrMaxOptions; ++k) {
        TNqXMLNode* option = answers->Children()[k];
        // The NaoOpinar attribute counts by its presence; its value is not looked at.
        question->Options()->Add(DocumentNumber(option->Attributes().GetValues(u"ID"), u"Respostas"), option->Text(),
                                 option->Attributes().Find(u"NaoOpinar") != nullptr);
      }
    }
    FArrPesquisa.push_back(std::move(question));
  }
}

void TClientVyr::LoadAnswered() {
  FArrPesquisaRespondida.clear();
  // With no ids the condition would read "in ()", which is not valid standard SQL.
  if (FArrPesquisa.empty()) return;
  String numbers;
  // Ids 3 and 7 give '3','7'. They come from integers, so no document text reaches the statement.
  for (const auto& question : FArrPesquisa) {
    if (!numbers.empty()) numbers += u",";
    numbers += u"'" + IntToStr(question->ID) + u"'";
  }
  QueryCloser closer{FdqrVyr.get()};
  FdqrVyr->Close();
  FdqrVyr->SQL()->SetText(u"select * from " + CheckedTable(FVyrConfig.VyrTableUser) + u" " +
                          u"where USU_Codigo = :USU_Codigo " + u"and QTS_ID in (" + numbers + u")");
  FdqrVyr->ParamByName(u"USU_Codigo")->SetAsString(FVyrConfig.FUserCode);
  FdqrVyr->Open();
  for (; !FdqrVyr->Eof(); FdqrVyr->Next()) FArrPesquisaRespondida.push_back(FdqrVyr->FieldByName(u"QTS_ID")->AsInteger());
}

void TClientVyr::SetUsuarioJaRespondeu(const String& aUserCode, int PerguntaId) {
  {
    // The inner block ends the closer's life before LoadAnswered sets up the same query for its
    // select.
    QueryCloser closer{FdqrVyr.get()};
    FdqrVyr->Close();
    FdqrVyr->SQL()->SetText(u"insert into " + CheckedTable(FVyrConfig.VyrTableUser) +
                            u"(USU_Codigo, QTS_ID) values(:USU_Codigo, :QTS_ID)");
    FdqrVyr->ParamByName(u"USU_Codigo")->SetAsString(aUserCode);
    FdqrVyr->ParamByName(u"QTS_ID")->SetAsInteger(PerguntaId);
    FdqrVyr->ExecSQL();
  }
  LoadAnswered();
}

void TClientVyr::ShowVyr(TComponent* aFormOwner, bool PerguntarSempre) {
  TPesquisa* question = nullptr;
  for (const auto& candidate : FArrPesquisa)
    if (AnsiSameText(candidate->Form, aFormOwner->Name())) {
      question = candidate.get();
      break;
    }
  if (!question) return;
  TSysInformation info;
  // Without DefaultSystem these fields keep their defaults and the balloon still opens.
  if (DefaultSystem) {
    info.FSysProductAlias = DefaultSystem->Product()->Alias;
    info.FSysSubSystemAlias = DefaultSystem->Subsystem()->Alias;
    info.FSysUserCode = DefaultSystem->User()->Code;
    info.FSysCustomerName = DefaultSystem->Customer()->Name;
  }
  if (!PerguntarSempre && std::find(FArrPesquisaRespondida.begin(), FArrPesquisaRespondida.end(), question->ID) !=
                              FArrPesquisaRespondida.end())
    return;
  // The balloon's Answer skips SetUsuarioJaRespondeu when this flag is true, so an answer given
  // under PerguntarSempre is not recorded.
  info.FJaRespondeu = PerguntarSempre;
  // FArrPesquisa still owns the question and the balloon gets a bare pointer, so the list has to
  // stay unchanged while the balloon is open.
  ShowSurveyBalloon(aFormOwner, info, question);
}
