// The register's inbox of received documents driven as a clerk would, over the demo's morning
// (db/demo/55_caixa_entrada.sql): what it lists, its colours, the selection rules, ignore and undo,
// the forced XML fetch, the manifest history, an invoice from one document through the newest
// importer, and the recipient manifest with the answers of the manifest package's stand-in.
#include "support/DemoFixture.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Controles.h"
#include "inbound_invoice/ImportadorDocumentoRecebido.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo_p.h"
#include "inbound_invoice/U_HistoricoManifesto.h"
#include "inbound_invoice/U_Notas_Destinadas_Mde.h"
#include "platform/ui/DBGrid.h"
#include "support/FormDriver.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"
#include "support/XlsxReader.h"
#include "xml_import/ImportadorCaixaEntrada.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/shared/NormalizaDepara.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace xelpa;
using testsupport::Clica;
using testsupport::Digita;

namespace caixa {
namespace {

// The demo's documents by their inbox id.
constexpr int kSalinas = 700001;       // NF-e, XML downloaded, awareness sent: "XML Baixado"
constexpr int kEmbalagens = 700002;    // NF-e, XML downloaded, confirmed
constexpr int kQuimica = 700003;       // NF-e, nothing yet: "Pendente"; the manager holds its XML
constexpr int kEpi = 700004;           // NF-e, awareness sent, no XML: "Manifestado"; manager holds it
constexpr int kPosto = 700005;         // NF-e, confirmed, no XML: "Manifestado e Confirmado"
constexpr int kPolar = 700006;         // NF-e, unknown operation: black
constexpr int kCondimentos = 700007;   // NF-e cancelled
constexpr int kFrigotrans = 700008;    // CT-e 3.00, XML downloaded
constexpr int kPantanal = 700009;      // CT-e 4.00, XML downloaded
constexpr int kRotaSul = 700010;       // CT-e 4.00, disagreement sent
constexpr int kImportada = 700011;     // already an invoice
constexpr int kOndulados = 700012;     // NF-e cancelled at the tax authority since it was listed
constexpr int kLenha = 700013;         // ignored
constexpr int kSemanaPassada = 700014; // issued five days ago
constexpr int kEmpresa2Nfe = 700015, kEmpresa2Cte = 700016, kEmpresa3 = 700017;
// The freight platform's complementary CT-e (db/demo/95_multicte.sql).
constexpr int kMultiCteComplementar = 700201;

class CaixaEntradaTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        DefinePortaImportador(PortaImportadorCaixaEntrada());
    }
    void TearDown() override {
        DefinePortaImportador({});
        form.reset();
        DemoTest::TearDown();
    }

    // The register shown on its inbox tab, searched as the tab change searches it.
    void AbreCaixa() {
        form = Abre();
        form->pgPrincipal->setCurrentWidget(form->tsImportacaoXML);
        QTest::qWait(10);
    }
    db::Query& Q() { return *form->ImportacaoXml().Q_ImportaXML; }
    ui::DBGrid& Grade() { return *form->ImportacaoXml().view_ImportacaoXml; }

    QString Chave(int id) {
        return Scalar(
            QStringLiteral("SELECT chave FROM xelpa_fis.mde_consultaretorno WHERE id_mdeconsultaretorno = %1")
                .arg(id));
    }
    // The inbox ids listed, in order.
    QList<int> Ids() {
        QList<int> ids;
        Q().FetchAll();
        for (int r = 0; r < Q().LoadedRowCount(); ++r)
            ids << Q().RowValue(r, Q().FieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).Index()).toInt();
        return ids;
    }
    int Linha(int id) {
        const int linha = int(Ids().indexOf(id));
        EXPECT_GE(linha, 0) << id;
        return linha;
    }
    QModelIndex Celula(int id, const char* campo) {
        return Grade().model()->index(Linha(id), Grade().ColumnByField(QLatin1String(campo)));
    }
    // A click of the mouse on the cell (at `x` pixels from its right edge when given).
    void ClicaCelula(ui::DBGrid& grade, const QModelIndex& celula, int daDireita = -1) {
        grade.scrollTo(celula);
        const QRect r = grade.visualRect(celula);
        const QPoint ponto = daDireita < 0 ? r.center() : QPoint(r.right() - daDireita, r.center().y());
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, ponto);
    }
    void Marca(int id) { ClicaCelula(Grade(), Celula(id, "CHECK")); }
    bool Marcado(int id) {
        return Q().RowValue(Linha(id), Q().FieldByName(QStringLiteral("CHECK")).Index()).toInt() == 1;
    }
    void Posiciona(int id) { ClicaCelula(Grade(), Celula(id, "NOMEEMITENTE")); }
    QStringList Resultado() {
        return form->ImportacaoXml().redtResultado->toPlainText().split(QLatin1Char('\n'));
    }
    QString Coluna(int id, const char* coluna) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_fis.mde_consultaretorno WHERE id_mdeconsultaretorno = %2")
                .arg(QLatin1String(coluna))
                .arg(id));
    }
    // A document of company 1 issued today, stored with its XML.
    void NovoDocumento(int id, const QString& chave, const char* especie, const QByteArray& xml) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fis.mde_consultaretorno (id_mdeconsultaretorno, codigo_empresa, chave, "
                "situacao_nfe, serie, nnf, cnpj_emitente, nome_emitente, valor_total, dhemi, tipo_consulta, "
                "xml_download, cienciaoperacao_confirmada, ignorar_importacao) VALUES (%1, 1, '%2', "
                "'AUTORIZADA', '1', %1, '%3', 'Emitente de teste', 10, to_char(localtimestamp(0), "
                "'YYYY-MM-DD\"T\"HH24:MI:SS') || '-03:00', '%4', 'S', 1, 0)")
                .arg(id)
                .arg(chave, chave.mid(6, 14), QLatin1String(especie)));
        db::Query q;
        q.SQL().SetText(
            QStringLiteral("INSERT INTO xelpa_fis.mde_xmlnfe (chave, arquivo_xml) VALUES (:C, :X)"));
        q.ParamByName(QStringLiteral("C")).SetAsString(chave);
        q.ParamByName(QStringLiteral("X")).SetAsString(QString::fromUtf8(xml));
        q.ExecSQL();
    }
    // An invoice of company 1 holding the key, as an import's save writes it.
    void NotaComAChave(const QString& chave) {
        const int nota = NovaNota(8, QStringLiteral("A"), false);
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET chave_acesso_nfe = '%1', importada = 1, "
                           "codigo_empresa = 1 "
                           "WHERE sequencial_nota_entrada = %2")
                .arg(chave)
                .arg(nota));
    }
    // Drives the manifest dialog: checks what it offers, picks `entrada`, types the justification and
    // sends.
    void Manifesta(int entrada, const QString& justificativa = {},
                   const std::function<void(TF_Notas_Destinadas_Mde&)>& confere = {}) {
        modals.Drive(QStringLiteral("F_Notas_Destinadas_Mde"), [&](QDialog& d) {
            auto& dialogo = static_cast<TF_Notas_Destinadas_Mde&>(d);
            if (confere)
                confere(dialogo);
            if (dialogo.ComboBox1->isEnabled())
                dialogo.ComboBox1->setCurrentIndex(entrada);
            dialogo.Memo2->setPlainText(justificativa);
            dialogo.SpeedButton2->click();
        });
        Clica(*form, QStringLiteral("b_mde"));
    }

    // The salt supplier's NF-e (CFOP 6101, ICMS 00, IPI 53, PIS/COFINS 01) under a new category that
    // remembers its codes; its product is a remembered one of the demo, made available ('D': the
    // importers offer no other material; the demo's are 'A').
    void CategoriaDoSal() {
        Sql(QStringLiteral("UPDATE xelpa_mat.material SET situacao = 'D' WHERE codigo_material = 3001"));
        Sql(QStringLiteral("INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, "
                           "descricao, ativa) VALUES (990501, 'Compra importada', 1)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.depara_natureza_operacao VALUES (990701, 990501, 6101, 2101)"));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.depara_situacao_tributaria VALUES (990711, 990501, '%1', '000')")
                .arg(xml_import::SituacaoIcmsDepara(QStringLiteral("000"))));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi VALUES (990721, 990501, '%1', '%2')")
                .arg(xml_import::SituacaoIpiDepara(QStringLiteral("53")),
                     xml_import::SituacaoIpiParaDepara(QStringLiteral("03"))));
        Sql(QStringLiteral("INSERT INTO xelpa_mat.depara_st_pis_cofins VALUES (990731, 990501, '%1', '50')")
                .arg(xml_import::SituacaoPisCofinsDepara(QStringLiteral("01"))));
        // Automatic entry taxes, with the category's rules for the supplier's state (RN) into the
        // company's (PR): they match only when the importer was given the company's state.
        // The installation's setting is no clerk's to write.
        Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
        Config(QStringLiteral("inicio_imposto_entrada_auto"), QStringLiteral("'2026-01-01'"));
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, "
            "sequencial_categoria_entrada, uf_origem, uf_destino, data_inicial, "
            "codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao) "
            "VALUES (990901, 990501, 'RN', 'PR', '2026-01-01', 2101, '000', 7, 0)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, "
            "sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, aliquota) "
            "VALUES (990902, 990501, '2026-01-01', '03', 0)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, "
            "sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, aliquota_pis, "
            "aliquota_cofins) VALUES (990903, 990501, '2026-01-01', '50', 1.65, 7.6)"));
    }
    // On the newest importer's screen, as the clerk does: today's entry date and the category typed
    // and left, "&Importar", the outcome answered and the editor opened on the new invoice left.
    // Returns the key of the invoice the editor showed.
    QString ImportaNaTela(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& tela) {
        tela.setWindowState(Qt::WindowNoState);
        tela.resize(1366, 768);
        tela.edt_Data->setDate(QDate::currentDate());
        Digita(tela, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("990501"));
        QTest::keyClick(tela.edt_CategoriaEntrada, Qt::Key_Return);
        QCoreApplication::processEvents();
        db::MemDataSet& itens = tela.Importador().RxMemoryData;
        itens.First();
        QStringList regras;
        for (const char* c :
             {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS"})
            regras << itens.FieldByName(QLatin1String(c)).AsString();
        EXPECT_EQ(regras, (QStringList{QStringLiteral("990901"), QStringLiteral("990902"),
                                       QStringLiteral("990903")}));
        EXPECT_TRUE(tela.B_Grava->isEnabled());
        dialogs.ExpectContaining(QStringLiteral(" - Dados Importados com sucesso."));
        QString aberta;
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& editor) {
            db::Query& q = *form->Q_Nota_Entrada;
            aberta = q.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString();
            EXPECT_TRUE(form->notaGeradaPorImportacao);
            if (q.Modified())
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            if (q.FieldByName(QStringLiteral("SITUACAO")).AsString() == QLatin1String("D"))
                dialogs.Expect(
                    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                    ui::mrYes);
            Clica(editor, QStringLiteral("B_Sair"));
        });
        tela.B_Grava->click();
        return aberta;
    }
    // The booked invoice of the key: company, supplier, category, entered today, its XML stored,
    // its items.
    QString Contabilizada(const QString& chave) {
        return Scalar(
            QStringLiteral("SELECT concat_ws('|', n.codigo_empresa, n.codigo_fornecedor, "
                           "n.sequencial_categoria_entrada, n.data_entrada = current_date, "
                           "n.arquivo_xml IS NOT NULL, (SELECT count(*) FROM xelpa_mat.item_entrada i "
                           "WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)) "
                           "FROM xelpa_mat.nota_entrada n WHERE n.chave_acesso_nfe = '%1'")
                .arg(chave));
    }

    std::unique_ptr<TF_Nota_Entrada_Novo> form;
};

