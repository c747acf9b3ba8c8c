// The register as the calling list of the print layouts: its print button runs the pre-print
// dialog and then the layout the installation configures, with the register itself, its page
// printer and the invoice; the self-numbering layouts number the invoice and show the number in
// the register's row. The refusals of the road: no layout or an unknown one, a cancelled dialog,
// the NF-e company in production, a row with changes not saved.

#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaYselmor.h"
#include "printing/U_Nota_Entrada_Impressao.h"

#include "framework/EntryGridBase.h"
#include "platform/os/Settings.h"
#include "platform/pageprinter/RDprint.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ListaImprimeTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        os::Settings().WriteString(printing::kChavePostoFiscal, QStringLiteral("0417-MS"));
        // A paper invoice: its save asks for no access key.
        nota = NovaNota(8, QStringLiteral("A"));
        cliente = Scalar(QStringLiteral("SELECT min(codigo_cliente) FROM xelpa_fin.cliente")).toInt();
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET codigo_cliente = %1, uso_interno = NULL, "
                "nota_entrada = 77, sequencial_transportadora = (SELECT min(sequencial_transportadora) "
                "FROM xelpa_ven.transportadora) WHERE sequencial_nota_entrada = %2")
                .arg(cliente)
                .arg(nota));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.nota_saida_sequencia (codigo_empresa, sequencia_nota) "
                "SELECT codigo_empresa, 4100 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        Config(QStringLiteral("calculo_faturamento"), QStringLiteral("NULL"));
        lista = Abre(false);
        Posiciona(*lista, nota);
        lista->RDprint->Destino = pageprinter::TRDprint::Saida::Memoria;
    }
    void TearDown() override {
        lista.reset();
        DemoTest::TearDown();
    }
    void Layout(const QString& exportacao) {
        Config(QStringLiteral("imprime_nota_entrada"),
               exportacao.isNull() ? QStringLiteral("NULL") : u'\'' + exportacao + u'\'');
    }
    // The print button, the pre-print dialog answered with OK (or Cancel); with `setup`, the page
    // printer's set-up dialog accepted after it.
    void Imprime(bool ok = true, bool setup = false) {
        modals.Drive(QStringLiteral("F_Nota_Entrada_Impressao"), [ok](QDialog& d) {
            testsupport::Clica(d, ok ? QStringLiteral("B_OK") : QStringLiteral("B_Cancela"));
        });
        if (setup)
            modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.accept(); });
        testsupport::Clica(*lista, QStringLiteral("b_imprime_nota"));
    }
    QString Estado() {
        return Scalar(
            QStringLiteral(
                "SELECT (SELECT sequencia_nota FROM xelpa_mat.nota_saida_sequencia S WHERE "
                "S.codigo_empresa = N.codigo_empresa) || '|' || nota_entrada || '|' || "
                "coalesce(uso_interno, '-') FROM xelpa_mat.nota_entrada N WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }
    QString NaLista() const {
        return lista->Q_Nota_Entrada->FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString();
    }
    // Line `linha` (from 1) of the last page printed.
    QString Linha(int linha) const {
        const auto* doc = lista->RDprint->UltimoDocumento();
        if (!doc)
            return {};
        return QString::fromUtf8(pageprinter::PaginasTexto(*doc)).split(u'\n').value(linha - 1);
    }

    QTemporaryDir config;
    int nota = 0;
    int cliente = 0;
    std::unique_ptr<xelpa::TF_Nota_Entrada_Novo> lista;
};

} // namespace

TEST_F(ListaImprimeTest, ThePrintButtonNumbersThroughTheConfiguredLayoutAndTheRowShowsTheNumber) {
    // The register shows no print, report or receipt button: the host prints through the exports.
    for (const char* nome : {"b_imprime_nota", "BtnImprime1", "b_recibo"})
        EXPECT_TRUE(testsupport::Botao(*lista, QString::fromLatin1(nome))->isHidden()) << nome;
    struct Caso {
        QString exportacao;
        bool setup; // the layout shows the page printer's set-up dialog on every print
    };
    for (const Caso& c : {Caso{QStringLiteral("ex_imprime_nota_entrada_yselmor"), false},
                          Caso{QStringLiteral("ex_imprime_nota_entrada_vastrel"), true}}) {
        SCOPED_TRACE(c.exportacao.toStdString());
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL, nota_entrada = 77 WHERE "
                           "sequencial_nota_entrada = %1")
                .arg(nota));
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida_sequencia SET sequencia_nota = 4100"));
        Posiciona(*lista, nota);
        Layout(c.exportacao);
        const int antes = lista->RDprint->Entregues();
        for (int vez = 0; vez < 2; ++vez) {
            Imprime(true, c.setup);
            // The first print numbers the invoice; the second takes no number and writes nothing.
            EXPECT_EQ(Estado(), QStringLiteral("4101|4101|I"));
            EXPECT_EQ(NaLista(), QStringLiteral("4101"));
            EXPECT_FALSE(lista->Q_Nota_Entrada->UpdatesPending());
            EXPECT_EQ(lista->Q_Nota_Entrada->State(), db::DataSetState::Browse);
            EXPECT_EQ(lista->RDprint->Entregues(), antes + vez + 1);
        }
        if (!c.setup) {
            EXPECT_EQ(Linha(3).mid(129), QStringLiteral("4101"));
        }
        // The register prints its client's name on the form.
        const QString razao =
            Scalar(QStringLiteral("SELECT razao_social FROM xelpa_fin.cliente WHERE codigo_cliente = %1")
                       .arg(cliente));
        EXPECT_TRUE(
            QString::fromUtf8(pageprinter::PaginasTexto(*lista->RDprint->UltimoDocumento())).contains(razao));
    }
}

