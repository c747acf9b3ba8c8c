#pragma once
// Document templates stored in the database (XELPA.MODELO_DOCUMENTO and its query and parameter
// tables): the template row, its queries and parameters, and the data of one run. Headless: the
// print dialog and the screenless entries hand in the parameter values.
//
// A template's stored SQL is outside input: each data query must be one SELECT, and it runs on the
// session's own connection in a read-only transaction (a savepoint when a unit is open), so a stored
// text can neither write nor change the session. Values are always bound.

#include "platform/db/MemDataSet.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace printing::modelos {

// "R": a report template of ours (docs/printing.md, "Document templates"); anything else a
// word-processor document stored as the file itself.
inline constexpr char kTipoRelatorio[] = "R";

struct Modelo {
    qint64 Id = 0;
    QString Descricao;
    QString Tipo;
    // The file name under which the document is written: a base name, never a path.
    QString NomeArquivo;
    QByteArray Conteudo;
    bool Relatorio() const { return Tipo == QLatin1String(kTipoRelatorio); }
};

struct ParametroModelo {
    QString Nome;
    QString Label;
    QString Tipo;
    QString ValorDefault;
    int Tamanho = 0;
    int Ordem = 0;
    bool Pesquisa = false;
    bool Interno = false;
    // Upper-case kinds of the parameter panel.
    bool Texto() const;
    bool Data() const;
    bool Lista() const;
};

struct ConsultaModelo {
    qint64 Id = 0;
    QString Nome;
    QString Sql;
    QString NomeMaster; // empty for a master query
    bool Master() const { return NomeMaster.isEmpty(); }
};

// The template `id` among those the session's user may use (its folder's group lists the login user
// by name, compared with equality); none when there is no such row.
std::optional<Modelo> LeModelo(qint64 id);
// The description of an allowed template, or none.
std::optional<QString> DescricaoModelo(qint64 id);
// The SQL that lists the allowed templates for the template lookup (code, description).
QString SqlPesquisaModelos();

// The data queries of the template (lookup queries left out), master queries first.
std::vector<ConsultaModelo> ConsultasDados(qint64 id);
// The parameters in their order; internal ones only when asked for.
std::vector<ParametroModelo> Parametros(qint64 id, bool comInternos);
// The lookup SQL of a parameter (first column the code, second the description); empty when none.
QString ComandoPesquisa(qint64 id, const QString& parametro);

// Base name of a file name read from the database: no folder, no "..", nothing outside the folder it
// is written to. Empty when nothing is left.
QString NomeBase(const QString& nomeArquivo);
// True when the text is one statement that reads: SELECT or WITH, nothing after a ";".
bool UmSelect(const QString& sql);

// Values of the panel (or of a screenless caller), by parameter name (any case): a text, a date, or
// for a list parameter its lines as a QStringList.
using ValoresParametros = QMap<QString, QVariant>;

// Runs a stored statement read-only on the shared connection, its ":NAME" parameters bound from
// `valores` (name in upper case -> value and type); the rows in memory. A text that is not one
// SELECT is refused with a message naming `nome`.
using ValoresLigados = QMap<QString, std::pair<db::ParamType, QVariant>>;
std::unique_ptr<db::MemDataSet> ExecutaSomenteLeitura(const QString& nome, const QString& sql,
                                                      const ValoresLigados& valores);
// The same into `destino`: its fields declared at the first read, its rows replaced after.
void LeSomenteLeitura(const QString& nome, const QString& sql, const ValoresLigados& valores,
                      db::MemDataSet& destino);

// The data of one run of a template: the list parameters written to XELPA.CLAUSULA_IN under their
// ORDEM, then every data query run with its parameters typed from the parameter rows ("Caracter"
// text, "Numérico" number, "Data" date and time), defaulted from VALOR_DEFAULT (visible parameters)
// and set from `valores`.
class DadosModelo {
public:
    DadosModelo(qint64 id, const ValoresParametros& valores);
    // The data of queries the caller owns (a screen's queries offered to a template), each
    // parameter bound from `valores` by name (upper case); a name it lacks is bound as Null.
    DadosModelo(std::vector<ConsultaModelo> consultas, const ValoresLigados& valores);
    const std::vector<ConsultaModelo>& Consultas() const { return m_consultas; }
    // The rows of a data query by name (any case), null when the template has none of that name.
    db::DataSet* Consulta(const QString& nome) const;
    // The master data queries in their order.
    std::vector<db::DataSet*> Masters() const;
    // Reads again the detail queries of `master` (its name) for the master's current row: their
    // parameters named like a field of the master take that field's value.
    void AtualizaDetalhes(const QString& master);

private:
    std::vector<ConsultaModelo> m_consultas;
    std::vector<ValoresLigados> m_ligados;
    std::vector<std::unique_ptr<db::MemDataSet>> m_dados;
};

// Writes the lines of every list parameter to XELPA.CLAUSULA_IN under its ORDEM, in one unit of work.
void GravaListas(const std::vector<ParametroModelo>& parametros, const ValoresParametros& valores);

} // namespace printing::modelos