// ------------------------------------------------------------------ the list

TEST_F(CaixaEntradaTest, ListsTheCompanysDocumentsOfThePeriodThatAreNoInvoiceYet) {
    AbreCaixa();
    const QList<int> hoje = {kMultiCteComplementar, kOndulados, kRotaSul, kPantanal, kFrigotrans,
                             kCondimentos,          kPolar,     kPosto,   kEpi,      kQuimica,
                             kEmbalagens,           kSalinas};
    EXPECT_EQ(Ids(), hoje) << "newest first; not the invoice, the ignored, last week's, other companies'";
    // The demo's keys carry their check digit.
    for (const QString& k :
         Scalar(QStringLiteral("SELECT string_agg(chave, ',') FROM xelpa_fis.mde_consultaretorno"))
             .split(QLatin1Char(',')))
        EXPECT_EQ(DigitoChaveAcesso(k.left(43)), k.right(1)) << k.toStdString();

    // What the rows show: a CT-e's issuer, name and value come from its stored XML.
    const auto valor = [&](int id, const char* campo) {
        return Q().RowValue(Linha(id), Q().FieldByName(QLatin1String(campo)).Index()).toString();
    };
    EXPECT_EQ(valor(kFrigotrans, "NOMEEMITENTE"), QStringLiteral("Frigotrans Logística Frigorificada Ltda"));
    EXPECT_EQ(Grade()
                  .model()
                  ->index(Linha(kFrigotrans), Grade().ColumnByField(QStringLiteral("VALORTOTAL")))
                  .data(),
              QStringLiteral("1.850,00"));
    EXPECT_EQ(valor(kFrigotrans, "CNPJ"), QStringLiteral("13.678.901/0001-89"));
    EXPECT_EQ(valor(kRotaSul, "MDEDESCRICAO"), QStringLiteral("Desacordo"));
    EXPECT_EQ(valor(kEmbalagens, "MDE"), QStringLiteral("Sim/Confirmado"));
    EXPECT_EQ(valor(kSalinas, "MDE"), QStringLiteral("Sim"));
    EXPECT_EQ(valor(kQuimica, "MDE"), QStringLiteral("Não"));
    EXPECT_EQ(valor(kQuimica, "XML"), QStringLiteral("Não"));
    EXPECT_EQ(Grade().ColumnCaption(Grade().ColumnByField(QStringLiteral("NNF"))),
              QStringLiteral("Documento"));

    // A wider period brings last week's; a key search finds it in any period.
    form->ImportacaoXml().cxDataInicial->setDate(QDate::currentDate().addDays(-7));
    Clica(*form, QStringLiteral("btnLocaliza"));
    EXPECT_TRUE(Ids().contains(kSemanaPassada));
    form->ImportacaoXml().cxDataInicial->setDate(QDate::currentDate());
    form->ComboCampo->setCurrentText(QStringLiteral("Chave de Acesso"));
    emit form->ComboCampo->activated(form->ComboCampo->currentIndex());
    const QString chave = Chave(kSemanaPassada);
    Digita(*form, QStringLiteral("Word_Search"), chave.left(2) + QLatin1Char('.') + chave.mid(2));
    Clica(*form, QStringLiteral("btnLocaliza"));
    EXPECT_EQ(Ids(), QList<int>{kSemanaPassada});

    // The issuer by its supplier code, by its name.
    form->ComboCampo->setCurrentText(QStringLiteral("Código Emitente"));
    emit form->ComboCampo->activated(form->ComboCampo->currentIndex());
    Digita(*form, QStringLiteral("Word_Search"), QStringLiteral("111"));
    Clica(*form, QStringLiteral("btnLocaliza"));
    EXPECT_EQ(Ids(), QList<int>{kFrigotrans});
    form->ComboCampo->setCurrentText(QStringLiteral("Nome Emitente"));
    emit form->ComboCampo->activated(form->ComboCampo->currentIndex());
    Digita(*form, QStringLiteral("Word_Search"), QStringLiteral("salinas"));
    Clica(*form, QStringLiteral("btnLocaliza"));
    EXPECT_EQ(Ids(), QList<int>{kSalinas});
    form->Word_Search->clear();

    // Another company's inbox; "<Todas>" is refused here.
    form->Combo_Empresa->SetKeyValue(2);
    emit form->Combo_Empresa->activated(form->Combo_Empresa->currentIndex());
    EXPECT_EQ(Ids(), (QList<int>{kEmpresa2Cte, kEmpresa2Nfe}));
    dialogs.Expect(QStringLiteral("Empresa não foi selecionada."));
    form->Combo_Empresa->SetKeyValue(0);
    emit form->Combo_Empresa->activated(form->Combo_Empresa->currentIndex());
    EXPECT_EQ(form->EmpresaSelecionada().valor(), 1);

    // A document leaves the inbox once an invoice holds its key.
    NotaComAChave(Chave(kQuimica));
    Clica(*form, QStringLiteral("btnLocaliza"));
    EXPECT_FALSE(Ids().contains(kQuimica));
    EXPECT_EQ(Ids().size(), hoje.size() - 1);
    EXPECT_FALSE(Ids().contains(kEmpresa3));
    EXPECT_FALSE(Ids().contains(kImportada));
}

