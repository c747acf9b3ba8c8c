// The register's Multi CT-e tab over the demo's freight platform (db/demo/95_multicte.sql): what it
// lists, the batch that turns a row into an invoice with no window at all (the strict test main fails
// the test on any message or modal form), each outcome in the row's log, a failure that leaves no
// invoice and lets the next row run, the close that fails after the save, the application's
// exception handler and the batch switch put back, and the way from a row to its invoice or inbox
// document.
#include "support/DemoFixture.h"

#include "inbound_invoice/ImportacaoMultiCTe.h"
#include "inbound_invoice/ImportadorDocumentoRecebido.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo_p.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"
#include "xml_import/ImportadorCaixaEntrada.h"
#include "xml_import/newest/DistribuicaoCustoXml.h"
#include "xml_import/newest/ImportacaoCteDoLote.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

using namespace xelpa;
using testsupport::Clica;

namespace multicte {
namespace {

// The demo's rows: three loads of today (one without its XML yet), one the platform finished, and a
// complementary CT-e.
constexpr int kFrigotrans = 700101;   // CT-e 4.00, two outbound NF-e
constexpr int kPantanal = 700102;     // CT-e 3.00
constexpr int kRotaSul = 700103;      // no XML delivered yet
constexpr int kFinalizado = 700104;   // finished by the platform
constexpr int kComplementar = 700201; // complementary, also in the inbox
constexpr double kCategoria = 17, kCategoriaComplementar = 18;

const QString kNormal = QStringLiteral("MultiCTe");
const QString kComp = QStringLiteral("MultiCTe Complementar");
const QString kSemImpostoAutomatico = QStringLiteral(
    "É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte");

class MultiCteTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        DefinePortaImportador(PortaImportadorCaixaEntrada());
    }
    void TearDown() override {
        DefinePortaImportador({});
        form.reset();
        DemoTest::TearDown();
    }
    // Configuration is the administrator's: written before the clerk's session starts.
    void ImpostoAutomatico(const QString& inicio = QStringLiteral("'2020-01-01'")) {
        Config(QStringLiteral("inicio_imposto_entrada_auto"), inicio);
    }
    void Clerk() { Sessao(1, QStringLiteral("XELPA_DEMO")); }

    static QString Tabela(int id) {
        return id == kComplementar
                   ? QStringLiteral("xelpa_ven.multicte_complementar WHERE id_multicte_complementar = ")
                   : QStringLiteral("xelpa_ven.item_multicte WHERE id_item_multicte = ");
    }
    QString Coluna(int id, const char* coluna) {
        return Scalar(QStringLiteral("SELECT %1 FROM %2%3").arg(QLatin1String(coluna), Tabela(id)).arg(id));
    }
    QString Log(int id) { return Coluna(id, "coalesce(cte_log_erros, '')"); }
    QString Chave(int id) { return Coluna(id, "cte_chave_acesso"); }
    LinhaMultiCte Linha(int id) {
        LinhaMultiCte l;
        l.tipo = id == kComplementar ? kComp : kNormal;
        l.id = core::Chave(id);
        l.protocolo = Coluna(id, "protocolo_integracao");
        l.chave = Chave(id);
        l.emissao = QDate::fromString(Coluna(id, "cte_data_emissao::date"), Qt::ISODate);
        return l;
    }
    // The invoices of company 1 with the row's key: "category situation", one line each.
    QString Notas(int id) {
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(sequencial_categoria_entrada || ' ' || situacao, "
                           "';'), '') FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 1 AND "
                           "chave_acesso_nfe = '%1'")
                .arg(Chave(id)));
    }

    void AbreTab() {
        form = Abre();
        form->resize(1366, 740);
        form->pgPrincipal->setCurrentWidget(form->tsMultiCTe);
        QTest::qWait(10);
    }
    db::Query& Q() { return *form->MultiCte().Q_MultiCTE; }
    QList<int> Ids() {
        QList<int> ids;
        Q().FetchAll();
        for (int r = 0; r < Q().LoadedRowCount(); ++r)
            ids << Q().RowValue(r, Q().FieldByName(QStringLiteral("ID_ITEM_MULTICTE")).Index()).toInt();
        return ids;
    }
    QString Valor(int id, const char* campo) {
        const QList<int> ids = Ids();
        const int linha = int(ids.indexOf(id));
        EXPECT_GE(linha, 0) << id;
        return Q().RowValue(linha, Q().FieldByName(QLatin1String(campo)).Index()).toString();
    }
    void Posiciona(int id) {
        Ids();
        ASSERT_TRUE(Q().Locate(QStringLiteral("ID_ITEM_MULTICTE"), id)) << id;
    }

    std::unique_ptr<TF_Nota_Entrada_Novo> form;
};

