// The console's "Imprime" and "Preview" against the manager's stand-in: the manager's print of an
// authorised document, the stamped copy of a cancelled NF-e, the merged PDF of the documents it
// renders, the refusal of an address off its host or of a file that is not a PDF, a refused print
// listed as not printed, and the received document's print, preview and XML export.
#include "edocs/ConsoleSimuladoTest.h"
#include "edocs/manager/ImpressaoDocumentos.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Render.h"
#include "support/TestOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace edocs;
using namespace edocstest;

namespace {

// Replaces the form's output hooks (print a file, open a file, show a report) with recorders, so a
// test reads from the fixture's lists which way a document went. A test sets table rows and the
// peer's answers, lets Prepara show the form, queues the dialog it expects and calls a facade.
// Rows may also change after Prepara: several tests do so on the same form and expect the next
// call to follow the new state. The lists of files and reports grow through a whole test, so later
// assertions compare totals; only the stamp is cleared per report.
class ImpressaoTest : public ConsoleSimuladoTest {
protected:
    void SetUp() override {
        ConsoleSimuladoTest::SetUp();
        // A skip raised in the base SetUp only leaves that function; without this return the
        // UPDATE below would still run.
        if (IsSkipped())
            return;
        // The baseline is stamped copy on and PDF mode off. There is no WHERE, so every parameter
        // row gets it, and a test that needs another mode updates the table after this.
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.parametros SET nfe_tarja_cancelada = 1, imprime_documento_pdf = 0"));
    }
    // Rewrites NF-e 8801 directly in the table. Both columns are written each time, so Nota("A")
    // after Nota("D", 5) also puts the emission form back to 1.
    void Nota(const char* situacao, int forma = 1) {
        Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = '%1', forma_emissao = %2 "
                           "WHERE id_nota_fiscal = 8801")
                .arg(QString::fromLatin1(situacao))
                .arg(forma));
    }
    // The console shown on the NF-e, its outputs caught.
    void Prepara(TF_eDoc& form) {
        Abre(form);
        form.imprimeArquivoEdoc = [this](const QString& f) {
            impressos << f;
        };
        form.abreArquivoEdoc = [this](const QString& f) {
            abertos << f;
        };
        // `imprimir` tells the two uses apart: true when the facade prints, false when it
        // previews.
        form.mostraRelatorioEdoc = [this](report::Report& r, bool imprimir) {
            relatorios << imprimir;
            // Preparing the report is what runs it; the captions read further down would otherwise
            // not yet carry this document's stamp.
            report::PreparedReport paginas(r);
            // A report without pages leaves `pagina` as it was, which is a null image if none came
            // before.
            if (paginas.PageCount() > 0)
                pagina = paginas.PageImage(0, 110);
            // Cleared so that a second report does not append to the first one's captions. The
            // static_cast below relies on every header printable whose name starts with ppLabel7
            // being a Label.
            tarja.clear();
            // The stamp of the (one) document, as its run left it.
            for (const auto& g : r.Groups())
                if (g->Header())
                    for (const auto& p : g->Header()->Printables())
                        if (p->Name.startsWith(u"ppLabel7"))
                            tarja << static_cast<report::Label&>(*p).Caption;
        };
    }
    // The manager's answer to its print requests.
    void ImprimeResponde(const QByteArray& corpo) {
        // The body is captured by value because the script runs later, when the facade sends its
        // request. The match is on "/imprime" alone, so NF-e and CT-e requests get the same
        // answer.
        Roteiro([corpo](const PeerRequest& r) -> std::optional<PeerReply> {
            if (r.target.contains("/imprime"))
                return Texto(corpo);
            return std::nullopt;
        });
    }

    QStringList impressos, abertos, tarja;
    // One entry per report shown, holding its `imprimir` flag: the size counts the reports and the
    // value says where each went.
    QList<bool> relatorios;
    QImage pagina;
};

// The same text closes a cancelled NF-e without stamped copy, a manager error and a refused
// address, so tests that need the reason look for it in the log.
const QString kNaoImpresso = QStringLiteral(
    "Os Documentos 1234 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");

} // namespace

