/*
 * Reads document templates, their queries and their parameters from the database and runs the
 * queries for one set of values. A DadosModelo is one such run: it stores the list parameters as
 * IN-lists, binds each query's parameters and keeps the rows in memory. Its queries, bound values
 * and data sets are parallel by index, so they must grow together. Query text passes UmSelect and
 * then runs in a read-only unit that is rolled back. For each master row, a caller may have the
 * detail queries read again through AtualizaDetalhes.
 */
#include "printing/modelos/ModeloDocumento.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/PgValue.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Numbers.h"

#include <QFileInfo>
#include <libpq-fe.h>

namespace printing::modelos {

namespace {

// The template may be used by the login user: its folder's group lists the user by name.
constexpr char kPermitido[] =
    "EXISTS (SELECT 1 FROM XELPA.GRUPO_DOCUMENTO_PASTA PASTA, XELPA.GRUPO_DOCUMENTO_USUARIO GRUPO"
    " WHERE PASTA.ID_GRUPO_DOCUMENTO_PASTA = MODELO.ID_GRUPO_DOCUMENTO_PASTA"
    " AND GRUPO.ID_GRUPO_DOCUMENTO = PASTA.ID_GRUPO_DOCUMENTO"
    " AND GRUPO.USUARIO = TRIM(UPPER(SESSION_USER)))";

// Runs a query whose only parameter is the id, written as :1 in the SQL; the parameter's name is
// therefore the text "1".
std::unique_ptr<db::Query> consulta(const QString& sql, qint64 id) {
    auto q = std::make_unique<db::Query>();
    q->SetFetchBlockSize(0);
    q->SQL().Add(sql);
    q->ParamByName(QStringLiteral("1")).SetAsChave(core::Chave(id));
    q->Open();
    return q;
}

db::ParamType tipoDoParametro(const QString& tipo) {
    // Compared as written: "CARACTER" gets a text box on the panel but no type here.
    if (tipo == QLatin1String("Caracter"))
        return db::ParamType::String;
    if (tipo == QStringLiteral("Numérico"))
        return db::ParamType::BCD;
    if (tipo == QLatin1String("Data"))
        return db::ParamType::DateTime;
    return db::ParamType::Unknown;
}

// A panel value in the parameter's type: texts of numbers and dates read the Brazilian way.
QVariant valorTipado(const QString& nome, db::ParamType tipo, const QVariant& valor) {
    // A list becomes one text with a value per line, the same form that GravaListas splits again.
    if (valor.typeId() == QMetaType::QStringList)
        return valor.toStringList().join(QLatin1Char('\n'));
    // A value that is not text is taken as already typed, whatever the parameter's type says.
    if (valor.typeId() != QMetaType::QString)
        return valor;
    const QString texto = valor.toString().trimmed();
    // An empty number or date means no value, so it becomes null instead of a format error; an
    // empty text stays an empty text.
    if (texto.isEmpty() && tipo != db::ParamType::String && tipo != db::ParamType::Unknown)
        return {};
    if (tipo == db::ParamType::BCD) {
        bool ok = false;
        const core::Decimal d = text::StrToDecimalBR(texto, &ok);
        if (!ok)
            throw core::Exception(
                QStringLiteral("Valor inválido para o parâmetro %1: \"%2\".").arg(nome, texto));
        return QVariant::fromValue(d);
    }
    if (tipo == db::ParamType::DateTime) {
        // Day first, with both parts in two digits: "05/03/..." is 5 March and "5/3/..." is
        // refused. The time is set to midnight.
        const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            throw core::Exception(
                QStringLiteral("Data inválida para o parâmetro %1: \"%2\".").arg(nome, texto));
        return QDateTime(d, QTime(0, 0));
    }
    // The value goes back untrimmed: the trimmed copy serves only the tests above and the reading
    // of numbers and dates.
    return valor;
}

// Skips a literal, quoted name, comment or dollar-quoted body starting at i; false when none starts.
bool pulaTrecho(const QString& s, qsizetype& i) {
    const QChar c = s[i];
    // Moves i just past the closing mark, searched from `de`; when it is missing, the rest of the
    // text belongs to the stretch.
    auto ate = [&](const QString& fim, qsizetype de) {
        const qsizetype p = s.indexOf(fim, de);
        i = p < 0 ? s.size() : p + fim.size();
        return true;
    };
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote is part of the content: in 'a''b' the scan jumps from the third
                // character to the fifth and ends after the sixth. An unclosed quote leaves i one
                // past the end, so a caller must test i < size before reading.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        i = j + 1;
        return true;
    }
    if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-'))
        return ate(QStringLiteral("\n"), i + 2);
    if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*'))
        return ate(QStringLiteral("*/"), i + 2);
    if (c == QLatin1Char('$')) {
        qsizetype j = i + 1;
        while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
            ++j;
        // Only a "$", optional letters, digits or "_", and a second "$" open a body; that whole
        // marker, such as $x$, must come again to close it. A "$1" with no second "$" is ordinary
        // text.
        if (j < s.size() && s[j] == QLatin1Char('$'))
            return ate(s.mid(i, j - i + 1), j + 1);
    }
    return false;
}

} // namespace