// ------------------------------------------------------------------ the list

TEST_F(MultiCteTest, ListsTheUnfinishedFreightDocumentsOfThePeriodWithTheirInboxAndInvoice) {
    Clerk();
    AbreTab();
    EXPECT_TRUE(form->pgPrincipal->isTabVisible(form->pgPrincipal->indexOf(form->tsMultiCTe)));
    EXPECT_EQ(Ids(), (QList<int>{kComplementar, kRotaSul, kPantanal, kFrigotrans}))
        << "newest first; the finished row left out";
    EXPECT_EQ(Valor(kComplementar, "TIPO"), kComp);
    EXPECT_EQ(Valor(kFrigotrans, "TIPO"), kNormal);
    EXPECT_EQ(Valor(kRotaSul, "DESCRICAO_CTE_SITUACAO"), QStringLiteral("Processamento"));
    EXPECT_EQ(Valor(kFrigotrans, "DESCRICAO_CTE_SITUACAO"), QStringLiteral("Autorizada"));
    // The issuer from the row's XML; the inbox's columns where the inbox lists the key.
    EXPECT_EQ(Valor(kFrigotrans, "NOMEEMITENTE"), QStringLiteral("Frigotrans Logística Frigorificada Ltda"));
    EXPECT_EQ(Valor(kFrigotrans, "CODIGO_CLIENTE_FORNECEDOR"), QStringLiteral("111"));
    EXPECT_EQ(Valor(kFrigotrans, "VALORTOTAL"), QStringLiteral("2380"));
    EXPECT_EQ(Valor(kRotaSul, "NOMEEMITENTE"), QStringLiteral("<NÃO IDENTIFICADO>"))
        << "no XML, no inbox row";
    EXPECT_TRUE(Valor(kFrigotrans, "ID_MDECONSULTARETORNO").isEmpty());
    EXPECT_EQ(Valor(kComplementar, "ID_MDECONSULTARETORNO"), QString::number(kComplementar));
    EXPECT_EQ(Valor(kComplementar, "XML"), QStringLiteral("Sim"));
    EXPECT_TRUE(Valor(kFrigotrans, "DOCUMENTO_NOTA_ENTRADA").isEmpty());
    ui::DBGrid& grade = *form->MultiCte().view_MultiCTE;
    QStringList titulos;
    for (int c = 0; c < grade.ColumnCount(); ++c)
        if (!grade.isColumnHidden(c))
            titulos << grade.ColumnCaption(c);
    EXPECT_EQ(titulos, (QStringList{"Documento", "Série", "Chave de Acesso", "Data Emissão", "Erro",
                                    "Situação", "Tipo", "Série", "Documento", "Data Emissão"}));

    // The search bar: by the CT-e's number, by key in any period, by the issuer's code.
    struct Caso {
        const char* campo;
        QString texto;
        QList<int> ids;
    };
    form->MultiCte().cxDataInicialMultiCTE->setDate(QDate::currentDate().addDays(-10));
    form->MultiCte().cxDataFinalMultiCTE->setDate(QDate::currentDate().addDays(-1));
    for (const Caso& c :
         {Caso{"Documento", QString(), {}}, Caso{"Chave de Acesso", Chave(kPantanal), {kPantanal}},
          Caso{"Documento", QStringLiteral("91001"), {}}}) {
        form->ComboCampo->setCurrentText(QString::fromUtf8(c.campo));
        form->Word_Search->setText(c.texto);
        Clica(*form, QStringLiteral("btnLocaliza"));
        EXPECT_EQ(Ids(), c.ids) << c.campo << " " << c.texto.toStdString();
    }
    form->MultiCte().cxDataInicialMultiCTE->setDate(QDate::currentDate());
    form->MultiCte().cxDataFinalMultiCTE->setDate(QDate::currentDate());
    for (const Caso& c : {Caso{"Documento", QStringLiteral("91001"), {kFrigotrans}},
                          Caso{"Código Emitente", QStringLiteral("112"), {kComplementar, kPantanal}},
                          Caso{"Nome Emitente", QStringLiteral("FRIGOTRANS"), {kFrigotrans}}}) {
        form->ComboCampo->setCurrentText(QString::fromUtf8(c.campo));
        form->ComboOperador->setCurrentText(
            c.campo == QLatin1String("Nome Emitente") ? QStringLiteral("Contendo") : QStringLiteral("="));
        form->Word_Search->setText(c.texto);
        Clica(*form, QStringLiteral("btnLocaliza"));
        EXPECT_EQ(Ids(), c.ids) << c.campo << " " << c.texto.toStdString();
    }
    form->Word_Search->clear();

    // Another company's rows are not these; "<Todas>" is refused.
    form->Combo_Empresa->SetKeyValue(2);
    emit form->Combo_Empresa->activated(form->Combo_Empresa->currentIndex());
    EXPECT_TRUE(Ids().isEmpty());
    dialogs.Expect(QStringLiteral("Empresa não foi selecionada."));
    form->Combo_Empresa->SetKeyValue(0);
    emit form->Combo_Empresa->activated(form->Combo_Empresa->currentIndex());
    EXPECT_EQ(form->EmpresaSelecionada().valor(), 1);
}

