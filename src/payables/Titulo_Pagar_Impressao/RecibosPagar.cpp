// The payment receipt layouts: a description of bands and texts per layout; the texts of a receipt
// are set from the dialog's queries when its band prints.

#include "payables/Titulo_Pagar_Impressao/RecibosPagar.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/text/Format.h"

#include <array>
#include <vector>

namespace payables {

namespace {

constexpr qreal kLargura = 190;   // A4 less 10 mm margins
// ReciboDuasVias makes a band of 2 * 136 + 4 = 276 mm, which just fits the 277 mm that A4's 297 mm
// leaves after two 10 mm margins. ReciboSimples uses one band of 136 mm per receipt, 272 mm for
// two. Raising this value by even 1 mm would make the first of them too tall for the page.
constexpr qreal kAlturaVia = 136; // two copies on a page
constexpr qreal kLinha = 4.5;

// This text and kDeclaroF end in a space because preenche appends the company's name directly to
// them.
const QString kDeclaro = QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma ");
const QString kDeclaroF =
    QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da empresa ");
const QString kQuitacao =
    QStringLiteral("Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável "
                   "quitação, nada mais tendo a receber. ");
const QString kSemQuitacao = QStringLiteral("Por ser verdade, firmo o presente recibo. ");

// Labels created with an empty caption are the ones whose text is known only at print time; their
// callers keep the address of the returned label and set Caption later. Fixed texts are passed
// here and need no further handling.
report::Label& textoRecibo(report::Band& band, qreal x, qreal y, qreal largura, qreal altura,
                           const QString& caption = {}, qreal pontos = 8, bool negrito = false) {
    auto& l = band.Add<report::Label>();
    l.SetBounds(x, y, largura, altura);
    l.Caption = caption;
    l.Font.setPointSizeF(pontos);
    l.Font.setBold(negrito);
    return l;
}

report::Shape& caixaRecibo(report::Band& band, qreal x, qreal y, qreal largura, qreal altura) {
    auto& s = band.Add<report::Shape>();
    s.Kind = report::ShapeKind::Rectangle;
    s.SetBounds(x, y, largura, altura);
    return s;
}

// The name goes through fromUtf8 because one of the columns read this way, "Endereço", is not
// plain ASCII; QLatin1String would turn its "ç" into two wrong characters and the column would not
// be found.
QString valorDoRecibo(db::Query& q, const char* nome) {
    return q.FieldByName(QString::fromUtf8(nome)).AsString().trimmed();
}

// One copy of a party's receipt: its head (company, boxes, declaration, payables, payments) in one
// band and its foot (closing, place and date, signature, party) in another (or the same).
struct Via {
    // The pointers refer to controls placed in the bands and start null. criaCabeca sets the ones
    // from here to observacao, some of them only for certain layouts, and criaPe sets those from
    // fecho on, so a copy can be filled only after both have run.
    report::Image* logo = nullptr;
    report::Label* empresa = nullptr;
    report::Label* filial = nullptr;
    report::Label* endereco = nullptr;
    report::Label* documentos = nullptr;
    report::Label* valor = nullptr;
    report::Label* declaro = nullptr;
    report::Label* referente = nullptr;
    report::Label* titulos = nullptr;
    report::Label* emissao = nullptr;
    // Set for layout E alone; like the other layout-dependent controls that preenche fills, it is
    // tested for null there.
    report::Label* vencimento = nullptr;
    report::Label* formasTitulo = nullptr;
    report::Memo* formas = nullptr;
    report::Label* observacoesTitulo = nullptr;
    report::Memo* observacoes = nullptr;
    report::Label* observacao = nullptr;
    report::Label* fecho = nullptr;
    report::Label* localData = nullptr;
    report::Label* nome = nullptr;
    report::Label* enderecoParte = nullptr;
    report::Label* cidade = nullptr;
    report::Label* documento = nullptr;
};

// The texts of a receipt, the same in every copy.
struct TextosRecibo {
    // The figures without the currency sign; preenche puts "R$ " in front of them, both in the box
    // and in the declaration.
    QString valor;
    QString extenso;
    // This default stands for layouts B, E and F; textosDoDia replaces it for C and D.
    QString referente = QStringLiteral("referente ao pagamento do(s):");
    QStringList formas;
    QStringList observacoes;
    // Chooses between the two closing sentences. Only layout F changes it, from BAIXA_LIQUIDADA,
    // so the other layouts that use these texts print the full quittance.
    bool quitacao = true;
};

// Common base of the receipts. A derived constructor lays out its bands with criaCabeca and
// criaPe, and when a band is about to print, its handler builds a TextosRecibo and passes it to
// preenche. ReciboSimples is the exception: it draws its own band and registers no copies. The
// dialog is held by reference and its queries are read while printing, so it must outlive the
// report.
class ReciboPagar : public report::Report {
public:
    ReciboPagar(LayoutRecibo layout, TF_Titulo_Pagar_DataPagamento& dados)
        : m_layout(layout)
        , m_dados(dados) {
        Name = QStringLiteral("ppRecibo");
        Title = QStringLiteral("Recibo");
        Font = report::DefaultFont();
        // The logo is read when printing starts, not when the report is created, and preenche then
        // only copies the image into each receipt.
        BeforePrint += [this](report::Report&) {
            carregaLogotipo();
        };
    }

protected:
    // Every vertical position is an offset from `topo`, so the same drawing serves either copy:
    // with topo 140 the declaration lands at 164 mm. The returned copy is not yet known to
    // preenche; criaPe completes and registers it.
    Via criaCabeca(report::Band& band, qreal topo) {
        Via v;
        const bool f = m_layout == LayoutRecibo::F;
        v.logo = &band.Add<report::Image>();
        v.logo->SetBounds(0, topo, 30, 15);
        v.logo->Stretch = v.logo->KeepAspect = true;
        v.empresa = &textoRecibo(band, 33, topo, 112, kLinha, {}, 9, true);
        v.filial = &textoRecibo(band, 33, topo + 5, 112, kLinha);
        v.endereco = &textoRecibo(band, 33, topo + 9.5, 112, kLinha);
        v.documentos = &textoRecibo(band, 33, topo + 14, 112, kLinha);
        caixaRecibo(band, 148, topo, 42, 8);
        textoRecibo(band, 149, topo + 1.5, 40, 6, QStringLiteral("  Recibo"), 12, true);
        caixaRecibo(band, 148, topo + 10, 42, 11);
        textoRecibo(band, 150, topo + 10.8, 38, 3.5, QStringLiteral("Valor Recebido"), 6.5);
        v.valor = &textoRecibo(band, 150, topo + 15, 38, 5, {}, 10, true);
        v.valor->Alignment = Qt::AlignRight | Qt::AlignTop;
        v.declaro = &textoRecibo(band, 0, topo + 24, kLargura, 13);
        v.declaro->WordWrap = true;
        v.referente = &textoRecibo(band, 0, topo + 38, kLargura, kLinha, {}, 8, true);
        v.titulos = &textoRecibo(band, 0, topo + 43, kLargura, 8);
        v.titulos->WordWrap = true;
        v.emissao = &textoRecibo(band, 0, topo + 51.5, kLargura, kLinha);
        if (m_layout == LayoutRecibo::E)
            v.vencimento = &textoRecibo(band, 0, topo + 56, kLargura, kLinha);
        // Layout D gets this heading but no memo below it, because its payments are printed by a
        // separate subdetail band. The heading ends at 61 + 4.5 = 65.5 mm, within the 66 mm of
        // that layout's group header.
        if (m_layout == LayoutRecibo::C || m_layout == LayoutRecibo::D || f) {
            v.formasTitulo = &textoRecibo(band, 0, topo + 61, kLargura, kLinha,
                                          f ? QStringLiteral("Através das formas de Pagamento:")
                                            : QStringLiteral("Através das formas de pagamento:"),
                                          8, true);
        }
        if (m_layout == LayoutRecibo::C || f) {
            v.formas = &band.Add<report::Memo>();
            // The height allows four lines of 4 mm plus 2 mm, matching the limit of four that
            // layout C passes to textosDoDia. The memo ends at 65.5 + 18 = 83.5 mm, just above the
            // "Observações:" heading at 84.
            v.formas->SetBounds(4, topo + 65.5, kLargura - 4, 4 * 4 + 2);
            v.formas->Font.setPointSizeF(f ? 7 : 8);
        }
        if (m_layout == LayoutRecibo::C) {
            v.observacoesTitulo =
                &textoRecibo(band, 0, topo + 84, kLargura, kLinha, QStringLiteral("Observações:"), 8, true);
            v.observacoes = &band.Add<report::Memo>();
            v.observacoes->SetBounds(4, topo + 88.5, kLargura - 4, 4 * 4 + 2);
        }
        if (f) {
            v.observacao = &textoRecibo(band, 0, topo + 88, kLargura, 9);
            v.observacao->WordWrap = true;
        }
        return v;
    }

