// The trip page's neighbours on the demo installation: the MDF-e page of a trip or of a load (by
// its master load), the page set-up when the user turns to the trip, MDF-e or load page, and the
// actions a tick in the trip grid leaves available. Pictures of the trip page with its MDF-e tab
// and of the MDF-e page at 1366x768 (build/test-output/edocs_viagem/).
#include "ViagemDemo.h"
#include "edocs/eDoc/U_eDoc.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "support/TestOutput.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace edocs;

namespace {

// The demo's second manifest, carried here by the second trip.
constexpr int kMDFeDaViagem = 9100002;

class ViagemMDFeTest : public edocstest::ViagemDemoTest {
protected:
    void SetUp() override {
        ViagemDemoTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET id_cte_viagem = 920102 WHERE id_mdfe = %1")
                .arg(kMDFeDaViagem));
    }
    void AbreRomaneio(TF_eDoc& form, int romaneio) {
        xelpa::LimpaClausulaIn(14);
        xelpa::InsereClausulaIn(14, romaneio);
        ASSERT_TRUE(form.preparaRomaneio());
    }
    static QList<qint64> Manifestos(TF_eDoc& form) {
        QList<qint64> ids;
        for (form.Q_MDFe->First(); !form.Q_MDFe->Eof(); form.Q_MDFe->Next()) {
            EXPECT_EQ(form.Q_MDFe->FieldByName(QStringLiteral("SEL")).AsInteger(), 0);
            ids << form.Q_MDFe->FieldByName(QStringLiteral("ID_MDFE")).AsLargeInt();
        }
        return ids;
    }
    // The user's tick in the trip grid's check box.
    static void Clica(TF_eDoc& form, qint64 id) {
        ui::DBGrid& grade = *form.cxGridDBTViagem;
        QAbstractItemModel& modelo = *grade.model();
        for (int linha = 0; linha < modelo.rowCount(); ++linha) {
            if (grade.Value(linha, QStringLiteral("ID_CTE")).toLongLong() == id) {
                ASSERT_TRUE(modelo.setData(modelo.index(linha, grade.ColumnByField(QStringLiteral("SEL"))),
                                           Qt::Checked, Qt::CheckStateRole));
            }
        }
    }
};

} // namespace

TEST_F(ViagemMDFeTest, TheMDFeOfTheTripInViewAndOfALoadByItsMasterLoad) {
    TF_eDoc form;
    AbreViagens(form);
    form.resize(1366, 768);
    form.show();
    // The first trip has no manifest; scrolling to the second shows its closed one, none ticked.
    EXPECT_FALSE(Aba(form, form.TabSheetMDFe));
    form.Q_Viagem->Locate(QStringLiteral("ID_CTE"), QVariant::fromValue(kSegundoCTe));
    ASSERT_TRUE(Aba(form, form.TabSheetMDFe));
    EXPECT_EQ(Manifestos(form), QList<qint64>{kMDFeDaViagem});
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetViagem);
    ASSERT_TRUE(
        testsupport::SavePicture(form, QStringLiteral("edocs_viagem"), QStringLiteral("viagem_mdfe.png")));

    // A trip whose only manifest is not closed for transmission keeps the tab hidden.
    const struct {
        const char* fechamento;
        bool visivel;
    } casos[] = {{"'A'", false}, {"NULL", false}, {"'F'", true}};
    for (const auto& caso : casos) {
        Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET situacao_fechamento = %1 WHERE id_mdfe = %2")
                .arg(QString::fromLatin1(caso.fechamento))
                .arg(kMDFeDaViagem));
        TF_eDoc viagem;
        AbreViagens(viagem);
        viagem.Q_Viagem->Locate(QStringLiteral("ID_CTE"), QVariant::fromValue(kSegundoCTe));
        EXPECT_EQ(Aba(viagem, viagem.TabSheetMDFe), caso.visivel) << caso.fechamento;
    }

    // A load shows the manifests of its master load (the demo's two); a load with none, no tab.
    TF_eDoc carga;
    AbreRomaneio(carga, kRomaneioComViagem);
    ASSERT_TRUE(Aba(carga, carga.TabSheetMDFe));
    EXPECT_EQ(Manifestos(carga), (QList<qint64>{9100001, kMDFeDaViagem}));
    TF_eDoc semManifesto;
    AbreRomaneio(semManifesto, kRomaneioSemViagem);
    EXPECT_FALSE(Aba(semManifesto, semManifesto.TabSheetMDFe));
}

