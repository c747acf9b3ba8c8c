// The conference DANFE's queries and layout, drawn with the console reports' pieces.

#include "edocs/nfetxt/DanfeConferencia.h"

#include "edocs/nfetxt/ConferenciaQuadros.h"

#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"

#include <tuple>
#include <vector>

namespace edocs {

using namespace conferencia;

namespace {

// The documents, with the texts the system formats for the report and the layout's values as
// numbers.
constexpr const char* kSqlDocumentos = R"(
SELECT V.*,
       V.ID_NOTA ID_NOTA_FISCAL,
       CASE WHEN V.TIPO_DOCUMENTO = 0 THEN 2 ELSE 1 END TIPO_NOTA,
       LPAD(V.ID_NOTA::TEXT, 8, '0') NOTA_SAIDA,
       'FONE: ' || V.FONE_EMIT FONE_EMITENTE,
       XELPA.FORMATA_CNPJ(V.CNPJ_EMIT) CNPJ_EMITENTE,
       XELPA.FORMATA_CNPJ(COALESCE(V.CNPJ_X04, V.CPF_X05)) CPF_CNPJ_TRANSPORTADORA,
       XELPA.FORMATA_CNPJ(COALESCE(V.CNPJ_E02, V.CPF_E03)) CNPJ_CPF_DESTINATARIO,
       CONCAT_WS(' - ', V.CEP_C13, V.XMUN_C11, V.UF_C12) ENDERECO_MUNICIPIO,
       CONCAT_WS(', ', V.XLGR_C06, V.NRO_C07, V.XBAIRRO_C09) ENDERECO_REMETENTE,
       V.XLGR_E06 || ',' || V.NRO_E07 ENDERECO_DESTINATARIO,
       TO_CHAR(LOCALTIMESTAMP, 'HH24:MI') HORA_SAIDA,
       CASE TRIM(V.FORMA_PAGAMENTO) WHEN '0' THEN 'PAGAMENTO A VISTA' WHEN '1' THEN 'PAGAMENTO A PRAZO'
                                    WHEN '2' THEN 'OUTROS' END DESCRICAO_FATURAMENTO,
       TO_DATE(SUBSTR(COALESCE(V.DEMI_B09, V.DHEMI_B09), 1, 10), 'YYYY-MM-DD') DATA_EMISSAO_NOTA,
       TO_DATE(SUBSTR(COALESCE(V.DSAIENT_B10, V.DHSAIENT_B10), 1, 10), 'YYYY-MM-DD') DATA_SAIDA_ENTRADA_NOTA,
       CASE V.MODFRETE_X02 WHEN '0' THEN '1' WHEN '1' THEN '2' ELSE V.MODFRETE_X02 END MODALIDADE_FRETES,
       V.VBC_W03::NUMERIC BASE_ICMS, V.VICMS_W04::NUMERIC VALOR_ICMS, V.VBCST_W05::NUMERIC BASE_ICMS_ST,
       V.VST_W06::NUMERIC VALOR_ICMS_ST, V.VPROD_W07::NUMERIC VALOR_PRODUTOS, V.VFRETE_W08::NUMERIC VALOR_FRETE,
       V.VSEG_W09::NUMERIC VALOR_SEGURO, V.VDESC_W10::NUMERIC VALOR_DESCONTO,
       V.VOUTRO_W15::NUMERIC OUTRAS_DESPESAS, V.VIPI_W12::NUMERIC VALOR_IPI, V.VNF_W16::NUMERIC VALOR_NOTA,
       V.PESOB_X32::NUMERIC PESO_BRUTO, V.PESOL_X31::NUMERIC PESO_LIQUIDO
  FROM XELPA_NFE.VW_NFE2 V
 WHERE V.ID_NOTA IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = :CHAVE)
 ORDER BY V.ID_NOTA)";

