// The satisfaction survey on an embedded database and the survey balloon with a scripted
// presenter: which questions load, the answered list, unreadable documents and table names,
// the balloon's layout, stars and options, its messages, the upload of an answer and its record,
// the fade steps and the position on the fake clock, and the events it gives back.
#include <gtest/gtest.h>



#include "NamedConnection.h"
#include "EmbeddedDatabase.h"
#include "FakeClock.h"
#include "HttpTestServer.h"
#include "ScratchDir.h"
#include "ScriptedPresenter.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqSystem.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "platform/CommandLine.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqCheckBox.h"
#include "framework/ui/NqDegrade.h"
#include "framework/ui/VyrClient.h"
#include "framework/ui/VyrOptionsFactory.h"
#include "framework/ui/VyrPopUp.h"

namespace {

String U(const std::string& s) { return Utf8ToString(s); }
std::string S(const String& s) { return StringToUtf8(s); }

// The ID attribute of a Pesquisa names the application it belongs to, while the ID element inside
// it is the question's own number. Two questions belong to application 7, one with stars (11) and
// one with options (12), and one belongs to application 3 (13). The no-opinion option stands
// between Sim and Não on purpose, so that an option's position and its button's place differ.
const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
    "<Pesquisas>\n"
    "  <Pesquisa ID=\"7\"><ID>11</ID><Form>frmClientes</Form><Titulo>Cadastro de clientes</Titulo>\n"
    "    <Descricao>O que achou#13desta tela?</Descricao><TipoResposta>1</TipoResposta>\n"
    "    <Respostas><Resposta ID=\"1\">Ruim</Resposta><Resposta ID=\"2\">Regular</Resposta>\n"
    "      <Resposta ID=\"3\">Boa</Resposta><Resposta ID=\"4\">Muito boa</Resposta>\n"
    "      <Resposta ID=\"5\">Ótima</Resposta></Respostas></Pesquisa>\n"
    "  <Pesquisa ID=\"7\"><ID>12</ID><Form>frmVendas</Form><Titulo>Vendas</Titulo>\n"
    "    <Descricao>A tela ajudou?</Descricao><TipoResposta>2</TipoResposta>\n"
    "    <Respostas><Resposta ID=\"21\">Sim</Resposta><Resposta ID=\"29\" NaoOpinar=\"1\">Sem opinião</Resposta>\n"
    "      <Resposta ID=\"22\">Não</Resposta></Respostas></Pesquisa>\n"
    "  <Pesquisa ID=\"3\"><ID>13</ID><Form>frmClientes</Form><Titulo>Outro sistema</Titulo>\n"
    "    <Descricao>Outra</Descricao><TipoResposta>1</TipoResposta><Respostas/></Pesquisa>\n"
    "</Pesquisas>\n";

// The static pointer is set once, on first use, so the two tables are created a single time and
// shared by the tests. Rows therefore outlive a test, which is why SetUp empties both tables.
EmbeddedDatabase& Database() {
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance(
        "create table VYRXML_T (VYRXML blob sub_type 1);"
        "create table VYRUSER (USU_Codigo varchar(20), QTS_ID integer)");
    instance.Detach();
    return &instance;
  }();
  return *database;
}