    // `band` may differ from the one that holds the head, as in layout D. The lowest texts end
    // 25.5 + 4.5 = 30 mm below `topo`: from 106 that is 136, the full height of a copy, and from 2
    // it is 32, the height of layout D's footer. Moving anything further down means enlarging
    // those bands too.
    void criaPe(Via& v, report::Band& band, qreal topo, const QString& via) {
        v.fecho = &textoRecibo(band, 0, topo, kLargura, 8);
        v.fecho->WordWrap = true;
        v.localData = &textoRecibo(band, 0, topo + 8.5, 100, kLinha);
        auto& assinatura = band.Add<report::Shape>();
        assinatura.SetBounds(110, topo + 17, 80, 1);
        auto& rotulo = textoRecibo(band, 110, topo + 18.5, 80, kLinha, QStringLiteral("Assinatura"));
        rotulo.Alignment = Qt::AlignHCenter | Qt::AlignTop;
        v.nome = &textoRecibo(band, 0, topo + 13.5, 105, kLinha);
        v.enderecoParte = &textoRecibo(band, 0, topo + 17.5, 105, kLinha);
        v.cidade = &textoRecibo(band, 0, topo + 21.5, 105, kLinha);
        v.documento = &textoRecibo(band, 0, topo + 25.5, 105, kLinha);
        auto& marca = textoRecibo(band, 150, topo + 25.5, 40, kLinha, via, 8, true);
        marca.Alignment = Qt::AlignRight | Qt::AlignTop;
        // The copy is stored by value, so a control assigned to `v` after this point would never
        // be filled. criaCabeca must therefore have run first.
        m_vias.push_back(v);
    }