// The unit value is cast to a number under a name of its own, because I.* already brings a
// VALOR_UNITARIO; the column table prints the cast one with a mask. NOTA is bound by reabre for
// each document, and ID_ITEM_NOTA settles the order of items with the same number.
constexpr const char* kSqlItens = R"(
SELECT I.*, I.VALOR_UNITARIO::NUMERIC VALOR_UNITARIO_NUMERICO
  FROM XELPA_NFE.VW_ITEM_NFE2 I
 WHERE I.ID_NOTA_FISCAL = :NOTA
 ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA)";

// The instalments of positive value.
constexpr const char* kSqlFatura = R"(
SELECT F.NDUP, F.VDUP::NUMERIC VDUP, TO_DATE(F.DVENC, 'YYYY-MM-DD') DATA_VENCIMENTO
  FROM XELPA_NFE.VW_FATURA2 F
 WHERE F.ID_NOTA_FISCAL = :NOTA
 ORDER BY F.DVENC, F.NDUP)";

// Runs through the documents' dataset, one group for each NF-e. The group header carries the
// blocks of the document, a nearly empty detail reopens the items, the sub-detail prints one line
// for each of them, and the group footer adds the additional data. The item and instalment queries
// are not tied to the documents by the report: the BeforePrint handlers rebind them to the current
// row, so a new child query needs such a handler as well.
class DanfeConferencia : public report::Report {
public:
    DanfeConferencia(db::DataSet& documentos, TarjaConferencia tarja)
        : m_documentos(documentos)
        , m_tarja(std::move(tarja)) {
        Name = QStringLiteral("Relatorio");
        Title = QStringLiteral("DANFE de conferência");
        Moldura(*this, 7);
        DataSet = &documentos;
        // The queries get just their names and texts here; they are first opened while the report
        // prints.
        Consulta(m_itens, "Q_RelatorioItens", kSqlItens);
        Consulta(m_fatura, "Q_RelatorioFatura", kSqlFatura);

        cabecalhoPagina(AddBand(report::BandKind::PageHeader, 30, QStringLiteral("ppHeaderBand1")));
        // A group break needs the rows of one id side by side, which the ORDER BY V.ID_NOTA of
        // kSqlDocumentos provides.
        report::Group& documento = AddGroup(QStringLiteral("ppGroup2"), QStringLiteral("ID_NOTA_FISCAL"));
        // The height must cover the lowest element of cabecalhoDocumento, the box of the item
        // headings, which ends at 99.5 + 7.5 = 107 mm.
        report::Band& blocos = documento.AddHeader(108, QStringLiteral("ppGroupHeaderBand2"));
        blocos.ForceNewPage = true;
        // The stamp first, so that the blocks' texts are drawn over it.
        m_tarjaDocumento.Adiciona(blocos, 30);
        cabecalhoDocumento(blocos);
        // One memo and one set of stamp labels serve the whole report, so both are refilled from
        // the current row before each document's header is drawn. The handler captures this, so
        // the report must stay where it was built.
        blocos.BeforePrint += [this](report::Band&, bool&) {
            preencheFatura();
            preencheTarja();
        };
        // This band shows nothing; it is there for its handler, which runs at the document's row
        // before the item lines are read.
        report::Band& detalhe = AddBand(report::BandKind::Detail, 0.1, QStringLiteral("ppDetailBand2"));
        detalhe.BeforePrint += [this](report::Band&, bool&) {
            reabre(m_itens);
        };
        // The item band reads its own dataset, not the report's, and so repeats once for each row
        // of m_itens.
        report::Band& item = AddBand(report::BandKind::SubDetail, 3.6, QStringLiteral("ppDetailBandItem"));
        item.DataSet = &m_itens;
        linhaItem(item);
        // The boxes of the footer end at 5 + 28 = 33 mm, within the 34 given here.
        rodapeDocumento(documento.AddFooter(34, QStringLiteral("ppGroupFooterBand2")));
    }

private:
    // For boxes that need no further adjustment: the field that Quadro returns is dropped.
    static void quadro(report::Band& b, qreal x, qreal y, qreal largura, const QString& texto,
                       const char* nome, const QString& mascara = {}) {
        Quadro(b, x, y, largura, texto, QString::fromUtf8(nome), mascara);
    }
    // Hands the field back, for the places that change its alignment or its bounds.
    static report::DBText& campo(report::Band& b, qreal x, qreal y, qreal largura, const char* nome,
                                 const QString& mascara = {}, qreal pontos = 7.5) {
        return CampoTexto(b, x, y, largura, QString::fromUtf8(nome), mascara, pontos);
    }