TEST_F(MultiCteTest, TheTabShowsOnlyWhenTheCompanyIntegratesThePlatform) {
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.parametros SET ativar_integracao_multi_cte = NULL WHERE codigo_empresa = 1"));
    Clerk();
    form = Abre();
    EXPECT_FALSE(form->pgPrincipal->isTabVisible(form->pgPrincipal->indexOf(form->tsMultiCTe)));
}

// ------------------------------------------------------------------ the batch

// The batch over every row of the demo, with no window: the loads and the complementary CT-e become
// closed invoices of their own category, each with the CT-e's key, carrier and XML; the row without XML is
// logged; each row's log is cleared first. The application's exception handler is the same after every
// row.
TEST_F(MultiCteTest, TheBatchTurnsEachDemoRowIntoAnInvoiceWithNoWindow) {
    ImpostoAutomatico();
    Sql(QStringLiteral(
            "UPDATE xelpa_ven.item_multicte SET cte_log_erros = 'erro anterior' WHERE id_item_multicte = %1")
            .arg(kFrigotrans));
    Clerk();
    int tratados = 0;
    const ui::ExceptionHandler anterior =
        ui::SetExceptionHandler([&tratados](const std::exception&) { ++tratados; });
    struct Caso {
        int id;
        QString notas;
        QString log;
    };
    for (const Caso& c :
         {Caso{kFrigotrans, QStringLiteral("17 F"), {}}, Caso{kPantanal, QStringLiteral("17 F"), {}},
          Caso{kRotaSul,
               {},
               QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + Chave(kRotaSul) +
                   QStringLiteral(" não encontrada!")},
          Caso{kComplementar, QStringLiteral("18 F"), {}}}) {
        SCOPED_TRACE(c.id);
        ImportacaoMultiCTe lote;
        const qint64 nota = lote.Importa(core::Chave(1), Linha(c.id)).valor();
        EXPECT_EQ(Log(c.id), c.log);
        EXPECT_EQ(Notas(c.id), c.notas) << "one invoice, closed";
        EXPECT_EQ(nota > 0, !c.notas.isEmpty());
        ui::HandleException(core::Exception(QStringLiteral("depois do lote")));
        EXPECT_EQ(tratados, 1) << "the handler in place before the row is back";
        tratados = 0;
        if (nota > 0) {
            const QString linha =
                QStringLiteral(" FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                    .arg(qint64(nota));
            EXPECT_EQ(Scalar("SELECT codigo_fornecedor || ' ' || importada" + linha),
                      c.id == kFrigotrans ? QStringLiteral("111 1") : QStringLiteral("112 1"));
            EXPECT_EQ(
                Scalar("SELECT data_entrada::date = current_date AND data_emissao::date = current_date" +
                       linha),
                QStringLiteral("t"));
            EXPECT_EQ(Scalar("SELECT arquivo_xml" + linha), Coluna(c.id, "cte_xml"))
                << "the XML stored whole";
        }
    }
    ui::SetExceptionHandler(anterior);
    EXPECT_EQ(Notas(kFinalizado), QString());
}

// Configuration gaps are logged, never shown, and leave no invoice; the complementary row takes its
// own category and the ordinary one the other.
TEST_F(MultiCteTest, ConfigurationGapsAreLoggedNotShown) {
    const QString categoria = QStringLiteral(
        "Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!\rVerifique em: "
        "Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> \"Categoria CTe\".");
    const QString conta = QStringLiteral(
        "Não foi configurado uma \"Conta Contábil\" para a importação do Multi Cte!\rVerifique em: "
        "Parâmetros "
        "Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Conta Contábil\".");
    const QString objeto = QStringLiteral(
        "Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!\rVerifique em: "
        "Parâmetros "
        "Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Objeto de Custo\".");
    struct Caso {
        const char* nome;
        QString inicio;     // of automatic entry taxes
        QString parametros; // SET clause of the head office's parameters; empty: as the demo has them
        int id;
        QString log; // empty: imported
    };
    const Caso casos[] = {
        {"no automatic taxes", QStringLiteral("NULL"), {}, kFrigotrans, kSemImpostoAutomatico},
        {"issued before they start",
         QStringLiteral("current_date + 1"),
         {},
         kFrigotrans,
         QStringLiteral(
             "Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático")},
        {"no category", {}, QStringLiteral("multicte_categoria = NULL"), kFrigotrans, categoria},
        {"a complementary row takes its own category",
         {},
         QStringLiteral("multicte_categoria = NULL"),
         kComplementar,
         {}},
        {"no complementary category",
         {},
         QStringLiteral("multicte_comp_categoria = 0"),
         kComplementar,
         categoria},
        {"no account", {}, QStringLiteral("multicte_conta_contabil = NULL"), kFrigotrans, conta},
        {"an account of another chart",
         {},
         QStringLiteral("multicte_conta_contabil = 999999"),
         kFrigotrans,
         conta},
        {"no cost object for an account that needs one",
         {},
         QStringLiteral("multicte_objeto_custo = NULL"),
         kPantanal,
         objeto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada WHERE chave_acesso_nfe IN "
                           "(SELECT cte_chave_acesso FROM xelpa_ven.item_multicte UNION ALL "
                           "SELECT cte_chave_acesso FROM xelpa_ven.multicte_complementar)"));
        ImpostoAutomatico(c.inicio.isEmpty() ? QStringLiteral("'2020-01-01'") : c.inicio);
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.parametros SET multicte_categoria = 17, multicte_comp_categoria = 18, "
            "multicte_conta_contabil = 30, multicte_objeto_custo = 10 WHERE codigo_empresa = 1"));
        if (!c.parametros.isEmpty())
            Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET %1 WHERE codigo_empresa = 1")
                    .arg(c.parametros));
        Clerk();
        ImportacaoMultiCTe lote;
        const qint64 nota = lote.Importa(core::Chave(1), Linha(c.id)).valor();
        EXPECT_EQ(Log(c.id), c.log);
        EXPECT_EQ(nota > 0, c.log.isEmpty());
        EXPECT_EQ(Notas(c.id).isEmpty(), !c.log.isEmpty()) << Notas(c.id).toStdString();
        if (c.log.isEmpty()) {
            EXPECT_EQ(double(lote.id_categoria_MultiCTe.valor()),
                      c.id == kComplementar ? kCategoriaComplementar : kCategoria);
        }
    }
}