TEST_F(ImpressaoTest, UmaNFeCanceladaSaiSoComoCopiaTarjada) {
    Nota("C");
    TF_eDoc form;
    Prepara(form);
    // Queued before the call, since the dialog comes up while imprimeFacade is still running.
    dialogs.Expect(QStringLiteral("Documentos impressos na impressora padrão!"));
    form.imprimeFacade();
    // The manager is not asked; the conference DANFE goes to the printer stamped as cancelled.
    EXPECT_TRUE(Pedidos("/imprime").isEmpty());
    ASSERT_EQ(relatorios, QList<bool>{true});
    // Three labels make up the stamp; the middle one is a blank here and "para" in the conference
    // wording.
    EXPECT_EQ(tarja, (QStringList{"Documento", " ", "Cancelado"}));
    ASSERT_FALSE(pagina.isNull());
    EXPECT_TRUE(pagina.save(testsupport::TestOutputPath(QStringLiteral("edocs_impressao"),
                                                        QStringLiteral("nfe_cancelada_tarjada.png"))));
    EXPECT_TRUE(form.btnImprime->isEnabled());

    // A company without the stamped copy: not printed, and said so.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET nfe_tarja_cancelada = 0"));
    dialogs.Expect(kNaoImpresso);
    form.imprimeFacade();
    // Still the one report of the first print: the list is not reset, so an unchanged size proves
    // that nothing more was produced.
    EXPECT_EQ(relatorios.size(), 1);
}

// Covers both ways of printing through the manager: with PDF mode off one request makes it print,
// with PDF mode on the document is fetched and the local print hook receives a file.
TEST_F(ImpressaoTest, AutorizadaEFsdaVaoAoManagerOuNoPdfUnido) {
    TF_eDoc form;
    Prepara(form);
    dialogs.Expect(QStringLiteral("Documentos impressos na impressora padrão!"));
    form.imprimeFacade();
    ASSERT_EQ(Pedidos("/nfe/imprime").size(), 1);
    const QByteArray alvo = Pedidos("/nfe/imprime").first().target;
    // Compared as one run of text, so the order and the letter case of the parameters count too.
    // The empty printer name goes with the dialog's default printer.
    EXPECT_TRUE(alvo.contains("ChaveNota=" + kChaveNFe.toLatin1() +
                              "&Impressora=&ModoImpressao=Impressora"
                              "&quantidade=1&Url=0"))
        << alvo.toStdString();

    // An FS-DA NF-e in typing, in PDF mode: fetched and printed as one merged file.
    Nota("D", 5);
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET imprime_documento_pdf = 1"));
    dialogs.Expect(QStringLiteral("Documentos impressos na impressora padrão!"));
    form.imprimeFacade();
    // Requests add up over the test: one from the direct print above and one from this PDF print.
    ASSERT_EQ(Pedidos("/nfe/imprime").size(), 2);
    EXPECT_TRUE(Pedidos("/nfe/imprime").last().target.contains("&url=1&ModoImpressao=PDF"));
    ASSERT_EQ(impressos.size(), 1) << Log(form).toStdString();
    // The fourteen digits are the date and time that nomeArquivoUnido puts after the prefix.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Danfe\\d{14}\\.pdf$"))
                    .match(QFileInfo(impressos.first()).fileName())
                    .hasMatch())
        << impressos.first().toStdString();
    QFile unido(impressos.first());
    ASSERT_TRUE(unido.open(QIODevice::ReadOnly));
    EXPECT_TRUE(unido.readAll().startsWith("%PDF-"));
}

TEST_F(ImpressaoTest, UmaRespostaDeErroNaoContaComoImpressa) {
    // Three fields parted by bars; the last is the message the log must show. The request itself
    // is answered, so only the content of the reply tells that the print failed.
    ImprimeResponde("EXCEPTION|EDuzoManException|Impressora desconectada");
    TF_eDoc form;
    Prepara(form);
    dialogs.Expect(kNaoImpresso);
    form.imprimeFacade();
    EXPECT_TRUE(Log(form).contains(u"Impressora desconectada")) << Log(form).toStdString();
}

TEST_F(ImpressaoTest, EnderecoForaDoManagerOuArquivoQueNaoEPdfSaoRecusados) {
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET imprime_documento_pdf = 1"));
    struct Caso {
        QByteArray endereco;
        const char* mensagem;
    };
    // Built on the peer's own port so that the third address passes the host check and is refused
    // only for its content; the other two fail on the address itself.
    const QByteArray local = "http://127.0.0.1:" + QByteArray::number(peer.Port());
    for (const Caso& c : {Caso{"http://192.0.2.7/ManagerAPIWeb/pdf/x.pdf", "fora do seu servidor"},
                          Caso{"file:///etc/passwd", "fora do seu servidor"},
                          Caso{local + "/ManagerAPIWeb/arquivos/nota.html", "não é um PDF"}}) {
        // The first branch hands out the address under test, the second serves what is found
        // there. Only the third case has something to serve: an HTML page in place of a PDF.
        Roteiro([c](const PeerRequest& r) -> std::optional<PeerReply> {
            if (r.target.contains("/nfe/imprime"))
                return Texto(c.endereco);
            if (r.target.contains("/arquivos/nota.html"))
                return Texto("<html>nota</html>");
            return std::nullopt;
        });
        // A new form for each case, so a message logged for one address cannot satisfy the check
        // of the next.
        TF_eDoc form;
        Prepara(form);
        dialogs.Expect(kNaoImpresso);
        form.imprimeFacade();
        EXPECT_TRUE(impressos.isEmpty()) << c.endereco.toStdString();
        EXPECT_TRUE(Log(form).contains(QString::fromUtf8(c.mensagem))) << Log(form).toStdString();
        // The preview opens nothing either.
        form.previewFacade();
        EXPECT_TRUE(abertos.isEmpty());
    }
}

