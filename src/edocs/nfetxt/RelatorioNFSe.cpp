// The service-invoice conference report's queries and layout, positions in millimetres from the
// band's top left (A4 portrait, margins 6.35 mm, bands 197.3 mm wide). Boxes are laid out from
// tables: a small caption above the value, numbers and dates with their masks.

#include "edocs/nfetxt/RelatorioNFSe.h"

#include "edocs/nfetxt/ConferenciaQuadros.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"

#include <initializer_list>

namespace edocs {

// Its own names: the unity build puts this source beside the conference DANFE's.
namespace relatorio_nfse {
namespace {

// The invoices with the texts the report prints. The values are the items' own: the services'
// total, and the ISS, PIS and COFINS of each item to the cent, as the RPS states them.
constexpr const char* kSqlDocumentos = R"(
SELECT V.ID_NOTA ID_NOTA_FISCAL, V.NUMERO_DOCUMENTO, V.SERIE, V.SITUACAO,
       XELPA_NFE.DESCRICAO_SITUACAO(V.SITUACAO) DESCRICAO_SITUACAO,
       N.DATA_EMISSAO,
       V.XNOME_C03 RAZAO_EMITENTE,
       CONCAT_WS(', ', V.XLGR_C06, V.NRO_C07, V.XBAIRRO_C09) ENDERECO_EMITENTE,
       CONCAT_WS(' - ', REGEXP_REPLACE(V.CEP_C13, '^(\d{5})(\d{3})$', '\1-\2'), V.XMUN_C11, V.UF_C12) MUNICIPIO_EMITENTE,
       XELPA.FORMATA_CNPJ(V.CNPJ_EMIT) CNPJ_EMITENTE,
       EM.INSCRICAO_MUNICIPAL INSCRICAO_MUNICIPAL_EMITENTE,
       V.XNOME_E04 TOMADOR,
       XELPA.FORMATA_CNPJ(COALESCE(V.CNPJ_E02, V.CPF_E03)) CNPJ_CPF_TOMADOR,
       DE.INSCRICAO_MUNICIPAL INSCRICAO_MUNICIPAL_TOMADOR,
       CONCAT_WS(', ', V.XLGR_E06, V.NRO_E07) ENDERECO_TOMADOR,
       V.XBAIRRO_E09 BAIRRO_TOMADOR,
       REGEXP_REPLACE(V.CEP_E13, '^(\d{5})(\d{3})$', '\1-\2') CEP_TOMADOR,
       V.XMUN_E11 MUNICIPIO_TOMADOR, V.UF_E12 UF_TOMADOR, DE.FONE FONE_TOMADOR,
       S.CODIGO_ATIVIDADE_SERVICO,
       NULLIF(CONCAT_WS(' ', S.OBSERVACOES_CORPO, V.INFCPL_Z03), '') OBSERVACOES,
       T.VALOR_SERVICOS, T.VALOR_ISS, T.VALOR_PIS, T.VALOR_COFINS, N.VALOR_TOTAL VALOR_NOTA
  FROM XELPA_NFE.VW_NFE2 V
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = V.ID_NOTA
  JOIN XELPA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN XELPA_VEN.ENTIDADE DE ON DE.ID_ENTIDADE = N.ID_ENTIDADE_DEST
  LEFT JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
 CROSS JOIN LATERAL (
   SELECT COALESCE(SUM(I.VALOR_PRODUTO), 0) VALOR_SERVICOS,
          COALESCE(SUM(ROUND(I.VALOR_PRODUTO * COALESCE(I.ALIQUOTA_ISSQN_NFE, 0) / 100, 2)), 0) VALOR_ISS,
          COALESCE(SUM(ROUND(COALESCE(I.BASE_PIS, 0) * COALESCE(I.ALIQUOTA_PIS, 0) / 100, 2)), 0) VALOR_PIS,
          COALESCE(SUM(ROUND(COALESCE(I.BASE_COFINS, 0) * COALESCE(I.ALIQUOTA_COFINS, 0) / 100, 2)), 0)
            VALOR_COFINS
     FROM XELPA_NFE.ITEM_NOTA I
    WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) T
 WHERE V.ID_NOTA IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = :CHAVE)
 ORDER BY V.ID_NOTA)";

// The services of one invoice, bound by NOTA. The ISS of each line is rounded to the cent on its
// own: a total of 150.55 at 5 % is 7.5275 and prints as 7.53. A null rate counts as zero in the
// amount, while the rate column itself stays null. The item id breaks ties between equal item
// numbers, so the order is stable.
constexpr const char* kSqlItens = R"(
SELECT V.DESCRICAO, V.QUANTIDADE, I.VALOR_UNITARIO, V.VALOR_TOTAL, I.ALIQUOTA_ISSQN_NFE ALIQUOTA_ISS,
       ROUND(V.VALOR_TOTAL * COALESCE(I.ALIQUOTA_ISSQN_NFE, 0) / 100, 2) VALOR_ISS
  FROM XELPA_NFE.VW_ITEM_NFE2 V
  JOIN XELPA_NFE.ITEM_NOTA I ON I.ID_ITEM_NOTA = V.ID_ITEM_NOTA
 WHERE V.ID_NOTA_FISCAL = :NOTA
 ORDER BY V.NUMERO_ITEM, V.ID_ITEM_NOTA)";