    // Two boxes side by side, 128 mm for the issuer and 68.3 mm for the document, with 1 mm
    // between them: 129 + 68.3 = 197.3, the width of the band. The fields show the current row of
    // the documents, so the issuer may differ from one document to the next.
    void cabecalhoPagina(report::Band& b) {
        Caixa(b, 0, 0, 128, 28);
        // Just the place is laid out here; the pointer is kept so that preencheFatura can have the
        // picture loaded.
        m_logo = &Logotipo(b, QStringLiteral("ppImage2"), 1.5, 1.5, 28, 25);
        report::AddDBText(b, 32, 2, 94, QStringLiteral("XNOME_C03"), 10, true);
        report::AddDBText(b, 32, 8, 94, QStringLiteral("ENDERECO_REMETENTE"), 7.5);
        report::AddDBText(b, 32, 12, 94, QStringLiteral("ENDERECO_MUNICIPIO"), 7.5);
        report::AddDBText(b, 32, 16, 94, QStringLiteral("FONE_EMITENTE"), 7.5);
        report::AddLabel(b, 32, 20, 10, QStringLiteral("CNPJ:"), 7.5);
        report::AddDBText(b, 42, 20, 60, QStringLiteral("CNPJ_EMITENTE"), 7.5);

        Caixa(b, 129, 0, 68.3, 28);
        report::AddLabel(b, 130, 1.5, 66.3, QStringLiteral("DANFE"), 12, true).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        report::AddLabel(b, 130, 7.5, 66.3, QStringLiteral("Conferência da Nota Fiscal Eletrônica"), 6.5)
            .Alignment = Qt::AlignHCenter | Qt::AlignTop;
        // The legend follows the query's numbering and not the stored one: a TIPO_DOCUMENTO of 0
        // prints as 2, and other values print as 1.
        report::AddLabel(b, 131, 12, 20, QStringLiteral("Entrada: 2"), 7);
        report::AddLabel(b, 131, 15.5, 20, QStringLiteral("Saída: 1"), 7);
        Caixa(b, 153, 12, 7, 7);
        report::AddDBText(b, 153, 13.5, 7, QStringLiteral("TIPO_NOTA"), 9, true).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        report::AddLabel(b, 131, 21.5, 8, QStringLiteral("No."), 8, true);
        report::AddDBText(b, 139, 21.5, 28, QStringLiteral("NUMERO_DOCUMENTO"), 8, true);
        report::AddLabel(b, 168, 21.5, 10, QStringLiteral("Série:"), 8, true);
        report::AddDBText(b, 178, 21.5, 18, QStringLiteral("SERIE"), 8, true);
    }

