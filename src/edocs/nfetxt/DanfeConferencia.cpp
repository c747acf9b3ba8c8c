// The conference DANFE's queries and layout, positions in millimetres from the band's top left
// (A4 portrait, margins 6.35 mm, bands 197.3 mm wide).

#include "edocs/nfetxt/DanfeConferencia.h"

#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"
#include "platform/text/Format.h"

#include <QColor>
#include <QImage>

#include <tuple>
#include <vector>

namespace edocs {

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

constexpr qreal kMargem = 6.35;
constexpr qreal kLargura = 197.3;
const QString kValor = QStringLiteral("#,0.00;-#,0.00");
const QString kQuantidade = QStringLiteral("#,0.0000;-#,0.0000");
const QString kPeso = QStringLiteral("#,0.000;-#,0.000");
const QString kData = QStringLiteral("dd/mm/yyyy");

class DanfeConferencia : public report::Report {
public:
    DanfeConferencia(db::DataSet& documentos, TarjaConferencia tarja)
        : m_documentos(documentos)
        , m_tarja(std::move(tarja)) {
        Name = QStringLiteral("Relatorio");
        Title = QStringLiteral("DANFE de conferência");
        Font = report::DefaultFont();
        Font.setPointSizeF(7);
        DataSet = &documentos;
        PrintIfEmpty = false;
        Page.Margins = QMarginsF(kMargem, kMargem, kMargem, kMargem);
        m_itens.SQL().SetText(QString::fromUtf8(kSqlItens));
        m_itens.setObjectName(QStringLiteral("Q_RelatorioItens"));
        m_fatura.SQL().SetText(QString::fromUtf8(kSqlFatura));
        m_fatura.setObjectName(QStringLiteral("Q_RelatorioFatura"));

        cabecalhoPagina(AddBand(report::BandKind::PageHeader, 30, QStringLiteral("ppHeaderBand1")));
        report::Group& documento = AddGroup(QStringLiteral("ppGroup2"), QStringLiteral("ID_NOTA_FISCAL"));
        report::Band& blocos = documento.AddHeader(108, QStringLiteral("ppGroupHeaderBand2"));
        blocos.ForceNewPage = true;
        cabecalhoDocumento(blocos);
        rotulosTarja(blocos);
        blocos.BeforePrint += [this](report::Band&, bool&) {
            preencheFatura();
            preencheTarja();
        };
        report::Band& detalhe = AddBand(report::BandKind::Detail, 0.1, QStringLiteral("ppDetailBand2"));
        detalhe.BeforePrint += [this](report::Band&, bool&) {
            reabre(m_itens);
        };
        report::Band& item = AddBand(report::BandKind::SubDetail, 3.6, QStringLiteral("ppDetailBandItem"));
        item.DataSet = &m_itens;
        linhaItem(item);
        rodapeDocumento(documento.AddFooter(34, QStringLiteral("ppGroupFooterBand2")));
    }

private:
    static report::Label& rotulo(report::Band& b, qreal x, qreal y, qreal largura, const QString& texto) {
        return report::AddLabel(b, x, y, largura, texto, 5.5);
    }
    static report::DBText& campo(report::Band& b, qreal x, qreal y, qreal largura, const char* nome,
                                 const QString& mascara = {}, qreal pontos = 7.5) {
        auto& t = report::AddDBText(b, x, y, largura, QString::fromUtf8(nome), pontos, false, mascara);
        if (!mascara.isEmpty() && mascara != kData)
            t.Alignment = Qt::AlignRight | Qt::AlignTop;
        return t;
    }
    static void caixa(report::Band& b, qreal x, qreal y, qreal largura, qreal altura) {
        auto& s = b.Add<report::Shape>();
        s.Kind = report::ShapeKind::Rectangle;
        s.SetBounds(x, y, largura, altura);
    }
    // A box with a small caption above its value.
    void quadro(report::Band& b, qreal x, qreal y, qreal largura, const QString& texto, const char* nome,
                const QString& mascara = {}) {
        caixa(b, x, y, largura, 7);
        rotulo(b, x + 0.8, y + 0.5, largura - 1.6, texto);
        campo(b, x + 0.8, y + 3.2, largura - 1.6, nome, mascara);
    }
    static void titulo(report::Band& b, qreal y, const QString& texto) {
        report::AddLabel(b, 0, y, kLargura, texto, 6.5, true);
    }