// The instalments of one invoice, earliest due date first and by number within a date. VDUP is
// cast to NUMERIC so that the money mask has a number to format.
constexpr const char* kSqlFatura = R"(
SELECT F.NDUP, F.VDUP::NUMERIC VDUP, F.DATA_VENCIMENTO
  FROM XELPA_NFE.VW_FATURA2 F
 WHERE F.ID_NOTA_FISCAL = :NOTA
 ORDER BY F.DATA_VENCIMENTO, F.NDUP)";

using conferencia::kMargem;
using conferencia::kLargura;
// The height in millimetres of every box drawn by linhaDeQuadros. Rows that must touch are placed
// this far apart (4, 11 and 18 in cabecalhoDocumento), so a change here means moving those
// positions too.
constexpr qreal kCaixa = 7;

// The kind of a printed value. It decides two things together: the display mask (formato) and
// whether the text goes to the right (numerica). A new kind has to be added to both.
enum class Mascara { Texto, Valor, Quantidade, Aliquota, Data };

// The part after the semicolon is the form for negative numbers, with the minus in front.
// Quantidade shows at least two decimals and at most four: 1.5 prints with two, 1.2345 with all
// four.
QString formato(Mascara m) {
    switch (m) {
    case Mascara::Valor:
        return QStringLiteral("#,0.00;-#,0.00");
    case Mascara::Quantidade:
        return QStringLiteral("#,0.00##;-#,0.00##");
    case Mascara::Aliquota:
        return QStringLiteral("0.00");
    case Mascara::Data:
        return QStringLiteral("dd/mm/yyyy");
    case Mascara::Texto:
        break;
    }
    // Text has no mask.
    return {};
}

bool numerica(Mascara m) {
    return m == Mascara::Valor || m == Mascara::Quantidade || m == Mascara::Aliquota;
}

// A value of the current row at a place, numbers to the right.
report::DBText& valor(report::Band& b, qreal x, qreal y, qreal largura, const char* campo, Mascara m,
                      qreal pontos = 7.5) {
    auto& t = report::AddDBText(b, x, y, largura, QString::fromLatin1(campo), pontos, false, formato(m));
    if (numerica(m))
        t.Alignment = Qt::AlignRight | Qt::AlignTop;
    // The reference lets the caller go on changing the field, as rodapeDocumento does for the
    // observations.
    return t;
}

using conferencia::Caixa;

// A box of a row of boxes: caption above its value.
struct Quadro {
    qreal x;
    qreal largura;
    const char* legenda;
    const char* campo;
    Mascara mascara = Mascara::Texto;
};

// Draws one row of boxes at height y. Caption and value are inset 0.8 mm on both sides, so a box
// of 120 mm leaves 118.4 mm of text; the caption starts 0.5 mm and the value 3.2 mm below the top
// edge. The boxes are not spaced here: neighbours share an edge only because each x in the table
// equals the previous x plus its width.
void linhaDeQuadros(report::Band& b, qreal y, std::initializer_list<Quadro> quadros) {
    for (const Quadro& q : quadros) {
        Caixa(b, q.x, y, q.largura, kCaixa);
        // Captions carry accents and are read as UTF-8; the field names are plain column aliases,
        // for which Latin-1 is enough.
        report::AddLabel(b, q.x + 0.8, y + 0.5, q.largura - 1.6, QString::fromUtf8(q.legenda), 5.5);
        valor(b, q.x + 0.8, y + 3.2, q.largura - 1.6, q.campo, q.mascara);
    }
}