    // Lays out the blocks from top to bottom at fixed positions. The rows of boxes are 7 mm apart
    // (4, 11, 18, 25) and the boxes in a row touch, their widths adding up to the band: 120 + 45 +
    // 32.3 = 197.3 in the first. Widening one box means moving those to its right and narrowing
    // another.
    void cabecalhoDocumento(report::Band& b) {
        Titulo(b, 1, QStringLiteral("Destinatário/Remetente"));
        quadro(b, 0, 4, 120, QStringLiteral("Nome/Razão Social"), "XNOME_E04");
        quadro(b, 120, 4, 45, QStringLiteral("CNPJ/CPF"), "CNPJ_CPF_DESTINATARIO");
        quadro(b, 165, 4, 32.3, QStringLiteral("Data da Emissão"), "DATA_EMISSAO_NOTA", kData);
        quadro(b, 0, 11, 95, QStringLiteral("Endereço"), "ENDERECO_DESTINATARIO");
        quadro(b, 95, 11, 45, QStringLiteral("Bairro/Distrito"), "XBAIRRO_E09");
        quadro(b, 140, 11, 25, QStringLiteral("CEP"), "CEP_E13");
        quadro(b, 165, 11, 32.3, QStringLiteral("Data da Saída/Entrada"), "DATA_SAIDA_ENTRADA_NOTA", kData);
        quadro(b, 0, 18, 70, QStringLiteral("Município"), "XMUN_E11");
        quadro(b, 70, 18, 35, QStringLiteral("Fone/Fax"), "FONE_E16");
        quadro(b, 105, 18, 12, QStringLiteral("UF"), "UF_E12");
        quadro(b, 117, 18, 48, QStringLiteral("Inscrição Estadual"), "IE_E17");
        quadro(b, 165, 18, 32.3, QStringLiteral("Hora da Saída"), "HORA_SAIDA");
        quadro(b, 0, 25, 70, QStringLiteral("Faturamento"), "DESCRICAO_FATURAMENTO");
        quadro(b, 70, 25, 60, QStringLiteral("Inscrição Estadual do Subst. Tributário"), "IEST_C18");
        quadro(b, 130, 25, 67.3, QStringLiteral("CNPJ/CPF do Destinatário"), "CNPJ_CPF_DESTINATARIO");

        Titulo(b, 33, QStringLiteral("Cálculo do Imposto"));
        // Five equal boxes of 197.3 / 5 = 39.46 mm.
        const qreal l = kLargura / 5;
        quadro(b, 0, 36, l, QStringLiteral("Base de Cálculo do ICMS"), "BASE_ICMS", kValor);
        quadro(b, l, 36, l, QStringLiteral("Valor do ICMS"), "VALOR_ICMS", kValor);
        quadro(b, 2 * l, 36, l, QStringLiteral("Base de Cálculo do ICMS ST"), "BASE_ICMS_ST", kValor);
        quadro(b, 3 * l, 36, l, QStringLiteral("Valor do ICMS ST"), "VALOR_ICMS_ST", kValor);
        quadro(b, 4 * l, 36, l, QStringLiteral("Valor Total dos Produtos"), "VALOR_PRODUTOS", kValor);
        // Six equal boxes of about 32.88 mm.
        const qreal m = kLargura / 6;
        quadro(b, 0, 43, m, QStringLiteral("Valor do Frete"), "VALOR_FRETE", kValor);
        quadro(b, m, 43, m, QStringLiteral("Valor do Seguro"), "VALOR_SEGURO", kValor);
        quadro(b, 2 * m, 43, m, QStringLiteral("Desconto"), "VALOR_DESCONTO", kValor);
        quadro(b, 3 * m, 43, m, QStringLiteral("Outras Despesas Acessórias"), "OUTRAS_DESPESAS", kValor);
        quadro(b, 4 * m, 43, m, QStringLiteral("Valor do IPI"), "VALOR_IPI", kValor);
        quadro(b, 5 * m, 43, m, QStringLiteral("Valor Total da Nota"), "VALOR_NOTA", kValor);

        Titulo(b, 51, QStringLiteral("Transportador / Volumes Transportados"));
        quadro(b, 0, 54, 80, QStringLiteral("Razão Social"), "XNOME_X06");
        // Drawn piece by piece instead of with quadro, because the legend stands beside the value.
        // The query shifts the codes to match the legend: '0' becomes 1 and '1' becomes 2.
        Caixa(b, 80, 54, 30, 7);
        Rotulo(b, 80.8, 54.5, 28.4, QStringLiteral("Frete por Conta"));
        report::AddLabel(b, 80.8, 56.4, 20, QStringLiteral("1-Emitente"), 5);
        report::AddLabel(b, 80.8, 58.5, 20, QStringLiteral("2-Destinatario"), 5);
        campo(b, 100, 57.2, 8, "MODALIDADE_FRETES").Alignment = Qt::AlignHCenter | Qt::AlignTop;
        quadro(b, 110, 54, 27, QStringLiteral("Placa do Veículo"), "PLACA_X19");
        quadro(b, 137, 54, 12, QStringLiteral("UF"), "UF_X20");
        quadro(b, 149, 54, 48.3, QStringLiteral("CNPJ/CPF"), "CPF_CNPJ_TRANSPORTADORA");
        quadro(b, 0, 61, 80, QStringLiteral("Endereço"), "XENDER_X08");
        quadro(b, 80, 61, 57, QStringLiteral("Município"), "XMUN_X09");
        quadro(b, 137, 61, 12, QStringLiteral("UF"), "UF_X10");
        quadro(b, 149, 61, 48.3, QStringLiteral("Inscrição Estadual"), "IE_X07");
        const qreal v = kLargura / 6;
        quadro(b, 0, 68, v, QStringLiteral("Quantidade"), "QVOL_X27");
        quadro(b, v, 68, v, QStringLiteral("Espécie"), "ESP_X28");
        quadro(b, 2 * v, 68, v, QStringLiteral("Marca"), "MARCA_X29");
        quadro(b, 3 * v, 68, v, QStringLiteral("Numeração"), "NLACRE_X34");
        quadro(b, 4 * v, 68, v, QStringLiteral("Peso Bruto"), "PESO_BRUTO", kPeso);
        quadro(b, 5 * v, 68, v, QStringLiteral("Peso Líquido"), "PESO_LIQUIDO", kPeso);

        Titulo(b, 76, QStringLiteral("Fatura"));
        Caixa(b, 0, 79, kLargura, 15);
        // LinhasDeParcelas lines its columns up with blanks, which holds only in a fixed-pitch
        // font. Three entries of 37 characters make 111, about 153 mm at this size, so they fit
        // the 195.3 mm of the memo without wrapping.
        auto& fatura = b.Add<report::Memo>(QStringLiteral("ppSubReportFatura"));
        fatura.SetBounds(1, 80, kLargura - 2, 13);
        fatura.Font.setFamily(QStringLiteral("DejaVu Sans Mono"));
        fatura.Font.setPointSizeF(6.5);
        m_parcelas = &fatura;

        Titulo(b, 96, QStringLiteral("Dados dos Produtos / Serviços"));
        Caixa(b, 0, 99.5, kLargura, 7.5);
        // The headings take their places from the same table as the item lines, so a column moves
        // together with its heading. A masked column has its heading at the right, where
        // CampoTexto puts the number.
        for (const Coluna& c : colunas())
            Rotulo(b, c.x, 101.5, c.largura, QString::fromUtf8(c.titulo)).Alignment =
                (c.mascara ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    }

    // One column of the item table, in millimetres from the left of the band.
    struct Coluna {
        qreal x;
        qreal largura;
        const char* titulo;
        // A field of kSqlItens.
        const char* campo;
        // Null for a text column, which then stands at the left; otherwise the number's mask.
        const QString* mascara;
    };
    // The single source for headings and item lines. The columns must stay in order and inside the
    // band: the last one ends at 187.5 + 9 = 196.5 of 197.3 mm. The masks are held by address,
    // which works because kValor and kQuantidade are constants at namespace level.
    static const std::vector<Coluna>& colunas() {
        static const std::vector<Coluna> c{
            {0.8, 14, "Código", "CODIGO_PRODUTO", nullptr},
            {15, 53, "Descrição do Produto/Serviço", "DESCRICAO", nullptr},
            {68.5, 13, "NCM", "NCM", nullptr},
            {82.5, 6, "CST", "CST", nullptr},
            {89.5, 7, "CFOP", "CFOP", nullptr},
            {97, 6, "Un.", "UNIDADE", nullptr},
            {103, 13, "Quant.", "QUANTIDADE", &kQuantidade},
            {116.5, 13, "Valor Unit.", "VALOR_UNITARIO_NUMERICO", &kQuantidade},
            {130, 13, "Valor Total", "VALOR_TOTAL", &kValor},
            {143.5, 12, "BC ICMS", "BASE_ICMS", &kValor},
            {156, 10, "V. ICMS", "VALOR_ICMS", &kValor},
            {166.5, 9, "V. IPI", "VALOR_IPI", &kValor},
            {176, 11, "Alíq. ICMS", "ALIQUOTA_ICMS", &kValor},
            {187.5, 9, "Alíq. IPI", "ALIQUOTA_IPI", &kValor},
        };
        return c;
    }

    void linhaItem(report::Band& b) {
        // An empty mask makes CampoTexto leave the field at the left.
        for (const Coluna& c : colunas())
            campo(b, c.x, 0.3, c.largura, c.campo, c.mascara ? *c.mascara : QString(), 6.5);
    }

    void rodapeDocumento(report::Band& b) {
        Titulo(b, 2, QStringLiteral("Dados Adicionais"));
        Caixa(b, 0, 5, 130, 28);
        Caixa(b, 130, 5, 67.3, 28);
        Rotulo(b, 1, 5.5, 128, QStringLiteral("Informações Complementares"));
        Rotulo(b, 131, 5.5, 65, QStringLiteral("RESERVADO AO FISCO"));
        // The first element is spelled as a tuple because it fixes the type that the braced second
        // one is converted to.
        for (auto [x, largura, nome] :
             {std::tuple{1.0, 128.0, "INFCPL_Z03"}, {131.0, 65.3, "INFADFISCO_Z02"}}) {
            auto& t = campo(b, x, 8.5, largura, nome, {}, 6.5);
            // The field is stretched from one line to the depth of its box, 8.5 + 24 = 32.5
            // against a lower edge at 33, so that a long text can wrap inside it.
            t.SetBounds(x, 8.5, largura, 24);
            t.WordWrap = true;
        }
    }

    // Points a child query at the current document. It is closed first, so that Open runs it again
    // with the new NOTA instead of keeping the rows of the document before.
    void reabre(db::Query& q) {
        q.Close();
        q.ParamByName(QStringLiteral("NOTA"))
            .SetValue(m_documentos.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).Value());
        q.Open();
    }