TEST_F(CaixaEntradaTest, RowsTakeTheColourOfTheirManifestStateAndCancelledOnesAreStruckThrough) {
    // Awareness sent but not yet confirmed by the manager: pending again.
    Sql(QStringLiteral("UPDATE xelpa_fis.mde_consultaretorno SET cienciaoperacao_confirmada = 0 WHERE "
                       "id_mdeconsultaretorno = %1")
            .arg(kOndulados));
    AbreCaixa();
    struct Caso {
        int id;
        const char* cor;
        bool riscada = false;
    };
    const Caso casos[] = {
        {kQuimica, "red"},   {kEpi, "fuchsia"},
        {kPosto, "green"},   {kPolar, "black"},
        {kSalinas, "blue"},  {kEmbalagens, "blue"},
        {kRotaSul, "blue"},  {kFrigotrans, "black"},
        {kOndulados, "red"}, {kCondimentos, "black", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        const QModelIndex celula = Celula(c.id, "NOMEEMITENTE");
        EXPECT_EQ(celula.data(Qt::ForegroundRole).value<QColor>(), QColor(QLatin1String(c.cor)));
        EXPECT_EQ(celula.data(Qt::FontRole).value<QFont>().strikeOut(), c.riscada);
    }
    // The legend names the colours.
    EXPECT_EQ(form->ImportacaoXml().lbLegendaManifestado->text(), QStringLiteral("Manifestado"));
    EXPECT_EQ(form->ImportacaoXml().lbLegendaManifestado->palette().color(QPalette::WindowText),
              QColor("fuchsia"));
}

TEST_F(CaixaEntradaTest, NFeAndCTeAreNeverCheckedTogetherAndTheSelectionButtonsKeepTheRow) {
    AbreCaixa();
    Marca(kSalinas);
    EXPECT_TRUE(Marcado(kSalinas));
    Marca(kFrigotrans);
    EXPECT_FALSE(Marcado(kFrigotrans)) << "the CT-e is unchecked again";
    EXPECT_TRUE(Marcado(kSalinas));
    EXPECT_EQ(Resultado().last(), QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!"));
    EXPECT_EQ(form->ImportacaoXml().ContaRecebidosMarcados(), 1);
    Marca(kCondimentos); // cancelled: checked, but no authorised one
    EXPECT_EQ(form->ImportacaoXml().ContaRecebidosMarcados(), 2);
    EXPECT_EQ(form->ImportacaoXml().ContaRecebidosAutorizados(), 1);
    Marca(kSalinas);
    EXPECT_FALSE(Marcado(kSalinas)) << "a second click unchecks";

    Posiciona(kPolar);
    Clica(*form, QStringLiteral("b_InverterSelecao"));
    EXPECT_FALSE(Marcado(kCondimentos));
    EXPECT_TRUE(Marcado(kSalinas));
    EXPECT_EQ(form->ImportacaoXml().ContaRecebidosMarcados(), Ids().size() - 1);
    Clica(*form, QStringLiteral("b_DesmarcarTodos"));
    EXPECT_EQ(form->ImportacaoXml().ContaRecebidosMarcados(), 0);
    Clica(*form, QStringLiteral("b_SelecionarTodos"));
    EXPECT_EQ(form->ImportacaoXml().ContaRecebidosMarcados(), Ids().size());
    EXPECT_EQ(Q().FieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).AsInteger(), kPolar);
    EXPECT_EQ(Q().State(), db::DataSetState::Browse);
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT count(*) FROM xelpa_fis.mde_consultaretorno WHERE ignorar_importacao = 1")),
              QStringLiteral("1"))
        << "check marks live only in the list";
}

TEST_F(CaixaEntradaTest, TheIgnoredDocumentsShowUnderTheirBoxAndTheButtonsSwap) {
    AbreCaixa();
    EXPECT_TRUE(form->ImportacaoXml().btnIgnorarImportacao->isVisible());
    EXPECT_FALSE(form->ImportacaoXml().btnDesfazerIgnorarImportacao->isVisible());
    Posiciona(kPosto);
    const QString marcar =
        QStringLiteral("Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?");
    dialogs.Expect(marcar, ui::mrNo);
    Clica(*form, QStringLiteral("btnIgnorarImportacao"));
    EXPECT_TRUE(Ids().contains(kPosto));
    dialogs.Expect(marcar, ui::mrYes);
    Clica(*form, QStringLiteral("btnIgnorarImportacao"));
    EXPECT_FALSE(Ids().contains(kPosto));
    EXPECT_EQ(Coluna(kPosto, "ignorar_importacao"), QStringLiteral("1"));

    QTest::mouseClick(form->ImportacaoXml().cbExibiDocumentosImportacaoXmllgnorada, Qt::LeftButton);
    EXPECT_EQ(Ids(), (QList<int>{kLenha, kPosto}));
    EXPECT_FALSE(form->ImportacaoXml().btnIgnorarImportacao->isVisible());
    EXPECT_TRUE(form->ImportacaoXml().btnDesfazerIgnorarImportacao->isVisible());
    Posiciona(kPosto);
    dialogs.Expect(
        QStringLiteral("Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?"),
        ui::mrYes);
    Clica(*form, QStringLiteral("btnDesfazerIgnorarImportacao"));
    EXPECT_EQ(Ids(), QList<int>{kLenha});
    QTest::mouseClick(form->ImportacaoXml().cbExibiDocumentosImportacaoXmllgnorada, Qt::LeftButton);
    EXPECT_TRUE(Ids().contains(kPosto));
    EXPECT_TRUE(form->ImportacaoXml().btnIgnorarImportacao->isVisible());
}

// The forced fetch asks the manager for the XML again; the warning depends on the forced key's row
// only, whichever row comes first in the list.
TEST_F(CaixaEntradaTest, AForcedImportWarnsOnlyWhenTheForcedKeyStillHasNoXml) {
    AbreCaixa();
    Posiciona(kSalinas);
    EXPECT_FALSE(form->ImportacaoXml().btnForcarDownloadXML->isEnabled()) << "its XML is here";
    Posiciona(kQuimica);
    ASSERT_TRUE(form->ImportacaoXml().btnForcarDownloadXML->isEnabled());
    Clica(*form, QStringLiteral("btnForcarDownloadXML"));
    EXPECT_EQ(Q().FieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).AsInteger(), kQuimica);
    EXPECT_EQ(Q().FieldByName(QStringLiteral("XML")).AsString(), QStringLiteral("Sim"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM xelpa_fis.mde_xmlnfe WHERE chave = '%1'")
                         .arg(Chave(kQuimica))),
              QStringLiteral("1"));
    EXPECT_FALSE(form->ImportacaoXml().btnForcarDownloadXML->isEnabled());

    Posiciona(kPosto);
    dialogs.Expect(QStringLiteral("Arquivo de importação não disponivel no eDoc no momento."));
    Clica(*form, QStringLiteral("btnForcarDownloadXML"));
    EXPECT_EQ(dialogs.Messages().last().type, ui::mtWarning);
    EXPECT_EQ(Q().FieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).AsInteger(), kPosto);
    // The grid, still while the action ran, shows the list read again with the key current.
    EXPECT_EQ(Grade().model()->rowCount(), Ids().size());
    EXPECT_EQ(Grade().currentIndex().row(), Linha(kPosto));
}