void secao(report::Band& b, qreal y, const char* titulo) {
    conferencia::Titulo(b, y, QString::fromUtf8(titulo));
}

// The services' columns: caption, field, mask.
struct Coluna {
    qreal x;
    qreal largura;
    const char* legenda;
    const char* campo;
    Mascara mascara;
};

// Used twice, for the captions in the group header and for the values in the services band, so
// both stay aligned when a column moves. The last column ends at 181 + 15.5 = 196.5 mm, inside the
// 197.3 mm of the band.
constexpr Coluna kColunas[] = {
    {0.8, 94, "Descrição do Serviço", "DESCRICAO", Mascara::Texto},
    {96, 18, "Quantidade", "QUANTIDADE", Mascara::Quantidade},
    {116, 22, "Valor Unitário", "VALOR_UNITARIO", Mascara::Valor},
    {140, 22, "Valor Total", "VALOR_TOTAL", Mascara::Valor},
    {165, 14, "Alíq. ISS (%)", "ALIQUOTA_ISS", Mascara::Aliquota},
    {181, 15.5, "Valor do ISS", "VALOR_ISS", Mascara::Valor},
};

// Prints a master dataset of invoices with two dependent queries. The invoice rows drive the
// detail band and a group on ID_NOTA_FISCAL; the group header reopens the instalments and the
// detail band reopens the services, each for the invoice on the current row, before the two
// sub-detail bands walk them. The handlers capture this, so the object must stay at one address.
class RelatorioNFSe : public report::Report {
public:
    explicit RelatorioNFSe(db::DataSet& documentos)
        : m_documentos(documentos) {
        Name = QStringLiteral("RelatorioNFSe");
        Title = QStringLiteral("NFS-e de conferência");
        Font = report::DefaultFont();
        Font.setPointSizeF(7);
        DataSet = &documentos;
        // With no invoice selected there is no page at all, not an empty form.
        PrintIfEmpty = false;
        Page.Margins = QMarginsF(kMargem, kMargem, kMargem, kMargem);
        m_itens.setObjectName(QStringLiteral("Q_DanfeConferenciaItem"));
        // Only the text is set here. NOTA has no value until reabre binds it, so neither query is
        // opened in the constructor.
        m_itens.SQL().SetText(QString::fromUtf8(kSqlItens));
        m_fatura.setObjectName(QStringLiteral("Q_DanfeConferenciaFatura"));
        m_fatura.SQL().SetText(QString::fromUtf8(kSqlFatura));

        // This call also sets m_logo, which the BeforePrint handler below dereferences.
        cabecalhoPagina(AddBand(report::BandKind::PageHeader, 32, QStringLiteral("ppHeaderBand9")));
        // A change of ID_NOTA_FISCAL closes one document and starts the next. kSqlDocumentos
        // orders by that id, which keeps the rows of a document together.
        report::Group& documento = AddGroup(QStringLiteral("ppGroup9"), QStringLiteral("ID_NOTA_FISCAL"));
        report::Band& tomador = documento.AddHeader(37, QStringLiteral("ppGroupHeaderBand9"));
        tomador.ForceNewPage = true;
        cabecalhoDocumento(tomador);
        tomador.BeforePrint += [this](report::Band&, bool&) {
            reabre(m_fatura);
        };
        // The band is 0.1 mm high and has no fields. It exists for its event, which reopens the
        // services for each invoice row.
        report::Band& detalhe = AddBand(report::BandKind::Detail, 0.1, QStringLiteral("ppDetailBand19"));
        detalhe.BeforePrint += [this](report::Band&, bool&) {
            reabre(m_itens);
        };
        report::Band& servico =
            AddBand(report::BandKind::SubDetail, 3.6, QStringLiteral("ppDetailBandServico"));
        // The band repeats for the rows of m_itens, not for those of the report's own dataset.
        servico.DataSet = &m_itens;
        for (const Coluna& c : kColunas)
            valor(servico, c.x, 0.3, c.largura, c.campo, c.mascara, 6.5);
        // Added after the services band, which puts the instalments below the services.
        parcelas(AddBand(report::BandKind::SubDetail, 4.2, QStringLiteral("ppDetailBandFatura")));
        rodapeDocumento(documento.AddFooter(42, QStringLiteral("ppGroupFooterBand9")));
        BeforePrint += [this](report::Report&) {
            RelatorioNFSeBeforePrint();
        };
    }

