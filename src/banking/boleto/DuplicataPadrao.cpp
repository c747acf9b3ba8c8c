// The standard duplicate: the query of the titles and the two-copy layout, positions in millimetres
// from the band's top left (the second copy 140.2 mm below the first).

#include "banking/boleto/DuplicataPadrao.h"

#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"
#include "platform/text/Extenso.h"

#include <QImage>

namespace boleto {

namespace {

// One selection of Q_Duplicata; `relacao` joins the relation to the invoice, `valor` is the
// duplicate's value.
QString selecaoDuplicatas(const char* relacao, const char* valor) {
    // The placeholders are filled by number, not by position: %1 is the join condition near the
    // end and %2 the value column near the top. The joins are inner, so a title without a charge
    // species, relation, invoice, client or company row is left out. A title yields one row for
    // each relation and invoice that match. The invoice numbers are read from XELPA.CLAUSULA_IN
    // under :CHAVE, so they must be stored there before the query opens; with none stored, no row
    // comes back.
    return QStringLiteral(R"(
SELECT E.RAZAO_SOCIAL EMPRESA,
       NVL(E.ENDERECO, '') || ' ' || NVL(E.NUMERO, '') ENDERECO_EMPRESA,
       E.BAIRRO BAIRRO_EMPRESA,
       NVL(E.CIDADE, '') || '-' || NVL(E.UF, '') || '             Fone ' || NVL(E.FONE, '') CIDADE_FONE_EMPRESA,
       'Insc. CNPJ: ' || NVL(E.CGC, '') || '             Insc. Est.: ' || NVL(E.INSCRICAO_ESTADUAL, '')
         CNPJ_INSC_EMPRESA,
       N.NOTA_SAIDA NUMERO_FATURA, N.VALOR_TOTAL VALOR_FATURA,
       T.NUMERO_TITULO NUMERO_DUPLICATA, %2 VALOR_DUPLICATA,
       T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DESCONTO, T.DATA_DESCONTO,
       C.RAZAO_SOCIAL SACADO, NVL(C.ENDERECO, '') || ' ' || NVL(C.NUMERO, '') ENDERECO,
       C.CIDADE, C.UF, C.CEP, C.INSCRICAO_ESTADUAL, XELPA.FORMATA_CNPJ(C.CGC) CNPJ,
       N.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER, E.LOGOTIPO,
       'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que '
         || 'pagarei à ' || NVL(E.RAZAO_SOCIAL, '') || '., ou à sua ordem na praça e vencimento acima indicados.'
         MENSAGEM
  FROM XELPA_FIN.TITULO_RECEBER T
  JOIN XELPA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
  JOIN XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
  JOIN XELPA_MAT.NOTA_SAIDA N ON %1
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
 WHERE T.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS P)
   AND N.SEQUENCIAL_NOTA_SAIDA IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = :CHAVE))")
        .arg(QLatin1String(relacao), QLatin1String(valor));
}

// Joins two selections. The first takes relations that name an invoice and prints the title's own
// value; the second takes those that have only an order, finds the invoice through it and prints
// the invoice's total. The IS NULL test keeps them apart: a relation holding both invoice and
// order falls in the first only, which matters because UNION ALL removes no duplicates. The sort
// sits outside the union so that it orders both selections together.
QString sqlDuplicatas() {
    return QStringLiteral("SELECT D.* FROM (") +
           selecaoDuplicatas("N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA", "T.VALOR") +
           QStringLiteral("\n UNION ALL") +
           selecaoDuplicatas("N.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO AND R.SEQUENCIAL_NOTA_SAIDA IS NULL",
                             "N.VALOR_TOTAL") +
           QStringLiteral(") D\n ORDER BY D.SACADO, D.NUMERO_FATURA, D.DATA_VENCIMENTO");
}

constexpr qreal kMargem = 6.35;
// One band holds both copies of one title. On a page 297 mm high the two margins leave 284.3 mm,
// so the band fits once and a second title can't share the page.
constexpr qreal kAlturaDetalhe = 278.9;
// The lowest item of a copy starts at 130.4 mm, so the second copy begins clear of the first, and
// its own lowest item, at 270.6 mm, is still inside the band. Adding to the foot of a copy must
// respect both limits.
constexpr qreal kSegundaVia = 140.2;
const QString kMascaraValor = QStringLiteral("#,0.00;-#,0.00");
const QString kMascaraData = QStringLiteral("dd/mm/yyyy");