    // Fills every copy from the current rows.
    void preenche(const TextosRecibo& t) {
        // Nothing is opened or moved here: the queries must already stand on the party being
        // printed, which is why this is called from a band's BeforePrint.
        db::Query& empresa = *m_dados.Q_Empresa_Report;
        db::Query& firma = *m_dados.Q_Firma;
        db::Query& recibo = *m_dados.Q_Recibo;
        const bool f = m_layout == LayoutRecibo::F;
        for (Via& v : m_vias) {
            v.logo->Picture = m_logotipo;
            v.empresa->Caption = QStringLiteral("Empresa: ") + valorDoRecibo(empresa, "RAZAO_SOCIAL");
            v.filial->Caption = (f ? QStringLiteral("Endereço: ") : QStringLiteral("Filial: ")) +
                                valorDoRecibo(empresa, "Filial");
            v.endereco->Caption = valorDoRecibo(empresa, "Endereço") + QStringLiteral("    Fone/Fax: ") +
                                  valorDoRecibo(empresa, "FAX");
            // Layout F reads the formatted variants of the two registration columns, the other
            // layouts the plain ones, so both pairs have to be present in Q_Empresa_Report.
            v.documentos->Caption =
                f ? QStringLiteral("Inscrição Estadual: ") +
                        valorDoRecibo(empresa, "INSCRICAO_ESTADUAL_FORMATADO") +
                        QStringLiteral("    CNPJ: ") + valorDoRecibo(empresa, "CGC_FORMATADO")
                  : QStringLiteral("Inscr. Est.: ") + valorDoRecibo(empresa, "INSCRICAO_ESTADUAL") +
                        QStringLiteral("    CNPJ: ") + valorDoRecibo(empresa, "CGC");
            v.valor->Caption = QStringLiteral("R$ ") + t.valor;
            v.declaro->Caption = (f ? kDeclaroF : kDeclaro) + valorDoRecibo(firma, "RAZAO_SOCIAL") +
                                 QStringLiteral(", a importância líquida de R$ ") + t.valor +
                                 QLatin1Char(' ') + t.extenso;
            v.referente->Caption = t.referente;
            v.titulos->Caption = QStringLiteral("Título(s): ") + valorDoRecibo(recibo, "NUMERO_TITULO");
            v.emissao->Caption =
                (f ? QStringLiteral("Data de Emissão: ") : QStringLiteral("Emissão(ões): ")) +
                valorDoRecibo(recibo, "EMISSAO");
            if (v.vencimento)
                v.vencimento->Caption =
                    QStringLiteral("Vencimento(s): ") + valorDoRecibo(recibo, "VENCIMENTO");
            if (v.formas)
                v.formas->Lines = t.formas;
            if (v.observacoes)
                v.observacoes->Lines = t.observacoes;
            if (v.observacao)
                v.observacao->Caption = QStringLiteral("Observação: ") + valorDoRecibo(recibo, "OBSERVACAO");
            v.fecho->Caption = t.quitacao ? kQuitacao : kSemQuitacao;
            v.localData->Caption = (f ? valorDoRecibo(firma, "CIDADE_UF") : valorDoRecibo(firma, "CIDADE")) +
                                   QLatin1Char(',') + valorDoRecibo(recibo, "ATUAL_EMISSAO");
            v.nome->Caption = QStringLiteral("Nome: ") + valorDoRecibo(recibo, "RAZAO_SOCIAL");
            v.enderecoParte->Caption = QStringLiteral("Endereço: ") + valorDoRecibo(recibo, "ENDERECO");
            v.cidade->Caption = QStringLiteral("Cidade: ") + valorDoRecibo(recibo, "CIDADE") +
                                QStringLiteral(" - ") + valorDoRecibo(recibo, "UF");
            v.documento->Caption = QStringLiteral("CPF/CNPJ: ") + valorDoRecibo(recibo, "CGC");
        }
    }

