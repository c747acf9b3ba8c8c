#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include "ui_U_ProcessarContabilizacaoInconsistencia.h"

#include <QToolButton>

namespace shell {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : xelpa::TF_Single_Form5(parent)
    , Q_Inconsistencia(new db::Query(this))
    , DS_Inconsistencia(new db::DataSource(this, Q_Inconsistencia)) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    Ui::TF_ProcessarContabilizacaoInconsistencia tela;
    SetupClient(tela);
    MoveToToolBar(tela.Botoes_ToolBar1);
    cxGrid1 = tela.cxGrid1;
    B_Imprime = tela.B_Imprime;
    resize(885, 560);

    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    for (const char* line :
         {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
          "  from xelpa_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"})
        Q_Inconsistencia->SQL().Add(QString::fromUtf8(line));
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    ui::BindDataControls(this);

    cxGrid1->SetReadOnly(true);
    struct Coluna {
        const char* caption;
        const char* field;
        int width;
    };
    for (const Coluna& c : {Coluna{"Empresa", "CODIGO_EMPRESA", 60}, Coluna{"Data", "DATA", 130},
                            Coluna{"Chave", "CHAVE", 120}, Coluna{"Espécie", "ESPECIE", 80},
                            Coluna{"Documento", "DOCUMENTO", 100}, Coluna{"Descrição", "DESCRICAO", 420}}) {
        ui::GridColumn col;
        col.caption = QString::fromUtf8(c.caption);
        col.fieldName = QString::fromLatin1(c.field);
        col.width = c.width;
        if (col.fieldName == QLatin1String("CODIGO_EMPRESA")) {
            col.footerKind = ui::SummaryKind::Count;
            col.footerFormat = QStringLiteral("Total:,0");
        }
        cxGrid1->AddColumn(col);
    }
    cxGrid1->SetFooterVisible(true);

    ui::Connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    sEmpresaContabil = xelpa::NomeEmpresa(xelpa::EmpresaAtual().toDouble());
    // The same day twice, from two separate reads of the server clock.
    const QString inicio = xelpa::DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = xelpa::DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() {
    xelpa::TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    ui::MessageDlg(QStringLiteral("A impressão desta relação ainda não está disponível."), ui::mtInformation,
                   ui::mbOK);
}

} // namespace shell