// A test scripts the presenter first and then calls ShowVyr, because the modal loop runs inside
// that call and takes its steps from the script. Members are destroyed in reverse order, so each
// scoped guard is declared after the object it installs and lets go of it first.
class SurveyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's path lies in the scratch folder, so the session log appears there as host.log,
    // where a test reads it back.
    SetCommandLine(dir_ + u"host", {});
    Database().ExecuteScript("delete from VYRXML_T; delete from VYRUSER");
    StoreDocument(kDocument);
    system_ = std::make_unique<TNqSystem>(nullptr);
    // These names come back in what is uploaded: the two aliases in the file name
    // VYR_Prod_Fin_..., the customer and the user code in the description "Padaria - USER1".
    system_->Product()->Alias = u"Prod";
    system_->Subsystem()->Alias = u"Fin";
    system_->User()->Code = u"USER1";
    system_->Customer()->Name = u"Padaria";
    SetFileBoxServiceURL(U(fileBox_.BaseURL()));
    // The application owns the form, so the raw pointer is not deleted here. Its bounds are the
    // numbers the fade test computes the balloon's position from.
    clientes_ = new TForm(app_.Get());
    clientes_->SetName(u"frmClientes");
    clientes_->SetBounds(100, 50, 600, 400);
    clientes_->Show();
  }
  // The client, the application number, the service settings and the command line are not members
  // of the fixture, so whatever a test changed in them would otherwise reach the next one. The
  // client goes first, while the system it was used with still exists.
  void TearDown() override {
    TClientVyr::FreeClientVyr();
    SetVyrApplicationID(0);
    system_.reset();
    ResetOnlineServiceSettings();
    ResetCommandLine();
  }

  // Through a bound parameter: documents may be longer than an SQL literal.
  static void StoreDocument(const std::string& document) {
    // The table holds one document at a time; a test later counts exactly one row to show that
    // Init deleted nothing.
    Database().ExecuteScript("delete from VYRXML_T");
    std::unique_ptr<TNqServerConnection> connection(NewConnection());
    TNqQuery insert(nullptr);
    insert.SetServer(connection.get());
    insert.SQL()->SetText(u"insert into VYRXML_T (VYRXML) values (:VYRXML)");
    insert.ParamByName(u"VYRXML")->SetAsMemo(Utf8ToString(document));
    insert.ExecSQL();
  }
  static TNqServerConnection* NewConnection() {
    return OpenNamedConnection(nullptr, u"VyrBD", Database().Path());
  }
  // Each call opens a new connection. The default 7 matches two questions of kDocument; 0 forces
  // nothing and leaves the choice to SetVyrApplicationID.
  static TVyrConf Conf(std::uint16_t forced = 7) {
    TVyrConf conf;
    conf.FSQLConnection = NewConnection();
    conf.FUserCode = u"USER1";
    conf.VyrTableXml = u"VYRXML_T";
    conf.VyrTableUser = u"VYRUSER";
    conf.VyrForcedApplicationID = forced;
    return conf;
  }
  static TClientVyr* Client() { return TClientVyr::GetClientVyr(); }
  static TPopUpBalloon& Balloon(TCustomForm& form) { return dynamic_cast<TPopUpBalloon&>(form); }
  // Lets the timers run once more on the fake clock.
  void Tick() {
    // The clock moves before the messages are processed, so that a timer is already due when the
    // loop looks for it.
    clock_.Advance(50);
    app_->ProcessMessages();
  }

  ScopedApplication app_;
  ScriptedPresenter presenter_;
  ScopedPresenter scopedPresenter_{presenter_};
  // The minute shows in the uploaded file's name: 15 March 2024, 10:30 gives 20240315_1030.
  FakeClock clock_{EncodeDateTime(2024, 3, 15, 10, 30, 0, 0), 5000};
  ScopedClock scopedClock_{clock_};
  std::string fileBoxAnswer_ = "+OK";
  // The handler reads fileBoxAnswer_ at each request, so a test can change the server's answer
  // while a balloon is open.
  HttpTestServer fileBox_{[this](const HttpTestRequest&) { return HttpTestResponse::Text(200, fileBoxAnswer_); }};
  ScratchDir scratch_;
  const String dir_ = scratch_.Path();
  std::unique_ptr<TNqSystem> system_;
  TForm* clientes_ = nullptr;
};

// ---------------------------------------------------------------- client