TEST_F(ViagemMDFeTest, ThePageSetUpFollowsThePageTheUserTurnsTo) {
    TF_eDoc form;
    AbreRomaneio(form, kRomaneioComViagem);
    form.resize(1366, 768);
    form.show();
    ASSERT_TRUE(Aba(form, form.TabSheetViagem));
    ASSERT_TRUE(Aba(form, form.TabSheetMDFe));
    form.btnAtualizaStatus->setEnabled(true);

    // The trip page reads its CT-e again, shows the CT-e buttons and modes and asks the CT-e status.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET valor_prestacao_servico_total = 999 WHERE id_cte = %1")
            .arg(kSegundoCTe));
    form.PageControl1->setCurrentWidget(form.TabSheetViagem);
    EXPECT_EQ(form.Q_Viagem->FieldByName(QStringLiteral("VALOR_PRESTACAO_SERVICO_TOTAL")).AsInteger(), 999);
    for (QWidget* b : {form.btnDocumentos, form.btnPreview, form.btnExporta, form.btnInutiliza})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    for (QWidget* b : {form.btnComprovante, form.btnTermoCompromisso, form.btnEncerra, form.BtnCertificados,
                       form.btnExportaRomaneioExcel})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_EQ(form.LblDanfeDacte->text(), u"DACTE");
    EXPECT_EQ(form.comboModo->itemText(3), u"SVC-SP");
    EXPECT_EQ(Pedidos("/cte/status").size(), 1);

    // The MDF-e page: closing and export only, the MDF-e modes and status.
    form.TimerAtualizaStatusTimer();
    form.PageControl1->setCurrentWidget(form.TabSheetMDFe);
    for (QWidget* b : {form.btnEncerra, form.btnExporta})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    for (QWidget* b :
         {form.btnInserirCondutor, form.btnComprovante, form.btnDocumentos, form.btnTermoCompromisso,
          form.btnPreview, form.btnInutiliza, form.BtnCertificados, form.btnExportaRomaneioExcel})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_EQ(form.LblDanfeDacte->text(), u"DAMDFE");
    EXPECT_TRUE(form.lblScan->text().isEmpty());
    ASSERT_EQ(form.comboModo->count(), 2);
    EXPECT_EQ(form.comboModo->itemText(1), u"Contingência");
    EXPECT_EQ(Pedidos("/mdfe/status").size(), 1);
    EXPECT_EQ(form.Q_MDFe->RecordCount(), 2);
    ASSERT_TRUE(testsupport::SavePicture(form, QStringLiteral("edocs_viagem"),
                                         QStringLiteral("viagem_mdfe_pagina.png")));

    // Back on the load page: its buttons, the NF-e label and modes.
    form.PageControl1->setCurrentWidget(form.TabSheetRomaneio);
    for (QWidget* b : {form.btnComprovante, form.btnDocumentos, form.btnTermoCompromisso, form.btnPreview,
                       form.btnExporta, form.btnInutiliza, form.btnExportaRomaneioExcel})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    for (QWidget* b : {form.btnEncerra, form.BtnCertificados})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_EQ(form.LblDanfeDacte->text(), u"DANFE");
    EXPECT_EQ(form.comboModo->itemText(3), u"EPEC");
}

TEST_F(ViagemMDFeTest, TheLastTickedCTeDecidesWhatTheActionsAllow) {
    TF_eDoc form;
    AbreViagens(form);
    form.show();
    Sql(QStringLiteral("INSERT INTO xelpa_fis.categoria_cte (id_categoria_cte, documento_manual, "
                       "documento_emitido_fora_sistema) VALUES (929901, 0, 1)"));
    QToolButton* const todos[] = {form.btnEnvia,     form.btnResolve,    form.btnCancela,
                                  form.btnImprime,   form.btnPreview,    form.btnExporta,
                                  form.btnInutiliza, form.btnDocumentos, form.btnReenvia};
    const auto habilitados = [&] {
        QStringList nomes;
        for (QToolButton* b : todos)
            if (b->isEnabled())
                nomes << b->objectName();
        return nomes.join(u' ');
    };
    const QString tudo = QStringLiteral(
        "btnEnvia btnResolve btnCancela btnImprime btnPreview btnExporta btnInutiliza btnDocumentos "
        "btnReenvia");
    // The second CT-e (number 102, the last of the selection in number order) varies.
    const struct {
        const char* especie;
        int categoria;
        QList<qint64> antes;
        qint64 clicado;
        QString esperado;
    } casos[] = {
        {"CTe", 920001, {}, kSegundoCTe, tudo},
        // A paper CT last: print and preview only.
        {"CT", 920001, {kPrimeiroCTe}, kSegundoCTe, QStringLiteral("btnImprime btnPreview")},
        // The last decides, whichever row was ticked.
        {"CT", 920001, {kSegundoCTe}, kPrimeiroCTe, QStringLiteral("btnImprime btnPreview")},
        // Issued outside the system: it can still be cancelled.
        {"CT", 929901, {}, kSegundoCTe, QStringLiteral("btnCancela btnImprime btnPreview")},
        {"NFS", 920001, {}, kSegundoCTe, QString()},
        {"NFS", 929901, {}, kSegundoCTe, QStringLiteral("btnCancela")},
    };
    for (const auto& caso : casos) {
        Sql(QStringLiteral("UPDATE xelpa_fis.cte SET especie = '%1', id_categoria_cte = %2 WHERE id_cte = %3")
                .arg(QString::fromLatin1(caso.especie))
                .arg(caso.categoria)
                .arg(kSegundoCTe));
        form.habilitaBotoes(true, false);
        form.btnTermoCompromisso->setVisible(true);
        // The status button is its timer's: a tick leaves it as it was.
        form.btnAtualizaStatus->setEnabled(false);
        Marca(form, caso.antes);
        Clica(form, caso.clicado);
        EXPECT_EQ(habilitados(), caso.esperado) << caso.especie << " " << caso.categoria;
        EXPECT_EQ(form.btnTermoCompromisso->isVisible(), caso.especie != QByteArrayLiteral("CT"))
            << caso.especie;
        EXPECT_FALSE(form.btnAtualizaStatus->isEnabled());
        // The tick itself is kept and is the selection's.
        EXPECT_EQ(form.Q_CTeSelecionado->RecordCount(), caso.antes.size() + 1);
    }
}
