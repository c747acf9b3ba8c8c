/*
 * Builds a banded report from a template's JSON text. MontaRelatorio parses the text, sets page,
 * font and main query, then adds the bands in the order of the text and lets item fill each one.
 * Fields and bands point straight at the data sets held by DadosModelo, so no rows are copied
 * here. With a subdetail band present, a handler on the detail band has the dependent queries read
 * again before each detail row prints. Broken format rules that are checked here end in invalido.
 */
#include "printing/modelos/RelatorioModelo.h"

#include "platform/core/Exception.h"
#include "printing/modelos/ModeloDocumento.h"

#include <nlohmann/json.hpp>

namespace printing::modelos {

namespace {

using json = nlohmann::ordered_json;

// Being noreturn, it can close a function that must return a value, as in tipoDaBanda, and callers
// may use what they checked without a further branch.
[[noreturn]] void invalido(const QString& motivo) {
    throw core::Exception(QStringLiteral("O modelo de relatório é inválido: %1.").arg(motivo));
}

// A missing key and a JSON null both give the default, while a value of another type raises. An
// empty string that is present is returned as it is: "consulta": "" on a field does not fall back
// to the band's query.
QString texto(const json& j, const char* chave, const QString& padrao = {}) {
    const auto it = j.find(chave);
    if (it == j.end() || it->is_null())
        return padrao;
    if (!it->is_string())
        invalido(QStringLiteral("\"%1\" deve ser um texto").arg(QLatin1String(chave)));
    return QString::fromStdString(it->get<std::string>());
}

// Same rule as texto for missing, null and wrong types. The range is not checked here, so callers
// that need a positive number test for it.
qreal numero(const json& j, const char* chave, qreal padrao = 0) {
    const auto it = j.find(chave);
    if (it == j.end() || it->is_null())
        return padrao;
    if (!it->is_number())
        invalido(QStringLiteral("\"%1\" deve ser um número").arg(QLatin1String(chave)));
    return it->get<double>(); // a position in millimetres, not a value of the books
}

// More lenient than texto and numero: whatever is not a JSON true counts as false without a
// message, so 1 or "true" leaves the option off.
bool logico(const json& j, const char* chave) {
    const auto it = j.find(chave);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// The names are compared with their case, so "Detalhe" is refused; so is a band without "tipo",
// whose name reads as empty.
report::BandKind tipoDaBanda(const QString& tipo) {
    static const std::pair<const char*, report::BandKind> tipos[] = {
        {"titulo", report::BandKind::Title},
        {"cabecalho_pagina", report::BandKind::PageHeader},
        {"cabecalho_colunas", report::BandKind::ColumnHeader},
        {"detalhe", report::BandKind::Detail},
        {"subdetalhe", report::BandKind::SubDetail},
        {"resumo", report::BandKind::Summary},
        {"rodape_pagina", report::BandKind::PageFooter},
    };
    for (const auto& [nome, kind] : tipos)
        if (tipo == QLatin1String(nome))
            return kind;
    invalido(QStringLiteral("tipo de banda desconhecido \"%1\"").arg(tipo));
}

// The data set stays owned by `dados`; the report keeps only its address.
db::DataSet& consultaDe(DadosModelo& dados, const QString& nome) {
    db::DataSet* d = dados.Consulta(nome);
    if (!d)
        invalido(QStringLiteral("a consulta \"%1\" não existe no modelo").arg(nome));
    return *d;
}

// Starts from the report's font, and a missing or zero size keeps that font's size. Bold is set
// either way, so it comes from the item alone. An unknown alignment falls back to left, and an
// item that wraps may also stretch.
void formata(report::TextPrintable& t, const json& item, const QFont& base) {
    t.Font = base;
    if (const qreal tamanho = numero(item, "tamanho"); tamanho > 0)
        t.Font.setPointSizeF(tamanho);
    t.Font.setBold(logico(item, "negrito"));
    const QString alinhamento = texto(item, "alinhamento", QStringLiteral("esquerda"));
    t.Alignment = Qt::AlignTop | (alinhamento == QLatin1String("direita")  ? Qt::AlignRight
                                  : alinhamento == QLatin1String("centro") ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft);
    t.WordWrap = logico(item, "quebra");
    t.Stretch = t.WordWrap;
}

// Each branch adds its printable to the band and leaves it in `p`, so the position is set once at
// the end for all kinds; an unknown kind raises before `p` is used.
void item(report::Band& banda, const json& j, DadosModelo& dados, const QString& consultaDaBanda,
          const QFont& fonte) {
    const QString tipo = texto(j, "tipo");
    report::Printable* p = nullptr;
    if (tipo == QLatin1String("texto")) {
        auto& l = banda.Add<report::Label>();
        l.Caption = texto(j, "texto");
        formata(l, j, fonte);
        p = &l;
    } else if (tipo == QLatin1String("campo")) {
        auto& c = banda.Add<report::DBText>();
        // The item's own query wins over the band's. Only detail and subdetail bands pass one in,
        // so a field in a title or page footer must name its query.
        const QString consulta = texto(j, "consulta", consultaDaBanda);
        if (consulta.isEmpty())
            invalido(QStringLiteral("o campo \"%1\" não diz de que consulta é").arg(texto(j, "campo")));
        c.DataSet = &consultaDe(dados, consulta);
        c.DataField = texto(j, "campo");
        c.DisplayFormat = texto(j, "formato");
        formata(c, j, fonte);
        p = &c;
    } else if (tipo == QLatin1String("sistema")) {
        auto& s = banda.Add<report::SysData>();
        const QString dado = texto(j, "dado");
        // A missing or unknown "dado" prints date and time together.
        s.Data = dado == QLatin1String("pagina")          ? report::SysDataKind::PageNumber
                 : dado == QLatin1String("total_paginas") ? report::SysDataKind::PageCount
                 : dado == QLatin1String("data")          ? report::SysDataKind::Date
                 : dado == QLatin1String("hora")          ? report::SysDataKind::Time
                                                          : report::SysDataKind::DateTime;
        s.Text = texto(j, "texto");
        formata(s, j, fonte);
        p = &s;
    } else if (tipo == QLatin1String("linha") || tipo == QLatin1String("retangulo")) {
        auto& s = banda.Add<report::Shape>();
        s.Kind =
            tipo == QLatin1String("linha") ? report::ShapeKind::HorizontalLine : report::ShapeKind::Rectangle;
        p = &s;
    } else {
        invalido(QStringLiteral("tipo de item desconhecido \"%1\"").arg(tipo));
    }
    // Missing positions and widths are 0, and a missing height is 4 mm.
    p->SetBounds(numero(j, "x"), numero(j, "y"), numero(j, "largura"), numero(j, "altura", 4));
}

} // namespace

std::unique_ptr<report::Report> MontaRelatorio(const QByteArray& modelo, DadosModelo& dados,
                                               const QString& titulo) {
    // With exceptions turned off, a syntax error gives a discarded value, so it ends in the same
    // message as a text that is valid JSON but no object.
    const json raiz = json::parse(modelo.constData(), modelo.constData() + modelo.size(), nullptr, false);
    if (raiz.is_discarded() || !raiz.is_object())
        invalido(QStringLiteral("o texto não é um objeto JSON"));
    auto r = std::make_unique<report::Report>();
    r->Title = titulo;
    if (const auto pg = raiz.find("pagina"); pg != raiz.end()) {
        if (texto(*pg, "orientacao") == QLatin1String("paisagem"))
            r->Page.Orientation = QPageLayout::Landscape;
        // A paper of its own (a pre-printed form), by its name and size in millimetres.
        if (const auto papel = pg->find("papel"); papel != pg->end() && papel->is_object()) {
            const QSizeF mm(numero(*papel, "largura"), numero(*papel, "altura"));
            // QSizeF is empty when either side is zero or negative, so a form with a missing
            // measure is refused here too.
            if (mm.isEmpty())
                invalido(QStringLiteral("o papel precisa de largura e altura"));
            r->Page.Custom =
                QPageSize(mm, QPageSize::Millimeter, texto(*papel, "nome"), QPageSize::ExactMatch);
        }
        // The order is that of QMarginsF: left, top, right, bottom. An array of another length is
        // ignored and the page keeps its default margins.
        if (const auto m = pg->find("margens"); m != pg->end() && m->is_array() && m->size() == 4)
            r->Page.Margins = QMarginsF((*m)[0].get<double>(), (*m)[1].get<double>(), (*m)[2].get<double>(),
                                        (*m)[3].get<double>());
    }
    // Must come before the bands, because formata copies this font into each item as it is built.
    if (const qreal tamanho = numero(raiz, "tamanho_fonte"); tamanho > 0)
        r->Font.setPointSizeF(tamanho);
    // A report may have no main query; then "imprime_vazio" is not read and fields in the detail
    // band must name their own query.
    const QString principal = texto(raiz, "consulta");
    if (!principal.isEmpty()) {
        r->DataSet = &consultaDe(dados, principal);
        r->PrintIfEmpty = logico(raiz, "imprime_vazio");
    }
    const auto bandas = raiz.find("bandas");
    if (bandas == raiz.end() || !bandas->is_array())
        invalido(QStringLiteral("faltam as bandas"));
    bool detalhesLigados = false;
    for (const json& b : *bandas) {
        const report::BandKind kind = tipoDaBanda(texto(b, "tipo"));
        report::Band& banda = r->AddBand(kind, numero(b, "altura", 5));
        QString consulta;
        if (kind == report::BandKind::Detail) {
            consulta = principal;
        } else if (kind == report::BandKind::SubDetail) {
            // Its query's rows for each row of the main query, read again for that row first.
            consulta = texto(b, "consulta");
            banda.DataSet = &consultaDe(dados, consulta);
            if (principal.isEmpty())
                invalido(QStringLiteral("uma banda subdetalhe pede a consulta principal do relatório"));
            detalhesLigados = true;
        }
        for (const json& i : b.value("itens", json::array()))
            item(banda, i, dados, consulta, r->Font);
    }
    // Checked after the loop, so the text may place the subdetail band before the detail band. One
    // handler serves any number of subdetail bands, since AtualizaDetalhes reads by master and not
    // by band.
    if (detalhesLigados) {
        report::Band* detalhe = r->FindBand(report::BandKind::Detail);
        if (!detalhe)
            invalido(QStringLiteral("uma banda subdetalhe pede uma banda detalhe"));
        // `principal` is captured by value because the handler runs long after this function has
        // returned; `dados` is captured by reference.
        detalhe->BeforePrint += [&dados, principal](report::Band&, bool&) {
            dados.AtualizaDetalhes(principal);
        };
    }
    return r;
}

} // namespace printing::modelos