TEST_F(ImpressaoTest, OPreviewMostraNaConferenciaOQueOManagerNaoRenderiza) {
    Nota("D");
    TF_eDoc form;
    Prepara(form);
    form.previewFacade();
    EXPECT_TRUE(Pedidos("/imprime").isEmpty());
    // False: the report is shown on screen, not sent to the printer. State D with emission form 1
    // is one that imprimivelNFe turns down, hence no request to the manager.
    ASSERT_EQ(relatorios, QList<bool>{false});
    EXPECT_EQ(tarja, (QStringList{"Documento", "para", "Conferência"}));

    // A cancelled one of a company without the stamped copy is refused.
    Nota("C");
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET nfe_tarja_cancelada = 0"));
    dialogs.Expect(
        QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
    form.previewFacade();
    EXPECT_EQ(relatorios.size(), 1);

    // An authorised one is fetched, merged and opened.
    Nota("A");
    // PDF mode is still off from SetUp, yet the document is fetched as a file: the preview does
    // not depend on that parameter.
    form.previewFacade();
    ASSERT_EQ(abertos.size(), 1) << Log(form).toStdString();
    EXPECT_TRUE(QFileInfo(abertos.first()).fileName().startsWith(u"Danfe"));
    EXPECT_TRUE(Log(form).contains(u"Realizando download da NF-e 1234 ..."));
}

// Checks the decision functions directly, without form or database. The three flags are what
// imprimivelNFe, imprimivelCTe and renderizavelCTe must return. For state P with form 7 the first
// two say yes and the last says no, so such a CT-e can be printed by the manager but is not
// fetched for the preview.
TEST(ImpressaoDocumentos, QuemOManagerImprimeERenderiza) {
    struct Caso {
        const char* situacao;
        int forma;
        bool nfe, cte, cteRenderiza;
    };
    // A cancelled CT-e is the manager's, a cancelled NF-e only the stamped copy; an FS-DA typing one
    // is fetched; a CT-e in SVC contingency not yet authorised is not rendered for the preview.
    for (const Caso& c : {Caso{"A", 1, true, true, true}, Caso{"C", 1, false, true, true},
                          Caso{"D", 1, false, false, false}, Caso{"D", 5, true, true, true},
                          Caso{"P", 7, true, true, false}, Caso{"G", 1, false, false, false}}) {
        const QString s = QString::fromLatin1(c.situacao);
        EXPECT_EQ(imprimivelNFe(s, c.forma), c.nfe) << c.situacao << c.forma;
        EXPECT_EQ(imprimivelCTe(s, c.forma), c.cte) << c.situacao << c.forma;
        EXPECT_EQ(renderizavelCTe(s, c.forma), c.cteRenderiza) << c.situacao << c.forma;
    }
    // Day, month, year, hour, minute and second, each zero-padded: 20/12/2026 at 06:05:09 gives
    // 20122026060509.
    EXPECT_EQ(nomeArquivoUnido(QStringLiteral("Danfe"), QDateTime(QDate(2026, 12, 20), QTime(6, 5, 9))),
              u"Danfe20122026060509.pdf");
    // A name that climbs out of the given folder raises an exception instead of yielding a path.
    EXPECT_THROW(arquivoDaImpressao(QStringLiteral("/tmp"), QStringLiteral("../../etc/x")), core::Exception);
    // The refused numbers are joined by a comma and a space, and the sentence about the others
    // follows after a carriage return. When nothing was printed the text ends at the first
    // sentence, as in kNaoImpresso.
    EXPECT_EQ(mensagemFinalImpressao(2, {QStringLiteral("7"), QStringLiteral("9")}).texto,
              u"Os Documentos 7, 9 não serão impressos pois não se encontram Autorizados, Cancelados ou "
              u"Denegados!\rOS outros Documentos Selecionados foram impressos!");
}

TEST_F(ImpressaoTest, OCTeCanceladoEImpressoPeloManager) {
    Sql(QStringLiteral("INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES "
                       "(78, 78, 'Transportes Beta', '12.345.678/0001-99')"));
    // No WHERE: both CT-e start out cancelled and with the issuer inserted above. 9602 is set
    // apart only after the form has loaded them.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'C', fechado = 1, emitente_id_entidade = 78"));
    TF_eDoc form;
    // Key 15 holds the ids that preparaCTe opens; it is emptied first so that ids left by earlier
    // use do not join the selection.
    xelpa::LimpaClausulaIn(15);
    xelpa::InsereClausulaIn(15, 9601);
    xelpa::InsereClausulaIn(15, 9602);
    ASSERT_TRUE(form.preparaCTe());
    form.show();
    // Ticks every row through the dataset, as the facade works on the selected CT-e.
    for (form.Q_Cte->First(); !form.Q_Cte->Eof(); form.Q_Cte->Next()) {
        form.Q_Cte->Edit();
        form.Q_Cte->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
        form.Q_Cte->Post();
    }
    // 9602 in typing is named; 9601, cancelled, goes to the manager's default printer.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'D' WHERE id_cte = 9602"));
    // 457 is the document number of 9602. Its state changed after the rows were loaded, so this
    // text also proves that the print goes by the current state in the table.
    dialogs.Expect(
        QStringLiteral("Os Documentos 457 não serão impressos pois não se encontram Autorizados, "
                       "Cancelados ou Denegados!\rOS outros Documentos Selecionados foram impressos!"));
    form.imprimeFacade();
    ASSERT_EQ(Pedidos("/cte/imprime").size(), 1) << Log(form).toStdString();
    EXPECT_TRUE(Pedidos("/cte/imprime")
                    .first()
                    .target.contains("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1"));
}

TEST_F(ImpressaoTest, ODocumentoRecebidoImprimeMostraEExporta) {
    const QString chave = QStringLiteral("41201212345678000199570010000000551000000550");
    Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                       "nota_entrada, serie, "
                       "especie, data_emissao, valor_total, chave_acesso_nfe, situacao, importada, "
                       "id_nota_fiscal) VALUES "
                       "(5501, 9901, 55, '1', 'cte', '2026-12-18', 10, '%1', 'F', 1, 8801)")
            .arg(chave));
    Autoriza(QStringLiteral("cte"), QStringLiteral("CTe") + chave);
    TF_eDoc form;
    // Set before preparaNFe, so the form works on the entry invoice linked to 8801 and not on the
    // NF-e itself. That entry is of kind 'cte', which is why the requests below go to
    // /cte/imprime.
    form.vIdentificador = kOrigemNotaEntrada;
    ASSERT_TRUE(form.preparaNFe(8801));
    // Prepara is not used because it would open the form on the NF-e; only the hook that the
    // preview needs is set.
    form.abreArquivoEdoc = [this](const QString& f) {
        abertos << f;
    };

    // The print sends no printer: the manager's default one.
    dialogs.Expect(QStringLiteral("Documento impresso na impressora padrão!"));
    form.imprimeFacade();
    ASSERT_EQ(Pedidos("/cte/imprime").size(), 1);
    EXPECT_TRUE(Pedidos("/cte/imprime").first().target.contains("&Impressora=&"));

    form.previewFacade();
    ASSERT_EQ(abertos.size(), 1) << Log(form).toStdString();
    EXPECT_TRUE(QFileInfo(abertos.first()).fileName().startsWith(u"Dactes"));

    // The XML the manifest import has not stored yet, then stored.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.mde_xmlnfe (chave, arquivo_xml, arquivo_zip_nome) VALUES ('%1', NULL, "
            "'lote7')")
            .arg(chave));
    // The row exists but its XML is null, so the export stops with a log line; the save hook is
    // not even assigned yet.
    form.exportarXmlFacade();
    EXPECT_TRUE(Log(form).contains(u"Documento eletrônico ainda não disponibilizado pela Sefaz..."));
    Sql(QStringLiteral("UPDATE xelpa_fis.mde_xmlnfe SET arquivo_xml = '<cteProc/>'"));
    QTemporaryDir pasta;
    QString proposto;
    // Takes the place of the save dialog: it receives the proposed name and returns the chosen
    // path. The two differ on purpose, so the file read below proves that the returned path is the
    // one written.
    form.SalvarXMLDFe = [&](const QString& p) {
        proposto = p;
        return pasta.filePath(QStringLiteral("outro.xml"));
    };
    form.exportarXmlFacade();
    // The proposal is the stored arquivo_zip_nome, "lote7", with .xml added.
    EXPECT_EQ(proposto, u"lote7.xml");
    QFile xml(pasta.filePath(QStringLiteral("outro.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_EQ(xml.readAll(), QByteArray("<cteProc/>"));
    EXPECT_TRUE(Log(form).contains(u"Documento eletrônico salvo na pasta selecionada..."));
}

TEST_F(ImpressaoTest, OPreviewDoCTeMostraNaConferenciaENoImpressoManualOQueOManagerNaoRenderiza) {
    // 9601 authorised: fetched. 9602 typed, of a manual category: the manual print. 9603 sent in SVC
    // contingency and not yet authorised: the conference DACTE, not fetched.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.categoria_cte SET documento_manual = 1 WHERE id_categoria_cte = 9702"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte (id_cte, numero_documento, serie, chave_acesso, codigo_empresa, "
        "situacao, forma_emissao, id_categoria_cte) VALUES "
        "(9603, 458, '1', '41201212345678000199570010000004581000004580', 9901, 'P', 7, 9701)"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES "
                       "(78, 78, 'Transportes Beta', '12.345.678/0001-99')"));
    // Runs after the insert of 9603, so all three CT-e are closed and have an issuer.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET fechado = 1, emitente_id_entidade = 78"));
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'D' WHERE id_cte = 9602"));
    TF_eDoc form;
    xelpa::LimpaClausulaIn(15);
    for (int id : {9601, 9602, 9603})
        xelpa::InsereClausulaIn(15, id);
    ASSERT_TRUE(form.preparaCTe());
    form.show();
    form.abreArquivoEdoc = [this](const QString& f) {
        abertos << f;
    };
    QStringList nomes;
    QList<int> linhas;
    form.mostraRelatorioEdoc = [&](report::Report& r, bool imprimir) {
        EXPECT_FALSE(imprimir);
        nomes << r.Name;
        // Counted while the report is being shown, to see how many ids its own key holds at that
        // moment: 25 for the manual print, 5 for the conference.
        linhas << Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = %1")
                            .arg(r.Name == u"ppRCT" ? 25 : 5));
    };
    // Ticks every CT-e but `fora`.
    const auto marca = [&form](int fora) {
        // The excluded row is written as 0 rather than skipped, which also clears a tick left by
        // an earlier pass. With `fora` 0 no id matches and every CT-e is ticked.
        for (form.Q_Cte->First(); !form.Q_Cte->Eof(); form.Q_Cte->Next()) {
            form.Q_Cte->Edit();
            form.Q_Cte->FieldByName(QStringLiteral("SEL"))
                .SetAsInteger(form.Q_Cte->FieldByName(QStringLiteral("ID_CTE")).AsInteger() == fora ? 0 : 1);
            form.Q_Cte->Post();
        }
    };
    marca(0);
    form.previewFacade();
    // The order matters: the conference of 9603 opens first, then the manual print of 9602.
    EXPECT_EQ(nomes, (QStringList{"DacteConferencia", "ppRCT"}));
    // One id under each key: neither report takes in the other's CT-e, nor 9601, which is fetched.
    EXPECT_EQ(linhas, (QList<int>{1, 1}));
    ASSERT_EQ(Pedidos("/cte/imprime").size(), 1) << Log(form).toStdString();
    EXPECT_TRUE(Pedidos("/cte/imprime").first().target.contains(kChaveCTe.toLatin1()));
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(QFileInfo(abertos.first()).fileName().startsWith(u"Dactes"));
    EXPECT_TRUE(form.btnPreview->isEnabled());

    // Every one the manager's: no conference report opens.
    nomes.clear();
    // State A with form 1 is one that renderizavelCTe accepts, so 9603 moves from the conference
    // to the fetched documents.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A', forma_emissao = 1 WHERE id_cte = 9603"));
    // Reopened so that the dataset carries the new state of 9603 before the rows are ticked again.
    form.Q_Cte->Close();
    form.Q_Cte->Open();
    // Leaves out 9602, the only one that would still open a report.
    marca(9602);
    form.previewFacade();
    // One more than before although two CT-e are ticked: the fetched documents are merged into a
    // single file.
    EXPECT_EQ(abertos.size(), 2);
    EXPECT_TRUE(nomes.isEmpty()) << nomes.join(u',').toStdString();
}
