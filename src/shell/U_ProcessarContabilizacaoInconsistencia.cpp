/*
 * Shows the recorded inconsistencies in a read-only grid and prints the same rows as a list; grid
 * and report share one query. The constructor sets the query's text without opening it, binds the
 * controls, builds the report and then calls FormCreate. FormCreate stores the company name and
 * period as text, and the report's BeforePrint handler copies them into two header labels on
 * printing. The print button sends the report to the chosen printer.
 */
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "framework/ColunasGrade.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include "ui_U_ProcessarContabilizacaoInconsistencia.h"

#include <QPrinter>
#include <QToolButton>

namespace shell {

// Starts null, and the constructor does not assign it, so test it before use.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

// DS_Inconsistencia is built from the Q_Inconsistencia pointer, so the query must stay declared
// first in the class: members are initialised in declaration order, not in the order of this list.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : xelpa::TF_Single_Form5(parent)
    , Q_Inconsistencia(new db::Query(this))
    , DS_Inconsistencia(new db::DataSource(this, Q_Inconsistencia)) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    SetupClient(static_cast<Ui::TF_ProcessarContabilizacaoInconsistencia&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    resize(885, 560);

    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // The extra column descricao holds the first 250 characters of descricao_erro, for the grid.
    // i.* still brings the whole text, which the report prints, so both columns are needed.
    for (const char* line :
         {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
          "  from xelpa_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"})
        Q_Inconsistencia->SQL().Add(QString::fromUtf8(line));
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    ui::BindDataControls(this);

    cxGrid1->SetReadOnly(true);
    // The first column also carries the footer that counts the rows; the others give only field,
    // title and width. DESCRICAO is the shortened alias from the query, not the full error text.
    xelpa::ColunasGrade(*cxGrid1, {{.campo = "CODIGO_EMPRESA",
                                    .titulo = "Empresa",
                                    .largura = 60,
                                    .rodape = ui::SummaryKind::Count,
                                    .formatoRodape = "Total:,0"},
                                   {"DATA", "Data", 130},
                                   {"CHAVE", "Chave", 120},
                                   {"ESPECIE", "Espécie", 80},
                                   {"DOCUMENTO", "Documento", 100},
                                   {"DESCRICAO", "Descrição", 420}});

    // Built before the button is connected, because B_ImprimeClick dereferences Relatorio without
    // testing it.
    criaRelatorio();
    ui::Connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

// Lays out the page header, detail and page footer bands in millimetres. pplbEmpresa and
// pplbPeriodo end up pointing at labels inside this report, so they are valid only while Relatorio
// holds it; a second call would build a new report and repoint both.
void TF_ProcessarContabilizacaoInconsistencia::criaRelatorio() {
    Relatorio = std::make_unique<report::Report>();
    report::Report& r = *Relatorio;
    r.Name = QStringLiteral("Relatorio");
    r.Title = QStringLiteral("Relação Inconsistências Contabilização");
    r.Page.Margins = {6.35, 6.35, 6.35, 19.05};
    r.DataSet = Q_Inconsistencia;
    const qreal largura = r.BandWidth();

    // Returns the label by reference so that a caller can set its font or alignment in the same
    // statement, or keep its address.
    auto texto = [](report::Band& band, const QString& name, const QString& caption, qreal left, qreal top,
                    qreal width, qreal height) -> report::Label& {
        auto& label = band.Add<report::Label>(name);
        label.SetBounds(left, top, width, height);
        label.Caption = caption;
        return label;
    };
    // Columns: left edge and width in millimetres, the same in the header and the detail.
    struct Coluna {
        const char* titulo;
        const char* campo;
        qreal left;
        qreal width;
    };
    // Each column starts 2 mm after the previous one ends: Data runs from 18 to 38 and Chave
    // starts at 40. A width of 0 means the rest of the band, so it suits only the last column.
    const Coluna colunas[] = {
        {"Empresa", "CODIGO_EMPRESA", 0, 16}, {"Data", "DATA", 18, 20},
        {"Chave", "CHAVE", 40, 30},           {"Espécie", "ESPECIE", 72, 16},
        {"Documento", "DOCUMENTO", 90, 26},   {"Descrição", "DESCRICAO_ERRO", 118, 0},
    };

    report::Band& header = r.AddBand(report::BandKind::PageHeader, 27, QStringLiteral("ppHeaderBand1"));
    auto& titulo = texto(header, QStringLiteral("ppLabel1"), r.Title, 0, 0, largura, 7);
    titulo.Font.setPointSize(12);
    titulo.Font.setBold(true);
    titulo.Alignment = Qt::AlignHCenter | Qt::AlignTop;
    texto(header, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0, 9, 18, 5).Font.setBold(true);
    // Left empty here, like pplbPeriodo below; RelatorioBeforePrint fills both.
    pplbEmpresa = &texto(header, QStringLiteral("pplbEmpresa"), {}, 18, 9, 120, 5);
    texto(header, QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 0, 14, 18, 5).Font.setBold(true);
    pplbPeriodo = &texto(header, QStringLiteral("pplbPeriodo"), {}, 18, 14, 120, 5);
    report::Band& detail = r.AddBand(report::BandKind::Detail, 5, QStringLiteral("ppDetailBand1"));
    for (const Coluna& c : colunas) {
        // On a band 190 mm wide, the description starting at 118 would get 190 - 118 = 72 mm; the
        // other columns keep the width in the table.
        const qreal width = c.width > 0 ? c.width : largura - c.left;
        texto(header, QStringLiteral("ppTitulo_") + QLatin1String(c.campo), QString::fromUtf8(c.titulo),
              c.left, 21, width, 5)
            .Font.setBold(true);
        auto& valor = detail.Add<report::DBText>(QStringLiteral("ppDB_") + QLatin1String(c.campo));
        // 0.5 + 4.5 fills the 5 mm detail band exactly. A change to the height here needs the same
        // change in the band.
        valor.SetBounds(c.left, 0.5, width, 4.5);
        valor.DataField = QLatin1String(c.campo);
        if (valor.DataField == QLatin1String("DATA"))
            valor.DisplayFormat = QStringLiteral("dd/mm/yyyy");
        // The only column set to wrap and stretch, since it holds the uncut error text.
        if (valor.DataField == QLatin1String("DESCRICAO_ERRO"))
            valor.WordWrap = valor.Stretch = true;
    }
    // The column titles end at 21 + 5 = 26 mm, where this rule starts; its 1 mm completes the 27
    // mm header.
    auto& linha = header.Add<report::Shape>(QStringLiteral("ppLine1"));
    linha.SetBounds(0, 26, largura, 1);

    report::Band& footer = r.AddBand(report::BandKind::PageFooter, 8, QStringLiteral("ppFooterBand1"));
    auto& linhaRodape = footer.Add<report::Shape>(QStringLiteral("ppLine2"));
    linhaRodape.SetBounds(0, 0, largura, 1);
    texto(footer, QStringLiteral("ppLabel4"), QStringLiteral("XELPA - Sistemas Corporativos - RB"), 0, 2, 80,
          5);
    texto(footer, QStringLiteral("ppLabel5"), QStringLiteral("Emissão:"), 100, 2, 14, 5);
    auto& emissao = footer.Add<report::SysData>(QStringLiteral("ppSystemVariable1"));
    emissao.SetBounds(114, 2, 45, 5);
    emissao.Data = report::SysDataKind::DateTime;
    // Placed from the right edge: the caption ends at largura - 15, just where the page number
    // begins.
    texto(footer, QStringLiteral("ppLabel6"), QStringLiteral("Pag.:"), largura - 25, 2, 10, 5);
    auto& pagina = footer.Add<report::SysData>(QStringLiteral("ppSystemVariable2"));
    pagina.SetBounds(largura - 15, 2, 15, 5);
    pagina.Data = report::SysDataKind::PageNumber;
    pagina.Alignment = Qt::AlignRight | Qt::AlignTop;

    // The handler captures the form, which owns the report through Relatorio, so the captured
    // pointer lasts as long as the report does.
    r.BeforePrint += [this](report::Report&) {
        RelatorioBeforePrint();
    };
}

// Runs once, from the constructor, so each print of this form shows the company and dates read at
// that moment, not those current when the button is pressed.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    sEmpresaContabil = xelpa::NomeEmpresa(xelpa::ChaveEmpresaAtual());
    // The same day twice, from two separate reads of the server clock.
    const QString inicio = xelpa::DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = xelpa::DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() {
    xelpa::TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->Caption = sEmpresaContabil;
    pplbPeriodo->Caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    // Straight to the printer, without a preview.
    QPrinter printer(QPrinter::HighResolution);
    // Nothing is printed when ChoosePrinter returns false.
    if (report::ChoosePrinter(printer, 0, this))
        report::Print(*Relatorio, printer);
}

} // namespace shell
