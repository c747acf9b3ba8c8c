/*
 * Prints the receipt of an invoice's materials, signed for by the user who confirms a login.
 * ImprimeReciboNota runs the whole job: it takes the invoice from the current row, asks for the
 * login and the printer, builds the report, opens its queries through Abre and prints. Q_Recibo
 * gives the item lines, and the other three queries give the lists of orders, approvers and buyers
 * that QRBand1BeforePrint joins into the header. The receiver's name is the one header list not
 * read from a query, and is set from outside after the labels are cleared.
 */
#include "U_Relatorio_Recibo_Nota.h"

#include "framework/U_Login_Confirmacao.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QLineEdit>
#include <QPrinter>

namespace printing {
namespace {

// Screen pixels on A4 landscape with 10 mm side margins: the bands are 1047 wide, and the frame's
// header and footer (laid out for portrait) are 328 narrower.
constexpr qreal kParaPaisagem = 328;
// Step between the header's rows and height of an item line; the labels are 14 high, which leaves
// 3 pixels between rows.
constexpr qreal kLinha = 17;

// The joins are inner: an item without a matching supplier or material is left out, and an invoice
// with no such match gives no row at all, the case ImprimeReciboNota reports at its end. Items of
// the same material name keep the order of their sequence.
const QString kRecibo = QStringLiteral(
    R"(SELECT N.NOTA_ENTRADA, N.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, N.DATA_ENTRADA, I.CODIGO_MATERIAL, M.NOME,
       I.UNIDADE_ENTRADA, I.QUANTIDADE_UND, I.QUANTIDADE_CONFERIDA
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota
 ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA)");

// Sorted by year and then number, although the header prints the number first.
const QString kOrdens = QStringLiteral(
    R"(SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA
  FROM XELPA_MAT.ORDEM_COMPRA_ENTREGUE
 WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota
 ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)");

// The users of the approval authority of each delivered order: a special or a normal one.
const QString kAutorizantes = QStringLiteral(
    R"(SELECT DISTINCT U.USERNAME USUARIO
  FROM XELPA_MAT.ORDEM_COMPRA_ENTREGUE E
  JOIN XELPA_MAT.ORDEM_COMPRA O
    ON O.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA
  JOIN (SELECT 'E' TIPO, SEQUENCIAL_ALCADA_ESPECIAL SEQUENCIAL, CODIGO_USUARIO
          FROM XELPA_MAT.USUARIO_ALCADA_ESPECIAL
        UNION ALL
        SELECT 'N', SEQUENCIAL_ALCADA, CODIGO_USUARIO FROM XELPA_MAT.USUARIO_ALCADA) A
    ON A.TIPO = XELPA_MAT.TIPO_ALCADA(E.ANO_ORDEM_COMPRA, E.NUMERO_ORDEM_COMPRA)
   AND A.SEQUENCIAL = XELPA_MAT.SEQUENCIAL_ALCADA(E.ANO_ORDEM_COMPRA, E.NUMERO_ORDEM_COMPRA)
  JOIN ALL_USERS U ON U.USERNAME = A.CODIGO_USUARIO
 WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota
 ORDER BY 1)");

// One order can have many items bought by the same user, so DISTINCT names each user once; items
// without a user are skipped.
const QString kExecutores = QStringLiteral(
    R"(SELECT DISTINCT IC.USUARIO
  FROM XELPA_MAT.ITEM_COMPRA IC
  JOIN XELPA_MAT.ORDEM_COMPRA_ENTREGUE E
    ON E.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA
 WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota AND IC.USUARIO IS NOT NULL
 ORDER BY 1)");

// A bold caption; the reference returned lets the caller change its alignment.
report::Label& rotulo(report::Band& band, const QString& name, const QString& caption, qreal left, qreal top,
                      qreal width) {
    auto& l = band.Add<report::Label>(name);
    l.SetBounds(left, top, width, 14);
    l.Caption = caption;
    l.Font.setBold(true);
    return l;
}

// A list of the header: up to two lines, broken between its entries' words.
report::Label& lista(report::Band& band, const QString& name, qreal top) {
    auto& l = band.Add<report::Label>(name);
    // Two rows of text: 2 * 17 - 3 = 31 pixels, that is 14 + 3 + 14. The right edge, 150 + 895 =
    // 1045, stays within the band's 1047.
    l.SetBounds(150, top, 895, 2 * kLinha - 3);
    l.WordWrap = true;
    return l;
}

// A field bound by name to the report's data; an empty mask sets no special format.
report::DBText& campo(report::Band& band, const QString& field, qreal left, qreal top, qreal width,
                      const QString& mascara = {}, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto& t = band.Add<report::DBText>();
    t.SetBounds(left, top, width, 14);
    t.DataField = field;
    t.DisplayFormat = mascara;
    t.Alignment = alinhamento | Qt::AlignTop;
    return t;
}

// Joins one text for each row, each followed by "; ", the last one too: orders 12 and 15 of 2024
// give "12/2024; 15/2024; ". First rewinds the query, so a second call gives the same text; no
// rows give an empty one. The callback takes no row, so it has to read from the same query that is
// passed as q.
QString juntaValores(db::Query& q, const std::function<QString()>& valor) {
    QString texto;
    for (q.First(); !q.Eof(); q.Next())
        texto += valor() + QStringLiteral("; ");
    return texto;
}

} // namespace

// The lists are added to QRBand1 while the members are being initialised, so the class has to
// declare QRBand1 before them. The heights given here are provisional: the header's is set again
// once its box is placed.
TF_Relatorio_Recibo_Nota::TF_Relatorio_Recibo_Nota()
    : Q_Recibo(xelpa::NovaConsulta(kRecibo))
    , Q_Ordem_Compra(xelpa::NovaConsulta(kOrdens))
    , Q_Autorizante(xelpa::NovaConsulta(kAutorizantes))
    , Q_Executor(xelpa::NovaConsulta(kExecutores))
    , QRBand1(AddBand(report::BandKind::ColumnHeader, 190, QStringLiteral("QRBand1")))
    , QRBand3(AddBand(report::BandKind::Detail, kLinha, QStringLiteral("QRBand3")))
    , QRLabel9(lista(QRBand1, QStringLiteral("QRLabel9"), 4 + kLinha))
    , QRLabel20(lista(QRBand1, QStringLiteral("QRLabel20"), 4 + 3 * kLinha))
    , QRLabel21(lista(QRBand1, QStringLiteral("QRLabel21"), 4 + 5 * kLinha))
    , QRLabel22(lista(QRBand1, QStringLiteral("QRLabel22"), 4 + 7 * kLinha)) {
    Name = QStringLiteral("F_Relatorio_Recibo_Nota");
    Title = QStringLiteral("Recibo Materiais");
    viraPaisagem();
    // These pieces come from the default report, laid out for portrait, and are widened after the
    // page is turned.
    for (report::Printable* p : std::initializer_list<report::Printable*>{&QRLabel1, &QRShape1, &QRShape2})
        p->Width += kParaPaisagem;
    QRLabel1.Caption = QStringLiteral("Recibo Materiais");
    QRLabel1.Font.setPointSizeF(14);
    DataSet = Q_Recibo.get();

    // The invoice, its supplier and entry date.
    rotulo(QRBand1, QStringLiteral("QRLabel2"), QStringLiteral("Nota:"), 8, 4, 40);
    // The header's fields read the current row of Q_Recibo; its rows belong to one invoice, so a
    // later page shows the same number, supplier and date.
    campo(QRBand1, QStringLiteral("NOTA_ENTRADA"), 50, 4, 110);
    rotulo(QRBand1, QStringLiteral("QRLabel3"), QStringLiteral("Fornecedor:"), 180, 4, 80);
    campo(QRBand1, QStringLiteral("CODIGO_FORNECEDOR"), 262, 4, 60, {}, Qt::AlignRight);
    rotulo(QRBand1, QStringLiteral("QRLabel4"), QStringLiteral("-"), 328, 4, 10);
    campo(QRBand1, QStringLiteral("RAZAO_SOCIAL"), 342, 4, 460);
    rotulo(QRBand1, QStringLiteral("QRLabel5"), QStringLiteral("Dt. Entrada:"), 840, 4, 84);
    campo(QRBand1, QStringLiteral("DATA_ENTRADA"), 926, 4, 110, QStringLiteral("dd/mm/yyyy"));
    // The lists, two lines each.
    rotulo(QRBand1, QStringLiteral("QRLabel6"), QStringLiteral("O.C.:"), 8, 4 + kLinha, 140);
    rotulo(QRBand1, QStringLiteral("QRLabel7"), QStringLiteral("Autorizante Compra:"), 8, 4 + 3 * kLinha,
           140);
    rotulo(QRBand1, QStringLiteral("QRLabel8"), QStringLiteral("Executor Compra:"), 8, 4 + 5 * kLinha, 140);
    rotulo(QRBand1, QStringLiteral("QRLabel10"), QStringLiteral("Receptor Compra:"), 8, 4 + 7 * kLinha, 140);
    // The receiver is a single name and needs one row. At the two-row height it would end at 123 +
    // 31 = 154 and run into the box, which starts at 146.
    QRLabel22.SetBounds(QRLabel22.Left, QRLabel22.Top, QRLabel22.Width, 14);
    // The items' box and its column heads.
    auto& caixa = QRBand1.Add<report::Shape>(QStringLiteral("QRShape3"));
    caixa.Kind = report::ShapeKind::Rectangle;
    caixa.SetBounds(1, 4 + 8 * kLinha + 6, 1044, 36);
    rotulo(QRBand1, QStringLiteral("QRLabel11"), QStringLiteral("Itens"), 8, caixa.Top + 2, 60);
    // The heads stand on the box's second row: 146 + 19 = 165, ending at 179, inside the box that
    // ends at 182.
    const qreal cabecalho = caixa.Top + 19;
    rotulo(QRBand1, QStringLiteral("QRLabel12"), QStringLiteral("Código"), 8, cabecalho, 70);
    rotulo(QRBand1, QStringLiteral("QRLabel13"), QStringLiteral("Material"), 90, cabecalho, 500);
    rotulo(QRBand1, QStringLiteral("QRLabel14"), QStringLiteral("Und."), 600, cabecalho, 60);
    rotulo(QRBand1, QStringLiteral("QRLabel15"), QStringLiteral("Qtd. Nota"), 680, cabecalho, 160).Alignment =
        Qt::AlignRight | Qt::AlignTop;
    rotulo(QRBand1, QStringLiteral("QRLabel16"), QStringLiteral("Qtd. Conferida"), 860, cabecalho, 176)
        .Alignment = Qt::AlignRight | Qt::AlignTop;
    // The header ends 4 pixels below the box: 146 + 36 + 4 = 186, in place of the 190 it was
    // created with.
    QRBand1.Height = caixa.Top + caixa.Height + 4;

    // Left edges and widths repeat those of the heads above; moving a column means changing both.
    campo(QRBand3, QStringLiteral("CODIGO_MATERIAL"), 8, 1, 70, {}, Qt::AlignRight);
    campo(QRBand3, QStringLiteral("NOME"), 90, 1, 500);
    campo(QRBand3, QStringLiteral("UNIDADE_ENTRADA"), 600, 1, 60);
    campo(QRBand3, QStringLiteral("QUANTIDADE_UND"), 680, 1, 160, QStringLiteral("###,###,##0.00"),
          Qt::AlignRight);
    campo(QRBand3, QStringLiteral("QUANTIDADE_CONFERIDA"), 860, 1, 176, QStringLiteral("###,###,##0.00"),
          Qt::AlignRight);

    // Fills the three lists just before the header prints; the receiver's label is left alone, so
    // the name set by ImprimeReciboNota stays.
    QRBand1.BeforePrint += [this](report::Band&, bool&) {
        QRBand1BeforePrint();
    };
}

TF_Relatorio_Recibo_Nota::~TF_Relatorio_Recibo_Nota() = default;

// Points the four queries at one invoice; each has to name its parameter sequencial_nota. It has
// to run before printing, since the item lines and the header's lists read these queries.
void TF_Relatorio_Recibo_Nota::Abre(qint64 sequencial_nota) {
    for (db::Query* q : {Q_Recibo.get(), Q_Ordem_Compra.get(), Q_Executor.get(), Q_Autorizante.get()}) {
        q->Close();
        q->ParamByName(QStringLiteral("sequencial_nota")).SetAsInteger(sequencial_nota);
        q->Open();
    }
}

void TF_Relatorio_Recibo_Nota::QRBand1BeforePrint() {
    // Built again each time the header prints, so that a later page shows the same lists.
    QRLabel9.Caption = juntaValores(*Q_Ordem_Compra, [this] {
        return Q_Ordem_Compra->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).AsString() + u'/' +
               Q_Ordem_Compra->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).AsString();
    });
    QRLabel20.Caption = juntaValores(*Q_Autorizante, [this] {
        return Q_Autorizante->FieldByName(QStringLiteral("USUARIO")).AsString().trimmed();
    });
    QRLabel21.Caption = juntaValores(*Q_Executor, [this] {
        return Q_Executor->FieldByName(QStringLiteral("USUARIO")).AsString().trimmed();
    });
}

