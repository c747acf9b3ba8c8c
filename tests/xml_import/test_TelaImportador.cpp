// The importer's screen over a loaded NF-e and a loaded CT-e (pictures in the test output), and the
// advance picker driven as the user would: several advances offered, two selected and added, and a database
// failure inside it.

#include "FonteTeste.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TestOutput.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/screens/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace xml_import_teste;
using xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
using xelpa::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3;

namespace {

class TelaImportador : public ::testing::Test {
protected:
    FonteTeste fonte;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modais;
};

} // namespace

TEST_F(TelaImportador, NFeCarregada) {
    fonte.Parte("75277525000178", 7, "FRIGORIFICO DA AMOSTRA LTDA");
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    form.Importador().CodigoEmpresa = core::Chave(1);
    form.Importador().nEspecie = QStringLiteral("NFE");
    form.ExecutaWS(Fixture("42220575277525000178550030000292481295366801-procNFe.xml"),
                   QStringLiteral("NFE"));
    form.setWindowState(Qt::WindowNoState);
    form.resize(1366, 768);
    form.show();
    EXPECT_EQ(form.L_Remetente->text(), "FRIGORIFICO DA AMOSTRA LTDA");
    EXPECT_EQ(form.L_Documento->text(), "29248");
    EXPECT_EQ(form.L_Valor->text(), "64.237,04");
    EXPECT_EQ(form.edt_DataEmi->date(), QDate(2022, 5, 27));
    EXPECT_FALSE(form.edt_DataEmi->isEnabled());
    EXPECT_TRUE(form.btnPreview->isVisible());
    EXPECT_FALSE(form.grpDocReferenciados->isVisible());
    EXPECT_FALSE(form.pTituloPagar->isVisible());
    EXPECT_TRUE(form.lbPreenchimento->isVisible());
    EXPECT_EQ(form.cxGrid2DBTableView1->model()->rowCount(), 1);
    EXPECT_TRUE(testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_nfe_1366x768.png")));
}

TEST_F(TelaImportador, CTeCarregado) {
    fonte.Parte("28796029000140", 3, "TRANSPORTADORA DA AMOSTRA");
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    form.Importador().CodigoEmpresa = core::Chave(1);
    form.Importador().nEspecie = QStringLiteral("CTE");
    form.ExecutaWS(Fixture("cte-3.00-hom-com-prot.xml"), QStringLiteral("CTE"));
    form.setWindowState(Qt::WindowNoState);
    form.resize(1366, 768);
    form.show();
    EXPECT_EQ(form.L_Documento->text(), "8");
    EXPECT_FALSE(form.btnPreview->isVisible());
    EXPECT_TRUE(form.grpDocReferenciados->isVisible());
    EXPECT_TRUE(form.pTituloPagar->isVisible());
    EXPECT_EQ(form.cxGridDBTableView1->model()->rowCount(), 31);
    // None of the 31 references is an invoice of the company: the rows in red, and the warning.
    EXPECT_TRUE(form.pnlDocRefNaoEncontrado->isVisible());
    EXPECT_EQ(form.lbDocRefNaoEncontrado->text(), "Documento Referenciado não encontrado");
    EXPECT_FALSE(form.pnlDocRefNaoEncontradoSaida->isVisible());
    EXPECT_EQ(form.cxGridDBTableView1->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    EXPECT_TRUE(testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_cte_1366x768.png")));
}

// Several advances: the user agrees to choose, selects the first two in the picker and adds them.
TEST_F(TelaImportador, EscolheAdiantamentosNaTela) {
    fonte.Parte("75277525000178", 7, "FRIGORIFICO DA AMOSTRA LTDA");
    fonte.abertos = {
        {501, "AD-1", "1000.00", true}, {502, "AD-2", "2000.00", true}, {503, "AD-3", "3000.00", true}};
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    form.Importador().CodigoEmpresa = core::Chave(1);
    form.Importador().nEspecie = QStringLiteral("NFE");
    form.ExecutaWS(Fixture("42220575277525000178550030000292481295366801-procNFe.xml"),
                   QStringLiteral("NFE"));
    dialogs.ExpectContaining(QStringLiteral("Foram localizados adiantamentos"), ui::mrYes);
    bool picked = false;
    modais.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), [&](QDialog& d) {
        auto& picker = static_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3&>(d);
        EXPECT_EQ(picker.rVALOR_TOTAL, D("64237.04"));
        EXPECT_TRUE(picker.DBGrid1->isColumnHidden(3)); // no advance has an order
        QItemSelectionModel* s = picker.DBGrid1->selectionModel();
        QAbstractItemModel* m = picker.DBGrid1->model();
        s->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        s->select(m->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        picker.btnAdicionaVencimento->click();
        EXPECT_EQ(m->rowCount(), 1); // the list leaves out what was added
        picked = true;
        picker.B_Sair->click();
    });
    form.show();
    EXPECT_TRUE(picked);
    // The two advances, then the instalment less both, taken once.
    EXPECT_EQ(form.Importador().somaAdiantamentos(), D("3000.00"));
    db::DataSet& t = form.Importador().RxMTitulos;
    ASSERT_EQ(t.RecordCount(), 3);
    t.Last();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Valor")).AsBCD(), D("61237.04"));
}

// The advances read again after the add fail as a lost connection does: the error goes to the
// application's handler as any action's does, never across the event loop; the list stays as read.
TEST_F(TelaImportador, FalhaDoBancoNoSeletorDeAdiantamentos) {
    struct FonteQueFalha : FonteTeste {
        bool falha = false;
        void ReabreAdiantamentos() override {
            if (falha)
                throw db::DatabaseError(QStringLiteral("a conexão com o servidor foi perdida"),
                                        QStringLiteral("08006"));
            FonteTeste::ReabreAdiantamentos();
        }
    } fonteFalha;
    fonteFalha.abertos = {{501, "AD-1", "1000.00", true}, {502, "AD-2", "2000.00", true}};
    xml_import::LinhasImportacaoXml linhas;
    xml_import::ImportadorXml imp(fonteFalha, linhas);
    db::DataSet& titulos = fonteFalha.Adiantamentos(QString(), core::Chave(1));
    TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 picker(imp, titulos, nullptr);
    picker.rVALOR_TOTAL = D("5000.00");
    QStringList erros;
    struct Tratador {
        ui::ExceptionHandler anterior;
        ~Tratador() { ui::SetExceptionHandler(anterior); }
    } tratador{
        ui::SetExceptionHandler([&erros](const std::exception& e) { erros << QString::fromUtf8(e.what()); })};
    picker.DBGrid1->selectionModel()->select(picker.DBGrid1->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fonteFalha.falha = true;
    EXPECT_NO_THROW(picker.btnAdicionaVencimento->click());
    EXPECT_EQ(erros, QStringList({"a conexão com o servidor foi perdida"}));
    EXPECT_EQ(picker.DBGrid1->model()->rowCount(), 2); // the list as it was read
}
