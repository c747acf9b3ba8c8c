#pragma once
// The entry tax rules of many items of one invoice at once. The items of an invoice share every key
// of a rule but the fiscal classification of their material, so each tax's rules are read in one
// statement for all the classifications, ranked by the levels of the one-item lookups
// (U_RegraImpostoEntrada): each classification gets the row the one-item lookup gives it.

#include "invoice_items/U_RegraImpostoEntrada.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace db {
class Query;
}

namespace invoice_items {

// The rule of each classification (0 for a material without one), as the one-item lookup returns
// it: the rule's columns in the lookup's order, or the "no rule" result. A database error gives
// "no rule" for every classification and is written to the log, as the one-item lookups do.
using RegrasPorClassificacao = std::map<qint64, TRetornaRegra>;
RegrasPorClassificacao BuscaRegrasICMS(const ChavesRegraEntrada& chaves,
                                       const std::set<qint64>& classificacoes);
RegrasPorClassificacao BuscaRegrasIPI(const ChavesRegraEntrada& chaves,
                                      const std::set<qint64>& classificacoes);
RegrasPorClassificacao BuscaRegrasPISCOFINS(const ChavesRegraEntrada& chaves,
                                            const std::set<qint64>& classificacoes);

// The three taxes' rules of the classifications in one round trip (the statements sent together);
// when one of them fails, each is read again alone, as the functions above read it.
struct RegrasEntradaLote {
    RegrasPorClassificacao icms, ipi, pisCofins;
};
RegrasEntradaLote BuscaRegrasEntrada(const ChavesRegraEntrada& chaves,
                                     const std::set<qint64>& classificacoes);

// The three taxes' reads of the classifications, bound and not run, to be sent in one round trip,
// alone or with other reads (db::Query::OpenTogether): Aberta(i) takes the rules of query i of
// Consultas() once it is open; Toma() gives the rules taken ("no rule" for a classification none
// reaches). When the round trip fails, the rules are to be read again (BuscaRegrasEntrada).
class LeituraRegrasEntrada {
public:
    LeituraRegrasEntrada(const ChavesRegraEntrada& chaves, const std::set<qint64>& classificacoes);
    ~LeituraRegrasEntrada();
    const std::vector<db::Query*>& Consultas() const { return m_consultas; }
    void Aberta(size_t i);
    // The rules taken, moved out (the reading holds none after).
    RegrasEntradaLote Toma() { return std::move(m_regras); }

private:
    std::vector<std::unique_ptr<db::Query>> m_donas;
    std::vector<db::Query*> m_consultas;
    RegrasEntradaLote m_regras;
};

// The ladders' statements for the classifications of ":classificacoes" (an array): a row per
// classification a candidate rule names and has a rule for, its number first and then the rule's
// columns, and a row of a Null number with the rule of every other classification (none when they
// have no rule).
QString SqlRegrasICMS();
QString SqlRegrasIPI();
QString SqlRegrasPISCOFINS();

} // namespace invoice_items
