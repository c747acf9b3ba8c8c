#pragma once
// Lookups of many rows read at once. A statement that a rule runs for one row, with its values bound,
// is read for every row in one statement (the statement joined laterally to the rows' values), and
// each row's answer is kept; the rule then finds its answer here instead of asking the server. Meant
// for the item mapping, whose rules run the same lookups for hundreds of rows: the answers hold while
// the mapping runs and are dropped after it.
//
// Only the first row of each answer is used: the rules that read through here look at one row. A
// batched statement's result is kept as read (its columns the statement's, then the set's number),
// and an answer is that result positioned on the set's first row: it holds until the same statement
// is asked again.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class DataSet;
class Query;
struct ParsedSql;
} // namespace db

namespace xml_import {

// An array parameter's text, every element quoted ({"A-1","B \"2\""}); an invalid variant is NULL.
QString ListaPostgres(const QVariantList& valores);

class LoteConsultasXml {
public:
    LoteConsultasXml();
    ~LoteConsultasXml();
    // Reads `sql` for each set of values in one statement and keeps each set's first row. A set whose
    // values are all Null, or whose statement fails to batch, is left to be read when asked for.
    void Precarrega(const QString& sql, const std::vector<QVariantMap>& conjuntos);
    // The same with each set given as its values in the order of `nomes` (the set is the map of the
    // names to them): no map built per set.
    void Precarrega(const QString& sql, const QStringList& nomes, const std::vector<QVariantList>& conjuntos);
    // One statement to read beforehand with its sets of values: maps, or (`nomes` not empty) value
    // lists in the order of `nomes`.
    struct Leitura {
        QString sql;
        std::vector<QVariantMap> conjuntos;
        QStringList nomes = {};
        std::vector<QVariantList> listas = {};
    };
    // Reads of another kind to send first in the same round trip: their queries (closed, independent
    // of the batch's statements), what takes each one's rows once it is open, and whether the round
    // trip read them (when it failed they are closed again and left to their owner to read).
    struct OutrasLeituras {
        std::vector<db::Query*> consultas;
        std::function<void(size_t)> aberta;
        bool lidas = false;
    };
    // As Precarrega for each, the statements (distinct, independent of each other) sent in one round
    // trip, after `outras` when given; when one of them fails, each is read again alone, as
    // Precarrega reads it.
    void PrecarregaJuntas(const std::vector<Leitura>& leituras, OutrasLeituras* outras = nullptr);
    // The answer of `sql` for `valores`: the kept first row (an empty dataset when there was none),
    // else the statement run now, its first row kept for the next ask.
    std::shared_ptr<db::DataSet> Le(const QString& sql, const QVariantMap& valores);
    // A column of the kept first row of `sql` for `valores`; Null when there was none or it was not
    // read beforehand.
    QVariant Valor(const QString& sql, const QVariantMap& valores, const QString& coluna);
    // Column `coluna` (its place among the statement's columns) of the kept first row of `sql` for the
    // set of `nomes` and `valores`; Null as above.
    QVariant Valor(const QString& sql, const QStringList& nomes, const QVariantList& valores, int coluna);
    // How many statements reached the server (the batched ones and the ones run on a miss).
    int Leituras() const { return m_leituras; }

private:
    struct Respostas;
    struct Novos;
    struct Pendente;
    Respostas& respostas(const QString& sql);
    // The statement that reads the sets not answered yet (null when there is none), their keys marked.
    std::unique_ptr<Pendente> monta(const QString& sql, const std::vector<QVariantMap>& conjuntos);
    std::unique_ptr<Pendente> monta(const QString& sql, const QStringList& nomes,
                                    const std::vector<QVariantList>& conjuntos);
    std::unique_ptr<Pendente> monta(Respostas& r, const db::ParsedSql& parsed, Novos& novos);
    void abre(std::unique_ptr<Pendente> p);
    void guarda(Pendente& p);
    static void desfaz(Pendente& p);

    std::map<QString, std::unique_ptr<Respostas>> m_porSql;
    int m_leituras = 0;
    QString m_ultimoSql; // the statement asked for last, and its answers
    Respostas* m_ultimas = nullptr;
    QString m_chave; // the key of the last answer asked for
};

} // namespace xml_import