TEST_F(CaixaEntradaTest, TheManifestHistoryOpensFromTheMDeCellOfBothTabs) {
    AbreCaixa();
    // Only rows with a manifest carry the button.
    const QString chave = Chave(kEmbalagens);
    ClicaCelula(Grade(), Celula(kQuimica, "MDEDESCRICAO"), 4);
    modals.Drive(QStringLiteral("F_HistoricoManifesto"), [&](QDialog& d) {
        auto& h = static_cast<TF_HistoricoManifesto&>(d);
        EXPECT_FALSE(h.B_Grava->isVisible());
        EXPECT_EQ(h.windowTitle(), QStringLiteral("Histórico de Manifestação do Destinatário"));
        QStringList eventos;
        for (h.Q_Historico->First(); !h.Q_Historico->Eof(); h.Q_Historico->Next()) {
            EXPECT_EQ(h.Q_Historico->FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString(), chave);
            eventos << h.Q_Historico->FieldByName(QStringLiteral("DESCRICAO_EVENTO")).AsString();
        }
        EXPECT_EQ(eventos, (QStringList{QStringLiteral("Confirmação da Operação"),
                                        QStringLiteral("Ciência da Operação")}));
        EXPECT_TRUE(h.DBMemo1->toPlainText().contains(QStringLiteral("AUTORIZADA")));
        d.resize(1020, 420);
        testsupport::SavePicture(d, QStringLiteral("inbound_invoice"),
                                 QStringLiteral("caixa_historico_manifesto.png"));
    });
    ClicaCelula(Grade(), Celula(kEmbalagens, "MDEDESCRICAO"), 4);
    EXPECT_EQ(Q().FieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).AsInteger(), kEmbalagens);

    // The invoices tab: "&Sincronizar" reads the history again.
    form->pgPrincipal->setCurrentWidget(form->tsNotasEntrada);
    db::Query& notas = *form->Q_Nota_Entrada;
    notas.FetchAll();
    int linha = -1;
    for (int r = 0; r < notas.LoadedRowCount() && linha < 0; ++r)
        if (notas.RowValue(r, notas.FieldByName(QStringLiteral("MDE")).Index()).toString() ==
            u"Sim/Confirmado")
            linha = r;
    ASSERT_GE(linha, 0) << "the demo's open NF-e were manifested";
    ui::DBGrid& lista = *form->view_NotasEntrada;
    const QModelIndex celula =
        lista.model()->index(linha, lista.ColumnByField(QStringLiteral("ULTIMO_EVENTO")));
    modals.Drive(QStringLiteral("F_HistoricoManifesto"), [&](QDialog& d) {
        auto& h = static_cast<TF_HistoricoManifesto&>(d);
        EXPECT_TRUE(h.B_Grava->isVisibleTo(&h));
        EXPECT_EQ(h.B_Grava->text(), QStringLiteral("&Sincronizar"));
        EXPECT_EQ(h.chave, notas.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString());
        const int antes = h.Q_Historico->RecordCount();
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, evento, "
                "data_evento, usuario) VALUES (990001, '%1', '2', localtimestamp(0), 'XELPA_DEMO')")
                .arg(h.chave));
        h.B_Grava->click();
        EXPECT_EQ(h.Q_Historico->RecordCount(), antes + 1);
    });
    ClicaCelula(lista, celula, 4);
}

// ------------------------------------------------------------------ an invoice from one document