// These tests ignore case, unlike tipoDoParametro, so a parameter can have an input here and still
// be bound without a type.
bool ParametroModelo::Texto() const {
    const QString t = Tipo.toUpper();
    return t == QLatin1String("CARACTER") || t == QStringLiteral("NUMÉRICO");
}
bool ParametroModelo::Data() const {
    return Tipo.toUpper() == QLatin1String("DATA");
}
bool ParametroModelo::Lista() const {
    return Tipo.toUpper() == QLatin1String("LISTA DE VALORES");
}

std::optional<Modelo> LeModelo(qint64 id) {
    auto q = consulta(QStringLiteral("SELECT MODELO.ID_MODELO_DOCUMENTO, MODELO.DESCRICAO, MODELO.TIPO,"
                                     " MODELO.NOME_ARQUIVO, MODELO.MODELO FROM XELPA.MODELO_DOCUMENTO MODELO"
                                     " WHERE MODELO.ID_MODELO_DOCUMENTO = :1 AND ") +
                          QLatin1String(kPermitido),
                      id);
    // A template that does not exist and one the user may not use look the same to the caller.
    if (q->IsEmpty())
        return std::nullopt;
    Modelo m;
    m.Id = id;
    m.Descricao = q->FieldByName(QStringLiteral("DESCRICAO")).AsString();
    m.Tipo = q->FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
    // Only the last part of a stored path is kept, so the file lands in the folder that the caller
    // chooses.
    m.NomeArquivo = NomeBase(q->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString());
    m.Conteudo = q->FieldByName(QStringLiteral("MODELO")).Value().toByteArray();
    return m;
}

// Applies the same permission test as LeModelo without fetching the template's content, so it
// serves as a cheap check before a run.
std::optional<QString> DescricaoModelo(qint64 id) {
    auto q = consulta(QStringLiteral("SELECT MODELO.DESCRICAO FROM XELPA.MODELO_DOCUMENTO MODELO"
                                     " WHERE MODELO.ID_MODELO_DOCUMENTO = :1 AND ") +
                          QLatin1String(kPermitido),
                      id);
    if (q->IsEmpty())
        return std::nullopt;
    return q->Fields(0).AsString();
}

QString SqlPesquisaModelos() {
    return QStringLiteral("SELECT MODELO.ID_MODELO_DOCUMENTO AS \"Código\", MODELO.DESCRICAO AS \"Descrição\""
                          " FROM XELPA.MODELO_DOCUMENTO MODELO WHERE ") +
           QLatin1String(kPermitido);
}

// The left join keeps queries without a master, which get an empty NomeMaster. Those sort first,
// under 0, and the others follow by master: with 5 and 9 free and 7 under 5, the order is 5, 9, 7.
// This order fixes the indexes used throughout DadosModelo and the order of the documents. Queries
// marked PESQUISA are left out; ComandoPesquisa finds a parameter's query through its link.
std::vector<ConsultaModelo> ConsultasDados(qint64 id) {
    auto q =
        consulta(QStringLiteral("SELECT /*PRG #7730*/ Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL,"
                                " QM.NOME AS NOME_MASTER FROM XELPA.MODELO_DOCUMENTO_QUERY Q"
                                " LEFT JOIN XELPA.MODELO_DOCUMENTO_QUERY QM"
                                " ON QM.ID_MODELO_DOCUMENTO_QUERY = Q.ID_QUERY_MASTER"
                                " WHERE Q.ID_MODELO_DOCUMENTO = :1 AND COALESCE(Q.PESQUISA, 0) = 0"
                                " ORDER BY COALESCE(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY"),
                 id);
    std::vector<ConsultaModelo> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString(),
                     q->Fields(3).AsString().trimmed()});
    return r;
}