TEST_F(SurveyTest, ForcedApplicationLoadsOnlyItsQuestions) {
  Client()->Init(Conf(7));
  ASSERT_EQ(Client()->QuestionCount(), 2);
  TPesquisa* stars = Client()->Questions(0);
  EXPECT_EQ(stars->ID, 11);
  EXPECT_EQ(stars->Sistema, 7);
  EXPECT_EQ(stars->Form, u"frmClientes");
  EXPECT_EQ(stars->Titulo, u"Cadastro de clientes");
  // The #13 mark stays as written in the loaded question; it becomes a carriage return only in the
  // balloon's text.
  EXPECT_EQ(stars->Pesquisa, u"O que achou#13desta tela?");
  EXPECT_EQ(stars->TipoResposta, trStars);
  ASSERT_EQ(stars->Options()->Count(), 5);
  EXPECT_EQ(stars->Options()->Items()[4].Descricao, u"Ótima");
  EXPECT_FALSE(stars->Options()->ExisteNaoOpinar());
  TPesquisa* options = Client()->Questions(1);
  EXPECT_EQ(options->TipoResposta, trDescription);
  EXPECT_EQ(options->Options()->IdNaoOpinar(), 29);
  // Names are matched with case, so "não" finds nothing and gives -1. Positions count from 0 and
  // include the no-opinion option: Sim 0, Sem opinião 1, Não 2. Position 2 therefore gives 22, and
  // -1 and 3 lie outside the list.
  EXPECT_EQ(options->Options()->IdByName(u"Não"), 22);
  EXPECT_EQ(options->Options()->IdByName(u"não"), -1);
  EXPECT_EQ(options->Options()->IdByIndex(2), 22);
  EXPECT_EQ(options->Options()->IdByIndex(-1), -1);
  EXPECT_EQ(options->Options()->IdByIndex(3), -1);

  // Without a forced id the running application's number decides.
  SetVyrApplicationID(3);
  Client()->Init(Conf(0));
  ASSERT_EQ(Client()->QuestionCount(), 1);
  // Question 13 has an empty Respostas element and is loaded all the same.
  EXPECT_EQ(Client()->Questions(0)->ID, 13);
}

TEST_F(SurveyTest, AnsweredQuestionsAreAskedAgainOnlyWhenAskedAlways) {
  // The row of OTHER must not count for USER1, whose answered list holds only 11.
  Database().ExecuteScript("insert into VYRUSER values ('USER1', 11); insert into VYRUSER values ('OTHER', 12)");
  Client()->ShowVyr(clientes_, true);  // before Init: no questions, no balloon
  Client()->Init(Conf());
  EXPECT_EQ(Client()->AnsweredQuestions(), std::vector<int>{11});
  // With false, an answered question is not asked again; with true, the answer on record is
  // ignored.
  Client()->ShowVyr(clientes_, false);
  TForm other(nullptr);
  other.SetName(u"frmSemPergunta");
  Client()->ShowVyr(&other, true);
  // Covers the three calls above: no questions loaded yet, question 11 already answered, and a
  // form no question names.
  EXPECT_TRUE(presenter_.Shown().empty());

  presenter_.CloseBox();
  TForm upper(nullptr);
  upper.SetName(u"FRMCLIENTES");
  // The form's name is matched without regard to case, and question 11 appears although it is
  // answered.
  Client()->ShowVyr(&upper, true);
  ASSERT_EQ(presenter_.Shown().size(), 1u);
  EXPECT_EQ(presenter_.Shown()[0].ClassName, u"TPopUpBalloon");

  // One call changes both the list in memory and the table; the count of 2 is the row inserted at
  // the start plus this one.
  Client()->SetUsuarioJaRespondeu(u"USER1", 12);
  EXPECT_EQ(Client()->AnsweredQuestions(), (std::vector<int>{11, 12}));
  EXPECT_EQ(Database().QueryText("select count(*) from VYRUSER where USU_Codigo = 'USER1'"), "2");
}

TEST_F(SurveyTest, UnreadableDocumentsLeaveNoQuestionsAndTheTableAlone) {
  // Switching off first makes the switch on a real change, whatever state the log was in before.
  SetSessionLog(false);
  SetSessionLog(true);
  Client()->Init(Conf());
  ASSERT_EQ(Client()->QuestionCount(), 2);

  StoreDocument("   ");
  Client()->Init(Conf());
  EXPECT_EQ(Client()->QuestionCount(), 2) << "a blank document keeps the questions";

  // Three ways to fail: tags left open, a question number that is not a number, and a text too
  // long. In the last one the spaces alone reach kVyrMaxDocumentLength, and the two tags put it 23
  // characters over. Unlike a blank document, each of these clears the questions loaded before.
  const std::string broken[] = {
      "<Pesquisas><Pesquisa ID=\"7\"><ID>11</ID>",
      "<Pesquisas><Pesquisa ID=\"7\"><ID>onze</ID></Pesquisa></Pesquisas>",
      "<Pesquisas>" + std::string(kVyrMaxDocumentLength, ' ') + "</Pesquisas>",
  };
  for (const std::string& document : broken) {
    // The last document is as long as the limit, so only its opening goes into the trace.
    SCOPED_TRACE(document.substr(0, 40));
    StoreDocument(document);
    Client()->Init(Conf());
    EXPECT_EQ(Client()->QuestionCount(), 0);
    EXPECT_TRUE(Client()->AnsweredQuestions().empty());
    EXPECT_EQ(Database().QueryText("select count(*) from VYRXML_T"), "1") << "nothing deleted";
  }
  const String log = DecodeText(ReadFileBytes(dir_ + u"host.log"), TTextEncoding::Ansi);
  // The log writes the bar between message and detail as the four characters \x7C, hence the
  // doubled backslash in the literal.
  EXPECT_TRUE(ContainsStr(log, u"Pesquisa de satisfação: documento de perguntas inválido\\x7CUnclosed tag")) << S(log);
  SetSessionLog(false);
}