void ImprimeReciboNota(QWidget* dono, const db::Query& notas) {
    // Read before the dialogs open, so the receipt is for the invoice that was current when it was
    // asked for.
    const qint64 sequencial = notas.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsLargeInt();
    QString receptor;
    {
        // The dialog lives only in this block, so it is gone before the printer is chosen.
        xelpa::TF_Login_Confirmacao login(dono);
        xelpa::F_Login_Confirmacao = &login;
        // Declared after login and so destroyed before it: the global pointer is null again before
        // the dialog it names goes away, also on the early return or an exception.
        struct Libera {
            ~Libera() { xelpa::F_Login_Confirmacao = nullptr; }
        } libera;
        // The user name cannot be edited here; only the confirmation is asked for.
        login.Usuario->setEnabled(false);
        ui::ShowModal(&login);
        // A login that was not confirmed ends the job without a message and without printing.
        if (!login.conectou)
            return;
        // Copied out because the dialog is destroyed at the end of the block.
        receptor = login.current_user;
    }
    QPrinter impressora(QPrinter::HighResolution);
    if (!report::ChoosePrinter(impressora, 0, dono))
        return;
    TF_Relatorio_Recibo_Nota relatorio;
    // Has to come before the receiver's name is set below, or it would wipe it; the other three
    // are written when the header prints.
    for (report::Label* l :
         {&relatorio.QRLabel9, &relatorio.QRLabel20, &relatorio.QRLabel21, &relatorio.QRLabel22})
        l->Caption.clear();
    relatorio.Abre(sequencial);
    relatorio.QRLabel22.Caption = receptor;
    // The copies chosen travel with the printer.
    if (report::Print(relatorio, impressora) == 0)
        ui::MessageDlg(
            QStringLiteral("A nota não possui itens de fornecedor para o recibo: nada foi impresso."),
            ui::mtWarning, ui::mbOK);
}

} // namespace printing
