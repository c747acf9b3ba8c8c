// The access-key check of a new NF-e, driven on the invoice editor against two loopback peers that
// each test starts: the document manager and the XML web service of received documents. Checks
// what each peer receives, the label, icons and state the replies leave, and that the document
// manager's credentials stay out of every message.
#include "support/DemoFixture.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/FormDriver.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace std::chrono_literals;
using namespace xelpa;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;

namespace {

// Both keys are 44 digits long and share their first 30, so a lookup that compared only the start
// of a key would take one for the other.
const QString kChave = QStringLiteral("35240112345678000199550010000012341000012345");
const QString kOutraChave = QStringLiteral("35240112345678000199550010000099991000099990");
// Holds @, ; and &, which percent-encoding changes, so the plain and the encoded forms differ and
// each can be looked for. An unencoded & would also read as the start of another cookie field.
const QString kSenha = QStringLiteral("S3nh@;&x");
const QString kUsuario = QStringLiteral("usuario.xml");
const QString kNaoLocalizadaMsg = QStringLiteral(
    "Nota não localizada na SEFAZ! Pode ser que existam Documentos que não foram sincronizados!\n"
    "Por favor, informe a Data de Entrada e Emissão da nota, verifique clicando no botão\n"
    "\"Sincronizar com SEFAZ\" e repita a operação! ");

// A reply of the XML web service with the given (key, state) records.
QByteArray RespostaSoap(const QList<QPair<QString, QString>>& notas) {
    // An empty list leaves the return element without any item: a well-formed answer that found
    // nothing, which is how the tests stand for an unknown key. Texts go in unescaped, so callers
    // pass only values free of markup.
    QByteArray itens;
    for (const auto& [chave, situacao] : notas)
        itens += "<item><chave>" + chave.toUtf8() + "</chave><situacao>" + situacao.toUtf8() +
                 "</situacao><serie>1</serie></item>";
    return R"(<?xml version="1.0" encoding="utf-8"?><SOAP-ENV:Envelope )"
           R"(xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>)"
           R"(<NS1:ConsultaNotasDestinadasResponse xmlns:NS1="urn:IVORKE"><return>)" +
           itens + "</return></NS1:ConsultaNotasDestinadasResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The parameters of a ConsultaNotasDestinadas request, by name.
QMap<QString, QString> ParametrosSoap(const QByteArray& envelope) {
    // pugixml does not resolve namespaces, so names keep the prefix they were sent with. An
    // envelope that does not parse gives an empty map; the lookups then return empty strings and
    // fail the caller's comparisons instead of crashing.
    pugi::xml_document doc;
    QMap<QString, QString> out;
    if (!doc.load_buffer(envelope.constData(), static_cast<size_t>(envelope.size())))
        return out;
    // Walks envelope, body, operation by position, so it relies on the body being the envelope's
    // first child. A missing level gives a null node with an empty name, which pugixml lets the
    // code go on using.
    const auto op = doc.document_element().first_child().first_child();
    // An XML element name cannot begin with @, so this entry cannot collide with a parameter's.
    out[QStringLiteral("@operacao")] = QString::fromUtf8(op.name());
    for (auto c : op.children())
        out[QString::fromUtf8(c.name())] = QString::fromUtf8(c.text().get());
    return out;
}

// Every test gets a fresh fixture, so both peers start with no requests counted. Tests that loop
// over cases share the two peers between the cases and therefore compare counts with a running
// total or with the count taken before the case.
class ChaveAcessoTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function; without
        // this check the lines below would go on with a fixture that is not ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET consulta_chave_acesso_sefaz = 1 "
                           "WHERE codigo_empresa = 1"));
        // The peers are members, built before SetUp runs, so their ports are already known here.
        Parametros(QStringLiteral("127.0.0.1"), QString::number(manager.Port()));
        // Read from the database instead of written here, so the expected requests and messages
        // follow whatever the demo company holds.
        cnpj = Scalar(
            QStringLiteral("SELECT xelpa.so_numero(cgc) FROM xelpa_fis.empresa WHERE codigo_empresa = 1"));
        // Reopened after the rows above are written, so that the tests start from a register
        // opened with these parameters.
        Reabre();
        // Short enough to keep the time-out cases quick, and half the 3 s for which those cases
        // hold back the peer's reply.
        editor->tempoLimiteSefaz = 1500ms;
    }

    // Writes every connection column at once, so a call also undoes what an earlier case cleared
    // or redirected, including the https setting and the service address. Cases that need a
    // different value change it after this call. The five values are substituted in a single pass,
    // so a percent sign in one is not taken for a placeholder, but none may contain a quote.
    void Parametros(const QString& host, const QString& porta) {
        Sql(QStringLiteral(
                "UPDATE xelpa_nfe.parametros SET xml_host = '%1', xml_porta = '%2', xml_grupo = 'grupo1', "
                "xml_usuario = '%3', xml_senha = '%4', edoc_delimitador = '|', xml_https = 0, "
                "url_servico_xml = '%5' WHERE codigo_empresa = 1")
                .arg(host, porta, kUsuario, kSenha, servico.Url() + QStringLiteral("/soap")));
    }

    // The field belongs to the register's query, the same dataset that is handed to the editor, so
    // a value set here is what the editor's checks read.
    db::Field& Campo(const char* nome) { return lista->Q_Nota_Entrada->FieldByName(QLatin1String(nome)); }

    // A new NF-e of company 1 typed by hand, with the key check's panel set as the model exit sets
    // it; `driver` works on the open editor, which is left without saving.
    void Nova(const std::function<void()>& driver, const QString& modelo = QStringLiteral("55")) {
        Posiciona(*lista, 1);
        // Registered before NovoRegistro, which opens the editor: the callback is what works on
        // the form and closes it, so NovoRegistro can return.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            Campo("CODIGO_EMPRESA").SetAsInteger(1);
            Campo("CODIGO_MODELO_DOCUMENTO").SetAsString(modelo);
            Campo("IMPORTADA").SetAsInteger(0);
            // Entry on 20 January and emission on 18 January 2024 are the two dates from which the
            // expected query window is worked out.
            Campo("DATA_ENTRADA").SetAsDateTime(QDateTime(QDate(2024, 1, 20), QTime()));
            Campo("DATA_EMISSAO").SetAsDateTime(QDateTime(QDate(2024, 1, 18), QTime()));
            // Called by hand because setting the fields from code does not go through the model
            // field's exit. It has to follow the assignments, since the panel depends on them.
            editor->exibeConsultaChaveAcesso();
            driver();
            // The fields set above leave the record changed, so closing asks whether to save; mrNo
            // keeps the invoice out of the database. The expectation comes after the driver,
            // behind the dialogs that the driver itself expects.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            editor->B_Sair->click();
        });
        editor->NovoRegistro(*lista->Q_Nota_Entrada);
    }

    // Types the key and leaves the field; the error the exit raised, empty when none.
    QString SaiDaChave(const QString& chave) {
        // The value goes straight to the field and the exit handler is called directly, so an
        // exception it raises arrives here as a text the test can compare.
        Campo("CHAVE_ACESSO_NFE").SetAsString(chave);
        try {
            editor->DBEdit_ChaveAcessoNFeExit();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QString Rotulo() const { return editor->LblResultadoSefaz->text(); }
    // The colour is read from the label's palette, the place where these tests expect the red or
    // blue of a result.
    QColor CorRotulo() const { return editor->LblResultadoSefaz->palette().color(QPalette::WindowText); }

    // What every outgoing message and error must never contain.
    void SemCredenciais(const QString& texto) {
        // The password is looked for as typed and percent-encoded, because the cookie carries the
        // encoded form. The user name consists of characters that the encoding leaves alone, so
        // one search covers it.
        EXPECT_FALSE(texto.contains(kSenha)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QUrl::toPercentEncoding(kSenha))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(kUsuario)) << texto.toStdString();
        // The equals sign matters: the name alone also stands in the path of the manager's
        // address, while with the sign it marks the cookie.
        EXPECT_FALSE(texto.contains(QLatin1String("ManagerAPIWeb="))) << texto.toStdString();
    }

    LoopbackHttpServer manager;
    LoopbackHttpServer servico;
    QString cnpj;
};

