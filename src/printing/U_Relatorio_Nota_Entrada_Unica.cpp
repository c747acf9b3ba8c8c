/*
 * Lays out and fills the one-page summary of an invoice: a body band with its header data and a
 * sub-detail band with one line for each item. The constructor only places labels and fields; the
 * values are read in F_Relatorio_Nota_Entrada_UnicaBeforePrint, when the report runs. Query1
 * drives the body and Q_Item_Entrada the materials below it. The caller sets the destination
 * company before running the report and keeps the header record on the wanted row until the run
 * has read it.
 */
#include "U_Relatorio_Nota_Entrada_Unica.h"

#include "NumeracaoNotaPropria.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/text/Format.h"

namespace printing {
namespace {

// Screen pixels on A4 portrait with 10 mm side margins: the bands are 718 wide.
constexpr qreal kLargura = 718;
// Step from one row to the next: the labels are 14 high, which leaves 2 pixels between rows.
constexpr qreal kLinha = 16;

// The joins are inner, so an item prints only when its material and warehouse exist and their
// codes are above zero. LOCALTIMESTAMP(0) asks for the average cost at the moment of the query,
// not at the invoice's entry date, and for the company of the invoice, not the destination. The
// item's sequence keeps the order of the lines stable.
const QString kItens = QStringLiteral(
    R"(SELECT /*PRG #1922*/ I.CODIGO_MATERIAL, MATERIAL.NOME NOME_MATERIAL, I.CODIGO_ALMOXARIFADO,
       I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_TOTAL,
       XELPA_MAT.CUSTO_MEDIO(MATERIAL.CODIGO_MATERIAL, LOCALTIMESTAMP(0), N.CODIGO_EMPRESA) CUSTO_MEDIO
  FROM XELPA_MAT.ITEM_ENTRADA I, XELPA_MAT.NOTA_ENTRADA N, XELPA_MAT.MATERIAL, XELPA_MAT.ALMOXARIFADO
 WHERE I.CODIGO_ALMOXARIFADO > 0 AND I.CODIGO_MATERIAL > 0 AND I.SEQUENCIAL_NOTA_ENTRADA > 0
   AND MATERIAL.CODIGO_MATERIAL = I.CODIGO_MATERIAL
   AND ALMOXARIFADO.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
   AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA
   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY I.SEQUENCIAL_ITEM_ENTRADA)");

// Adds a caption to the band, which owns it; the reference returned stays good as long as the band
// keeps the label.
report::Label& rotulo(report::Band& band, const QString& name, const QString& caption, qreal left, qreal top,
                      qreal width, bool negrito = true) {
    auto& l = band.Add<report::Label>(name);
    l.SetBounds(left, top, width, 14);
    l.Caption = caption;
    l.Font.setBold(negrito);
    return l;
}

// A label for a value: not bold and empty until the report's BeforePrint writes its caption.
report::Label& valor(report::Band& band, const QString& name, qreal left, qreal top, qreal width,
                     Qt::Alignment alinhamento = Qt::AlignLeft) {
    report::Label& l = rotulo(band, name, QString(), left, top, width, false);
    l.Alignment = alinhamento | Qt::AlignTop;
    return l;
}

// A column of the materials: its head in the body and its field in the sub-detail, one below the
// other.
struct Coluna {
    // Read as UTF-8 because of the accent in "C.Médio"; the field names and masks are plain ASCII.
    const char* titulo;
    const char* campo;
    // Pixels from the band's left edge. Neighbours must not overlap and the last must end within
    // kLargura: here 592 + 118 = 710 of 718.
    qreal left, width;
    // Display format of the field; an empty one sets no mask.
    const char* mascara;
    Qt::Alignment alinhamento;
};

// One row here makes both the head and the field, so a column is added, moved or dropped in this
// table alone; each field name has to be a column or alias of kItens.
const Coluna kColunas[] = {
    {"Item", "CODIGO_MATERIAL", 8, 56, "", Qt::AlignRight},
    {"Material", "NOME_MATERIAL", 72, 230, "", Qt::AlignLeft},
    {"Almox.", "CODIGO_ALMOXARIFADO", 306, 44, "", Qt::AlignRight},
    {"Qtde.", "QUANTIDADE_UND", 354, 84, "###,###,##0.000", Qt::AlignRight},
    {"Unid.", "UNIDADE_ENTRADA", 444, 36, "", Qt::AlignLeft},
    {"Total", "VALOR_TOTAL", 484, 104, "###,###,##0.00", Qt::AlignRight},
    {"C.Médio (R$)", "CUSTO_MEDIO", 592, 118, "###,###,##0.0000", Qt::AlignRight},
};

} // namespace

// Members are initialised in the order the class declares them, not the order written here. Corpo
// has to stay declared before the labels, because valor adds each of them to it.
TF_Relatorio_Nota_Entrada_Unica::TF_Relatorio_Nota_Entrada_Unica(const db::Query& notas)
    : Query1(xelpa::NovaConsulta(QStringLiteral("SELECT 1 FROM DUAL")))
    , Q_Item_Entrada(xelpa::NovaConsulta(kItens))
    , Corpo(AddBand(report::BandKind::Detail, 138, QStringLiteral("Corpo")))
    , Materiais(AddBand(report::BandKind::SubDetail, kLinha, QStringLiteral("Materiais")))
    , NotaEntradaID(valor(Corpo, QStringLiteral("NotaEntradaID"), 118, 10, 200))
    , EmpresaOrigemID(valor(Corpo, QStringLiteral("EmpresaOrigemID"), 118, 10 + kLinha, 200))
    , EmpresaDestinoID(valor(Corpo, QStringLiteral("EmpresaDestinoID"), 118, 10 + 2 * kLinha, 200))
    , DataEntrada(valor(Corpo, QStringLiteral("DataEntrada"), 488, 10, 140))
    , DataEmissao(valor(Corpo, QStringLiteral("DataEmissao"), 488, 10 + kLinha, 140))
    , TotalItens(valor(Corpo, QStringLiteral("TotalItens"), 488, 10 + 2 * kLinha, 120, Qt::AlignRight))
    , TotalGeral(valor(Corpo, QStringLiteral("TotalGeral"), 488, 10 + 3 * kLinha, 120, Qt::AlignRight))
    , m_notas(notas) {
    Name = QStringLiteral("F_Relatorio_Nota_Entrada_Unica");
    Title = QStringLiteral("Nota de Entrada");
    QRLabel1.Caption = QStringLiteral("Nota de Entrada");
    DataSet = Query1.get();

    Corpo.ForceNewPage = true;
    Corpo.FrameLeft = Corpo.FrameRight = Corpo.FrameBottom = true;
    rotulo(Corpo, QStringLiteral("QRLabel2"), QStringLiteral("Número"), 8, 10, 106);
    rotulo(Corpo, QStringLiteral("QRLabel3"), QStringLiteral("Empresa Origem"), 8, 10 + kLinha, 106);
    rotulo(Corpo, QStringLiteral("QRLabel4"), QStringLiteral("Empresa Destino"), 8, 10 + 2 * kLinha, 106);
    rotulo(Corpo, QStringLiteral("QRLabel5"), QStringLiteral("Entrada"), 380, 10, 104);
    rotulo(Corpo, QStringLiteral("QRLabel6"), QStringLiteral("Emissão"), 380, 10 + kLinha, 104);
    rotulo(Corpo, QStringLiteral("QRLabel7"), QStringLiteral("Total dos Itens"), 380, 10 + 2 * kLinha, 104);
    rotulo(Corpo, QStringLiteral("QRLabel8"), QStringLiteral("Total da Nota"), 380, 10 + 3 * kLinha, 104);
    report::Label& materiais =
        rotulo(Corpo, QStringLiteral("QRLabel9"), QStringLiteral("M A T E R I A I S"), 0, 96, kLargura);
    materiais.Alignment = Qt::AlignHCenter | Qt::AlignTop;
    auto& linha = Corpo.Add<report::Shape>(QStringLiteral("QRShape3"));
    // The rule sits between the last total, which ends at 10 + 3 * 16 + 14 = 72, and the materials
    // title at 96. The column heads at 120 end at 134, inside the body's 138.
    linha.SetBounds(4, 88, kLargura - 8, 4);

    // Gives the sub-detail its own rows: the items are walked under the single body row of Query1.
    Materiais.DataSet = Q_Item_Entrada.get();
    int n = 0;
    for (const Coluna& c : kColunas) {
        ++n;
        report::Label& titulo = rotulo(Corpo, QStringLiteral("QRLabelColuna%1").arg(n),
                                       QString::fromUtf8(c.titulo), c.left, 120, c.width);
        titulo.Alignment = c.alinhamento | Qt::AlignTop;
        auto& campo = Materiais.Add<report::DBText>(QStringLiteral("QRDBText%1").arg(n));
        campo.SetBounds(c.left, 1, c.width, 14);
        campo.DataField = QLatin1String(c.campo);
        campo.DisplayFormat = QLatin1String(c.mascara);
        campo.Alignment = c.alinhamento | Qt::AlignTop;
    }

    // The handlers capture this, so the report must not be copied or moved once built.
    BeforePrint += [this](report::Report&) {
        F_Relatorio_Nota_Entrada_UnicaBeforePrint();
    };
    QRBand2.BeforePrint += [this](report::Band&, bool&) {
        QRBand2BeforePrint();
    };
}

TF_Relatorio_Nota_Entrada_Unica::~TF_Relatorio_Nota_Entrada_Unica() = default;

// Only stores the text; the label takes it in BeforePrint, so a call after that does not change
// the page being printed.
void TF_Relatorio_Nota_Entrada_Unica::SetEmpresaDestino(const QString& empresa) {
    if (FEmpresaDestinoID != empresa)
        FEmpresaDestinoID = empresa;
}

void TF_Relatorio_Nota_Entrada_Unica::F_Relatorio_Nota_Entrada_UnicaBeforePrint() {
    auto campo = [this](const char* nome) -> const db::Field& {
        return m_notas.FieldByName(QLatin1String(nome));
    };
    // Closed before the parameter changes and opened again, so that a second run of the same
    // report reads the current invoice and starts at the first item.
    Q_Item_Entrada->Close();
    Q_Item_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .SetAsInteger(campo("SEQUENCIAL_NOTA_ENTRADA").AsLargeInt());
    Q_Item_Entrada->Open();
    Query1->Close();
    Query1->Open();

    NotaEntradaID.Caption = campo("NOTA_ENTRADA").AsString();
    EmpresaOrigemID.Caption = campo("CODIGO_EMPRESA").AsString();
    DataEntrada.Caption = DataHoraTexto(campo("DATA_ENTRADA").Value());
    DataEmissao.Caption = DataHoraTexto(campo("DATA_EMISSAO").Value());
    // Both totals come from the invoice's header record and are not summed from the lines, so an
    // item left out by kItens does not change them.
    TotalItens.Caption = text::FormatFloat(QStringLiteral("###,##0.00"), campo("TOTAL_PRODUTOS").AsBCD());
    TotalGeral.Caption = text::FormatFloat(QStringLiteral("###,##0.00"), campo("VALOR_TOTAL").AsBCD());
    EmpresaDestinoID.Caption = FEmpresaDestinoID;
}

// Switches off an image inherited from the default report each time that band is about to print.
void TF_Relatorio_Nota_Entrada_Unica::QRBand2BeforePrint() {
    QRImage1.Enabled = false;
}

} // namespace printing