// The importer gets the row's values and the parameters' category, account and cost object; the
// save then books the freight to them.
TEST_F(MultiCteTest, TheImporterTakesTheRowAndTheParametersOfMultiCte) {
    ImpostoAutomatico();
    Clerk();
    int vistos = 0;
    PortaImportador porta = PortaImportadorCaixaEntrada();
    porta.importaMultiCte = [&](const DocumentoMultiCte& d) {
        xml_import::FonteSql fonte;
        return xml_import::ImportaMultiCte(
            d, fonte, [&](xml_import::ImportadorXml& imp, xml_import::GravacaoImportacaoXml&) {
                ++vistos;
                EXPECT_TRUE(imp.contexto.lote);
                EXPECT_EQ(imp.contexto.perguntador, d.contexto.perguntador) << "the batch's asker";
                EXPECT_EQ(imp.CodigoEmpresa.valor(), 1);
                EXPECT_EQ(imp.UfEmpresa, QStringLiteral("PR"));
                EXPECT_EQ(imp.nChaveAcesso, Chave(kPantanal));
                EXPECT_EQ(imp.FSeqCategoriaEntrada.valor(), kCategoria);
                EXPECT_EQ(imp.DataEntrada, QDate::currentDate());
                EXPECT_TRUE(imp.Itens().vImpostoEntradaAutomatico);
                xml_import::DistribuicaoCustoXml& dist = imp.Distribuicao();
                EXPECT_EQ(dist.MultiCte_CONTA.valor(), 31108);
                EXPECT_EQ(dist.MultiCte_DESCR_CONTA_CONTABIL_MC, QStringLiteral("FRETES SOBRE COMPRAS"));
                EXPECT_EQ(dist.MultiCte_OBJETO_CUSTO.valor(), 10);
                EXPECT_EQ(dist.MultiCte_DESCR_OBJETO_CUSTO_MC, QStringLiteral("LOGÍSTICA E FROTA"));
                // The freight item of the category, taxed by its rules (from another state).
                ASSERT_EQ(imp.RxMemoryData.RecordCount(), 1);
                EXPECT_EQ(imp.RxMemoryData.FieldByName(QStringLiteral("ProdutoPara")).AsString(), "6003");
                EXPECT_EQ(imp.RxMemoryData.FieldByName(QStringLiteral("CfopPara")).AsString(), "2352");
            });
    };
    DefinePortaImportador(porta);
    ImportacaoMultiCTe lote;
    EXPECT_GT(lote.Importa(core::Chave(1), Linha(kPantanal)).valor(), 0);
    EXPECT_EQ(vistos, 1);
    EXPECT_EQ(Log(kPantanal), QString());
}