// The layout is built once, in the constructor; for each title only the logo and the amount in
// words are set by hand, the other data being bound to columns by name. The dataset is held by
// reference and must outlive the report.
class DuplicataPadrao : public report::Report {
public:
    explicit DuplicataPadrao(db::DataSet& duplicatas)
        : m_duplicatas(duplicatas) {
        Name = QStringLiteral("ppRpDuplicata");
        Title = QStringLiteral("Duplicata");
        Font = report::DefaultFont();
        Font.setPointSizeF(10);
        DataSet = &duplicatas;
        Page.Margins = QMarginsF(kMargem, kMargem, kMargem, kMargem);
        report::Band& detalhe = AddBand(report::BandKind::Detail, kAlturaDetalhe, QStringLiteral("Detalhe"));
        via(detalhe, 0, QStringLiteral("1ª Via"));
        via(detalhe, kSegundaVia, QStringLiteral("2ª Via"));
        // The handler captures this, so the report must stay at the same address once built;
        // CriaDuplicataPadrao creates it on the heap. The Boolean argument is left as it came.
        detalhe.BeforePrint += [this](report::Band&, bool&) {
            preencheLinha();
        };
    }

private:
    // Returns the label itself, so that a caller can go on to set alignment, wrapping or height.
    static report::Label& texto(report::Band& b, qreal x, qreal y, qreal largura, const QString& caption,
                                qreal pontos = 10, bool negrito = false) {
        return report::AddLabel(b, x, y, largura, caption, pontos, negrito);
    }
    // The name must be a column alias of the query above; renaming an alias there means changing
    // it here too.
    static report::DBText& campo(report::Band& b, qreal x, qreal y, qreal largura, const char* nome,
                                 qreal pontos = 10, bool negrito = false, const QString& mascara = {}) {
        return report::AddDBText(b, x, y, largura, QString::fromUtf8(nome), pontos, negrito, mascara);
    }
    // Restyles a field after it was added, so the size and weight given here replace those that
    // campo set. The serif style hint lets Qt pick another serif face where the named one is not
    // installed.
    static void emissor(report::TextPrintable& t, qreal pontos, bool negrito) {
        t.Font.setFamily(QStringLiteral("DejaVu Serif"));
        t.Font.setStyleHint(QFont::Serif);
        t.Font.setPointSizeF(pontos);
        t.Font.setBold(negrito);
        t.Font.setItalic(true);
        t.Alignment = Qt::AlignHCenter | Qt::AlignTop;
    }
    static void caixa(report::Band& b, qreal x, qreal y, qreal largura, qreal altura) {
        auto& s = b.Add<report::Shape>();
        s.Kind = report::ShapeKind::Rectangle;
        s.SetBounds(x, y, largura, altura);
    }
    static void linha(report::Band& b, qreal x, qreal y, qreal largura) {
        auto& s = b.Add<report::Shape>();
        s.Kind = report::ShapeKind::HorizontalLine;
        s.SetBounds(x, y, largura, 0.5);
    }
    // A label right-aligned before its value, which starts at 31 mm (the labels' widest text in
    // the report's font needs that room).
    void rotulado(report::Band& b, qreal y, const QString& rotulo, const char* nome, qreal largura) {
        // The label ends at 29.8 mm, which leaves 1.2 mm before the value. The width parameter
        // applies to the value alone: 164 ends it at 195 mm, inside the frame's right edge at
        // 196.8 mm.
        texto(b, 1.0, y, 28.8, rotulo).Alignment = Qt::AlignRight | Qt::AlignTop;
        campo(b, 31.0, y, largura, nome, 10, true);
    }