TEST_F(CaixaEntradaTest, GeneratingRefusesEachDocumentItCannotTakeWithItsLine) {
    // An NF-e of layout 3.10 (a public sample) and an NF-e whose supplier's entity has another tax id.
    QFile f(QStringLiteral(
        XELPA_SOURCE_DIR "/tests/data/xml_import/11101284613439000180550010000004881093997017-nfeProt.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString chave310 = QStringLiteral("11101284613439000180550010000004881093997017");
    NovoDocumento(710001, chave310, "NFE", f.readAll());
    // Stored texts cut short: the list still opens, and generating names the importer's refusal.
    const QString chaveCortada = QStringLiteral("41261208123456000150550010000999991000000015");
    NovoDocumento(710002, chaveCortada, "NFE", R"(<?xml version="1.0"?><nfeProc versao="4.00"><NFe>)");
    const QString chaveCteCortado = QStringLiteral("42261213678901000189570010000999991000000019");
    NovoDocumento(710003, chaveCteCortado, "CTE", R"(<cteProc versao="4.00"><CTe)");
    // A row whose stored XML is another document (a public sample of another key).
    QFile amostra(QStringLiteral(
        XELPA_SOURCE_DIR "/tests/data/xml_import/42220575277525000178550030000292481295366801-procNFe.xml"));
    ASSERT_TRUE(amostra.open(QIODevice::ReadOnly));
    const QString chaveDeOutro = QStringLiteral("41261208123456000150550010000999991000000010");
    NovoDocumento(710004, chaveDeOutro, "NFE", amostra.readAll());
    AbreCaixa();
    EXPECT_TRUE(Ids().contains(710003));
    struct Caso {
        const char* nome;
        int id;
        QString linha; // the refusal's line
        std::function<void()> antes = {};
    };
    const QString naoPermitido = QStringLiteral(
        "Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\", "
        "\"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: ");
    const Caso casos[] = {
        {"no XML stored", kEpi, QStringLiteral("XML não encontrado! Chave de acesso: ") + Chave(kEpi)},
        {"a disagreement sent", kRotaSul, naoPermitido + Chave(kRotaSul)},
        {"layout 3.10", 710001,
         QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave "
                        "de Acesso: ") +
             chave310},
        {"an NF-e cut short", 710002,
         QStringLiteral(
             "Erro ao importar XML: O arquivo não é um XML válido: erro de sintaxe na posição 48. - "
             "Chave de Acesso: ") +
             chaveCortada},
        {"a CT-e cut short: the importer's own words", 710003,
         QStringLiteral("Erro ao importar XML: O XML está incompleto: o texto termina antes do fim do "
                        "documento. - Chave de Acesso: ") +
             chaveCteCortado},
        {"the stored XML of another key", 710004,
         QStringLiteral("A chave de acesso do XML armazenado (42220575277525000178550030000292481295366801) "
                        "não é a chave do documento escolhido (") +
             chaveDeOutro + QStringLiteral(").")},
        {"no supplier of the issuer", kSalinas,
         QStringLiteral("Fornecedor não cadastrado! Chave de Acesso: ") + Chave(kSalinas),
         [&] {
             Sql(QStringLiteral(
                 "UPDATE xelpa_ven.entidade SET cpf_cnpj = '08.123.456/0009-99' WHERE id_entidade = 106"));
         }},
        {"entered meanwhile", kEmbalagens,
         QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema"),
         [&] {
             NotaComAChave(Chave(kEmbalagens));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Clica(*form, QStringLiteral("b_DesmarcarTodos"));
        Marca(c.id);
        if (c.antes)
            c.antes();
        Clica(*form, QStringLiteral("b_importa_nota"));
        EXPECT_TRUE(Resultado().contains(c.linha))
            << form->ImportacaoXml().redtResultado->toPlainText().toStdString();
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.entidade SET cpf_cnpj = '08.123.456/0001-50' WHERE id_entidade = 106"));
    }

    // Refusals of the selection: none, two.
    Clica(*form, QStringLiteral("b_DesmarcarTodos"));
    Clica(*form, QStringLiteral("b_importa_nota"));
    EXPECT_EQ(Resultado().last(), QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"));
    Marca(kSalinas);
    Marca(kPosto);
    dialogs.Expect(QStringLiteral("Não é permitido selecionar mais que 1 nota simultaneamente!"));
    Clica(*form, QStringLiteral("b_importa_nota"));
    EXPECT_EQ(Resultado().last(),
              QStringLiteral("Não é permitido selecionar mais que 1 nota simultaneamente!"));
}

// A key the tax authority cancelled since the inbox listed it: its row is marked cancelled, the
// clerk is told, and the next search draws it struck through. The state asked is the checked row's,
// whichever row is current.
TEST_F(CaixaEntradaTest, ACancelledKeyAtTheTaxAuthorityMarksItsRowAndStops) {
    AbreCaixa();
    Marca(kOndulados);
    Posiciona(kSalinas);
    const QString texto =
        QStringLiteral("Essa NF-e foi cancelada na SEFAZ! Chave de acesso: ") + Chave(kOndulados);
    dialogs.Expect(texto);
    Clica(*form, QStringLiteral("b_importa_nota"));
    EXPECT_EQ(dialogs.Messages().last().type, ui::mtWarning);
    EXPECT_EQ(Coluna(kOndulados, "situacao_nfe"), QStringLiteral("CANCELADA"));
    EXPECT_EQ(Coluna(kSalinas, "situacao_nfe"), QStringLiteral("AUTORIZADA"));
    EXPECT_EQ(Resultado().mid(0, 2),
              (QStringList{texto, QStringLiteral("Não foi gerado Entrada para a Chave de acesso: ") +
                                      Chave(kOndulados)}))
        << "the box is kept after a refusal";
    EXPECT_TRUE(Celula(kOndulados, "NOMEEMITENTE").data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(Marcado(kOndulados)) << "the search cleared the marks";

    // A CT-e has its own text.
    Sql(QStringLiteral("INSERT INTO xelpa_fis_pkg_mde.retorno_situacao_chave VALUES ('%1', '101|CANCELADA')")
            .arg(Chave(kPantanal)));
    Marca(kPantanal);
    dialogs.Expect(QStringLiteral("Esse CT-e foi cancelado na SEFAZ! Chave de acesso: ") + Chave(kPantanal));
    Clica(*form, QStringLiteral("b_importa_nota"));
}

// The checked document goes to the newest importer with the company, its state, the key and the
// supplier; a CT-e 4.00 goes there as a CT-e 3.00 does. Once the importer closes the inbox is read
// again, and a document whose invoice was saved has left it.
TEST_F(CaixaEntradaTest, GeneratingOpensTheNewestImporterOnTheDocument) {
    AbreCaixa();
    struct Caso {
        int id;
        const char* especie;
        double fornecedor; // 0 for a CT-e: the importer finds the carrier itself
    };
    for (const Caso c :
         {Caso{kSalinas, "NFE", 106}, Caso{kPantanal, "CTE", 0}, Caso{kFrigotrans, "CTE", 0}}) {
        SCOPED_TRACE(c.id);
        const QString chave = Chave(c.id);
        Clica(*form, QStringLiteral("b_DesmarcarTodos"));
        Marca(c.id);
        modals.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& d) {
            auto& tela = static_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d);
            xml_import::ImportadorXml& imp = tela.Importador();
            EXPECT_EQ(imp.CodigoEmpresa.valor(), 1);
            EXPECT_EQ(imp.UfEmpresa, QStringLiteral("PR"));
            EXPECT_EQ(imp.nChaveAcesso, chave);
            EXPECT_EQ(imp.nEspecie, QLatin1String(c.especie));
            EXPECT_TRUE(imp.Cabecalho().chave.endsWith(chave)) << "the document bound is the checked one";
            if (c.fornecedor != 0) {
                EXPECT_EQ(imp.Parte().codigoFornecedor.valor(), c.fornecedor);
            }
            EXPECT_GT(imp.Parte().codigoFornecedor.valor(), 0)
                << "the issuer's supplier was found by its formatted tax id";
            if (c.id == kSalinas) {
                testsupport::SavePicture(d, QStringLiteral("inbound_invoice"),
                                         QStringLiteral("caixa_importador_nfe.png"));
                // The save is the importer's: here it is as if it had written the invoice.
                NotaComAChave(chave);
            }
        });
        Clica(*form, QStringLiteral("b_importa_nota"));
        EXPECT_TRUE(form->ImportacaoXml().redtResultado->toPlainText().isEmpty());
    }
    EXPECT_FALSE(Ids().contains(kSalinas)) << "the saved document left the inbox";
    EXPECT_TRUE(Ids().contains(kPantanal));
}

// The clerk's whole road from the inbox: the document marked and generated, the date and category
// typed on the newest importer (the company, its state and the key are the inbox's own), and
// "&Importar": the invoice is booked with the document's key and XML, the editor opens on it, and
// the document leaves the inbox.
TEST_F(CaixaEntradaTest, AClerkBooksTheDocumentFromTheInboxThroughTheNewestImporter) {
    CategoriaDoSal();
    const QString chave = Chave(kSalinas);
    AbreCaixa();
    Marca(kSalinas);
    QString aberta;
    modals.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& d) {
        aberta = ImportaNaTela(static_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d));
    });
    Clica(*form, QStringLiteral("b_importa_nota"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form->notaGeradaPorImportacao = false;
    EXPECT_EQ(aberta, chave);
    EXPECT_EQ(Contabilizada(chave), QStringLiteral("1|106|990501|t|t|1"));
    EXPECT_FALSE(Ids().contains(kSalinas)) << "the booked document left the inbox";
}

// The same document through the company's fetch dialog: its key typed, the document manager
// answers the XML, the newest importer opens and the clerk books it as from the inbox.
TEST_F(CaixaEntradaTest, AClerkBooksTheDocumentFromTheFetchDialogThroughTheNewestImporter) {
    CategoriaDoSal();
    const QString chave = Chave(kSalinas);
    testsupport::LoopbackHttpServer manager;
    manager.Reply(
        200,
        Scalar(QStringLiteral("SELECT arquivo_xml FROM xelpa_fis.mde_xmlnfe WHERE chave = '%1'").arg(chave))
            .toUtf8());
    Sql(QStringLiteral(
            "UPDATE xelpa_nfe.parametros SET xml_host = '127.0.0.1', xml_porta = '%1', xml_https = 0 "
            "WHERE codigo_empresa = 1")
            .arg(manager.Port()));
    form = Abre(false);
    QString aberta;
    modals.Drive(QStringLiteral("F_Dados_XML_Novo"), [&](QDialog& d) {
        auto& dlg = static_cast<TF_Dados_XML_Novo&>(d);
        modals.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& tela) {
            aberta = ImportaNaTela(static_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(tela));
        });
        Digita(dlg, QStringLiteral("edt_ChaveAcesso"), chave);
        Clica(dlg, QStringLiteral("B_Importa"));
        dlg.B_Sair->click();
    });
    AbreDadosXml(form.get(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form->notaGeradaPorImportacao = false;
    EXPECT_EQ(aberta, chave);
    EXPECT_EQ(Contabilizada(chave), QStringLiteral("1|106|990501|t|t|1"));
}

// In production the recipient must be the company; in homologation a document addressed to
// another tax id is imported.
TEST_F(CaixaEntradaTest, TheRecipientIsCheckedInProductionOnly) {
    Sql(QStringLiteral("UPDATE xelpa_fis.mde_xmlnfe SET arquivo_xml = replace(arquivo_xml, "
                       "'<dest><CNPJ>11222333000181', "
                       "'<dest><CNPJ>11222333000262') WHERE chave = '%1'")
            .arg(Chave(kSalinas)));
    AbreCaixa();
    modals.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [](QDialog&) {});
    Marca(kSalinas);
    Clica(*form, QStringLiteral("b_importa_nota"));

    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.parametros SET identificacao_ambiente_nfe = 1 WHERE codigo_empresa = 1"));
    Marca(kSalinas);
    Clica(*form, QStringLiteral("b_importa_nota"));
    EXPECT_EQ(Resultado().first(),
              QStringLiteral(
                  "CNPJ do Destinatário da Nota não confere com a Empresa selecionada. Chave de Acesso: ") +
                  Chave(kSalinas));
}

