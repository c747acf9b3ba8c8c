/*
 * Builds two printed reports over payables, both laid out in code from a table of columns. The
 * list report prints a data set handed to it: its constructor places every band and hooks handlers
 * that clear the totals when a run starts, add to them after each printed row and write them out
 * before the summary band. The cheque request owns its query instead and has no rows until Abre
 * binds the chosen keys and opens it. In both, the position of a column is the running sum of the
 * widths before it.
 */
#include "payables/Titulo_Pagar_Impressao/RelatoriosTitulosPagar.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/text/Format.h"

#include <QStringList>

namespace payables {

namespace {

// One row of this table drives the heading, the detail field and, when valor is true, the total of
// a column. The three loops over it add up largura from 0 in the same way, so the three parts
// share a left edge: the widths before VALOR add up to 118 mm, and its total starts there too.
struct ColunaListagem {
    const char* titulo;
    const char* campo;
    qreal largura; // mm
    bool valor;
};

// 194 of the 197 mm between the margins.
const ColunaListagem kColunasListagem[] = {
    {"Emp.", "CODIGO_EMPRESA", 8, false},
    {"Chave", "SEQUENCIAL_TITULO_PAGAR", 11, false},
    {"Esp.", "CODIGO_ESPECIE", 9, false},
    {"Número", "NUMERO_TITULO", 21, false},
    {"Favorecido", "RAZAO_SOCIAL_FORNECEDOR", 36, false},
    {"Emissão", "DATA_EMISSAO", 16, false},
    {"Vencimento", "DATA_VENCIMENTO", 17, false},
    {"Vr. Original", "VALOR", 19, true},
    {"Vr. Aberto", "VALOR_ABERTO", 19, true},
    {"Vr. Atualizado", "VALOR_ATUALIZADO", 21, true},
    {"Vr.Pago", "VALOR_PAGO", 17, true},
};
// Shared by the detail amounts and the totals, so a sum reads in the same form as the figures
// above it.
const QString kMascaraListagem = QStringLiteral("##,##0.00");

// Adds a one-line label, 4 mm high, to the band and hands it back so the caller can change what
// differs, as the 7 mm title does. Some callers keep the address (m_totais, m_emissao), so a label
// must live in its band as long as the report can print.
report::Label& rotuloListagem(report::Band& band, qreal x, qreal y, qreal largura, const QString& caption,
                              bool negrito = false, qreal pontos = 7) {
    auto& l = band.Add<report::Label>();
    l.SetBounds(x, y, largura, 4);
    l.Caption = caption;
    l.Font.setBold(negrito);
    l.Font.setPointSizeF(pontos);
    return l;
}

class ListagemTitulosPagar : public report::Report {
public:
    // titulos is kept by address, as DataSet and in the detail handler, so it must outlive the
    // report. The handlers also capture this, so the object must stay where it was built.
    ListagemTitulosPagar(db::DataSet& titulos, const MarcasDaListagem& marcas, const QString& empresa) {
        Name = QStringLiteral("ppListagem");
        Title = QStringLiteral("Listagem de Títulos a Pagar");
        Page.Margins = {6.35, 6.35, 6.35, 6.35};
        Font = report::DefaultFont();
        DataSet = &titulos;
        report::Band& cabeca = AddBand(report::BandKind::PageHeader, 27, QStringLiteral("ppHeaderBand1"));
        auto& logo = cabeca.Add<report::Image>(QStringLiteral("ppImage1"));
        logo.SetBounds(0, 0, 30, 14);
        logo.Stretch = logo.KeepAspect = true;
        try {
            logo.Picture = xelpa::LogotipoEmpresa();
        } catch (const std::exception&) {
            logo.Picture = QImage(); // no logo is not an error
        }
        auto& titulo = rotuloListagem(cabeca, 34, 0, 163, Title, true, 13);
        titulo.Height = 7;
        titulo.Alignment = Qt::AlignRight | Qt::AlignTop;
        const std::pair<const char*, bool> caixas[] = {{"Abertos", marcas.abertos},
                                                       {"Liquidados", marcas.liquidados},
                                                       {"Vencidos", marcas.vencidos},
                                                       {"PagFor", marcas.pagFor}};
        qreal x = 34;
        // Each status takes 24 mm: with x starting at 34 the boxes stand at 34, 58, 82 and 106. An
        // unmarked status still gets its empty box, so the reader sees which filters were off.
        for (const auto& [nome, marcada] : caixas) {
            auto& quadro = cabeca.Add<report::Shape>();
            quadro.Kind = report::ShapeKind::Rectangle;
            quadro.SetBounds(x, 9, 3, 3);
            if (marcada)
                rotuloListagem(cabeca, x + 0.4, 8.6, 3, QStringLiteral("X"), true);
            rotuloListagem(cabeca, x + 4, 8.8, 20, QString::fromUtf8(nome));
            x += 24;
        }
        rotuloListagem(cabeca, 34, 14, 14, QStringLiteral("Empresa:"), true);
        rotuloListagem(cabeca, 48, 14, 149, empresa);
        x = 0;
        for (const ColunaListagem& c : kColunasListagem) {
            // The label is 1 mm narrower than its column, which keeps a right-aligned amount from
            // touching the next column. The detail and the totals leave the same gap.
            auto& t = rotuloListagem(cabeca, x, 21, c.largura - 1, QString::fromUtf8(c.titulo), true);
            if (c.valor)
                t.Alignment = Qt::AlignRight | Qt::AlignTop;
            x += c.largura;
        }
        auto& linha = cabeca.Add<report::Shape>();
        linha.SetBounds(0, 25, 197, 2);

        report::Band& detalhe = AddBand(report::BandKind::Detail, 4, QStringLiteral("ppDetailBand1"));
        x = 0;
        for (const ColunaListagem& c : kColunasListagem) {
            auto& t = detalhe.Add<report::DBText>();
            t.SetBounds(x, 0, c.largura - 1, 4);
            t.DataField = QLatin1String(c.campo);
            t.Font.setPointSizeF(7);
            // The format follows from the table: valor gives the amount mask and right alignment,
            // and a field name starting with DATA_ gives the date mask. A new date column under
            // another prefix would print without that mask.
            if (c.valor) {
                t.DisplayFormat = kMascaraListagem;
                t.Alignment = Qt::AlignRight | Qt::AlignTop;
            } else if (QByteArray(c.campo).startsWith("DATA_")) {
                t.DisplayFormat = QStringLiteral("dd/mm/yyyy");
            }
            x += c.largura;
        }
        // The totals: summed as the rows print (decimals), shown in the summary.
        report::Band& resumo = AddBand(report::BandKind::Summary, 7, QStringLiteral("ppSummaryBand1"));
        auto& traco = resumo.Add<report::Shape>();
        traco.SetBounds(0, 0, 197, 1);
        rotuloListagem(resumo, 0, 2, 30, QStringLiteral("Total"), true);
        x = 0;
        for (const ColunaListagem& c : kColunasListagem) {
            // The label starts with an empty caption and is filled when the summary prints. Only
            // its address is stored, so growth of m_totais does not disturb it.
            if (c.valor)
                m_totais.push_back(
                    {c.campo, &rotuloListagem(resumo, x, 2, c.largura - 1, {}, true), core::Decimal()});
            x += c.largura;
        }
        for (Total& t : m_totais)
            t.rotulo->Alignment = Qt::AlignRight | Qt::AlignTop;
        // The same report object can be printed more than once; without this reset a second run
        // would add its rows to the sums of the first.
        BeforePrint += [this](report::Report&) {
            for (Total& t : m_totais)
                t.soma = core::Decimal();
        };
        // Reads the amounts from the row titulos stands on, so it relies on the data set not
        // having moved on since the band was printed. Decimal keeps the cents exact: ten rows of
        // 0.10 add up to 1.00.
        detalhe.AfterPrint += [this, &titulos](report::Band&) {
            for (Total& t : m_totais)
                t.soma = t.soma + titulos.FieldByName(QLatin1String(t.campo)).AsBCD();
        };
        // By the time the summary is about to print, the rows have been added, so the captions are
        // set here and not in the constructor.
        resumo.BeforePrint += [this](report::Band&, bool&) {
            for (Total& t : m_totais)
                t.rotulo->Caption = text::FormatFloat(kMascaraListagem, t.soma);
        };

        report::Band& rodape = AddBand(report::BandKind::PageFooter, 8, QStringLiteral("ppFooterBand1"));
        auto& linhaRodape = rodape.Add<report::Shape>();
        linhaRodape.SetBounds(0, 0, 197, 1);
        rotuloListagem(rodape, 0, 2, 60, QStringLiteral("XELPA - Sistemas Corporativos"));
        rotuloListagem(rodape, 62, 2, 12, QStringLiteral("Emissão:"));
        m_emissao = &rotuloListagem(rodape, 74, 2, 32, {});
        auto& pagina = rodape.Add<report::SysData>(QStringLiteral("ppSystemVariable2"));
        pagina.SetBounds(108, 2, 30, 4);
        pagina.Data = report::SysDataKind::PageNumber;
        pagina.Text = QStringLiteral("Página: ");
        pagina.Font.setPointSizeF(7);
        auto& usuario =
            rotuloListagem(rodape, 140, 2, 57, QStringLiteral("Usuário: ") + xelpa::UsuarioAtual());
        usuario.Alignment = Qt::AlignRight | Qt::AlignTop;
        // Stamped at the start of a run, not at construction, so a report built earlier shows the
        // time it was printed.
        BeforePrint += [this](report::Report&) {
            m_emissao->Caption =
                text::FormatDateTime(QStringLiteral("mm/dd/yyyy h:nn:ss"), QDateTime::currentDateTime());
        };
    }

private:
    struct Total {
        const char* campo;
        report::Label* rotulo;
        core::Decimal soma;
    };
    std::vector<Total> m_totais;
    report::Label* m_emissao = nullptr;
};

// Late interest is the daily rate times the days past due, never below zero: 2.50 a day and 4 days
// late give 10.00, while a payable due tomorrow gives 0. The discount is a percentage of the
// value: 2.5 on 1000.00 gives 25.00. Missing rates count as 0.
const QString kSolicitacao = QStringLiteral(
    R"SQL(SELECT /*PRG #4043*/ V.*,
       COALESCE(V.MORA_DIARIA, 0) * GREATEST(CURRENT_DATE - V.DATA_VENCIMENTO::DATE, 0) AS VALOR_MORA,
       ROUND(V.VALOR * COALESCE(V.DESCONTO, 0) / 100, 2) AS VALOR_DESCONTO
  FROM XELPA_FIN.V_TITULO_PAGAR V
 WHERE V.SEQUENCIAL_TITULO_PAGAR = ANY (CAST(:CHAVES AS NUMERIC[]))
 ORDER BY V.RAZAO_SOCIAL_FORNECEDOR, V.DATA_VENCIMENTO, V.SEQUENCIAL_TITULO_PAGAR)SQL");

} // namespace

std::unique_ptr<report::Report> CriaListagemTitulosPagar(db::DataSet& titulos, const MarcasDaListagem& marcas,
                                                         const QString& empresa) {
    return std::make_unique<ListagemTitulosPagar>(titulos, marcas, empresa);
}

// Keys 12 and 7 give "{12,7}", and an empty list gives "{}", an array that matches no payable.
// Each key passes through toLongLong, so only digits and a sign can reach the text; a value that
// is no number becomes 0.
QString ListaDeChaves(const QList<QVariant>& chaves) {
    QStringList texto;
    for (const QVariant& c : chaves)
        texto << QString::number(c.toLongLong());
    return QLatin1Char('{') + texto.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The query is created here but not opened, so Abre must run before the report is printed.
TF_Relatorio_Solicitacao_Cheque::TF_Relatorio_Solicitacao_Cheque()
    : Q_Solicitacao(xelpa::NovaConsulta(kSolicitacao)) {
    Name = QStringLiteral("F_Relatorio_Solicitacao_Cheque");
    Title = QStringLiteral("Solicitação de Cheque");
    QRLabel1.Caption = QStringLiteral("Solicitação de Cheque");
    DataSet = Q_Solicitacao.get();
    struct Col {
        const char* titulo;
        const char* campo;
        qreal largura;
        bool valor;
    };
    // 718 screen pixels between the margins.
    const Col colunas[] = {{"Chave", "SEQUENCIAL_TITULO_PAGAR", 50, false},
                           {"Número", "NUMERO_TITULO", 90, false},
                           {"Favorecido", "RAZAO_SOCIAL_FORNECEDOR", 210, false},
                           {"Vencimento", "DATA_VENCIMENTO", 70, false},
                           {"Valor", "VALOR", 80, true},
                           {"Mora", "VALOR_MORA", 70, true},
                           {"Desconto", "VALOR_DESCONTO", 70, true},
                           {"Finalidade", "FINALIDADE_CHEQUE", 78, false}};
    report::Band& cabeca = AddBand(report::BandKind::ColumnHeader, 18, QStringLiteral("QRBand1"));
    report::Band& detalhe = AddBand(report::BandKind::Detail, 15, QStringLiteral("QRBand3"));
    qreal x = 0;
    for (const Col& c : colunas) {
        auto& t = cabeca.Add<report::Label>();
        t.SetBounds(x, 2, c.largura - 4, 14);
        t.Caption = QString::fromUtf8(c.titulo);
        t.Font.setBold(true);
        auto& v = detalhe.Add<report::DBText>();
        v.SetBounds(x, 0, c.largura - 4, 14);
        v.DataField = QLatin1String(c.campo);
        // The heading is aligned with its amounts, so both end at the same right edge.
        if (c.valor) {
            t.Alignment = v.Alignment = Qt::AlignRight | Qt::AlignTop;
            v.DisplayFormat = QStringLiteral("###,###,##0.00");
        } else if (QByteArray(c.campo).startsWith("DATA_")) {
            v.DisplayFormat = QStringLiteral("dd/mm/yyyy");
        }
        x += c.largura;
    }
}

// Defined here because the header only declares db::Query, and unique_ptr needs the full type to
// delete it.
TF_Relatorio_Solicitacao_Cheque::~TF_Relatorio_Solicitacao_Cheque() = default;

// Closes first, so the same report can be opened again on other keys. A key given twice still
// yields one row, since the query tests membership in the array.
void TF_Relatorio_Solicitacao_Cheque::Abre(const QList<QVariant>& chaves) {
    Q_Solicitacao->Close();
    Q_Solicitacao->ParamByName(QStringLiteral("CHAVES")).SetAsString(ListaDeChaves(chaves));
    Q_Solicitacao->Open();
}

} // namespace payables