// ---------------------------------------------------------------------------------------------

TEST_F(ChaveAcessoTest, PanelOnlyForNewHandTypedNFeOfACompanyThatChecks) {
    struct Caso {
        const char* nome;
        QString modelo;
        int consulta;
        int importada;
        bool visivel;
    };
    const Caso casos[] = {
        {"new NF-e", QStringLiteral("55"), 1, 0, true},
        {"check off", QStringLiteral("55"), 0, 0, false},
        {"other model", QStringLiteral("01"), 1, 0, false},
        {"imported", QStringLiteral("55"), 1, 1, false},
    };
    // One handler answers for all the cases, so the count at the end shows how many of them sent a
    // query.
    servico.Handle([](const testsupport::PeerRequest&) {
        return PeerReply{200, RespostaSoap({{kChave, QStringLiteral("AUTORIZADA")}}), {}, {}, false};
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET consulta_chave_acesso_sefaz = %1 "
                           "WHERE codigo_empresa = 1")
                .arg(c.consulta));
        Nova(
            [&] {
                // Nova has already set up the panel with IMPORTADA at 0. The imported case
                // therefore also shows that a second call hides a panel and stops a timer that
                // were on.
                Campo("IMPORTADA").SetAsInteger(c.importada);
                editor->exibeConsultaChaveAcesso();
                EXPECT_EQ(editor->PnConsultaChaveAcesso->isVisibleTo(editor), c.visivel);
                EXPECT_EQ(editor->TimerSefaz->isActive(), c.visivel);
                EXPECT_EQ(SaiDaChave(kChave), QString());
                // N is the state both after an authorised answer and where no query was made, so
                // only the request count below tells the two apart.
                EXPECT_EQ(editor->ErroChaveAcessoSefaz, QStringLiteral("N"));
            },
            c.modelo);
    }
    // Only where the panel applies is the key queried.
    EXPECT_EQ(servico.RequestCount(), 1);
    EXPECT_EQ(manager.RequestCount(), 0);
}