    // The logo (once per report), and the instalments of the document, three to a line.
    void preencheFatura() {
        CarregaLogotipo(*m_logo);
        reabre(m_fatura);
        // The whole text of the memo is replaced, so nothing of the previous document's
        // instalments remains.
        m_parcelas->Lines = LinhasDeParcelas(m_fatura, QStringLiteral("NDUP"),
                                             QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("VDUP"));
    }

    void preencheTarja() {
        // An empty std::function raises when called, so it is tested first. The empty list used in
        // its place blanks the three labels.
        m_tarjaDocumento.Preenche(
            m_tarja ? m_tarja(m_documentos.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt())
                    : QStringList());
    }

    // Borrowed from the caller; its current row decides what the handlers read.
    db::DataSet& m_documentos;
    TarjaConferencia m_tarja;
    Tarja m_tarjaDocumento;
    db::Query m_itens;
    db::Query m_fatura;
    // The bands hold these two elements. Both pointers are set while the constructor lays out the
    // bands, before a handler can use them.
    report::Image* m_logo = nullptr;
    report::Memo* m_parcelas = nullptr;
};

} // namespace

// The caller fills the IN-list `chave` beforehand; an empty list still gives an open query,
// without rows. The query comes back already open and belongs to the caller, who has to keep it as
// long as a report built over it.
std::unique_ptr<db::Query> AbreConferencia(int chave) {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_Relatorio"));
    q->SQL().SetText(QString::fromUtf8(kSqlDocumentos));
    q->ParamByName(QStringLiteral("CHAVE")).SetValue(chave);
    q->Open();
    return q;
}

std::unique_ptr<report::Report> CriaDanfeConferencia(db::DataSet& documentos, TarjaConferencia tarja) {
    return std::make_unique<DanfeConferencia>(documentos, std::move(tarja));
}

// Reads the IN-list of the default key as it stands at the time of the call. Without documents no
// report is built and nothing is shown.
bool MostraDanfeConferencia() {
    auto documentos = AbreConferencia();
    const bool temDocumentos = !documentos->IsEmpty();
    if (temDocumentos) {
        // The report lives in this inner block and is therefore destroyed before the query that it
        // refers to.
        auto relatorio = CriaDanfeConferencia(*documentos);
        xelpa::Preview(*relatorio);
    }
    return temDocumentos;
}

} // namespace edocs