// ------------------------------------------------------------------ the recipient manifest

TEST_F(CaixaEntradaTest, TheManifestSendsTheChosenEventForEachKeyAndReportsEachReply) {
    AbreCaixa();
    Clica(*form, QStringLiteral("b_mde"));
    EXPECT_EQ(Resultado().last(), QStringLiteral("Nenhuma nota foi selecionada para Manifestar!"));

    // Two NF-e: the four NF-e events, the first proposed.
    Marca(kQuimica);
    Marca(kPolar);
    Manifesta(TF_Notas_Destinadas_Mde::Confirmacao, {}, [&](TF_Notas_Destinadas_Mde& d) {
        QStringList eventos;
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            eventos << d.ComboBox1->itemText(i);
        EXPECT_EQ(eventos, (QStringList{QStringLiteral("Conhecimento da Operação"),
                                        QStringLiteral("Confirmação da Operação"),
                                        QStringLiteral("Desconhecimento da Operação"),
                                        QStringLiteral("Operação não realizada")}));
        EXPECT_EQ(d.ComboBox1->currentIndex(), 0);
        EXPECT_TRUE(d.ComboBox1->isEnabled());
        EXPECT_EQ(d.Memo1->toPlainText(), Chave(kPolar) + QLatin1Char('\n') + Chave(kQuimica));
        EXPECT_EQ(d.edFuso->text(), QStringLiteral("-03:00"));
        EXPECT_EQ(d.SpeedButton2->text(), QStringLiteral("Envia"));
        testsupport::SavePicture(d, QStringLiteral("inbound_invoice"), QStringLiteral("caixa_manifesto.png"));
    });
    const QString ok = QStringLiteral("Operação executada com sucesso!");
    EXPECT_EQ(
        Resultado(),
        (QStringList{QStringLiteral("Conectado no e-Doc (https://gerenciador.frigodemo.example:8443). "
                                    "CNPJ: 11222333000181"),
                     QStringLiteral("Chave: ") + Chave(kPolar), QStringLiteral("Enviando MDe a Sefaz..."), ok,
                     QStringLiteral("Chave: ") + Chave(kQuimica), QStringLiteral("Enviando MDe a Sefaz..."),
                     ok}));
    const QString ultimo =
        QStringLiteral("SELECT evento FROM xelpa_nfe.historico_manifesto WHERE chave_acesso = '%1' "
                       "ORDER BY id_historico_manifesto DESC LIMIT 1");
    EXPECT_EQ(Scalar(ultimo.arg(Chave(kQuimica))), QStringLiteral("1"));
    EXPECT_EQ(Coluna(kQuimica, "cienciaoperacao_confirmada"), QStringLiteral("1"));
    EXPECT_FALSE(form->ImportacaoXml().ProgressBar1->isVisible());

    // The same event again; an operation not performed without its justification.
    Manifesta(TF_Notas_Destinadas_Mde::Confirmacao);
    EXPECT_EQ(Resultado().last(), QStringLiteral("Essa operação já foi executada!"));
    Manifesta(TF_Notas_Destinadas_Mde::NaoRealizada, QStringLiteral("curta"));
    EXPECT_TRUE(Resultado().last().contains(QStringLiteral("REJEITADA"))) << Resultado().last().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT justificativa FROM xelpa_nfe.historico_manifesto WHERE chave_acesso = '%1' "
                         "ORDER BY id_historico_manifesto DESC LIMIT 1")
                         .arg(Chave(kQuimica))),
              QStringLiteral("curta"));
    // The awareness carries no justification.
    Manifesta(TF_Notas_Destinadas_Mde::Conhecimento, QStringLiteral("não vai"));
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT coalesce(justificativa, '-') FROM xelpa_nfe.historico_manifesto WHERE "
                              "chave_acesso = '%1' ORDER BY id_historico_manifesto DESC LIMIT 1")
                   .arg(Chave(kQuimica))),
        QStringLiteral("-"));
}

TEST_F(CaixaEntradaTest, ACTeGetsTheDisagreementOrItsCancellationAndMixedOnesAreRefused) {
    AbreCaixa();
    // One with a disagreement and one without: refused.
    Marca(kRotaSul);
    Marca(kFrigotrans);
    Clica(*form, QStringLiteral("b_mde"));
    EXPECT_EQ(
        Resultado().last(),
        QStringLiteral("As chaves selecionadas estão com situação MDe Diferentes. Por favor verifique!"));

    // Without a disagreement: "Desacordo", locked.
    Marca(kRotaSul);
    Marca(kPantanal);
    Manifesta(0, QStringLiteral("Valor do frete acima da tabela."), [](TF_Notas_Destinadas_Mde& d) {
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Desacordo"));
        EXPECT_FALSE(d.ComboBox1->isEnabled());
    });
    EXPECT_EQ(Resultado().filter(QStringLiteral("Operação executada com sucesso!")).size(), 2);
    const QString ultimo =
        QStringLiteral("SELECT evento FROM xelpa_nfe.historico_manifesto WHERE chave_acesso = '%1' "
                       "ORDER BY id_historico_manifesto DESC LIMIT 1");
    EXPECT_EQ(Scalar(ultimo.arg(Chave(kFrigotrans))), QStringLiteral("X"));
    EXPECT_EQ(Scalar(ultimo.arg(Chave(kPantanal))), QStringLiteral("X"));

    // Its disagreement alone: the cancellation.
    Clica(*form, QStringLiteral("btnLocaliza"));
    Marca(kRotaSul);
    Manifesta(0, QStringLiteral("Acordo refeito com a transportadora."), [](TF_Notas_Destinadas_Mde& d) {
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Cancelamento Desacordo"));
        EXPECT_FALSE(d.ComboBox1->isEnabled());
    });
    EXPECT_EQ(Scalar(ultimo.arg(Chave(kRotaSul))), QStringLiteral("CX"));

    // Both kinds checked by "Selecionar Todos": one event cannot serve both.
    Clica(*form, QStringLiteral("b_SelecionarTodos"));
    Clica(*form, QStringLiteral("b_mde"));
    EXPECT_EQ(Resultado().last(), QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!"));
}

TEST_F(CaixaEntradaTest, FiftyKeysAreSentOneByOneAndFiftyOneAreRefused) {
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.mde_consultaretorno SET ignorar_importacao = 1 WHERE codigo_empresa = 1"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.mde_consultaretorno (id_mdeconsultaretorno, codigo_empresa, chave, "
        "situacao_nfe, serie, "
        "nnf, cnpj_emitente, nome_emitente, valor_total, dhemi, tipo_consulta, xml_download, "
        "cienciaoperacao_confirmada, "
        "ignorar_importacao) SELECT 720000 + n, 1, '412612081234560001505500100' || lpad(n::text, 17, '0'), "
        "'AUTORIZADA', "
        "'1', n, '08123456000150', 'Salinas Potiguar Comércio de Sal Ltda', 100, to_char(localtimestamp(0), "
        "'YYYY-MM-DD\"T\"HH24:MI:SS') || '-03:00', 'NFE', 'N', 0, 0 FROM generate_series(1, 51) n"));
    AbreCaixa();
    Clica(*form, QStringLiteral("b_SelecionarTodos"));
    Clica(*form, QStringLiteral("b_mde"));
    EXPECT_EQ(Resultado().last(), QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves."));

    Marca(720051);
    Manifesta(TF_Notas_Destinadas_Mde::Conhecimento, {}, [&](TF_Notas_Destinadas_Mde& d) {
        EXPECT_EQ(d.Memo1->toPlainText().split(QLatin1Char('\n')).size(), 50);
    });
    EXPECT_EQ(form->ImportacaoXml().ProgressBar1->maximum(), 49);
    EXPECT_EQ(Resultado().filter(QStringLiteral("Operação executada com sucesso!")).size(), 50);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT count(*) FROM xelpa_nfe.historico_manifesto WHERE chave_acesso LIKE "
                              "'412612081234560001505500100%' AND evento = '2'")),
        QStringLiteral("50"));
}