// Permission is not tested here. The panel's side asks without internal parameters; DadosModelo
// asks for them too, because a query may name them and needs their type.
std::vector<ParametroModelo> Parametros(qint64 id, bool comInternos) {
    auto q =
        consulta(QStringLiteral("SELECT /*PRG #7730*/ NOME, LABEL, TIPO, VALOR_DEFAULT, TAMANHO, ORDEM,"
                                " PESQUISA_DESCRICAO, PARAMETRO_INTERNO FROM XELPA.MODELO_DOCUMENTO_PARAMETRO"
                                " WHERE ID_MODELO_DOCUMENTO = :1") +
                     (comInternos ? QString() : QStringLiteral(" AND COALESCE(PARAMETRO_INTERNO, 0) = 0")) +
                     QStringLiteral(" ORDER BY ORDEM"),
                 id);
    std::vector<ParametroModelo> r;
    for (q->First(); !q->Eof(); q->Next()) {
        ParametroModelo p;
        p.Nome = q->Fields(0).AsString().trimmed();
        p.Label = q->Fields(1).AsString();
        p.Tipo = q->Fields(2).AsString().trimmed();
        p.ValorDefault = q->Fields(3).AsString();
        p.Tamanho = q->Fields(4).AsInteger();
        p.Ordem = q->Fields(5).AsInteger();
        p.Pesquisa = q->Fields(6).AsInteger() == 1;
        p.Interno = q->Fields(7).AsInteger() != 0;
        r.push_back(p);
    }
    return r;
}

QString ComandoPesquisa(qint64 id, const QString& parametro) {
    auto q = std::make_unique<db::Query>();
    q->SetFetchBlockSize(0);
    q->SQL().Add(
        QStringLiteral("SELECT /*PRG #7730*/ Q.COMANDO_SQL FROM XELPA.MODELO_DOCUMENTO_QUERY Q,"
                       " XELPA.MODELO_DOCUMENTO_PARAMETRO P"
                       " WHERE Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY"
                       " AND UPPER(P.NOME) = UPPER(:NOME) AND P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"));
    q->ParamByName(QStringLiteral("NOME")).SetAsString(parametro);
    q->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO")).SetAsInteger(int(id));
    q->Open();
    // Empty when the parameter is unknown or has no query linked to it.
    return q->IsEmpty() ? QString() : q->Fields(0).AsString();
}

QString NomeBase(const QString& nomeArquivo) {
    QString nome = nomeArquivo.trimmed();
    // A Windows path must split on other platforms too, where QFileInfo takes "\" as part of the
    // name: "C:\docs\carta.odt" gives "carta.odt".
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    nome = QFileInfo(nome).fileName();
    // These name folders, not files. They come back empty, as does a path ending in a slash, and
    // arquivoDoModelo refuses an empty name.
    if (nome == QLatin1String(".") || nome == QLatin1String(".."))
        return {};
    return nome;
}

// Scans the text once, stepping over quoted stretches and comments so that a ";" or a word inside
// them does not count. "SELECT 1; -- fim" passes; "SELECT 1; SELECT 2" fails at the second S. An
// empty text fails, having no first word. The test looks only at the form: a WITH can still hold a
// writing command, which the read-only mode set in LeSomenteLeitura makes the server refuse.
bool UmSelect(const QString& sql) {
    qsizetype i = 0;
    QString primeira;
    bool fim = false; // after the ";" that ends the statement only blanks and comments may follow
    while (i < sql.size()) {
        const qsizetype antes = i;
        if (pulaTrecho(sql, i)) {
            // pulaTrecho has moved i, so the kind of stretch is read from where it began: after
            // the end a "-" or "/" means a comment, while a quote or "$" means more SQL.
            const QChar c = sql[antes];
            if (fim && c != QLatin1Char('-') && c != QLatin1Char('/'))
                return false;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(';')) {
            // A repeated ";" changes nothing, but one before the first word makes that word fail
            // the test below.
            fim = true;
        } else if (!c.isSpace()) {
            if (fim)
                return false;
            // The first word is taken whole and i jumps past it; later words are stepped over
            // character by character, as only the first decides.
            if (primeira.isEmpty() && c.isLetter()) {
                qsizetype j = i;
                while (j < sql.size() && sql[j].isLetter())
                    ++j;
                primeira = sql.mid(i, j - i).toUpper();
                i = j;
                continue;
            }
            // Opening brackets may precede the first word, as in "(SELECT 1) UNION ...".
            if (primeira.isEmpty() && c != QLatin1Char('('))
                return false;
        }
        ++i;
    }
    return primeira == QLatin1String("SELECT") || primeira == QLatin1String("WITH");
}

