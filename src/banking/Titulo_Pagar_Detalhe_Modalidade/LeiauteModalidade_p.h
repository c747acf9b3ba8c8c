#pragma once
// Private to the launch-form layout: the table rows of a bank page and the assembly of a layout,
// shared by the table-driven pages and the list-driven ones (banks 41, 422, 637 and 756).

#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeiauteModalidade.h"

#include <QStringList>

#include <initializer_list>

namespace banking::leiaute_detalhe {

using Nomes = QStringList;

// The single items `numeros` of a radio group, as the layout names them.
inline Nomes itens(const char* grupo, std::initializer_list<int> numeros) {
    Nomes n;
    for (int i : numeros)
        n << QStringLiteral("%1.%2").arg(QLatin1String(grupo)).arg(i);
    return n;
}

inline Nomes faixa(const char* grupo, int de, int ate) {
    Nomes n;
    for (int i = de; i <= ate; ++i)
        n += itens(grupo, {i});
    return n;
}

// One row of a bank's table.
struct Regra {
    Nomes codigos{};
    QString subPagina{}; // empty: no sub-page touched
    bool ativa = true;   // made active, or only made visible
    Nomes preservadas{}; // sub-pages of the same control left as they were
    Nomes mostra{}, oculta{}, habilita{}, desabilita{};
    std::vector<std::pair<QString, QString>> legendas{};
    bool grade = false;
    QString tributo{};
    Nomes editaveis{}, somenteLeitura{};
    // The sub-page caption: the selector's text, optionally after a prefix.
    std::optional<QString> legendaSubPagina{};
};

struct TabelaBanco {
    QString controle; // the page control of the sub-pages
    Nomes subPaginas;
    std::vector<Regra> regras;
    Regra outra; // any other code
};

inline Nomes sem(Nomes a, const QString& n) {
    a.removeAll(n);
    return a;
}

inline bool vazio(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

class Montagem {
public:
    explicit Montagem(const EntradaLeiaute& e)
        : m_e(e) {}

    Leiaute resultado;

    void define(const QString& n, bool visivel) { resultado.estados[n].visivel = visivel; }
    void habilita(const QString& n, bool sim) { resultado.estados[n].habilitado = sim; }

    // The Visible property as it stands after this layout's changes.
    bool visivel(const QString& n) const {
        if (auto it = resultado.estados.find(n); it != resultado.estados.end() && it->second.visivel)
            return *it->second.visivel;
        return m_e.visivelAgora && m_e.visivelAgora(n);
    }

    QVariant linha(const QString& c) const {
        for (auto it = resultado.escritas.rbegin(); it != resultado.escritas.rend(); ++it)
            if (it->first == c)
                return it->second;
        return m_e.linha ? m_e.linha(c) : QVariant();
    }
    QVariant titulo(const char* c) const { return m_e.titulo ? m_e.titulo(QLatin1String(c)) : QVariant(); }
    void escreve(const char* c, const QVariant& v) { resultado.escritas.emplace_back(QLatin1String(c), v); }

    void aplica(const TabelaBanco& t, const Regra& r) {
        if (!r.subPagina.isEmpty()) {
            for (const QString& s : t.subPaginas)
                if (s != r.subPagina && !r.preservadas.contains(s))
                    define(s, false);
            define(r.subPagina, true);
            if (r.ativa)
                resultado.ativas.emplace_back(t.controle, r.subPagina);
        }
        for (const QString& n : r.mostra)
            define(n, true);
        for (const QString& n : r.oculta)
            define(n, false);
        for (const QString& n : r.habilita)
            habilita(n, true);
        for (const QString& n : r.desabilita)
            habilita(n, false);
        for (const QString& n : r.editaveis)
            resultado.estados[n].editavel = true;
        for (const QString& n : r.somenteLeitura)
            resultado.estados[n].editavel = false;
        for (const auto& [n, texto] : r.legendas)
            resultado.estados[n].legenda = texto;
        if (r.legendaSubPagina && !r.subPagina.isEmpty()) {
            const QString texto = m_e.textoSeletor.isEmpty()
                                      ? linha(QStringLiteral("DESCRICAO_MODALIDADE")).toString()
                                      : m_e.textoSeletor;
            resultado.estados[r.subPagina].legenda = *r.legendaSubPagina + texto;
        }
        resultado.alternaTributo = r.tributo;
        resultado.montaGradeBoleto = r.grade;
    }

    const Regra& regra(const TabelaBanco& t, const QString& codigo) {
        for (const Regra& r : t.regras)
            if (r.codigos.contains(codigo))
                return r;
        return t.outra;
    }

    const EntradaLeiaute& m_e;
};

// Lays out a list-driven page (banks 41, 422, 637 and 756) and, for a row being inserted, prepares
// the row for its launch form.
void LeiauteListas(Montagem& m, const EntradaLeiaute& e, const QString& codigo);

} // namespace banking::leiaute_detalhe