// Each missing setting is a red line and the action ends with the error; the address follows the
// https rule of the other document-manager screens, and the password is shown nowhere.
TEST_F(CaixaEntradaTest, TheDocumentManagerSettingsAreCheckedAndLoaded) {
    AbreCaixa();
    Marca(kQuimica);
    // The settings are the administrator's to change.
    const auto parametros = [&](const QString& atribuicao) {
        Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
        Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET %1 WHERE codigo_empresa = 1").arg(atribuicao));
        Sessao(1, QStringLiteral("XELPA_DEMO"));
    };
    const QString senha = QStringLiteral("senha-do-gerenciador");
    const QString completos =
        QStringLiteral("xml_host = 'gerenciador.frigodemo.example', xml_porta = '8443', "
                       "xml_grupo = 'FRIGODEMO', xml_usuario = 'xelpa', xml_senha = '%1', "
                       "edoc_delimitador = '|'")
            .arg(senha);
    parametros(completos);
    struct Caso {
        const char* atribuicao;
        const char* linha; // the red line, or the address
    };
    const Caso faltas[] = {
        {"xml_host = NULL", "Atenção! Host não configurado!"},
        {"xml_porta = ''", "Atenção! Porta não configurada!"},
        {"xml_grupo = '  '", "Atenção! Grupo não configurado!"},
        {"xml_usuario = NULL", "Atenção! Usuario não configurado!"},
        {"xml_senha = NULL", "Atenção! Senha não configurada!"},
        {"edoc_delimitador = NULL", "Atenção! Delimitador não configurado!"},
    };
    for (const Caso& c : faltas) {
        SCOPED_TRACE(c.atribuicao);
        parametros(QLatin1String(c.atribuicao));
        dialogs.Expect(QStringLiteral("Atenção! Host não configurado para CNPJ 11222333000181"));
        Clica(*form, QStringLiteral("b_mde"));
        EXPECT_EQ(Resultado().last(), QString::fromUtf8(c.linha));
        parametros(completos);
    }
    const Caso enderecos[] = {
        {"xml_host = 'http://gerenciador.local', xml_https = 0", "http://gerenciador.local:8443"},
        {"xml_host = 'gerenciador.local', xml_https = 0", "http://gerenciador.local:8443"},
        {"xml_host = 'HTTPS://Gerenciador.Local/', xml_https = 0", "https://gerenciador.local:8443"},
        {"xml_host = 'gerenciador.local', xml_https = 1", "https://gerenciador.local:8443"},
    };
    for (const Caso& c : enderecos) {
        SCOPED_TRACE(c.atribuicao);
        parametros(QLatin1String(c.atribuicao));
        modals.Drive(QStringLiteral("F_Notas_Destinadas_Mde"), [](QDialog& d) { d.reject(); });
        Clica(*form, QStringLiteral("b_mde"));
        EXPECT_EQ(form->ImportacaoXml().ServerURL, QString::fromUtf8(c.linha));
        ui::Run([&] { form->ImportacaoXml().ConfiguraConexaoEDoc(); });
        EXPECT_EQ(
            Resultado().last(),
            QStringLiteral("Conectado no e-Doc (%1). CNPJ: 11222333000181").arg(QString::fromUtf8(c.linha)));
    }
    // The list's client of the document manager reads the password for its request only.
    testsupport::LoopbackHttpServer gerenciador;
    gerenciador.Reply(200, "<nfeProc/>");
    parametros(
        QStringLiteral("xml_host = '127.0.0.1', xml_porta = '%1', xml_https = 0").arg(gerenciador.Port()));
    ui::Run([&] { form->ImportacaoXml().ConfiguraConexaoEDoc(); });
    EXPECT_EQ(form->ImportacaoXml().IdHTTP1().XmlDaNota(Chave(kQuimica)), QByteArray("<nfeProc/>"));
    ASSERT_EQ(gerenciador.RequestCount(), 1);
    const testsupport::PeerRequest pedido = gerenciador.Requests().first();
    EXPECT_EQ(pedido.Header("Authorization"), "Basic " + QByteArray("xelpa:" + senha.toUtf8()).toBase64());
    EXPECT_EQ(pedido.Header("grupo"), QByteArray("FRIGODEMO"));
    EXPECT_EQ(pedido.Header("cnpj"), QByteArray("11222333000181"));
    EXPECT_FALSE(form->ImportacaoXml().redtResultado->toPlainText().contains(senha));
    for (const ui::Message& m : dialogs.Messages())
        EXPECT_FALSE(m.text.contains(senha));
}