std::unique_ptr<db::MemDataSet> ExecutaSomenteLeitura(const QString& nome, const QString& sql,
                                                      const ValoresLigados& valores) {
    auto dados = std::make_unique<db::MemDataSet>();
    LeSomenteLeitura(nome, sql, valores, *dados);
    return dados;
}

void LeSomenteLeitura(const QString& nome, const QString& sql, const ValoresLigados& valores,
                      db::MemDataSet& dados) {
    // Tested before anything is sent, so a refused query leaves the connection and `dados`
    // untouched.
    if (!UmSelect(sql))
        throw core::Exception(
            QStringLiteral("A consulta %1 do modelo não é um único comando SELECT e não foi executada.")
                .arg(nome));
    const db::ParsedSql parsed = db::ParseSql(sql);
    std::vector<db::BoundValue> bound;
    // Values are bound by position, so they follow the order of the parser's names. Keys of
    // `valores` must be in upper case to be found; a name without an entry gets an empty
    // BoundValue, which keeps the later positions right.
    for (const QString& p : parsed.names) {
        const auto it = valores.constFind(p.toUpper());
        bound.push_back(it == valores.cend() ? db::BoundValue{} : db::BindValue(it->first, it->second));
    }
    db::Connection* conn = db::Connection::Default();
    if (!conn)
        throw core::Exception(QStringLiteral("Não há conexão com o banco de dados."));

    std::vector<db::FieldType> tipos;
    db::ResultPtr res;
    {
        // Read-only for this statement only: the unit's rollback puts the session back as it was.
        // The setting and the statement go as one unit (one savepoint): a transaction's read-only mode
        // lasts only as long as the savepoint it was set in.
        db::UnitOfWork leitura(*conn);
        conn->ExecReads({{QStringLiteral("SET LOCAL transaction_read_only = on"), {}}, {parsed.text, bound}},
                        [&](size_t i, db::ResultPtr linhas) {
                            // Result 0 belongs to the SET; only result 1 holds rows.
                            if (i == 1)
                                res = std::move(linhas);
                        });
        for (int c = 0; c < PQnfields(res.get()); ++c)
            tipos.push_back(db::FieldTypeOfOid(*conn, PQftype(res.get(), c)));
        // The rows are still readable after the rollback, since libpq keeps a PGresult in the
        // client's memory until it is cleared.
        leitura.Rollback();
    }
    PGresult* r = res.get();
    // An open data set keeps its fields and its object and only changes rows, so pointers given
    // out by Consulta and Masters stay valid after a detail is read again. A new one takes its
    // fields from the result.
    if (dados.Active()) {
        dados.EmptyTable();
    } else {
        for (int c = 0; c < PQnfields(r); ++c)
            dados.AddField(db::ColumnName(PQfname(r, c)), tipos[size_t(c)]);
        dados.Open();
    }
    for (int row = 0; row < PQntuples(r); ++row) {
        dados.Append();
        // Null cells are skipped and the field stays as Append left it. The second bound keeps the
        // index within the fields created on the first read.
        for (int c = 0; c < PQnfields(r) && c < dados.FieldCount(); ++c)
            if (!PQgetisnull(r, row, c))
                dados.Fields(c).SetValue(
                    db::ValueFromText(PQgetvalue(r, row, c), PQgetlength(r, row, c), tipos[size_t(c)]));
        dados.Post();
    }
    dados.First();
}

void GravaListas(const std::vector<ParametroModelo>& parametros, const ValoresParametros& valores) {
    std::vector<std::pair<int, QStringList>> listas;
    // A list parameter that got no value still enters with no lines, so that its key is cleared
    // below and rows of an earlier run do not filter this one.
    for (const ParametroModelo& p : parametros) {
        if (!p.Lista())
            continue;
        QStringList linhas;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (it.key().compare(p.Nome, Qt::CaseInsensitive) == 0)
                linhas = it->typeId() == QMetaType::QStringList ? it->toStringList()
                                                                : it->toString().split(QLatin1Char('\n'));
        listas.emplace_back(p.Ordem, linhas);
    }
    if (listas.empty())
        return;
    // One unit for the lists together: clearing and filling must not be split, or a failure
    // halfway would leave a key empty or half filled.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        for (const auto& [ordem, linhas] : listas) {
            xelpa::LimpaClausulaIn(ordem);
            for (const QString& l : linhas) {
                // Lines may come from a text with CR LF ends: "10\r\n20\r\n" splits into "10\r",
                // "20\r" and "", and is stored as 10 and 20.
                const QString linha = QString(l).remove(QLatin1Char('\r'));
                if (!linha.trimmed().isEmpty())
                    xelpa::InsereClausulaIn(ordem, linha);
            }
        }
    });
}