TEST_F(SurveyTest, TableNamesMustBeIdentifiers) {
  // A table name cannot be a bound parameter and becomes part of the SQL text, so anything beyond
  // a plain identifier has to be refused: an added condition, an empty name, a second statement.
  for (const char16_t* bad : {u"VYRXML_T where 1=1", u"", u"X;drop table VYRUSER"}) {
    SCOPED_TRACE(S(bad));
    TVyrConf conf = Conf();
    conf.VyrTableXml = bad;
    try {
      Client()->Init(conf);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Nome de tabela inválido: " + String(bad));
    }
  }
  TVyrConf conf = Conf();
  conf.VyrTableUser = u"VYRUSER u";
  EXPECT_THROW(Client()->Init(conf), Exception) << "checked before the answered list is read";
  // The table name is checked on this path too, even though the Init before it threw; the count of
  // 0 below shows that no row was written.
  EXPECT_THROW(Client()->SetUsuarioJaRespondeu(u"USER1", 11), Exception);
  EXPECT_EQ(Database().QueryText("select count(*) from VYRUSER"), "0");
}

// ---------------------------------------------------------------- balloon

TEST_F(SurveyTest, StarBalloonAsksForAStarThenSendsAndRecordsTheAnswer) {
  Client()->Init(Conf());
  RegisterSurveyPictures();
  std::vector<std::vector<bool>> lit;
  const RawByteString litPicture = LoadResourceBytes(TResourceType::RCData, u"ESTRELA");
  // Tells lit stars from unlit ones by content: a star counts as lit when its picture, saved to
  // bytes, equals the ESTRELA resource. The pictures must be registered before that resource is
  // loaded.
  const auto litStars = [&](TPopUpBalloon& b) {
    std::vector<bool> row;
    for (TImage* star : static_cast<TReplyStars*>(b.Reply())->Stars()) {
      TStringStream bytes;
      star->Picture()->Graphic()->SaveToStream(&bytes);
      row.push_back(bytes.DataString() == litPicture);
    }
    return row;
  };
  // The first Enviar comes with no star chosen, so a message box opens over the balloon and OK
  // closes it. The balloon is still open for the next step, which clicks a star and writes a
  // comment, and the second Enviar sends.
  presenter_.Press(u"Enviar")
      .Press(u"OK")
      .Do([&](TCustomForm& form) {
        TPopUpBalloon& b = Balloon(form);
        lit.push_back(litStars(b));
        // Index 2 is the third star; clicking it lights that star and the two before it, as the
        // second row of lit shows.
        static_cast<TReplyStars*>(b.Reply())->Stars()[2]->SimulateClick();
        lit.push_back(litStars(b));
        b.Memo()->Lines()->Add(u"Gostei muito");
        b.Memo()->Lines()->Add(u"da tela");
      })
      .Press(u"Enviar");
  Client()->ShowVyr(clientes_, false);

  ASSERT_EQ(presenter_.Shown().size(), 2u);
  EXPECT_EQ(presenter_.Shown()[0].Message, u"Cadastro de clientes\r\nO que achou\rdesta tela?");
  EXPECT_EQ(presenter_.Shown()[1].Message, u"Dê a sua nota clicando em umas das estrelas.");
  EXPECT_EQ(lit, (std::vector<std::vector<bool>>{{false, false, false, false, false}, {true, true, true, false, false}}));
  ASSERT_EQ(fileBox_.RequestCount(), 1);
  EXPECT_EQ(fileBox_.Requests()[0].Part("FileName"), "VYR_Prod_Fin_20240315_1030.vyr");
  EXPECT_EQ(Client()->AnsweredQuestions(), std::vector<int>{11});
  EXPECT_EQ(Database().QueryText("select USU_Codigo || '/' || QTS_ID from VYRUSER"), "USER1/11");
  // The balloon still exists when ShowVyr returns and goes only once messages are processed, so
  // code after the call must not count on it being gone already.
  EXPECT_NE(CurrentSurveyBalloon(), nullptr);
  app_->ProcessMessages();
  EXPECT_EQ(CurrentSurveyBalloon(), nullptr) << "released after its modal loop";
  EXPECT_EQ(presenter_.PendingSteps(), 0);
}

