#pragma once
// Lookups of many rows read at once. A statement that a rule runs for one row, with its values bound,
// is read for every row in one statement (the statement joined laterally to the rows' values), and
// each row's answer is kept; the rule then finds its answer here instead of asking the server. Meant
// for the item mapping, whose rules run the same lookups for hundreds of rows: the answers hold while
// the mapping runs and are dropped after it.
//
// Only the first row of each answer is kept: the rules that read through here look at one row. The
// kept answers of a statement are rows of one dataset, positioned on the answer asked for: an answer
// holds until the same statement is asked again.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class DataSet;
}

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
    // One statement to read beforehand with its sets of values.
    struct Leitura {
        QString sql;
        std::vector<QVariantMap> conjuntos;
    };
    // As Precarrega for each, the statements (distinct, independent of each other) sent in one round
    // trip; when one of them fails, each is read again alone, as Precarrega reads it.
    void PrecarregaJuntas(const std::vector<Leitura>& leituras);
    // The answer of `sql` for `valores`: the kept first row (an empty dataset when there was none),
    // else the statement run now, its first row kept for the next ask.
    std::shared_ptr<db::DataSet> Le(const QString& sql, const QVariantMap& valores);
    // A column of the kept first row of `sql` for `valores`; Null when there was none or it was not
    // read beforehand.
    QVariant Valor(const QString& sql, const QVariantMap& valores, const QString& coluna);
    // How many statements reached the server (the batched ones and the ones run on a miss).
    int Leituras() const { return m_leituras; }

private:
    struct Respostas;
    struct Pendente;
    Respostas& respostas(const QString& sql);
    // The statement that reads the sets not answered yet (null when there is none), their keys marked.
    std::unique_ptr<Pendente> monta(const QString& sql, const std::vector<QVariantMap>& conjuntos);
    void guarda(Pendente& p);
    static void desfaz(Pendente& p);

    std::map<QString, std::unique_ptr<Respostas>> m_porSql;
    int m_leituras = 0;
    QString m_chave; // the key of the last answer asked for
};

} // namespace xml_import