// The inbox goes to Excel through the grid export of the invoices tab: its visible columns, every row.
TEST_F(CaixaEntradaTest, TheExcelExportWritesTheListAsShown) {
    AbreCaixa();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("caixa.xlsx"));
    const EscolhaArquivo anterior =
        InstalaEscolhaArquivoExportacao([&](const DialogoExportacao&) { return arquivo; });
    dialogs.Expect(QStringLiteral("Exportação do grid concluída."));
    Clica(*form, QStringLiteral("btnExportaExcel"));
    InstalaEscolhaArquivoExportacao(anterior);
    testsupport::XlsxSheet planilha;
    QString erro;
    ASSERT_TRUE(testsupport::ReadXlsx(arquivo, planilha, erro)) << erro.toStdString();
    EXPECT_EQ(planilha.rows(), Ids().size() + 1) << "the captions and every row";
    QStringList textos;
    for (const auto& [posicao, celula] : planilha.cells)
        textos << celula.value.toString();
    for (const char* esperado :
         {"Nome Emitente", "Chave", "Frigotrans Logística Frigorificada Ltda", "Desacordo"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(textos.contains(QStringLiteral("Sim/Confirmado"))) << "hidden columns stay out";
}

// The documents of the demo's morning whose XML is stored or held by the manager (not cancelled,
// no disagreement sent) become booked invoices the way a clerk takes them: checked on the inbox,
// "&Gerar Nota Entrada", in the importer the entry date and the category typed, the material typed
// for each item no mapping remembers, the cost distribution of each item of direct application
// typed, "&Importar", the editor closed. The NF-e go first, so the
// CT-e find the invoices of the goods they carried.
TEST_F(CaixaEntradaTest, EveryDocumentOfTheDemoInboxBecomesABookedInvoice) {
    struct Caso {
        int id;
        int empresa;
        const char* categoria;
        // The material typed for each supplier's code no mapping remembers.
        struct Item {
            const char* de;
            const char* material;
        };
        QList<Item> materiais = {};
        bool buscaXml = false; // the manager holds the XML: "Forçar download" first
        // The cost distribution typed for each item of direct application: its whole net value on
        // one account and cost object.
        struct Rateio {
            const char* de;
            const char* conta;
            const char* objeto;
        };
        QList<Rateio> distribuicao = {};
    };
    const Caso casos[] = {
        {kSalinas, 1, "5"},
        {kEmbalagens, 1, "4"},
        {kQuimica, 1, "5", {{"QH-0450", "3003"}, {"QH-0712", "3004"}}, true},
        {kEpi,
         1,
         "6",
         {{"LUV-NIT-M", "4001"}, {"BOT-PVC-40", "4002"}},
         true,
         {{"LUV-NIT-M", "31104", "2"}, {"BOT-PVC-40", "31104", "7"}}},
        {kSemanaPassada, 1, "15", {{"LAM-SC16", "5103"}}, false, {{"LAM-SC16", "31106", "9"}}},
        {kFrigotrans, 1, "9"},
        {kPantanal, 1, "9"},
        {kMultiCteComplementar, 1, "9"},
        {kEmpresa2Nfe, 2, "5"},
        {kEmpresa3, 3, "5", {{"CG-TOSC", "3002"}}},
    };
    int empresa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        if (c.empresa != empresa) {
            empresa = c.empresa;
            form.reset();
            Sessao(empresa, QStringLiteral("XELPA_DEMO"));
            AbreCaixa();
        }
        // Last week's document: the clerk widens the period first, and narrows it again after.
        const auto periodo = [&](int dias) {
            form->ImportacaoXml().cxDataInicial->setDate(QDate::currentDate().addDays(-dias));
            Clica(*form, QStringLiteral("btnLocaliza"));
        };
        if (c.id == kSemanaPassada)
            periodo(7);
        const QString chave = Chave(c.id);
        if (c.buscaXml) {
            Posiciona(c.id);
            Clica(*form, QStringLiteral("btnForcarDownloadXML"));
        }
        Clica(*form, QStringLiteral("b_DesmarcarTodos"));
        Marca(c.id);
        modals.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& d) {
            auto& tela = static_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d);
            testsupport::MostraAtiva(tela);
            tela.edt_Data->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(tela.edt_Data, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
            QTest::keyClick(tela.edt_Data, Qt::Key_Tab);
            EXPECT_EQ(tela.edt_Data->date(), QDate::currentDate());
            testsupport::Digita(tela, QStringLiteral("edt_CategoriaEntrada"), QLatin1String(c.categoria));
            QTest::keyClick(tela.edt_CategoriaEntrada, Qt::Key_Tab);
            ui::DBGrid& grade = *tela.cxGrid1DBBandedTableView1;
            const auto linhaDe = [&](const QString& de) {
                for (int r = 0; r < grade.model()->rowCount(); ++r)
                    if (grade.model()->index(r, grade.ColumnByField(QStringLiteral("ProdutoDe"))).data() ==
                        de)
                        return r;
                ADD_FAILURE() << de.toStdString();
                return 0;
            };
            if (c.id == kQuimica) {
                // Neither item has its material: the first cell to fill is in view, "&Importar"
                // names both at once and goes back to the first.
                EXPECT_EQ(grade.Column(grade.currentIndex().column()).fieldName, "ProdutoPara");
                EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("inbound_invoice"),
                                                     QStringLiteral("caixa_importador_sem_material.png")));
                dialogs.Expect(QStringLiteral("Existem campos Para que devem ser informados:\n"
                                              "Item 1 (QH-0450): Material\nItem 2 (QH-0712): Material"));
                tela.B_Grava->click();
                EXPECT_EQ(grade.currentIndex().row(), linhaDe(QStringLiteral("QH-0450")));
                EXPECT_EQ(grade.Column(grade.currentIndex().column()).fieldName, "ProdutoPara");
            }
            for (const auto& item : c.materiais)
                testsupport::DigitaNaCelula(grade, linhaDe(QLatin1String(item.de)), "ProdutoPara",
                                            QLatin1String(item.material));
            // Each item of direct application clicked, its distribution row added and typed: the
            // item's net value, the account, the cost object.
            ui::DBGrid& distribuicao = *tela.cxGridDBDistribuicaoFinanceira;
            db::MemDataSet& itens = tela.Importador().RxMemoryData;
            for (const auto& r : c.distribuicao) {
                SCOPED_TRACE(r.de);
                ASSERT_TRUE(itens.Locate(QStringLiteral("ProdutoDe"), QLatin1String(r.de)));
                ClicaCelula(grade, grade.model()->index(itens.CurrentRow(),
                                                        grade.ColumnByField(QStringLiteral("ProdutoDe"))));
                ASSERT_EQ(itens.FieldByName(QStringLiteral("ProdutoDe")).AsString(), QLatin1String(r.de));
                EXPECT_TRUE(tela.GBDistribuicao->isVisible());
                EXPECT_EQ(distribuicao.model()->rowCount(), 0) << "the other item's rows are not shown";
                tela.BIncluirDistribuicao->click();
                const int nova = distribuicao.currentIndex().row();
                const core::Decimal valor = itens.FieldByName(QStringLiteral("ProdutoValorLiquido")).AsBCD();
                testsupport::DigitaNaCelula(distribuicao, nova, "Valor",
                                            valor.ToString().replace(QLatin1Char('.'), QLatin1Char(',')));
                testsupport::DigitaNaCelula(distribuicao, nova, "CodigoContaContabil",
                                            QLatin1String(r.conta));
                testsupport::DigitaNaCelula(distribuicao, nova, "CodigoObjetoCusto", QLatin1String(r.objeto));
                db::MemDataSet& linhas = tela.Importador().RxMDistribuicaoCusto;
                EXPECT_EQ(linhas.FieldByName(QStringLiteral("Valor")).AsBCD(), valor);
                EXPECT_EQ(linhas.FieldByName(QStringLiteral("CodigoContaContabil")).AsString(),
                          QLatin1String(r.conta));
                EXPECT_FALSE(linhas.FieldByName(QStringLiteral("ObjetoCusto")).AsString().isEmpty());
            }
            if (!c.materiais.isEmpty()) {
                // Esc after typing asks first; No keeps the importer with what was typed.
                dialogs.Expect(
                    QStringLiteral(
                        "Os dados informados na importação serão perdidos. Deseja realmente sair?"),
                    ui::mrNo);
                QTest::keyClick(&tela, Qt::Key_Escape);
                EXPECT_TRUE(tela.isVisible());
            }
            dialogs.ExpectContaining(QStringLiteral(" - Dados Importados com sucesso."));
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& editor) {
                if (form->Q_Nota_Entrada->Modified())
                    dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                Clica(editor, QStringLiteral("B_Sair"));
            });
            tela.B_Grava->click();
        });
        Clica(*form, QStringLiteral("b_importa_nota"));
        EXPECT_TRUE(form->ImportacaoXml().redtResultado->toPlainText().isEmpty())
            << form->ImportacaoXml().redtResultado->toPlainText().toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(situacao, ',') FROM xelpa_mat.nota_entrada "
                                        "WHERE chave_acesso_nfe = '%1' AND codigo_empresa = %2")
                             .arg(chave)
                             .arg(c.empresa)),
                  QStringLiteral("F"))
            << "one booked invoice of the document";
        EXPECT_FALSE(Ids().contains(c.id)) << "the document left the inbox";
        // The invoices' list is the search of the screen again (closed ones shown now), on the new one.
        db::Query& notas = *form->Q_Nota_Entrada;
        EXPECT_GT(Chaves(notas).size(), 1) << "the list with its filters";
        EXPECT_EQ(notas.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString(), chave);
        EXPECT_TRUE(form->CkbFechadas->isChecked());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form->notaGeradaPorImportacao = false;
        if (c.id == kSemanaPassada)
            periodo(0);
    }
}

TEST_F(CaixaEntradaTest, PictureOfTheInboxOnTheDemo) {
    AbreCaixa();
    Marca(kSalinas);
    Marca(kFrigotrans); // the selection rule's red line in the result box
    QTest::qWait(30);
    EXPECT_TRUE(testsupport::SavePicture(*form, QStringLiteral("inbound_invoice"),
                                         QStringLiteral("caixa_entrada.png")));
}

} // namespace
} // namespace caixa