TEST_F(SurveyTest, OptionBalloonWarnsOnAFailedUploadAndRecordsNothingWhenAskedAlways) {
  Client()->Init(Conf());
  auto* vendas = new TForm(app_.Get());
  vendas->SetName(u"frmVendas");
  fileBoxAnswer_ = "ERR disco cheio";
  std::vector<String> captions;
  // Enviar without a choice brings a warning. After an option is chosen, Enviar reaches the
  // server, which refuses, and the balloon stays open behind the error box. The answer then
  // changes to +OK, and Não Opinar sends and ends the balloon.
  presenter_.Press(u"Enviar")
      .Press(u"OK")
      .Do([&](TCustomForm& form) {
        auto* reply = static_cast<TReplyDescription*>(Balloon(form).Reply());
        for (auto* button : reply->Buttons()) captions.push_back(button->Caption());
        // The no-opinion option gets no button among the replies, so the second button is Não. Its
        // tag is still 2, the position in the full option list, which is what IdByIndex expects.
        reply->Buttons()[1]->SimulateClick();
        EXPECT_EQ(reply->IndexSelected(), 2) << "the tag is the option's position";
      })
      .Press(u"Enviar")
      .Press(u"OK")
      .Do([&](TCustomForm&) { fileBoxAnswer_ = "+OK"; })
      .Press(u"Não Opinar");
  Client()->ShowVyr(vendas, true);

  EXPECT_EQ(captions, (std::vector<String>{u"Sim", u"Não"}));
  ASSERT_EQ(presenter_.Shown().size(), 3u);
  EXPECT_EQ(presenter_.Shown()[1].Message, u"Selecione uma opção.");
  EXPECT_EQ(presenter_.Shown()[2].Message, u"Ocorreu um imprevisto ao tentar enviar. Tente novamente mais tarde.");
  EXPECT_EQ(presenter_.Shown()[2].Details, u"ERR disco cheio");
  // Two requests, not three: the Enviar without a choice never reached the server. The second
  // request is the one made by Não Opinar.
  ASSERT_EQ(fileBox_.RequestCount(), 2);
  const HttpTestRequest last = fileBox_.Requests()[1];
  EXPECT_EQ(last.Part("Description"), "Padaria - USER1");
  EXPECT_EQ(Database().QueryText("select count(*) from VYRUSER"), "0") << "asked always: not recorded";
}