TEST_F(ChaveAcessoTest, AnInvoiceOpenedForEditingNeverShowsThePanel) {
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET id_modelo_documento_efd = 4, importada = 0, "
                       "codigo_empresa = 1, situacao = 'A' WHERE sequencial_nota_entrada = 1"));
    Posiciona(*lista, 1);
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
        EXPECT_EQ(editor->auxT, 1);
        EXPECT_FALSE(editor->PnConsultaChaveAcesso->isVisibleTo(editor));
        EXPECT_FALSE(editor->TimerSefaz->isActive());
        // Asking for the panel directly must not bring it up either: loading is not the only thing
        // that keeps it hidden.
        editor->exibeConsultaChaveAcesso();
        EXPECT_FALSE(editor->PnConsultaChaveAcesso->isVisibleTo(editor));
        EXPECT_EQ(SaiDaChave(kChave), QString());
        // The typed key may leave the record changed; answering no keeps it out of the stored
        // invoice.
        dialogs.ExpectAny(ui::mrNo);
        editor->B_Sair->click();
    });
    editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    // Counts cannot be negative, so a sum of zero proves that neither peer was called.
    EXPECT_EQ(servico.RequestCount() + manager.RequestCount(), 0);
}

// The query carries the company's group and CNPJ, the date window, 50 records at most and the key
// as the only condition; the service gets none of the document manager's credentials.
TEST_F(ChaveAcessoTest, QueryWindowAndConditionAsSent) {
    struct Caso {
        const char* nome;
        QVariant emissao;
        QString inicial, final;
    };
    // With both dates the window runs from emission to entry, 18 to 20 January. Without an
    // emission date it starts 15 days before the entry: 20 January less 15 days is 5 January.
    const Caso casos[] = {
        {"emission and entry", QDateTime(QDate(2024, 1, 18), QTime()), QStringLiteral("18/01/2024"),
         QStringLiteral("20/01/2024")},
        {"no emission date", QVariant(), QStringLiteral("05/01/2024"), QStringLiteral("20/01/2024")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servico.Reply(200, RespostaSoap({{kChave, QStringLiteral("AUTORIZADA")}}));
        const int antes = servico.RequestCount();
        Nova([&] {
            // Replaces the date Nova has set; the null variant of the second case empties the
            // field.
            Campo("DATA_EMISSAO").SetValue(c.emissao);
            EXPECT_EQ(SaiDaChave(kChave), QString());
        });
        // Fatal on purpose: the next line takes the last request, which would be undefined on an
        // empty list.
        ASSERT_EQ(servico.RequestCount(), antes + 1);
        const auto req = servico.Requests().back();
        EXPECT_EQ(req.target, "/soap");
        const auto p = ParametrosSoap(req.body);
        EXPECT_EQ(p.value(QStringLiteral("@operacao")), QStringLiteral("ns:ConsultaNotasDestinadas"));
        EXPECT_EQ(p.value(QStringLiteral("grupo")), QStringLiteral("grupo1"));
        EXPECT_EQ(p.value(QStringLiteral("cnpj")), cnpj);
        EXPECT_EQ(p.value(QStringLiteral("datainicial")), c.inicial);
        EXPECT_EQ(p.value(QStringLiteral("datafinal")), c.final);
        EXPECT_EQ(p.value(QStringLiteral("limit")), QStringLiteral("50"));
        // The condition begins with a space. The test of the repeated key counts on this exact
        // layout when it cuts the key out of the condition.
        EXPECT_EQ(p.value(QStringLiteral("customwhere")), QStringLiteral(" chave like '%1'").arg(kChave));
        // Searches the whole request as received, headers included, not just the envelope.
        SemCredenciais(QString::fromUtf8(req.raw));
    }
    EXPECT_EQ(manager.RequestCount(), 0);
}

// The state of the record whose key matches decides the outcome. An authorised invoice shows the
// icon alone; a cancelled or denied one raises a dialog, shows the label and keeps its state in
// ErroChaveAcessoSefaz.
TEST_F(ChaveAcessoTest, FoundKeyStateDecidesTheResult) {
    struct Caso {
        QString situacao;
        QString erro;
        bool ok;
    };
    const Caso casos[] = {
        {QStringLiteral("AUTORIZADA"), QStringLiteral("N"), true},
        {QStringLiteral("CANCELADA"), QStringLiteral("CANCELADA"), false},
        {QStringLiteral("DENEGADA"), QStringLiteral("DENEGADA"), false},
    };
    for (const Caso& c : casos) {
        // The other key comes first and is cancelled, so code that took the first record without
        // comparing keys would fail the authorised case.
        SCOPED_TRACE(c.situacao.toStdString());
        // Another key's record is not this invoice's.
        servico.Reply(200, RespostaSoap({{kOutraChave, QStringLiteral("CANCELADA")}, {kChave, c.situacao}}));
        Nova([&] {
            // Must be announced before the exit below, which raises the dialog while it runs.
            if (!c.ok)
                dialogs.Expect(QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra ") +
                               c.situacao + QStringLiteral(" na SEFAZ! Por favor, verifique!"));
            EXPECT_EQ(SaiDaChave(kChave), QString());
            EXPECT_EQ(editor->ErroChaveAcessoSefaz, c.erro);
            EXPECT_EQ(editor->SBResultadoSefazOk->isVisibleTo(editor), c.ok);
            EXPECT_EQ(editor->LblResultadoSefaz->isVisibleTo(editor), !c.ok);
            if (!c.ok) {
                // Both refused states leave this same label; the dialog and ErroChaveAcessoSefaz
                // are what tell cancelled from denied.
                EXPECT_EQ(Rotulo(), QStringLiteral("Nota Cancelada na SEFAZ!"));
                EXPECT_EQ(CorRotulo(), QColor(Qt::red));
            }
            EXPECT_TRUE(editor->TimerSefaz->isActive());
            // A null override cursor means the wait cursor has been taken off again, after a
            // refusal as well as after a success.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        });
    }
    EXPECT_EQ(manager.RequestCount(), 0);
}

TEST_F(ChaveAcessoTest, TheSameKeyIsNotQueriedTwiceAndAChangedOneIs) {
    servico.Handle([](const testsupport::PeerRequest& r) {
        // Cuts the key out of the condition so that the reply finds whichever key was asked for.
        // The text before it, a space, chave, a space, like, a space and the quote, is 1+5+1+4+1+1
        // = 13 characters, and the key takes the next 44.
        const QString chave = ParametrosSoap(r.body).value(QStringLiteral("customwhere")).mid(13, 44);
        return PeerReply{200, RespostaSoap({{chave, QStringLiteral("AUTORIZADA")}}), {}, {}, false};
    });
    Nova([&] {
        EXPECT_EQ(SaiDaChave(kChave), QString());
        // Leaving the field again with the key unchanged must rely on the first answer: the count
        // stays at 1.
        EXPECT_EQ(SaiDaChave(kChave), QString());
        EXPECT_EQ(servico.RequestCount(), 1);
        EXPECT_EQ(SaiDaChave(kOutraChave), QString());
        EXPECT_EQ(servico.RequestCount(), 2);
        EXPECT_EQ(editor->ErroChaveAcessoSefaz, QStringLiteral("N"));
    });
}

// Nothing found: one synchronisation, one more query, then the user is told and the cycle ends.
TEST_F(ChaveAcessoTest, NotFoundRunsExactlyOneSynchronisation) {
    // The service never finds the key, so nothing but the editor's own limit ends the cycle:
    // query, synchronisation, query, message. That makes two requests here and one to the manager.
    servico.Handle([](const testsupport::PeerRequest&) {
        return PeerReply{200, RespostaSoap({}), {}, {}, false};
    });
    manager.Reply(200, "137|Nenhum documento localizado|");
    Nova([&] {
        dialogs.Expect(kNaoLocalizadaMsg);
        EXPECT_EQ(SaiDaChave(kChave), QString());
        EXPECT_EQ(servico.RequestCount(), 2);
        EXPECT_EQ(manager.RequestCount(), 1);
        EXPECT_EQ(editor->ErroChaveAcessoSefaz, QStringLiteral("NÃO LOCALIZADA"));
        // Back at 0 once the cycle ends, so the mark of a synchronisation already made is not left
        // standing for the next key.
        EXPECT_EQ(editor->sincronizouSefaz, 0);
        EXPECT_EQ(Rotulo(), QStringLiteral("Nota não localizada na SEFAZ! Tente a opção Sincronizar!"));
        EXPECT_TRUE(editor->LblResultadoSefaz->isVisibleTo(editor));
    });
    // value(0) gives an empty request when none arrived, so the checks below fail with a message
    // instead of reading past the list.
    const auto envio = manager.Requests().value(0);
    EXPECT_EQ(envio.method, "POST");
    EXPECT_EQ(envio.target, "/ManagerAPIWeb/nfe/envia");
    // The equals sign inside the value is encoded as %3D: the form has one field, arquivo, whose
    // value is Documento=dfe.
    EXPECT_EQ(envio.body, "arquivo=Documento%3Ddfe");
    // Each credential percent-encoded: a value cannot add a field to the cookie or a header line.
    EXPECT_EQ(envio.Header("Cookie"), "ManagerAPIWeb=cnpj=" + cnpj.toUtf8() +
                                          "&grupo=grupo1&usuario=usuario.xml&senha=S3nh%40%3B%26x;");
}

TEST_F(ChaveAcessoTest, SynchronisationRepliesDecideTheLabelAndTheNextStep) {
    struct Caso {
        const char* nome;
        QByteArray resposta;
        QString rotulo;
        QColor cor;
        int consultas; // queries that follow
        bool iconeErro;
    };
    // Replies 137 and 138 are followed by a new query; the others end the operation. The
    // authentication failure is split at commas and its third part shown, while an unknown reply
    // is shown whole with each delimiter turned into a line break: 999|Falha|no serviço becomes
    // three lines.
    const Caso casos[] = {
        {"138 more documents", "138|Documentos localizados|",
         QStringLiteral("Existem mais documentos, por favor repita a operação."), Qt::red, 1, false},
        {"137 done", "137|Nenhum documento|",
         QStringLiteral("Sincronismo OK. Não existem mais documentos para sincronizar."), Qt::blue, 1, false},
        {"656 excessive use", "656|Consumo indevido|", QStringLiteral("Consumo indevido, tente mais tarde."),
         Qt::red, 0, false},
        {"authentication failure", "EXCEPTION,DuzoAPIWebAuthenticationException,Usuário ou senha inválidos",
         QStringLiteral("Usuário ou senha inválidos"), Qt::red, 0, true},
        {"other reply", "999|Falha|no serviço", QStringLiteral("999\nFalha\nno serviço"), Qt::red, 0, true},
    };
    servico.Handle([](const testsupport::PeerRequest&) {
        return PeerReply{200, RespostaSoap({{kChave, QStringLiteral("AUTORIZADA")}}), {}, {}, false};
    });
    // The manager keeps counting across the cases, so the expected total grows by one with each
    // click.
    int envios = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        manager.Reply(200, c.resposta);
        Nova([&] {
            EXPECT_EQ(SaiDaChave(kChave), QString()); // found authorised; enables the buttons
            // Taken after the first query, so the difference counts only what the synchronisation
            // causes.
            const int antes = servico.RequestCount();
            testsupport::Clica(*editor, QStringLiteral("SBSinconizaSEFAZ"));
            EXPECT_EQ(manager.RequestCount(), ++envios);
            EXPECT_EQ(servico.RequestCount() - antes, c.consultas);
            // The label is compared only where the synchronisation's reply is the last thing that
            // happened; otherwise the new query's result is what counts.
            if (c.consultas == 0) {
                EXPECT_EQ(Rotulo(), c.rotulo);
                EXPECT_EQ(CorRotulo(), c.cor);
                // The key had been found authorised just before, so a synchronisation that ends
                // without a query must not leave that earlier N standing.
                EXPECT_EQ(editor->ErroChaveAcessoSefaz, QStringLiteral("NÃO LOCALIZADA"));
            } else {
                EXPECT_EQ(editor->ErroChaveAcessoSefaz, QStringLiteral("N")); // the query found it authorised
            }
            EXPECT_EQ(editor->SBResultadoSefazErro->isVisibleTo(editor), c.iconeErro);
            EXPECT_TRUE(editor->TimerSefaz->isActive());
        });
    }
}

// Only a key of 44 digits leaves the editor; anything else is refused before any request.
TEST_F(ChaveAcessoTest, AKeyThatIsNot44DigitsNeverReachesThePeer) {
    // One digit short, one too many, and then texts that are not all digits. The third and the
    // last have exactly 44 characters, so a length check alone would let them through: the quote
    // would close the literal in the query's condition and the percent sign would act as a
    // wildcard in its like.
    const QString casos[] = {
        kChave.left(43),
        kChave + QStringLiteral("0"),
        QStringLiteral("3524011234567800019955001000001234100001234'"),
        QStringLiteral("' OR 1=1 --"),
        QStringLiteral("3524011234567800019955001000001234100001234%"),
    };
    Nova([&] {
        for (const QString& chave : casos) {
            SCOPED_TRACE(chave.toStdString());
            const QString erro = SaiDaChave(chave);
            // Either message will do, since the test is about the refusal and not about which
            // check comes first.
            EXPECT_TRUE(erro == QStringLiteral("Chave de Acesso deve possuir 44 dígitos") ||
                        erro == QStringLiteral("Chave de Acesso Inválida!"))
                << erro.toStdString();
            // Checked after each refusal within one open editor, so an error must not leave the
            // timer stopped for the next attempt.
            EXPECT_TRUE(editor->TimerSefaz->isActive());
        }
    });
    EXPECT_EQ(servico.RequestCount() + manager.RequestCount(), 0);
}

TEST_F(ChaveAcessoTest, MissingSettingsAreShownAndNothingIsSent) {
    struct Caso {
        const char* coluna;
        QString rotulo;
    };
    const Caso casos[] = {
        {"xml_host", QString()}, // the delimiter's check resets the label
        {"xml_senha", QString()},
        {"edoc_delimitador", QStringLiteral("Atenção! Delimitador não configurado!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        // Restores all the settings first, so each case lacks exactly one column and not those of
        // the cases before it.
        Parametros(QStringLiteral("127.0.0.1"), QString::number(manager.Port()));
        Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET %1 = NULL WHERE codigo_empresa = 1")
                .arg(c.coluna));
        Nova([&] {
            // Whichever of the three is missing, the error raised is the same; only the label
            // differs for the delimiter.
            EXPECT_EQ(SaiDaChave(kChave), QStringLiteral("Atenção! Host não configurado para CNPJ ") + cnpj);
            EXPECT_EQ(Rotulo(), c.rotulo);
            EXPECT_TRUE(editor->TimerSefaz->isActive());
        });
    }
    EXPECT_EQ(servico.RequestCount() + manager.RequestCount(), 0);
}

// Transport failures reach the user as errors that name the failure and no credential; the state
// keeps its last value, the cursor and the timer are restored.
TEST_F(ChaveAcessoTest, TransportFailuresAreReportedWithoutCredentials) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString naMensagem;
        QString erroChave;
    };
    // A port on which nothing listens, so a connection to it is refused at once instead of running
    // into the time limit.
    const QString fechada = QString::number(LoopbackHttpServer::ClosedPort());
    const Caso casos[] = {
        {"service times out",
         [&] {
             // The reply is held for 3 s, beyond the 1.5 s limit set in SetUp.
             servico.Reply(PeerReply{200, RespostaSoap({}), {}, 3s, false});
         },
         QStringLiteral("Tempo esgotado"), QStringLiteral("N")},
        {"service refuses",
         [&] {
             // Only the service's address changes; the Parametros call at the start of the next
             // case puts it back.
             Sql(QStringLiteral(
                     "UPDATE xelpa_nfe.parametros SET url_servico_xml = 'http://127.0.0.1:%1/soap'")
                     .arg(fechada));
         },
         QStringLiteral("Conexão recusada"), QStringLiteral("N")},
        {"service fault",
         [&] {
             // The fault's own text must reach the user although the HTTP status is 500.
             servico.Reply(
                 500, R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>)"
                      R"(<faultcode>s:Server</faultcode><faultstring>Grupo inexistente</faultstring>)"
                      R"(</s:Fault></s:Body></s:Envelope>)");
         },
         QStringLiteral("Grupo inexistente"), QStringLiteral("N")},
        {"manager refuses during the synchronisation",
         [&] {
             // The manager is contacted only after a query that found nothing, hence the empty
             // answer in this case and the two after it. That query has already set the state to
             // NÃO LOCALIZADA, whereas a failure of the service itself leaves N.
             servico.Reply(200, RespostaSoap({}));
             Parametros(QStringLiteral("127.0.0.1"), fechada);
         },
         QStringLiteral("Conexão recusada"), QStringLiteral("NÃO LOCALIZADA")},
        {"manager times out",
         [&] {
             servico.Reply(200, RespostaSoap({}));
             manager.Reply(PeerReply{200, "137|", {}, 3s, false});
         },
         QStringLiteral("Tempo esgotado"), QStringLiteral("NÃO LOCALIZADA")},
        {"manager answers an error status",
         [&] {
             servico.Reply(200, RespostaSoap({}));
             // The body repeats the user and the password on purpose: a message that quoted the
             // reply would give them away, so the error is expected to name the status instead.
             manager.Reply(500, "falha para " + kUsuario.toUtf8() + " senha " + kSenha.toUtf8());
         },
         QStringLiteral("estado HTTP 500"), QStringLiteral("NÃO LOCALIZADA")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Has to come before prepara, which overrides some of these settings.
        Parametros(QStringLiteral("127.0.0.1"), QString::number(manager.Port()));
        c.prepara();
        Nova([&] {
            const QString erro = SaiDaChave(kChave);
            EXPECT_TRUE(erro.contains(c.naMensagem)) << erro.toStdString();
            // The error and the label are separate ways to the screen, so each is searched.
            SemCredenciais(erro);
            SemCredenciais(Rotulo());
            EXPECT_EQ(editor->ErroChaveAcessoSefaz, c.erroChave);
            EXPECT_TRUE(editor->TimerSefaz->isActive());
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        });
    }
}

// https when the stored address has that scheme or the setting asks: the plain peer sees a secure
// handshake, never the cookie in the clear.
TEST_F(ChaveAcessoTest, HttpsWhenTheAddressOrTheSettingAsks) {
    struct Caso {
        const char* nome;
        QString host;
        int https;
    };
    const Caso casos[] = {
        {"address", QStringLiteral("https://127.0.0.1"), 0},
        {"setting", QStringLiteral("127.0.0.1"), 1},
    };
    // Finding nothing is what drives the editor on to the manager, the peer whose connection is
    // under test.
    servico.Handle([](const testsupport::PeerRequest&) {
        return PeerReply{200, RespostaSoap({}), {}, {}, false};
    });
    // The refused handshake ends the request at once; a loaded machine must not turn it into the
    // time limit's message.
    editor->tempoLimiteSefaz = 10000ms;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Parametros(c.host, QString::number(manager.Port()));
        // After Parametros, which resets the setting to 0. In the first case it stays 0, so only
        // the scheme of the address can ask for https.
        Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET xml_https = %1").arg(c.https));
        const int antes = manager.RequestCount();
        Nova([&] {
            const QString erro = SaiDaChave(kChave);
            EXPECT_TRUE(erro.contains(QStringLiteral("conexão segura"))) << erro.toStdString();
            // The port must still follow the host, also when the stored address already brought
            // its own scheme.
            EXPECT_TRUE(editor->ServerURL.startsWith(QStringLiteral("https://127.0.0.1:")))
                << editor->ServerURL.toStdString();
        });
        // Fatal because the lines below read the last request, and exact so that a failed
        // handshake is not followed by another attempt over plain HTTP.
        ASSERT_EQ(manager.RequestCount(), antes + 1);
        // TLS is what the loopback peer records as the method when a handshake arrives instead of
        // an HTTP request.
        EXPECT_EQ(manager.Requests().back().method, "TLS");
        // The handshake is binary; Latin-1 turns each byte into one character, so nothing is lost
        // or replaced before the search.
        SemCredenciais(QString::fromLatin1(manager.Requests().back().raw));
    }
}

// Uses a cancelled key because that result puts the red label on the panel.
TEST_F(ChaveAcessoTest, Picture) {
    servico.Reply(200, RespostaSoap({{kChave, QStringLiteral("CANCELADA")}}));
    Nova([&] {
        editor->showNormal(); // runs the load sequence again: the panel as a new invoice shows it
        // A fixed size keeps the saved picture's dimensions the same from run to run.
        editor->resize(1500, 950);
        dialogs.ExpectContaining(QStringLiteral("CANCELADA"));
        EXPECT_EQ(SaiDaChave(kChave), QString());
        // isVisible, unlike the isVisibleTo of the other tests, also requires the window itself to
        // be on screen, which showNormal has seen to.
        EXPECT_TRUE(editor->LblResultadoSefaz->isVisible());
        // The panel's layout takes the label in before the picture.
        EXPECT_TRUE(testsupport::SavePicture(*editor, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_chave_acesso.png")));
    });
}

} // namespace