    void cabecalhoPagina(report::Band& b) {
        caixa(b, 0, 0, 128, 28);
        auto& logo = b.Add<report::Image>(QStringLiteral("ppImage2"));
        logo.SetBounds(1.5, 1.5, 28, 25);
        logo.Stretch = logo.KeepAspect = logo.Center = true;
        m_logo = &logo;
        report::AddDBText(b, 32, 2, 94, QStringLiteral("XNOME_C03"), 10, true);
        report::AddDBText(b, 32, 8, 94, QStringLiteral("ENDERECO_REMETENTE"), 7.5);
        report::AddDBText(b, 32, 12, 94, QStringLiteral("ENDERECO_MUNICIPIO"), 7.5);
        report::AddDBText(b, 32, 16, 94, QStringLiteral("FONE_EMITENTE"), 7.5);
        report::AddLabel(b, 32, 20, 10, QStringLiteral("CNPJ:"), 7.5);
        report::AddDBText(b, 42, 20, 60, QStringLiteral("CNPJ_EMITENTE"), 7.5);

        caixa(b, 129, 0, 68.3, 28);
        report::AddLabel(b, 130, 1.5, 66.3, QStringLiteral("DANFE"), 12, true).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        report::AddLabel(b, 130, 7.5, 66.3, QStringLiteral("Conferência da Nota Fiscal Eletrônica"), 6.5)
            .Alignment = Qt::AlignHCenter | Qt::AlignTop;
        report::AddLabel(b, 131, 12, 20, QStringLiteral("Entrada: 2"), 7);
        report::AddLabel(b, 131, 15.5, 20, QStringLiteral("Saída: 1"), 7);
        caixa(b, 153, 12, 7, 7);
        report::AddDBText(b, 153, 13.5, 7, QStringLiteral("TIPO_NOTA"), 9, true).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        report::AddLabel(b, 131, 21.5, 8, QStringLiteral("No."), 8, true);
        report::AddDBText(b, 139, 21.5, 28, QStringLiteral("NUMERO_DOCUMENTO"), 8, true);
        report::AddLabel(b, 168, 21.5, 10, QStringLiteral("Série:"), 8, true);
        report::AddDBText(b, 178, 21.5, 18, QStringLiteral("SERIE"), 8, true);
    }

    void cabecalhoDocumento(report::Band& b) {
        titulo(b, 1, QStringLiteral("Destinatário/Remetente"));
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

        titulo(b, 33, QStringLiteral("Cálculo do Imposto"));
        const qreal l = kLargura / 5;
        quadro(b, 0, 36, l, QStringLiteral("Base de Cálculo do ICMS"), "BASE_ICMS", kValor);
        quadro(b, l, 36, l, QStringLiteral("Valor do ICMS"), "VALOR_ICMS", kValor);
        quadro(b, 2 * l, 36, l, QStringLiteral("Base de Cálculo do ICMS ST"), "BASE_ICMS_ST", kValor);
        quadro(b, 3 * l, 36, l, QStringLiteral("Valor do ICMS ST"), "VALOR_ICMS_ST", kValor);
        quadro(b, 4 * l, 36, l, QStringLiteral("Valor Total dos Produtos"), "VALOR_PRODUTOS", kValor);
        const qreal m = kLargura / 6;
        quadro(b, 0, 43, m, QStringLiteral("Valor do Frete"), "VALOR_FRETE", kValor);
        quadro(b, m, 43, m, QStringLiteral("Valor do Seguro"), "VALOR_SEGURO", kValor);
        quadro(b, 2 * m, 43, m, QStringLiteral("Desconto"), "VALOR_DESCONTO", kValor);
        quadro(b, 3 * m, 43, m, QStringLiteral("Outras Despesas Acessórias"), "OUTRAS_DESPESAS", kValor);
        quadro(b, 4 * m, 43, m, QStringLiteral("Valor do IPI"), "VALOR_IPI", kValor);
        quadro(b, 5 * m, 43, m, QStringLiteral("Valor Total da Nota"), "VALOR_NOTA", kValor);

        titulo(b, 51, QStringLiteral("Transportador / Volumes Transportados"));
        quadro(b, 0, 54, 80, QStringLiteral("Razão Social"), "XNOME_X06");
        caixa(b, 80, 54, 30, 7);
        rotulo(b, 80.8, 54.5, 28.4, QStringLiteral("Frete por Conta"));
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

        titulo(b, 76, QStringLiteral("Fatura"));
        caixa(b, 0, 79, kLargura, 15);
        auto& fatura = b.Add<report::Memo>(QStringLiteral("ppSubReportFatura"));
        fatura.SetBounds(1, 80, kLargura - 2, 13);
        fatura.Font.setFamily(QStringLiteral("DejaVu Sans Mono"));
        fatura.Font.setPointSizeF(6.5);
        m_parcelas = &fatura;

        titulo(b, 96, QStringLiteral("Dados dos Produtos / Serviços"));
        caixa(b, 0, 99.5, kLargura, 7.5);
        for (const Coluna& c : colunas())
            rotulo(b, c.x, 101.5, c.largura, QString::fromUtf8(c.titulo)).Alignment =
                (c.mascara ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    }

    struct Coluna {
        qreal x;
        qreal largura;
        const char* titulo;
        const char* campo;
        const QString* mascara;
    };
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
        for (const Coluna& c : colunas())
            campo(b, c.x, 0.3, c.largura, c.campo, c.mascara ? *c.mascara : QString(), 6.5);
    }