    // The company logo, loaded once per report object; a failure leaves the report without it.
    void RelatorioNFSeBeforePrint() {
        if (!m_logo->Enabled)
            return;
        try {
            conferencia::CarregaLogotipo(*m_logo);
        } catch (const std::exception&) {
        }
    }

private:
    // Two boxes side by side: the issuer from 0 to 128 mm, and the document from 129 to 129 + 68.3
    // = 197.3 mm, the band's right edge. The fields come from the current invoice row, so the
    // issuer can differ from one document to the next.
    void cabecalhoPagina(report::Band& b) {
        Caixa(b, 0, 0, 128, 30);
        m_logo = &conferencia::Logotipo(b, QStringLiteral("ppImage5"), 1.5, 1.5, 28, 27);
        report::AddDBText(b, 32, 2, 94, QStringLiteral("RAZAO_EMITENTE"), 10, true);
        report::AddDBText(b, 32, 8, 94, QStringLiteral("ENDERECO_EMITENTE"), 7.5);
        report::AddDBText(b, 32, 12, 94, QStringLiteral("MUNICIPIO_EMITENTE"), 7.5);
        report::AddLabel(b, 32, 17, 10, QStringLiteral("CNPJ:"), 7.5);
        report::AddDBText(b, 42, 17, 60, QStringLiteral("CNPJ_EMITENTE"), 7.5);
        report::AddLabel(b, 32, 21.5, 30, QStringLiteral("Inscrição Municipal:"), 7.5);
        report::AddDBText(b, 62, 21.5, 60, QStringLiteral("INSCRICAO_MUNICIPAL_EMITENTE"), 7.5);

        Caixa(b, 129, 0, 68.3, 30);
        // Centres a line in the right box: the label starts 1 mm inside the box at 130 and is 2 mm
        // narrower, so both share the middle at 163.15 mm.
        const auto centro = [&b](qreal y, const QString& texto, qreal pontos, bool negrito) {
            report::AddLabel(b, 130, y, 66.3, texto, pontos, negrito).Alignment =
                Qt::AlignHCenter | Qt::AlignTop;
        };
        centro(1.5, QStringLiteral("NFS-e"), 12, true);
        centro(7.5, QStringLiteral("Conferência da Nota Fiscal de Serviço Eletrônica"), 6.5, false);
        report::AddLabel(b, 131, 12, 16, QStringLiteral("RPS Nº"), 8, true);
        report::AddDBText(b, 147, 12, 22, QStringLiteral("NUMERO_DOCUMENTO"), 8, true);
        report::AddLabel(b, 170, 12, 10, QStringLiteral("Série:"), 8, true);
        report::AddDBText(b, 180, 12, 16, QStringLiteral("SERIE"), 8, true);
        report::AddLabel(b, 131, 17.5, 16, QStringLiteral("Emissão:"), 7.5);
        // Goes through valor rather than AddDBText to get the date mask.
        valor(b, 147, 17.5, 30, "DATA_EMISSAO", Mascara::Data);
        report::AddLabel(b, 131, 22.5, 16, QStringLiteral("Situação:"), 7.5);
        valor(b, 147, 22.5, 49, "DESCRICAO_SITUACAO", Mascara::Texto);
    }