// A CT-e whose `fat` carries no original value: its instalment keeps the document total through the
// category exit, so the payables still add up to the total and the batch books it.
TEST_F(MultiCteTest, AFatWithoutItsOriginalValueTakesTheTotal) {
    ImpostoAutomatico();
    Sql(QStringLiteral("UPDATE xelpa_ven.item_multicte SET cte_xml = regexp_replace(cte_xml, "
                       "'<vOrig>[^<]*</vOrig>', '') WHERE id_item_multicte = %1")
            .arg(kPantanal));
    ASSERT_FALSE(Coluna(kPantanal, "cte_xml").contains(QStringLiteral("<vOrig>")));
    Clerk();
    DefinePortaImportador(PortaImportadorCaixaEntrada());
    ImportacaoMultiCTe lote;
    const qint64 nota = lote.Importa(core::Chave(1), Linha(kPantanal)).valor();
    EXPECT_EQ(Log(kPantanal), QString());
    ASSERT_GT(nota, 0);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT (SELECT valor_total FROM xelpa_mat.nota_entrada WHERE "
                              "sequencial_nota_entrada = %1) = (SELECT valor FROM xelpa_fin.titulo_pagar "
                              "WHERE sequencial_nota_entrada = %1 ORDER BY sequencial_titulo_pagar LIMIT 1)")
                   .arg(nota)),
        QStringLiteral("t"));
}