TEST_F(SurveyTest, BalloonLayoutFollowsTheQuestion) {
  Client()->Init(Conf());
  auto* vendas = new TForm(app_.Get());
  vendas->SetName(u"frmVendas");
  // The ASSERT macros return from the function they stand in, so a failure inside this lambda ends
  // only the lambda, which must therefore return void. The balloon then still gets its CloseBox
  // step.
  const auto check = [](TPopUpBalloon& b, bool stars) {
    EXPECT_EQ(b.BorderStyle(), bsNone);
    EXPECT_EQ(b.TitleLabel()->Left(), 10);
    EXPECT_EQ(b.TitleLabel()->Top(), 15);
    EXPECT_EQ(b.TitleLabel()->Font()->Size(), 10);
    EXPECT_EQ(b.TitleLabel()->Font()->Style(), static_cast<TFontStyles>(fsBold));
    EXPECT_EQ(b.TextLabel()->Top(), b.TitleLabel()->Top() + b.TitleLabel()->Height() + 8);
    EXPECT_EQ(b.Degrade()->Distance(), 1);
    EXPECT_EQ(b.Degrade()->Color(), 14076604);
    const int right = b.ClientWidth() - 10;
    EXPECT_EQ(b.ButtonEnviar()->Left() + b.ButtonEnviar()->Width(), right);
    // The layout is a chain from top to bottom: title, text, reply, suggestion label, memo,
    // button, and last the client height, 35 below the button's top. A change to one link moves
    // everything under it.
    EXPECT_EQ(b.ButtonEnviar()->Top(), b.Memo()->Top() + b.Memo()->Height() + 6);
    EXPECT_EQ(b.ClientHeight(), b.ButtonEnviar()->Top() + 35);
    EXPECT_EQ(b.Memo()->Width(), b.ClientWidth() - 20);
    EXPECT_EQ(b.Memo()->Top(), b.SugestaoLabel()->Top() + 20);
    EXPECT_EQ(b.SugestaoLabel()->Top(), b.Reply()->LastPosition().Y + b.TextLabel()->Height());
    EXPECT_EQ(b.CloseImage()->Left(), b.ClientWidth() - 14 - 5);
    EXPECT_EQ(b.CloseImage()->Top(), 5);
    if (stars) {
      EXPECT_EQ(b.ButtonNaoOpinar(), nullptr);
      const auto& row = static_cast<TReplyStars*>(b.Reply())->Stars();
      ASSERT_EQ(row.size(), 5u);
      EXPECT_EQ(b.StarsLabel()->Caption(), u"Avalie de acordo com a sua satisfação");
      EXPECT_EQ(b.StarsLabel()->Width(), b.ClientWidth());
      // Five stars 22 wide, set 27 apart, take 4 * 27 + 22 = 130 pixels. Starting 68 left of the
      // middle, the row ends 62 right of it.
      EXPECT_EQ(row[0]->Left(), b.ClientWidth() / 2 - 68);
      EXPECT_EQ(row[0]->Top(), b.StarsLabel()->Top() + b.StarsLabel()->Height() + 8);
      EXPECT_EQ(row[1]->Left(), row[0]->Left() + 27);
      EXPECT_EQ(row[0]->Width(), 22);
      EXPECT_EQ(b.Reply()->LastPosition().Y, row[0]->Top() + 5);
    } else {
      ASSERT_NE(b.ButtonNaoOpinar(), nullptr);
      EXPECT_EQ(b.ButtonNaoOpinar()->Left() + b.ButtonNaoOpinar()->Width(), b.ButtonEnviar()->Left() - 5);
      // This tag is the option's own ID, 29, whereas the tags of the reply buttons are positions.
      EXPECT_EQ(b.ButtonNaoOpinar()->Tag(), 29);
      const auto& buttons = static_cast<TReplyDescription*>(b.Reply())->Buttons();
      ASSERT_EQ(buttons.size(), 2u);
      const int areaTop = b.TextLabel()->Top() + b.TextLabel()->Height();
      EXPECT_EQ(buttons[0]->Top(), areaTop + 10);
      // Rows are 17 pixels apart, one for each option: Sim at 0, the no-opinion row left empty at
      // 17, Não at 34.
      EXPECT_EQ(buttons[1]->Top(), areaTop + 10 + 2 * 17) << "the no-opinion row keeps its place";
      EXPECT_EQ(buttons[1]->Tag(), 2);
      EXPECT_EQ(b.Reply()->LastPosition().Y, areaTop + 10 + 2 * 17);
    }
    b.PaintNow();
    const auto& ops = b.Canvas()->Operations();
    ASSERT_FALSE(ops.empty());
    // The border has to be the last thing drawn, since anything painted after it could cover it.
    EXPECT_EQ(ops.back().Kind, TCanvasOpKind::RoundRect);
    EXPECT_EQ(ops.back().PenColor, 14076604);
    EXPECT_EQ(ops.back().Rect, b.Degrade()->BoundsRect());
  };
  presenter_.Do([&](TCustomForm& form) { check(Balloon(form), true); }).CloseBox();
  Client()->ShowVyr(clientes_, true);
  presenter_.Do([&](TCustomForm& form) { check(Balloon(form), false); }).CloseBox();
  Client()->ShowVyr(vendas, true);
  EXPECT_EQ(presenter_.PendingSteps(), 0);
}