TEST_F(ListaImprimeTest, ThePrintRoadRefusesWhatCannotPrint) {
    const QString antes = Estado();
    struct Caso {
        const char* nome;
        QString exportacao;
        int utiliza_nfe, tipo_ambiente;
        bool ok;
        QStringList mensagens;
    };
    const QString semLayout = QStringLiteral("Não foi possível executar a impressão da nota!");
    const Caso casos[] = {
        {"no layout configured", QString(), 0, 0, true, {semLayout}},
        {"a name that is no print export", QStringLiteral("ex_imprime_outra_coisa"), 0, 0, true, {semLayout}},
        {"the pre-print dialog cancelled",
         QStringLiteral("ex_imprime_nota_entrada_yselmor"),
         0,
         0,
         false,
         {}},
        // A company that issues NF-e prints no layout in production; the category does not print.
        {"NF-e in production",
         QStringLiteral("ex_imprime_nota_entrada_yselmor"),
         1,
         1,
         true,
         {QStringLiteral(
              "Não foi possível gerar o arquivo NF-e!\nA opção Imprime notas do cadastro de Categoria "
              "de nota de entrada, codigo %1, deve ser marcada.")
              .arg(Scalar(
                  QStringLiteral("SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada WHERE "
                                 "sequencial_nota_entrada = %1")
                      .arg(nota)))}},
    };
    Sql(QStringLiteral("UPDATE xelpa_mat.categoria_nota_entrada SET imprime_nota_devolucao = 0"));
    Posiciona(*lista, nota);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Layout(c.exportacao);
        lista->utiliza_nfe = c.utiliza_nfe;
        lista->tipo_ambiente = c.tipo_ambiente;
        for (const QString& m : c.mensagens)
            dialogs.Expect(m);
        Imprime(c.ok);
        EXPECT_EQ(Estado(), antes);
        EXPECT_EQ(lista->RDprint->Entregues(), 0);
    }

    // In homologation the layout prints after the NF-e step.
    Sql(QStringLiteral("UPDATE xelpa_mat.categoria_nota_entrada SET imprime_nota_devolucao = 1"));
    Posiciona(*lista, nota);
    Layout(QStringLiteral("ex_imprime_nota_entrada_yselmor"));
    lista->tipo_ambiente = 2;
    // An emitter that takes no text file: the NF-e step reads the invoice and writes nothing.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET tipo_emissor = 0"));
    Imprime();
    EXPECT_EQ(Estado(), QStringLiteral("4101|4101|I"));
    EXPECT_EQ(lista->RDprint->Entregues(), 1);
}

TEST_F(ListaImprimeTest, ARegisterRowWithChangesNotSavedIsNotNumbered) {
    const QString antes = Estado();
    db::Query& q = *lista->Q_Nota_Entrada;
    q.Edit();
    q.FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(QStringLiteral("digitado e não gravado"));
    q.Post();
    ASSERT_TRUE(q.UpdatesPending());
    for (const char* exportacao : {"ex_imprime_nota_entrada_yselmor", "ex_ImprimeNotaEntradaYselmorNovo"}) {
        SCOPED_TRACE(exportacao);
        dialogs.Expect(QStringLiteral("Grave ou cancele as alterações da nota antes de imprimi-la."));
        EXPECT_THROW(printing::ExecutaExportacao(QLatin1String(exportacao), lista.get(), lista->RDprint,
                                                 core::Chave(nota)),
                     core::EAbort);
        EXPECT_EQ(Estado(), antes);
        EXPECT_EQ(q.FieldByName(QStringLiteral("OBSERVACOES")).AsString(),
                  QStringLiteral("digitado e não gravado"));
        EXPECT_TRUE(q.UpdatesPending());
        EXPECT_EQ(lista->RDprint->Entregues(), 0);
    }
}