// A refusal inside the save (the editor's item checks raise in batch mode) rolls the whole import
// back: no invoice row, the reason in the log; the next row runs and is imported. A document of a
// layout the batch does not take is logged as the binding's error.
TEST_F(MultiCteTest, AFailureLeavesNoInvoiceAndTheNextRowStillRuns) {
    ImpostoAutomatico();
    Sql(QStringLiteral("UPDATE xelpa_ven.multicte_complementar SET cte_xml = replace(replace(cte_xml, "
                       "'versao=\"4.00\"', 'versao=\"2.00\"'), '<verProc>4.00', '<verProc>2.00') "
                       "WHERE id_multicte_complementar = %1")
            .arg(kComplementar));
    Clerk();
    const QString motivo = QStringLiteral("Almoxarifado desativado para o Material 6003!");
    PortaImportador porta = PortaImportadorCaixaEntrada();
    porta.importaMultiCte = [&](const DocumentoMultiCte& d) {
        xml_import::FonteSql fonte;
        return xml_import::ImportaMultiCte(
            d, fonte, [&](xml_import::ImportadorXml&, xml_import::GravacaoImportacaoXml& gravacao) {
                if (d.chave == Chave(kFrigotrans))
                    gravacao.etapaItens = [&](core::Chave) {
                        RecusaItem(d.contexto, motivo, ui::mtError);
                    };
            });
    };
    DefinePortaImportador(porta);
    for (const int id : {kFrigotrans, kComplementar, kPantanal}) {
        ImportacaoMultiCTe lote;
        lote.Importa(core::Chave(1), Linha(id));
    }
    EXPECT_EQ(Log(kFrigotrans), QStringLiteral("Erro ao importar nota 91001 - Multi CTe importado com "
                                               "inconsistências.\n") +
                                    motivo);
    EXPECT_EQ(Notas(kFrigotrans), QString()) << "nothing of the import is left";
    EXPECT_TRUE(Log(kComplementar)
                    .startsWith(QStringLiteral("Erro ao importar XML: Versão de XML não suportada! "
                                               "Apenas permitida versão 4.00 do layout da NFe! - "
                                               "Chave de Acesso: ") +
                                Chave(kComplementar)))
        << Log(kComplementar).toStdString();
    EXPECT_EQ(Notas(kComplementar), QString());
    EXPECT_EQ(Log(kPantanal), QString());
    EXPECT_TRUE(Notas(kPantanal).startsWith(QStringLiteral("17 "))) << "the next row ran";
}

// The save's own item check, on the real road: the freight material is not stocked in any storeroom,
// so the save refuses it with its reason and nothing of the invoice stays; the next row, of the same
// material, fails the same way and the one after the stock is back imports.
TEST_F(MultiCteTest, AnItemTheSaveRefusesLeavesNoInvoiceAndItsReasonInTheLog) {
    ImpostoAutomatico();
    Sql(QStringLiteral("CREATE TABLE public.estoque_6003 AS SELECT * FROM xelpa_mat.estoque "
                       "WHERE codigo_material = 6003"));
    Sql(QStringLiteral("DELETE FROM xelpa_mat.estoque WHERE codigo_material = 6003"));
    Clerk();
    for (const int id : {kFrigotrans, kPantanal}) {
        SCOPED_TRACE(id);
        ImportacaoMultiCTe lote;
        EXPECT_EQ(lote.Importa(core::Chave(1), Linha(id)).valor(), 0);
        EXPECT_TRUE(Log(id).startsWith(QStringLiteral("Erro ao importar nota ")));
        EXPECT_TRUE(Log(id).contains(QStringLiteral("não está permitido para o material/produto 6003!")))
            << Log(id).toStdString();
        EXPECT_EQ(Notas(id), QString());
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada i JOIN "
                                        "xelpa_mat.nota_entrada n USING (sequencial_nota_entrada) WHERE "
                                        "n.chave_acesso_nfe = '%1'")
                             .arg(Chave(id))),
                  QStringLiteral("0"));
    }
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.estoque SELECT * FROM public.estoque_6003"));
    Clerk();
    ImportacaoMultiCTe lote;
    EXPECT_GT(lote.Importa(core::Chave(1), Linha(kPantanal)).valor(), 0);
    EXPECT_EQ(Log(kPantanal), QString()) << "the earlier failure is cleared";
    EXPECT_EQ(Notas(kPantanal), QStringLiteral("17 F"));
}

