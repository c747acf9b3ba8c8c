#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : QDialog(parent)
    , Q_Inconsistencia(new db::Query(this))
    , DS_Inconsistencia(new db::DataSource(this, Q_Inconsistencia))
    , cxGrid1(new ui::DBGrid(this))
    , B_Imprime(new QToolButton(this))
    , B_Sair(new QToolButton(this)) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(885, 560);

    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    for (const char* line :
         {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
          "  from xelpa_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"})
        Q_Inconsistencia->SQL().Add(QString::fromUtf8(line));
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(QStringLiteral("&Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));

    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetReadOnly(true);
    struct Coluna {
        const char* caption;
        const char* field;
    };
    for (const Coluna& c :
         {Coluna{"Empresa", "CODIGO_EMPRESA"}, Coluna{"Data", "DATA"}, Coluna{"Chave", "CHAVE"},
          Coluna{"Espécie", "ESPECIE"}, Coluna{"Documento", "DOCUMENTO"}, Coluna{"Descrição", "DESCRICAO"}}) {
        ui::GridColumn col;
        col.caption = QString::fromUtf8(c.caption);
        col.fieldName = QString::fromLatin1(c.field);
        if (col.fieldName == QLatin1String("CODIGO_EMPRESA")) {
            col.footerKind = ui::SummaryKind::Count;
            col.footerFormat = QStringLiteral("Total:,0");
        }
        cxGrid1->AddColumn(col);
    }
    cxGrid1->SetFooterVisible(true);
    cxGrid1->SetDataSource(DS_Inconsistencia);

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(B_Imprime);
    toolbar->addStretch();
    toolbar->addWidget(B_Sair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(cxGrid1);

    ui::Connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { reject(); });
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    sEmpresaContabil = xelpa::NomeEmpresa(xelpa::EmpresaAtual().toDouble());
    // The same day twice, from two separate reads of the server clock.
    const QString inicio = xelpa::DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = xelpa::DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ui::Run([this] { FormShow(); });
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() {}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    ui::MessageDlg(QStringLiteral("A impressão desta relação ainda não está disponível."), ui::mtInformation,
                   ui::mbOK);
}

} // namespace shell