    // Draws one whole copy with its top at y0. Every vertical position must include y0, or the
    // item would land on the first copy in both calls: the due date, for example, is at 45.5 mm
    // and at 185.7 mm.
    void via(report::Band& b, qreal y0, const QString& numeroVia) {
        // The issuer.
        auto& logo = b.Add<report::Image>();
        logo.SetBounds(2.1, y0 + 3.2, 51.9, 28.0);
        // The logo is scaled into its area without distortion and centred there: a square one
        // prints 28 mm by 28 mm, with 11.95 mm free on either side.
        logo.Stretch = logo.KeepAspect = logo.Center = true;
        // The picture differs by title, so only the element's address is kept here, for
        // preencheLinha to fill before each print.
        m_logos.push_back(&logo);
        emissor(campo(b, 61.4, y0 + 3.4, 129.9, "EMPRESA"), 12, true);
        emissor(campo(b, 61.4, y0 + 10.1, 129.9, "ENDERECO_EMPRESA"), 10, false);
        emissor(campo(b, 61.4, y0 + 15.1, 129.9, "CIDADE_FONE_EMPRESA"), 10, false);
        emissor(campo(b, 61.4, y0 + 19.6, 129.9, "CNPJ_INSC_EMPRESA"), 10, false);
        caixa(b, 0.5, y0 + 1.5, 196.3, 30.8);
        texto(b, 61.4, y0 + 27.0, 36, QStringLiteral("DATA DE EMISSÃO:"), 10, true);
        campo(b, 96.3, y0 + 26.6, 30, "DATA_EMISSAO", 12, true, kMascaraData).Alignment =
            Qt::AlignRight | Qt::AlignTop;

        // Invoice, duplicate, due date and the bank's box.
        caixa(b, 0.5, y0 + 33.3, 45.0, 18.5);
        // Each box starts where the one before it ends (45.5, 90.5, 134.5), and the last ends at
        // 196.8 mm, level with the full-width frames. Changing one width means moving the boxes to
        // its right.
        caixa(b, 45.5, y0 + 33.3, 45.0, 18.5);
        caixa(b, 90.5, y0 + 33.3, 44.0, 18.5);
        caixa(b, 134.5, y0 + 33.3, 62.3, 18.5);
        // Underlines the headings of the first three boxes and stops at 134.5 mm, leaving the
        // bank's box undivided.
        linha(b, 0.5, y0 + 38.9, 134.0);
        texto(b, 14.3, y0 + 34.1, 30, QStringLiteral("F A T U R A"), 10, true);
        texto(b, 54.5, y0 + 34.1, 34, QStringLiteral("D U P L I C A T A"), 10, true);
        texto(b, 98.7, y0 + 34.8, 34, QStringLiteral("VENCIMENTO"), 10, true);
        texto(b, 136.3, y0 + 35.5, 59, QStringLiteral("Para uso da Instituição Financeira"));
        texto(b, 1.6, y0 + 39.7, 22, QStringLiteral("Valor R$"));
        texto(b, 24.3, y0 + 39.7, 21, QStringLiteral("Número"));
        texto(b, 46.8, y0 + 39.7, 22, QStringLiteral("Valor R$"));
        texto(b, 69.3, y0 + 39.7, 21, QStringLiteral("N° Ordem"));
        campo(b, 1.6, y0 + 45.8, 22, "VALOR_FATURA", 10, false, kMascaraValor);
        campo(b, 24.3, y0 + 45.8, 21, "NUMERO_FATURA");
        campo(b, 46.8, y0 + 45.8, 22, "VALOR_DUPLICATA", 10, false, kMascaraValor);
        campo(b, 69.3, y0 + 45.8, 21, "NUMERO_DUPLICATA");
        campo(b, 92.1, y0 + 45.5, 41, "DATA_VENCIMENTO", 11, true, kMascaraData).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;

        // The discount.
        texto(b, 1.9, y0 + 53.7, 21.5, QStringLiteral("Desconto de"));
        // The surrounding words are fixed labels, so they print even for a title without a
        // discount, with whatever the two fields show.
        campo(b, 24.5, y0 + 53.7, 53, "DESCONTO", 10, false, kMascaraValor);
        texto(b, 78.3, y0 + 53.7, 6.3, QStringLiteral("até"));
        campo(b, 85.0, y0 + 53.7, 30, "DATA_DESCONTO", 10, false, kMascaraData);

        // The payer.
        caixa(b, 0.5, y0 + 58.6, 196.3, 25.4);
        rotulado(b, y0 + 59.8, QStringLiteral("Nome Sacado:"), "SACADO", 164);
        rotulado(b, y0 + 64.6, QStringLiteral("Endereço:"), "ENDERECO", 164);
        // Narrower than the other payer lines: the value ends at 117 mm, just before the state's
        // label at 118 mm.
        rotulado(b, y0 + 69.3, QStringLiteral("Município:"), "CIDADE", 86);
        texto(b, 118, y0 + 69.3, 16, QStringLiteral("Estado:")).Alignment = Qt::AlignRight | Qt::AlignTop;
        campo(b, 135, y0 + 69.3, 10, "UF", 10, true);
        texto(b, 146, y0 + 69.3, 10, QStringLiteral("Cep:")).Alignment = Qt::AlignRight | Qt::AlignTop;
        campo(b, 157, y0 + 69.3, 39, "CEP", 10, true);
        // The place of payment is the payer's city, the same column as the municipality above.
        rotulado(b, y0 + 74.1, QStringLiteral("Praça Pagto.:"), "CIDADE", 164);
        rotulado(b, y0 + 78.8, QStringLiteral("Insc. CNPJ N°:"), "CNPJ", 60);
        texto(b, 90, y0 + 78.8, 28, QStringLiteral("Inscr. Est. N°:")).Alignment =
            Qt::AlignRight | Qt::AlignTop;
        campo(b, 119.5, y0 + 78.8, 76, "INSCRICAO_ESTADUAL", 10, true);

        // The amount in words.
        caixa(b, 0.5, y0 + 84.0, 196.3, 11.5);
        // Drawn over the left end of the wider box, it sets the caption's cell apart from the
        // amount.
        caixa(b, 0.5, y0 + 84.0, 35.0, 11.5);
        texto(b, 6.6, y0 + 85.2, 28, QStringLiteral("VALOR POR"), 10, true);
        texto(b, 9.0, y0 + 90.0, 26, QStringLiteral("EXTENSO"), 10, true);
        auto& extenso = texto(b, 36.5, y0 + 85.2, 157.7, {});
        // Set again to give the label a height, which texto doesn't take; the amount then has 9.5
        // mm to wrap in and to be centred in vertically.
        extenso.SetBounds(36.5, y0 + 85.2, 157.7, 9.5);
        extenso.WordWrap = true;
        extenso.Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        m_extensos.push_back(&extenso);

        // Acceptance.
        auto& mensagem = campo(b, 1.6, y0 + 97.1, 193.9, "MENSAGEM");
        // The acceptance text includes the company's name and so varies in length. Its 10 mm end
        // at 107.1 mm, above the date line at 108.3 mm.
        mensagem.SetBounds(1.6, y0 + 97.1, 193.9, 10);
        mensagem.WordWrap = true;
        texto(b, 4.0, y0 + 108.3, 80, QStringLiteral("Em ______/_______/_______"));
        texto(b, 20.0, y0 + 113.5, 40, QStringLiteral("Data do Aceite"), 8);
        linha(b, 110.1, y0 + 112.6, 80);
        texto(b, 110.1, y0 + 113.5, 80, QStringLiteral("Assinatura do Sacado"), 8).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;

        // The issuer again, its signature and the copy's number.
        campo(b, 2.1, y0 + 118.8, 193.1, "EMPRESA", 12, true).Alignment = Qt::AlignHCenter | Qt::AlignTop;
        linha(b, 58.7, y0 + 129.0, 80);
        texto(b, 58.7, y0 + 129.9, 80, QStringLiteral("Assinatura do emitente"), 8).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        texto(b, 186.0, y0 + 130.4, 10.5, numeroVia, 6, true).Alignment = Qt::AlignRight | Qt::AlignTop;
    }