// A close refused after the save's commit leaves the invoice saved and open, its log saying so with
// the reason; "Posicionar na Inconsistência" then opens it in the editor, where the batch mode is
// off again.
TEST_F(MultiCteTest, ACloseThatFailsKeepsTheInvoiceOpenAndPositioningOpensIt) {
    ImpostoAutomatico();
    Sql(QStringLiteral(R"(
CREATE FUNCTION public.recusa_fechamento() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.situacao IS DISTINCT FROM OLD.situacao THEN
    RAISE EXCEPTION 'Fechamento recusado no servidor';
  END IF;
  RETURN NEW;
END $$)"));
    Sql(QStringLiteral("CREATE TRIGGER recusa_fechamento BEFORE UPDATE ON xelpa_mat.nota_entrada "
                       "FOR EACH ROW EXECUTE FUNCTION public.recusa_fechamento()"));
    Clerk();
    AbreTab();
    Posiciona(kFrigotrans);
    Clica(*form, QStringLiteral("btnImportarMultiCTE"));
    EXPECT_TRUE(Log(kFrigotrans)
                    .startsWith(QStringLiteral(
                        "Erro ao importar nota 91001 - Multi CTe importado com inconsistências.\n")))
        << Log(kFrigotrans).toStdString();
    EXPECT_TRUE(Log(kFrigotrans).contains(QStringLiteral("Fechamento recusado no servidor")));
    EXPECT_EQ(Notas(kFrigotrans), QStringLiteral("17 A"));
    EXPECT_FALSE(form->MultiCte().pnlGerandoNota->isVisible());
    // The list shows the log and the invoice on the same row, which stays current.
    EXPECT_EQ(Q().FieldByName(QStringLiteral("ID_ITEM_MULTICTE")).AsInteger(), kFrigotrans);
    EXPECT_EQ(Q().FieldByName(QStringLiteral("CTE_LOG_ERROS")).AsString(), Log(kFrigotrans));
    EXPECT_FALSE(Q().FieldByName(QStringLiteral("DOCUMENTO_NOTA_ENTRADA")).IsNull());
    QTest::qWait(20);
    EXPECT_TRUE(testsupport::SavePicture(*form, QStringLiteral("inbound_invoice"),
                                         QStringLiteral("multicte_nota.png")));

    form->ComboCampo->setCurrentText(QStringLiteral("Nome Emitente"));
    form->Word_Search->setText(QStringLiteral("FRIGO"));
    const QString nota = Q().FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString();
    bool aberta = false;
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& editor) {
        aberta = true;
        EXPECT_EQ(form->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString(),
                  nota);
        EXPECT_TRUE(F_Nota_Entrada_Detalhe_Novo->contextoRegras.NaTela())
            << "a manual edit shows its dialogs again";
        Clica(editor, QStringLiteral("B_Sair"));
    });
    emit form->MultiCte().view_MultiCTE->doubleClicked(form->MultiCte().view_MultiCTE->currentIndex());
    EXPECT_TRUE(aberta);
    EXPECT_EQ(form->pgPrincipal->currentWidget(), form->tsNotasEntrada);
    EXPECT_EQ(form->ComboCampo->currentText(), QStringLiteral("Nome Emitente"))
        << "the search bar is put back";
    EXPECT_EQ(form->Word_Search->text(), QStringLiteral("FRIGO"));
}

