#pragma once
// The satisfaction-survey client: loads the questions of the running application from the
// question document stored in a database table, remembers which ones the user answered (a
// second table) and shows a form's question in the survey balloon when the form closes.
// Nothing in the library calls Init: until a host does, ShowVyr finds no question. Main thread
// only.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/system/VyrPesquisa.h"
#include "platform/Object.h"

class TComponent;
class TNqQuery;
class TNqServerConnection;

struct TVyrConf {
  // Taken over by the client, which closes and frees it.
  TNqServerConnection* FSQLConnection = nullptr;
  String FUserCode;
  String VyrTableXml;   // the table whose column VYRXML holds the question document
  String VyrTableUser;  // answered questions: USU_Codigo, QTS_ID
  std::uint16_t VyrForcedApplicationID = 0;  // 0: the running application's number
};

// The running application's number, compared with the question elements' "ID" attribute when
// no application id is forced; 0 until the host sets it.
int VyrApplicationID();
void SetVyrApplicationID(int id);

// Question documents longer than this (in characters) are not read.
inline constexpr std::size_t kVyrMaxDocumentLength = 1024 * 1024;
// At most this many questions, and options per question, are taken from a document.
inline constexpr int kVyrMaxQuestions = 1000;
inline constexpr int kVyrMaxOptions = 100;

class TClientVyr : public TObject {
 public:
  DARUZ_CLASS_NAME(TClientVyr)
  // The client, created on first use; the library never frees it.
  static TClientVyr* GetClientVyr();
  // Frees the client (the next GetClientVyr makes a new one).
  static void FreeClientVyr();
  // Frees the questions, the query and the configured connection.
  ~TClientVyr() override;

  // Takes over the configuration (freeing the previous connection), reads the question
  // document and the user's answered questions. A blank document keeps the previous
  // questions. A document that cannot be read is written to the session log and leaves no
  // question for the session (its table is left alone). Table names must be identifiers
  // (letters, digits, "_"), else Exception "Nome de tabela inválido: <name>"; database errors
  // reach the caller. The query is closed in every case.
  void Init(const TVyrConf& aVyrConfig);
  // Records that the user answered the question, then reloads the answered list. Database
  // errors reach the caller.
  void SetUsuarioJaRespondeu(const String& aUserCode, int PerguntaId);
  // Shows the first question whose form is aFormOwner's name (any case) in the survey balloon,
  // unless the user answered it and PerguntarSempre is false.
  void ShowVyr(TComponent* aFormOwner, bool PerguntarSempre);

  int QuestionCount() const { return static_cast<int>(FArrPesquisa.size()); }
  TPesquisa* Questions(int index) const { return FArrPesquisa.at(static_cast<std::size_t>(index)).get(); }
  const std::vector<int>& AnsweredQuestions() const { return FArrPesquisaRespondida; }

 private:
  TClientVyr();
  void LoadQuestions(const String& document);
  void LoadAnswered();
  const String& CheckedTable(const String& name) const;

  TVyrConf FVyrConfig;
  std::vector<std::unique_ptr<TPesquisa>> FArrPesquisa;
  std::vector<int> FArrPesquisaRespondida;
  std::unique_ptr<TNqQuery> FdqrVyr;
};