    // The paid sum of the receipt's party: the figures and the words.
    TextosRecibo textosDoPago() {
        db::Query& pagamento = *m_dados.Q_Pagamento;
        // The query is closed, given the party of Q_Recibo's current row and opened again, so each
        // party's receipt gets its own sum. Without this the amount of the previous party would be
        // printed.
        pagamento.Close();
        pagamento.ParamByName(QStringLiteral("codigo_fornecedor"))
            .SetValue(m_dados.Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
        pagamento.Open();
        const core::Decimal pago = pagamento.FieldByName(QStringLiteral("VALOR_PAGO")).AsBCD();
        TextosRecibo t;
        t.valor = text::FormatFloat(QStringLiteral("#,0.00;-#,0.00"), pago);
        t.extenso = ValorPorExtenso(pago);
        return t;
    }

    // The payments of the day (layouts C and D): the text, the amount and the payment lines.
    TextosRecibo textosDoDia(int maximoLinhas) {
        TextosRecibo t;
        // This call has to stay first: nothing below opens Q_HistoricoPagamento or sets
        // v_valor_titulo, they are taken as the dialog leaves them.
        t.referente = m_dados.PreparaPagamentosDoDia();
        t.valor = text::FormatFloat(QStringLiteral(",0.00"), m_dados.v_valor_titulo);
        t.extenso = ValorPorExtenso(m_dados.v_valor_titulo);
        db::Query& h = *m_dados.Q_HistoricoPagamento;
        QString tituloAnterior;
        for (h.First(); !h.Eof(); h.Next()) {
            // A negative limit means no limit. The loop goes on after the limit is reached because
            // later rows may still carry observations: with a limit of 4 and six payments, four
            // descriptions are kept but the observations of all six are considered.
            if (maximoLinhas < 0 || t.formas.size() < maximoLinhas)
                t.formas << valorDoRecibo(h, "DESCRICAO");
            const QString observacao = valorDoRecibo(h, "OBSERVACAO");
            if (!observacao.isEmpty() && t.observacoes.size() < 4) {
                const QString titulo = h.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
                // The title number is written only when it differs from that of the last
                // observation kept; otherwise four spaces stand in its place. Observations of
                // titles 10, 10 and 11 give "10", an indented line and "11". Rows without an
                // observation do not change tituloAnterior, so they do not break such a run.
                t.observacoes << (titulo != tituloAnterior ? titulo : QStringLiteral("    ")) + observacao;
                tituloAnterior = titulo;
            }
        }
        // The loop leaves the query at its end; it is put back on the first row because layout D
        // prints its payment lines from this same query.
        h.First();
        return t;
    }

    void carregaLogotipo() {
        if (m_logoLido)
            return;
        // Set before the attempt, so a logo that fails to load is not asked for again by this
        // report; the receipts are then printed with an empty image.
        m_logoLido = true;
        try {
            m_logotipo = xelpa::LogotipoEmpresa();
        } catch (const std::exception&) {
            m_logotipo = QImage(); // no logo is not an error
        }
    }

    LayoutRecibo m_layout;
    TF_Titulo_Pagar_DataPagamento& m_dados;
    // The copies that preenche fills: two in ReciboDuasVias, one in ReciboListaPagamentos, none in
    // ReciboSimples.
    std::vector<Via> m_vias;

private:
    QImage m_logotipo;
    bool m_logoLido = false;
};

// B, C, E and F: a page per party with its two copies.
class ReciboDuasVias : public ReciboPagar {
public:
    ReciboDuasVias(LayoutRecibo layout, TF_Titulo_Pagar_DataPagamento& dados)
        : ReciboPagar(layout, dados) {
        DataSet = dados.Q_Recibo;
        // With no party in the query nothing is printed, instead of a receipt with blank texts.
        PrintIfEmpty = false;
        report::Band& detalhe =
            AddBand(report::BandKind::Detail, 2 * kAlturaVia + 4, QStringLiteral("ppDetailBand1"));
        const std::array<QString, 2> vias{QStringLiteral("1ª Via"), QStringLiteral("2ª Via")};
        for (int i = 0; i < 2; ++i) {
            // The first copy starts at 0 and the second at 140 mm, leaving a 4 mm gap. Their feet
            // start at 106 and 246 and end at 136 and 276, the bottom of the band.
            const qreal topo = i * (kAlturaVia + 4);
            Via v = criaCabeca(detalhe, topo);
            criaPe(v, detalhe, topo + 106, vias[std::size_t(i)]);
        }
        auto& corte = detalhe.Add<report::Shape>();
        // The grey mark sits from 137 to 139 mm, in the middle of the gap between the copies.
        corte.SetBounds(0, kAlturaVia + 1, kLargura, 2);
        corte.PenColor = Qt::gray;
        // The texts are built for each detail row, when Q_Recibo stands on the party to print. One
        // set fills both copies, so they cannot differ. Layout C takes the day's payments; B, E
        // and F take the paid sum, and F then adds its payment forms and its choice of closing.
        detalhe.BeforePrint += [this](report::Band&, bool&) {
            TextosRecibo t = m_layout == LayoutRecibo::C ? textosDoDia(4) : textosDoPago();
            if (m_layout == LayoutRecibo::F) {
                t.quitacao =
                    m_dados.Q_Recibo->FieldByName(QStringLiteral("BAIXA_LIQUIDADA")).AsInteger() != 0;
                t.formas = formasDePagamento();
            }
            preenche(t);
        };
    }

private:
    QStringList formasDePagamento() {
        db::Query& formas = *m_dados.Q_FormaPagamento;
        // As in textosDoPago, the query is closed and reopened with the current party, here also
        // restricted by the dialog's v_lista_valor_liquidado. Each row becomes one line of type,
        // document, date and value, parted by two spaces.
        formas.Close();
        formas.ParamByName(QStringLiteral("codigo_fornecedor"))
            .SetValue(m_dados.Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
        formas.ParamByName(QStringLiteral("lista_valor_liquidado"))
            .SetAsString(m_dados.v_lista_valor_liquidado);
        formas.Open();
        QStringList linhas;
        for (formas.First(); !formas.Eof(); formas.Next())
            linhas << valorDoRecibo(formas, "TIPO") + QStringLiteral("  ") +
                          valorDoRecibo(formas, "DOCUMENTO") + QStringLiteral("  ") +
                          valorDoRecibo(formas, "DATA") + QStringLiteral("  ") +
                          valorDoRecibo(formas, "VALOR");
        return linhas;
    }
};

// D: one copy per party, every payment of the day listed between its head and its foot.
class ReciboListaPagamentos : public ReciboPagar {
public:
    explicit ReciboListaPagamentos(TF_Titulo_Pagar_DataPagamento& dados)
        : ReciboPagar(LayoutRecibo::D, dados) {
        DataSet = dados.Q_Recibo;
        PrintIfEmpty = false;
        // The break on CODIGO_FORNECEDOR gives each party its own head and foot, so the rows of
        // one party must come together in Q_Recibo.
        report::Group& parte = AddGroup(QStringLiteral("ppGroup1"), QStringLiteral("CODIGO_FORNECEDOR"));
        report::Band& cabeca = parte.AddHeader(66, QStringLiteral("ppGroupHeaderBand1"));
        cabeca.ForceNewPage = true;
        Via v = criaCabeca(cabeca, 0);
        // This band holds no controls; at 0.5 mm it takes almost no room, and the payment lines
        // come from the subdetail band that follows it.
        AddBand(report::BandKind::Detail, 0.5, QStringLiteral("ppDetailBand1"));
        report::Band& linha = AddBand(report::BandKind::SubDetail, kLinha, QStringLiteral("ppSubDetail1"));
        // The band runs over the payment history, not over the report's own dataset, so it repeats
        // once per payment and the list can grow to any length between head and foot.
        linha.DataSet = dados.Q_HistoricoPagamento;
        auto& descricao = linha.Add<report::DBText>(QStringLiteral("ppDBText1"));
        descricao.SetBounds(4, 0, kLargura - 4, kLinha);
        descricao.DataSet = dados.Q_HistoricoPagamento;
        descricao.DataField = QStringLiteral("DESCRICAO");
        report::Band& pe = parte.AddFooter(32, QStringLiteral("ppGroupFooterBand1"));
        criaPe(v, pe, 2, QStringLiteral("1ª Via"));
        // Filling at the header is enough for the footer too, since the registered copy points to
        // controls in both bands. textosDoDia also rewinds the history before the subdetail lines
        // print. The payment lines it collects are not used in this layout, which has no memo for
        // them.
        cabeca.BeforePrint += [this](report::Band&, bool&) {
            preenche(textosDoDia(-1));
        };
    }
};

// A: one receipt per payable, two on a page.
class ReciboSimples : public ReciboPagar {
public:
    explicit ReciboSimples(TF_Titulo_Pagar_DataPagamento& dados)
        : ReciboPagar(LayoutRecibo::A, dados) {
        // This layout has a query of its own with one row per receipt, and its controls are bound
        // straight to the columns, so neither preenche nor the paid-sum query takes part.
        DataSet = dados.Q_Recibo_layoutA;
        PrintIfEmpty = false;
        report::Band& d = AddBand(report::BandKind::Detail, kAlturaVia, QStringLiteral("ppDetailBand1"));
        db::Query* q = dados.Q_Recibo_layoutA;
        // The frame is 4 mm shorter than the band, which keeps two receipts on the same page
        // apart.
        caixaRecibo(d, 0, 0, kLargura, kAlturaVia - 4);
        auto& titulo = textoRecibo(d, 0, 3, kLargura, 8, QStringLiteral("R E C I B O"), 14, true);
        titulo.Alignment = Qt::AlignHCenter | Qt::AlignTop;
        // Each pair is a printed caption and the column beside it. The captions have accents and
        // are read as UTF-8, while the column names are plain ASCII. The rows are 5.5 mm apart, at
        // 14, 19.5, 25 and 30.5 mm, so a fifth would fall at 36 and run into the line at 40.
        const std::array<std::pair<const char*, const char*>, 4> valores{
            {{"VALOR .....................", "VALOR"},
             {"ACRÉSCIMOS..........", "ACRESCIMOS"},
             {"DESCONTOS...........", "DESCONTOS"},
             {"LÍQUIDO...................", "VALOR_LIQUIDO"}}};
        for (std::size_t i = 0; i < valores.size(); ++i) {
            const qreal y = 14 + qreal(i) * 5.5;
            textoRecibo(d, 110, y, 40, 5, QString::fromUtf8(valores[i].first), 9, true);
            textoRecibo(d, 150, y, 8, 5, QStringLiteral("R$"), 9);
            auto& v = d.Add<report::DBText>();
            v.SetBounds(158, y, 28, 5);
            v.DataSet = q;
            v.DataField = QLatin1String(valores[i].second);
            v.DisplayFormat = QStringLiteral("#,0.00;-#,0.00");
            v.Alignment = Qt::AlignRight | Qt::AlignTop;
            v.Font.setPointSizeF(9);
        }
        // Places a text bound to a column of the receipt's query and returns it, so that the
        // caller can still set its font or alignment. The captures by reference are sound because
        // it is used only inside this constructor.
        auto campoA = [&](qreal x, qreal y, qreal largura, const char* campo,
                          qreal altura = 5) -> report::DBText& {
            auto& t = d.Add<report::DBText>();
            t.SetBounds(x, y, largura, altura);
            t.DataSet = q;
            t.DataField = QLatin1String(campo);
            return t;
        };
        campoA(6, 40, 178, "RECEBEMOS_DE").Font.setBold(true);
        textoRecibo(d, 6, 47, 30, 5, QStringLiteral("A Importância de :"));
        m_extenso = &textoRecibo(d, 36, 47, 148, 9);
        m_extenso->WordWrap = true;
        textoRecibo(d, 6, 57, 30, 5, QStringLiteral("Referente a:"));
        campoA(36, 57, 148, "NUMERO_TITULO");
        campoA(6, 65, 178, "DATA_VENCIMENTO_DESC").Alignment = Qt::AlignRight | Qt::AlignTop;
        textoRecibo(d, 6, 74, 20, 5, QStringLiteral("BANCO"));
        campoA(26, 74, 30, "BANCO");
        textoRecibo(d, 60, 74, 22, 5, QStringLiteral("AGENCIA"));
        campoA(82, 74, 30, "AGENCIA");
        textoRecibo(d, 116, 74, 28, 5, QStringLiteral("C/ CORRENTE"));
        campoA(144, 74, 40, "CONTA");
        auto& assinatura = d.Add<report::Shape>();
        assinatura.SetBounds(6, 96, 110, 1);
        campoA(6, 98, 178, "RAZAO_SOCIAL").Font.setBold(true);
        campoA(6, 103, 178, "ENDERECO");
        campoA(6, 108, 80, "CIDADE");
        campoA(90, 108, 20, "UF");
        textoRecibo(d, 6, 113, 22, 5, QStringLiteral("CNPJ/CPF:"));
        campoA(28, 113, 60, "CGC");
        textoRecibo(d, 100, 113, 14, 5, QStringLiteral("FONE:"));
        campoA(114, 113, 60, "FONE");
        // `q` is captured by value because the handler runs long after the constructor's local
        // pointer is gone. The amount in words is not a column, so it has to be computed again for
        // each row before the band prints.
        d.BeforePrint += [this, q](report::Band&, bool&) {
            m_extenso->Caption = ValorPorExtenso(q->FieldByName(QStringLiteral("VALOR")).AsBCD());
        };
    }

private:
    report::Label* m_extenso = nullptr;
};

} // namespace

std::unique_ptr<report::Report> CriaReciboPagar(LayoutRecibo layout, TF_Titulo_Pagar_DataPagamento& dados) {
    // The switch has no default and names every layout handled, so a compiler that checks enum
    // switches can point out a new one. B, C, E and F leave it for the shared two-copy class,
    // which tells them apart by `layout`.
    switch (layout) {
    case LayoutRecibo::A:
        return std::make_unique<ReciboSimples>(dados);
    case LayoutRecibo::D:
        return std::make_unique<ReciboListaPagamentos>(dados);
    case LayoutRecibo::B:
    case LayoutRecibo::C:
    case LayoutRecibo::E:
    case LayoutRecibo::F:
        break;
    }
    return std::make_unique<ReciboDuasVias>(layout, dados);
}

} // namespace payables