// A row without invoice shows its document in the inbox, found by its key in any period.
TEST_F(MultiCteTest, PositioningOnARowWithoutInvoiceShowsItsInboxDocument) {
    Clerk();
    AbreTab();
    Posiciona(kComplementar);
    Clica(*form, QStringLiteral("btnPosicinarInconcistencia"));
    EXPECT_EQ(form->pgPrincipal->currentWidget(), form->tsImportacaoXML);
    db::Query& caixa = *form->ImportacaoXml().Q_ImportaXML;
    caixa.FetchAll();
    ASSERT_EQ(caixa.LoadedRowCount(), 1);
    EXPECT_EQ(caixa.FieldByName(QStringLiteral("CHAVE")).AsString(), Chave(kComplementar));
    EXPECT_EQ(form->ComboCampo->currentText(), QStringLiteral("Documento"));
    EXPECT_TRUE(form->Word_Search->text().isEmpty());
    EXPECT_TRUE(form->ImportacaoXml().cxDataInicial->isEnabled()) << "the period is usable again";
}

// The application's exception handler is left alone by the row; a refusal the import reported on the
// batch's road and went on from is the row's outcome.
TEST_F(MultiCteTest, TheExceptionHandlerIsPutBackAndWhatItReceivedIsLogged) {
    ImpostoAutomatico();
    Clerk();
    int tratados = 0;
    const ui::ExceptionHandler anterior =
        ui::SetExceptionHandler([&tratados](const std::exception&) { ++tratados; });
    struct Caso {
        const char* nome;
        bool lanca;
        QString log;
    };
    for (const Caso& c : {Caso{"reported, then raised", true, QStringLiteral("falha da importação")},
                          Caso{"reported only", false, QStringLiteral("aviso do importador")}}) {
        SCOPED_TRACE(c.nome);
        PortaImportador porta = PortaImportadorCaixaEntrada();
        porta.importaMultiCte = [&](const DocumentoMultiCte& d) -> core::Chave {
            // A refusal the import goes on from.
            try {
                d.contexto.Recusa(QStringLiteral("aviso do importador"), ui::mtError);
            } catch (const core::Exception&) {
            }
            if (c.lanca)
                throw core::Exception(QStringLiteral("falha da importação"));
            return core::Chave();
        };
        DefinePortaImportador(porta);
        ImportacaoMultiCTe lote;
        lote.Importa(core::Chave(1), Linha(kFrigotrans));
        EXPECT_EQ(Log(kFrigotrans), c.log);
        EXPECT_EQ(tratados, 0) << "nothing reached the application's handler during the row";
        ui::HandleException(core::Exception(QStringLiteral("depois")));
        EXPECT_EQ(tratados, 1);
        tratados = 0;
    }
    ui::SetExceptionHandler(anterior);
}

// Through the screen on the demo as it is (automatic entry taxes off): the click logs the reason on
// the row, which the grid shows, and nothing opens. Pictures of the tab before and after.
TEST_F(MultiCteTest, PictureOfTheTabAndAClickThatLogs) {
    Clerk();
    AbreTab();
    EXPECT_TRUE(
        testsupport::SavePicture(*form, QStringLiteral("inbound_invoice"), QStringLiteral("multicte.png")));
    Posiciona(kPantanal);
    Clica(*form, QStringLiteral("btnImportarMultiCTE"));
    EXPECT_EQ(Log(kPantanal), kSemImpostoAutomatico);
    EXPECT_EQ(Valor(kPantanal, "ERRO"), kSemImpostoAutomatico);
    EXPECT_EQ(Notas(kPantanal), QString());

    // A log of two lines shows whole under the grid.
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    ImpostoAutomatico();
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET multicte_categoria = NULL WHERE codigo_empresa = 1"));
    Clerk();
    Posiciona(kFrigotrans);
    Clica(*form, QStringLiteral("btnImportarMultiCTE"));
    EXPECT_TRUE(
        Log(kFrigotrans).startsWith(QStringLiteral("Não foi configurado uma \"Categoria de Entrada\"")));
    EXPECT_EQ(form->MultiCte().memoErroMultiCTE->toPlainText().split(QLatin1Char('\n')).size(), 2);
    QTest::qWait(20);
    EXPECT_TRUE(testsupport::SavePicture(*form, QStringLiteral("inbound_invoice"),
                                         QStringLiteral("multicte_log.png")));
}

} // namespace
} // namespace multicte