    // The heights are fixed by hand: box rows at 4, 11 and 18 end at 25, the next title stands at
    // 26.5, and the caption box runs from 30 to 36.5 in a band of 37. A further row of boxes needs
    // everything below it moved and the band's height raised in the constructor.
    static void cabecalhoDocumento(report::Band& b) {
        secao(b, 1, "Tomador do Serviço");
        linhaDeQuadros(b, 4,
                       {{0, 120, "Nome/Razão Social", "TOMADOR"},
                        {120, 45, "CNPJ/CPF", "CNPJ_CPF_TOMADOR"},
                        {165, 32.3, "Inscrição Municipal", "INSCRICAO_MUNICIPAL_TOMADOR"}});
        linhaDeQuadros(b, 11,
                       {{0, 95, "Endereço", "ENDERECO_TOMADOR"},
                        {95, 45, "Bairro/Distrito", "BAIRRO_TOMADOR"},
                        {140, 25, "CEP", "CEP_TOMADOR"},
                        {165, 32.3, "Fone/Fax", "FONE_TOMADOR"}});
        linhaDeQuadros(b, 18,
                       {{0, 120, "Município", "MUNICIPIO_TOMADOR"},
                        {120, 12, "UF", "UF_TOMADOR"},
                        {132, 65.3, "Código da Atividade", "CODIGO_ATIVIDADE_SERVICO"}});
        secao(b, 26.5, "Discriminação dos Serviços");
        Caixa(b, 0, 30, kLargura, 6.5);
        // The captions follow the alignment of their values, so a number's caption stands over its
        // right edge.
        for (const Coluna& c : kColunas)
            report::AddLabel(b, c.x, 32, c.largura, QString::fromUtf8(c.legenda), 5.5).Alignment =
                (numerica(c.mascara) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    }

    // One line per instalment, under the services.
    void parcelas(report::Band& b) {
        // One line for each row of m_fatura. The captions are labels of the same band, so they
        // repeat on every line.
        b.DataSet = &m_fatura;
        report::AddLabel(b, 0.8, 0.6, 14, QStringLiteral("Parcela"), 6.5, true);
        valor(b, 14, 0.6, 12, "NDUP", Mascara::Texto, 6.5);
        report::AddLabel(b, 30, 0.6, 18, QStringLiteral("Vencimento"), 6.5, true);
        valor(b, 48, 0.6, 20, "DATA_VENCIMENTO", Mascara::Data, 6.5);
        report::AddLabel(b, 72, 0.6, 10, QStringLiteral("Valor"), 6.5, true);
        valor(b, 82, 0.6, 18, "VDUP", Mascara::Valor, 6.5);
    }

    // The totals come ready from the invoice row (kSqlDocumentos); nothing is summed while
    // printing.
    static void rodapeDocumento(report::Band& b) {
        secao(b, 2, "Valores");
        // Five equal boxes across the band, 197.3 / 5 = 39.46 mm each.
        const qreal l = kLargura / 5;
        linhaDeQuadros(b, 5,
                       {{0, l, "Valor dos Serviços", "VALOR_SERVICOS", Mascara::Valor},
                        {l, l, "Valor do ISS", "VALOR_ISS", Mascara::Valor},
                        {2 * l, l, "Valor do PIS", "VALOR_PIS", Mascara::Valor},
                        {3 * l, l, "Valor da COFINS", "VALOR_COFINS", Mascara::Valor},
                        {4 * l, l, "Valor Total da Nota", "VALOR_NOTA", Mascara::Valor}});
        secao(b, 14, "Observações");
        Caixa(b, 0, 17, kLargura, 24);
        auto& observacoes = valor(b, 1, 18, kLargura - 2, "OBSERVACOES", Mascara::Texto, 6.5);
        // AddDBText takes no height here, so the bounds are set again to 22 mm: the text runs from
        // 18 to 40, 1 mm inside the box that ends at 41. Word wrap then uses that height for
        // several lines.
        observacoes.SetBounds(1, 18, kLargura - 2, 22);
        observacoes.WordWrap = true;
    }

    // Runs a dependent query again for the invoice the master dataset stands on, so it must be
    // called while that dataset is on the row being printed. The query is closed first so that the
    // new NOTA takes effect when it opens.
    void reabre(db::Query& q) {
        q.Close();
        q.ParamByName(QStringLiteral("NOTA"))
            .SetValue(m_documentos.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).Value());
        q.Open();
    }

    // Not owned: every reabre reads the current id through it.
    db::DataSet& m_documentos;
    db::Query m_itens;
    db::Query m_fatura;
    // Points to the image created in the page header band, set once by cabecalhoPagina.
    report::Image* m_logo = nullptr;
};

} // namespace
} // namespace relatorio_nfse

// The ids must already be stored in XELPA.CLAUSULA_IN under this key; a key without rows gives an
// open, empty query. The caller owns the query and has to keep it while a report reads from it.
std::unique_ptr<db::Query> AbreConferenciaNFSe(int chave) {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_DanfeConferenciaNFSe"));
    q->SQL().SetText(QString::fromUtf8(relatorio_nfse::kSqlDocumentos));
    q->ParamByName(QStringLiteral("CHAVE")).SetValue(chave);
    q->Open();
    return q;
}

// The dataset must offer the column aliases of kSqlDocumentos, since the bands find their fields
// by those names.
std::unique_ptr<report::Report> CriaRelatorioNFSe(db::DataSet& documentos) {
    return std::make_unique<relatorio_nfse::RelatorioNFSe>(documentos);
}

} // namespace edocs