    void rodapeDocumento(report::Band& b) {
        titulo(b, 2, QStringLiteral("Dados Adicionais"));
        caixa(b, 0, 5, 130, 28);
        caixa(b, 130, 5, 67.3, 28);
        rotulo(b, 1, 5.5, 128, QStringLiteral("Informações Complementares"));
        rotulo(b, 131, 5.5, 65, QStringLiteral("RESERVADO AO FISCO"));
        for (auto [x, largura, nome] :
             {std::tuple{1.0, 128.0, "INFCPL_Z03"}, {131.0, 65.3, "INFADFISCO_Z02"}}) {
            auto& t = campo(b, x, 8.5, largura, nome, {}, 6.5);
            t.SetBounds(x, 8.5, largura, 24);
            t.WordWrap = true;
        }
    }

    void reabre(db::Query& q) {
        q.Close();
        q.ParamByName(QStringLiteral("NOTA"))
            .SetValue(m_documentos.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).Value());
        q.Open();
    }

    // The logo (once per report), and the instalments of the document, three to a line.
    void preencheFatura() {
        if (m_logo->Tag == 0) {
            m_logo->Tag = 1;
            m_logo->Picture = xelpa::LogotipoEmpresa();
        }
        reabre(m_fatura);
        QStringList linhas;
        QString linha;
        int n = 0;
        for (m_fatura.First(); !m_fatura.Eof(); m_fatura.Next()) {
            linha +=
                QStringLiteral("%1  %2  %3    ")
                    .arg(m_fatura.FieldByName(QStringLiteral("NDUP")).AsString(), -5)
                    .arg(m_fatura.FieldByName(QStringLiteral("DATA_VENCIMENTO"))
                             .AsDateTime()
                             .toString(QStringLiteral("dd/MM/yyyy")))
                    .arg(text::FormatFloat(kValor, m_fatura.FieldByName(QStringLiteral("VDUP")).AsBCD()), 14);
            if (++n % 3 == 0) {
                linhas << linha;
                linha.clear();
            }
        }
        if (!linha.isEmpty())
            linhas << linha;
        m_parcelas->Lines = linhas;
    }

    // Three lines in large grey letters across the recipient's and the taxes' blocks.
    void rotulosTarja(report::Band& b) {
        const char* nomes[] = {"ppLabel75", "ppLabel76", "ppLabel77"};
        for (int i = 0; i < 3; ++i) {
            auto& l = b.Add<report::Label>(QString::fromLatin1(nomes[i]));
            l.SetBounds(0, 30 + 14 * i, kLargura, 13);
            l.Font = report::DefaultFont();
            l.Font.setPointSizeF(30);
            l.Font.setBold(true);
            l.Color = QColor(185, 185, 185);
            l.Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            m_rotulosTarja[i] = &l;
        }
    }
    void preencheTarja() {
        const QStringList linhas =
            m_tarja ? m_tarja(m_documentos.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt())
                    : QStringList();
        for (int i = 0; i < 3; ++i)
            m_rotulosTarja[i]->Caption = linhas.value(i);
    }

    db::DataSet& m_documentos;
    TarjaConferencia m_tarja;
    report::Label* m_rotulosTarja[3] = {};
    db::Query m_itens;
    db::Query m_fatura;
    report::Image* m_logo = nullptr;
    report::Memo* m_parcelas = nullptr;
};

} // namespace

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

bool MostraDanfeConferencia() {
    auto documentos = AbreConferencia();
    const bool temDocumentos = !documentos->IsEmpty();
    if (temDocumentos) {
        auto relatorio = CriaDanfeConferencia(*documentos);
        xelpa::Preview(*relatorio);
    }
    return temDocumentos;
}

} // namespace edocs