TEST_F(SurveyTest, FadeTakesThreeStepsEachWayAndTheBalloonFollowsItsOwner) {
  Client()->Init(Conf());
  std::vector<int> alpha;
  std::vector<bool> shown;
  presenter_.Do([&](TCustomForm& form) {
    TPopUpBalloon& b = Balloon(form);
    alpha.push_back(b.AlphaBlendValue());
    // Each step is a third of 255, so the ticks give 85, 170 and 255. The fourth tick changes
    // nothing and shows that the fade has ended.
    for (int i = 0; i < 4; ++i) {
      Tick();
      alpha.push_back(b.AlphaBlendValue());
    }
    EXPECT_TRUE(b.FullyShown());
    EXPECT_FALSE(b.FadeTimer()->Running());
    // Where the owner's client area ends, less the balloon's size and 10 pixels.
    EXPECT_EQ(b.Left(), 100 + 600 - b.Width() - 10);
    EXPECT_EQ(b.Top(), 50 + 400 - b.Height() - 10);
    clientes_->SetBounds(200, 80, 600, 400);
    // The fade timer has stopped by now, so following the owner does not depend on it.
    Tick();
    EXPECT_EQ(b.Left(), 200 + 600 - b.Width() - 10);
    EXPECT_EQ(b.Top(), 80 + 400 - b.Height() - 10);

    // Activating the owner fades the balloon out; activating the application brings it back.
    clientes_->OnActivate(clientes_);
    for (int i = 0; i < 4; ++i) {
      Tick();
      alpha.push_back(b.AlphaBlendValue());
      // Visibility lags the fade by one tick: the third tick reaches 0 with the balloon still
      // visible, and the fourth hides it.
      shown.push_back(b.Visible());
    }
    EXPECT_FALSE(b.FullyShown());
    // The handler shows the balloon and starts the timer at once; no tick is needed between the
    // call and the checks.
    app_->OnActivate(app_.Get());
    EXPECT_TRUE(b.Visible());
    EXPECT_TRUE(b.FadeTimer()->Running());
  });
  presenter_.CloseBox();
  Client()->ShowVyr(clientes_, true);
  EXPECT_EQ(alpha, (std::vector<int>{0, 85, 170, 255, 255, 170, 85, 0, 0}));
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false}));
}

TEST_F(SurveyTest, TheCloseImageEndsTheBalloonAndTheEventsAreGivenBack) {
  Client()->Init(Conf());
  int ownerActivations = 0;
  // The handler is set before ShowVyr, because the balloon puts its own in this place while it is
  // open and must return this one when it goes.
  clientes_->OnActivate = [&](TObject*) { ++ownerActivations; };
  bool checked = false;
  presenter_.Do([&](TCustomForm& form) {
    TPopUpBalloon& b = Balloon(form);
    EXPECT_EQ(b.CloseImage()->Picture()->Width(), 14);
    EXPECT_EQ(b.CloseImage()->Cursor(), crHandPoint);
    b.CloseImage()->SimulateClick();
  });
  Client()->ShowVyr(clientes_, true);
  // The balloon is released only while messages are processed, so the checks on it and on the
  // returned handlers have to come after this call.
  app_->ProcessMessages();
  EXPECT_EQ(CurrentSurveyBalloon(), nullptr);
  clientes_->OnActivate(clientes_);
  EXPECT_EQ(ownerActivations, 1) << "the owner's handler is back";
  // The application had no handler before the balloon, so giving it back leaves it empty again.
  EXPECT_FALSE(static_cast<bool>(app_->OnActivate));

  // The don't-show-again box reports its state.
  TPesquisa question;
  question.Titulo = u"T";
  question.Pesquisa = u"Q";
  question.Options()->Add(1, u"A", false);
  auto* balloon = new TPopUpBalloon(clientes_);
  balloon->SetCheckBoxNaoExibirNovamente(true);
  balloon->OnNaoExibirNovamenteChecked = [&](TObject* sender, bool value) {
    EXPECT_EQ(sender, balloon->NaoExibirNovamenteBox());
    checked = value;
  };
  balloon->SetPesquisa(&question);
  // The box is reached through the balloon only after this call; the handler above likewise asks
  // for it when it runs, not when it is assigned.
  balloon->PreparePopUpNews();
  balloon->NaoExibirNovamenteBox()->SetChecked(true);
  EXPECT_TRUE(checked);
  EXPECT_EQ(balloon->NaoExibirNovamenteBox()->Width(), 14);
  delete balloon;
  // Deleting a balloon directly gives the owner's handler back as well, so the count goes from 1
  // to 2.
  clientes_->OnActivate(clientes_);
  EXPECT_EQ(ownerActivations, 2);
}

}  // namespace