DadosModelo::DadosModelo(qint64 id, const ValoresParametros& valores)
    : m_consultas(ConsultasDados(id)) {
    const std::vector<ParametroModelo> parametros = Parametros(id, true);
    // Must come before the loop, because the queries run inside it and may read the IN-lists.
    GravaListas(parametros, valores);
    for (const ConsultaModelo& c : m_consultas) {
        QMap<QString, std::pair<db::ParamType, QVariant>> ligados;
        const db::ParsedSql parsed = db::ParseSql(c.Sql);
        for (const QString& nome : parsed.names) {
            const QString chave = nome.toUpper();
            // A name that matches no parameter of the template keeps this type, and has a value
            // only if the caller passed one under that name.
            db::ParamType tipo = db::ParamType::Unknown;
            QVariant valor;
            for (const ParametroModelo& p : parametros) {
                if (p.Nome.compare(nome, Qt::CaseInsensitive) != 0)
                    continue;
                tipo = tipoDoParametro(p.Tipo);
                // An internal parameter gives only its type here; its value has to come from the
                // caller.
                if (!p.Interno) {
                    // A default the type cannot read leaves the parameter without a value.
                    try {
                        valor = valorTipado(p.Nome, tipo, p.ValorDefault);
                    } catch (const core::Exception&) {
                        valor = QVariant();
                    }
                }
            }
            // A value of the run replaces the default, even with an empty one. Unlike a default, a
            // value that cannot be read raises and ends the construction.
            for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
                    valor = valorTipado(nome, tipo, *it);
            ligados.insert(chave, {tipo, valor});
        }
        m_ligados.push_back(ligados);
        // Details run here as well, with the parameter values only; fields of the master row come
        // in later, through AtualizaDetalhes.
        m_dados.push_back(ExecutaSomenteLeitura(c.Nome, c.Sql, ligados));
        m_dados.back()->setObjectName(QStringLiteral("RBqry_") + c.Nome);
    }
}

// For callers that bring their own queries and typed values, keyed in upper case. No parameters
// are read and no IN-list is written, so lists the SQL uses must be stored beforehand.
DadosModelo::DadosModelo(std::vector<ConsultaModelo> consultas, const ValoresLigados& valores)
    : m_consultas(std::move(consultas)) {
    for (const ConsultaModelo& c : m_consultas) {
        ValoresLigados ligados;
        for (const QString& nome : db::ParseSql(c.Sql).names)
            ligados.insert(nome.toUpper(), valores.value(nome.toUpper()));
        m_ligados.push_back(ligados);
        m_dados.push_back(ExecutaSomenteLeitura(c.Nome, c.Sql, ligados));
    }
}

// The data set stays owned by this object and lives as long as it does; an unknown name gives
// null.
db::DataSet* DadosModelo::Consulta(const QString& nome) const {
    for (size_t i = 0; i < m_consultas.size(); ++i)
        if (m_consultas[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return m_dados[i].get();
    return nullptr;
}

// Call it with the master standing on the wanted row, again after each move. Only direct details
// are read: a detail that is itself a master needs its own call.
void DadosModelo::AtualizaDetalhes(const QString& master) {
    const db::DataSet* linha = Consulta(master);
    if (!linha)
        return;
    for (size_t i = 0; i < m_consultas.size(); ++i) {
        if (m_consultas[i].NomeMaster.compare(master, Qt::CaseInsensitive) != 0)
            continue;
        // Works on a copy, so each row starts from the run's values. A parameter named like a
        // master field takes that field's value, ahead of any value from the panel: with ID_CTE at
        // 42, :ID_CTE is bound to 42. Other parameters keep theirs.
        ValoresLigados ligados = m_ligados[i];
        for (auto it = ligados.begin(); it != ligados.end(); ++it)
            if (const db::Field* f = linha->FindField(it.key()))
                *it = {xelpa::TipoParametroDoCampo(f->DataType(), db::ParamType::String), f->Value()};
        LeSomenteLeitura(m_consultas[i].Nome, m_consultas[i].Sql, ligados, *m_dados[i]);
    }
}

// Follows the order of m_consultas. The pointers are borrowed, and moving one moves the row that
// CamposDaLinha and AtualizaDetalhes read.
std::vector<db::DataSet*> DadosModelo::Masters() const {
    std::vector<db::DataSet*> r;
    for (size_t i = 0; i < m_consultas.size(); ++i)
        if (m_consultas[i].Master())
            r.push_back(m_dados[i].get());
    return r;
}

} // namespace printing::modelos