    // The logo and the amount in words of the title being printed.
    void preencheLinha() {
        // Decoded once and given to both copies. Empty or unreadable bytes give a null image, and
        // assigning that too keeps the previous title's logo from staying on this one.
        const QImage logo =
            QImage::fromData(m_duplicatas.FieldByName(QStringLiteral("LOGOTIPO")).Value().toByteArray());
        for (report::Image* i : m_logos)
            i->Picture = logo;
        text::TExtenso extenso;
        // Takes the same column as the printed figure, so words and figure agree whichever
        // selection the row came from. It is read as an exact decimal, so no cents are lost to
        // binary rounding.
        extenso.Value = m_duplicatas.FieldByName(QStringLiteral("VALOR_DUPLICATA")).AsBCD();
        const QString emPalavras = QStringLiteral("**") + extenso.Text() + QStringLiteral("**");
        for (report::Label* l : m_extensos)
            l->Caption = emPalavras;
    }

    db::DataSet& m_duplicatas;
    // Both lists get one entry per call of via. They point at elements added to the band and don't
    // own them, so those elements must not be removed while the report lives.
    std::vector<report::Image*> m_logos;
    std::vector<report::Label*> m_extensos;
};

} // namespace

// Hands the caller an open query, which may have no rows. The key is set before opening because
// the text names :CHAVE in both selections.
std::unique_ptr<db::Query> AbreDuplicatas() {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_Duplicata"));
    q->SQL().SetText(sqlDuplicatas());
    q->ParamByName(QStringLiteral("CHAVE")).SetValue(kClausulaDuplicatas);
    q->Open();
    return q;
}

// The report keeps a reference to the dataset, so the caller must hold the dataset for as long as
// the report exists.
std::unique_ptr<report::Report> CriaDuplicataPadrao(db::DataSet& duplicatas) {
    return std::make_unique<DuplicataPadrao>(duplicatas);
}

// The result tells whether this layout is the configured one, not whether anything was shown: with
// the setting on PADRAO it is true even when no title was found. Case and outer spaces in the
// setting don't matter, so " padrao " counts too.
bool MostraDuplicataPadrao() {
    if (xelpa::BuscaConfig(QStringLiteral("IMPRIME_DUPLICATA")).toString().trimmed().toUpper() !=
        QLatin1String("PADRAO"))
        return false;
    auto duplicatas = AbreDuplicatas();
    if (!duplicatas->IsEmpty()) {
        // Declared inside the block so that the report is destroyed before the query it refers to
        // is closed.
        auto relatorio = CriaDuplicataPadrao(*duplicatas);
        xelpa::Preview(*relatorio);
    }
    duplicatas->Close();
    return true;
}

} // namespace boleto
