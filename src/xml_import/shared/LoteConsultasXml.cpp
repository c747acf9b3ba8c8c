#include "xml_import/shared/LoteConsultasXml.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Types.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace xml_import {
namespace {

bool Numero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return v.typeId() == qMetaTypeId<core::Decimal>();
    }
}

// A whole number as written, appended to `k`.
void AcrescentaInteiro(QString& k, qint64 n) {
    char digitos[24];
    int i = int(sizeof digitos);
    const bool negativo = n < 0;
    quint64 u = negativo ? quint64(0) - quint64(n) : quint64(n);
    do {
        digitos[--i] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negativo)
        digitos[--i] = '-';
    k.append(QLatin1StringView(digitos + i, qsizetype(sizeof digitos) - i));
}

// A value as the server reads it, appended to `k`: codes and keys are whole numbers, written as such
// without the decimal's conversion.
void AcrescentaValor(QString& k, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        k += *static_cast<const QString*>(v.constData());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        AcrescentaInteiro(k, v.toLongLong());
        return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d)) && std::abs(d) < 1e15)
            AcrescentaInteiro(k, qint64(d));
        else
            k += core::Decimal::FromDouble(d).ToString();
        return;
    }
    default:
        break;
    }
    if (v.typeId() == qMetaTypeId<core::Decimal>())
        k += v.value<core::Decimal>().ToString();
    else
        k += v.toString();
}

// The value of a parameter: the set's own name first, else any name that differs only in case.
QVariant ValorDoNome(const QVariantMap& valores, const QString& nome) {
    if (const auto it = valores.constFind(nome); it != valores.constEnd())
        return it.value();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// One name and its value of a set's key: the name, Null, number or text, the value.
void AcrescentaEntrada(QString& k, const QString& nome, const QVariant& v) {
    k += nome;
    const bool nulo = db::IsNull(v);
    k += nulo ? QLatin1Char('~') : Numero(v) ? QLatin1Char('#') : QLatin1Char('=');
    if (!nulo)
        AcrescentaValor(k, v);
    k += QChar(0x1f);
}

// A set of values as one text, written into `k`: the same values give the same text (a map keeps its
// names in order).
void Chave(QString& k, const QVariantMap& valores) {
    k.resize(0);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        AcrescentaEntrada(k, it.key(), it.value());
}

// The order in which a map keeps `nomes` (QVariantMap: by name).
std::vector<int> OrdemDosNomes(const QStringList& nomes) {
    std::vector<int> ordem(size_t(nomes.size()));
    for (size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = int(i);
    std::sort(ordem.begin(), ordem.end(), [&](int a, int b) { return nomes[a] < nomes[b]; });
    return ordem;
}

// The same text as Chave of the map of `nomes` to `valores` (`ordem` their order in the map).
void Chave(QString& k, const QStringList& nomes, const std::vector<int>& ordem, const QVariantList& valores) {
    k.resize(0);
    for (const int i : ordem)
        AcrescentaEntrada(k, nomes[i], i < valores.size() ? valores[i] : QVariant());
}

// On a kept row (a row just appended leaves the dataset at its end).
void Posiciona(db::DataSet& ds, int linha) {
    if (ds.Eof())
        ds.First();
    ds.SetCurrentRow(linha);
}

} // namespace

QString ListaPostgres(const QVariantList& valores) {
    QString t;
    t.reserve(valores.size() * 10 + 2);
    t += QLatin1Char('{');
    QString e;
    for (const QVariant& v : valores) {
        if (t.size() > 1)
            t += QLatin1Char(',');
        if (db::IsNull(v)) {
            t += QLatin1String("NULL");
            continue;
        }
        t += QLatin1Char('"');
        // A whole number or a text without quote or backslash goes in as it is, without a copy.
        const int tipo = v.typeId();
        if (tipo == QMetaType::Int || tipo == QMetaType::LongLong) {
            AcrescentaInteiro(t, v.toLongLong());
        } else {
            const QString* texto =
                tipo == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
            if (!texto) {
                e.clear();
                AcrescentaValor(e, v);
                texto = &e;
            }
            if (!texto->contains(QLatin1Char('\\')) && !texto->contains(QLatin1Char('"'))) {
                t += *texto;
            } else {
                for (const QChar c : *texto) {
                    if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
                        t += QLatin1Char('\\');
                    t += c;
                }
            }
        }
        t += QLatin1Char('"');
    }
    t += QLatin1Char('}');
    return t;
}

struct LoteConsultasXml::Respostas {
    // Where an answer is: a row of one of `fontes`; fonte -1 for none.
    struct Onde {
        int fonte = -1;
        int linha = 0;
    };
    QHash<QString, Onde> linhas; // by set of values
    // The batched statements' results as read (each set's rows, its number in the last column), and
    // the rows read one by one on a miss.
    std::vector<std::shared_ptr<db::DataSet>> fontes;
    std::shared_ptr<db::MemDataSet> avulsas, vazia;
    int fonteAvulsas = -1;

    // The statement's columns, from the first result read (`colunas` of them).
    void colunasDe(const db::DataSet& q, int colunas) {
        if (vazia)
            return;
        vazia = std::make_shared<db::MemDataSet>();
        for (int i = 0; i < colunas; ++i)
            vazia->AddField(q.Fields(i).FieldName(), q.Fields(i).DataType(), q.Fields(i).Size());
        vazia->Open();
    }
    // A row read on a miss, kept in a dataset of the statement's own columns.
    Onde guarda(const db::DataSet& q) {
        if (!avulsas) {
            avulsas = std::make_shared<db::MemDataSet>();
            for (int i = 0; i < q.FieldCount(); ++i)
                avulsas->AddField(q.Fields(i).FieldName(), q.Fields(i).DataType(), q.Fields(i).Size());
            avulsas->Open();
            fonteAvulsas = int(fontes.size());
            fontes.push_back(avulsas);
        }
        avulsas->Append();
        for (int i = 0; i < q.FieldCount(); ++i)
            avulsas->Fields(i).SetValue(q.Fields(i).Value());
        avulsas->Post();
        return {fonteAvulsas, avulsas->RecordCount() - 1};
    }
};

LoteConsultasXml::LoteConsultasXml() = default;
LoteConsultasXml::~LoteConsultasXml() = default;

LoteConsultasXml::Respostas& LoteConsultasXml::respostas(const QString& sql) {
    // The rules mostly ask the same statement text again (one shared text): the last one is known by
    // its data, kept alive here, without comparing the texts.
    if (m_ultimas && sql.constData() == m_ultimoSql.constData() && sql.size() == m_ultimoSql.size())
        return *m_ultimas;
    std::unique_ptr<Respostas>& r = m_porSql[sql];
    if (!r)
        r = std::make_unique<Respostas>();
    m_ultimoSql = sql;
    m_ultimas = r.get();
    return *r;
}

// A batched statement built, not run yet: the sets it answers, by key.
struct LoteConsultasXml::Pendente {
    Respostas* respostas = nullptr;
    std::vector<QString> chaves;
    std::unique_ptr<db::Query> consulta;
};

// The sets of a batch not yet answered: each parameter's values (a list per parameter) and each
// set's key.
struct LoteConsultasXml::Novos {
    std::vector<QVariantList> listas;
    std::vector<QString> chaves;
    Novos(qsizetype nomes, size_t conjuntos)
        : listas(static_cast<size_t>(nomes)) {
        for (QVariantList& l : listas)
            l.reserve(qsizetype(conjuntos));
        chaves.reserve(conjuntos);
    }
    // A set whose values are all Null is left to be read when asked for; the same set twice is read
    // once (its first answer taken).
    void acrescenta(Respostas& r, QString& k, std::vector<QVariant>& daqui) {
        bool algum = false;
        for (const QVariant& v : daqui)
            algum = algum || !db::IsNull(v);
        if (!algum || r.linhas.contains(k))
            return;
        r.linhas.insert(k, {});
        for (size_t i = 0; i < daqui.size(); ++i)
            listas[i].append(std::move(daqui[i]));
        chaves.push_back(std::move(k));
        k = QString();
    }
};

std::unique_ptr<LoteConsultasXml::Pendente>
LoteConsultasXml::monta(const QString& sql, const std::vector<QVariantMap>& conjuntos) {
    Respostas& r = respostas(sql);
    const db::ParsedSql parsed = db::ParseSql(sql);
    if (parsed.names.isEmpty())
        return nullptr;
    // Each parameter's values of the sets read now, found once per set.
    const qsizetype nomes = parsed.names.size();
    Novos novos(nomes, conjuntos.size());
    std::vector<QVariant> daqui(static_cast<size_t>(nomes));
    QString k;
    for (const QVariantMap& c : conjuntos) {
        for (qsizetype i = 0; i < nomes; ++i)
            daqui[size_t(i)] = ValorDoNome(c, parsed.names[i]);
        k.reserve(64);
        Chave(k, c);
        novos.acrescenta(r, k, daqui);
    }
    return monta(r, parsed, novos);
}

std::unique_ptr<LoteConsultasXml::Pendente>
LoteConsultasXml::monta(const QString& sql, const QStringList& nomes,
                        const std::vector<QVariantList>& conjuntos) {
    Respostas& r = respostas(sql);
    const db::ParsedSql parsed = db::ParseSql(sql);
    if (parsed.names.isEmpty())
        return nullptr;
    // Each parameter's place among the sets' names, found once: the name itself, else one that
    // differs only in case; -1 when the sets do not give it (Null).
    std::vector<int> lugar;
    for (const QString& p : parsed.names) {
        int achado = int(nomes.indexOf(p));
        for (int j = 0; achado < 0 && j < nomes.size(); ++j)
            if (nomes[j].compare(p, Qt::CaseInsensitive) == 0)
                achado = j;
        lugar.push_back(achado);
    }
    const std::vector<int> ordem = OrdemDosNomes(nomes);
    Novos novos(parsed.names.size(), conjuntos.size());
    std::vector<QVariant> daqui(lugar.size());
    QString k;
    for (const QVariantList& c : conjuntos) {
        for (size_t i = 0; i < lugar.size(); ++i)
            daqui[i] = lugar[i] >= 0 && lugar[i] < c.size() ? c[lugar[i]] : QVariant();
        k.reserve(64);
        Chave(k, nomes, ordem, c);
        novos.acrescenta(r, k, daqui);
    }
    return monta(r, parsed, novos);
}

std::unique_ptr<LoteConsultasXml::Pendente> LoteConsultasXml::monta(Respostas& r, const db::ParsedSql& parsed,
                                                                    Novos& novos) {
    if (novos.chaves.empty())
        return nullptr;
    const qsizetype nomes = parsed.names.size();
    std::vector<QVariantList>& listas = novos.listas;

    // Each parameter becomes a column of the rows' values, typed by the values it holds.
    QStringList colunas, arrays;
    QVariantMap valores;
    for (qsizetype i = 0; i < nomes; ++i) {
        const QVariantList& lista = listas[size_t(i)];
        bool numero = false, texto = false;
        for (const QVariant& v : lista)
            if (!db::IsNull(v))
                (Numero(v) ? numero : texto) = true;
        const QString nome = QStringLiteral("lote_p%1").arg(i + 1);
        arrays << QStringLiteral("CAST(:%1 AS %2[])")
                      .arg(nome, numero && !texto ? QStringLiteral("numeric") : QStringLiteral("text"));
        colunas << QStringLiteral("p%1").arg(i + 1);
        valores.insert(nome, ListaPostgres(lista));
    }
    QString corpo = parsed.text;
    static const QRegularExpression posicional(QStringLiteral("\\$(\\d+)"));
    corpo.replace(posicional, QStringLiteral("lote_k.p\\1"));
    const QString lote =
        QStringLiteral("SELECT lote_x.*, lote_k.lote_n FROM unnest(%1) WITH ORDINALITY AS "
                       "lote_k(%2, lote_n) CROSS JOIN LATERAL (%3) lote_x")
            .arg(arrays.join(QStringLiteral(", ")), colunas.join(QStringLiteral(", ")), corpo);
    auto p = std::make_unique<Pendente>();
    p->respostas = &r;
    p->chaves = std::move(novos.chaves);
    p->consulta = xelpa::NovaConsulta(lote);
    // The text depends on the statement and the kinds of its values, not on the number of sets: it is
    // kept on the session and runs by its generic plan (each set is looked up by its values).
    p->consulta->Prepare(db::PlanChoice::Generic);
    xelpa::DefineParametros(*p->consulta, valores);
    return p;
}

void LoteConsultasXml::desfaz(Pendente& p) {
    // Not batched: the rules read for themselves, row by row.
    for (const QString& k : p.chaves)
        p.respostas->linhas.remove(k);
}

void LoteConsultasXml::guarda(Pendente& p) {
    Respostas& r = *p.respostas;
    db::Query& q = *p.consulta;
    ++m_leituras;
    // The result is kept as read: its columns are the statement's, then the set's number; each set is
    // answered by its first row.
    const int numero = q.FieldCount() - 1;
    r.colunasDe(q, numero);
    const int fonte = int(r.fontes.size());
    std::vector<int> primeira(p.chaves.size(), -1);
    int linha = 0;
    for (; !q.Eof(); q.Next(), ++linha) {
        const qsizetype n = q.Fields(numero).AsLargeInt() - 1;
        if (n >= 0 && n < qsizetype(p.chaves.size()) && primeira[size_t(n)] < 0)
            primeira[size_t(n)] = linha;
    }
    r.fontes.push_back(std::shared_ptr<db::DataSet>(std::move(p.consulta)));
    // A set without a row is answered too: by the empty dataset, as it already is.
    for (size_t i = 0; i < p.chaves.size(); ++i)
        if (primeira[i] >= 0)
            r.linhas[p.chaves[i]] = {fonte, primeira[i]};
}

void LoteConsultasXml::abre(std::unique_ptr<Pendente> p) {
    if (!p)
        return;
    try {
        p->consulta->Open();
    } catch (const core::Exception&) {
        desfaz(*p);
        return;
    }
    guarda(*p);
}

void LoteConsultasXml::Precarrega(const QString& sql, const std::vector<QVariantMap>& conjuntos) {
    abre(monta(sql, conjuntos));
}

void LoteConsultasXml::Precarrega(const QString& sql, const QStringList& nomes,
                                  const std::vector<QVariantList>& conjuntos) {
    abre(monta(sql, nomes, conjuntos));
}

void LoteConsultasXml::PrecarregaJuntas(const std::vector<Leitura>& leituras, OutrasLeituras* outras) {
    std::vector<std::unique_ptr<Pendente>> pendentes;
    std::vector<db::Query*> consultas;
    if (outras)
        consultas = outras->consultas;
    const size_t primeira = consultas.size();
    for (const Leitura& l : leituras)
        if (auto p = l.nomes.isEmpty() ? monta(l.sql, l.conjuntos) : monta(l.sql, l.nomes, l.listas)) {
            consultas.push_back(p->consulta.get());
            pendentes.push_back(std::move(p));
        }
    // Each statement's answers are kept as they arrive, while the server reads the next ones (a kept
    // result stays alive among its statement's answers).
    try {
        db::Query::OpenTogether(consultas, [&](size_t i) {
            if (i < primeira)
                outras->aberta(i);
            else
                guarda(*pendentes[i - primeira]);
        });
        if (outras)
            outras->lidas = true;
        return;
    } catch (const core::Exception&) {
        // What was kept from the failed round trip is dropped (a result kept stays unused).
        for (const auto& p : pendentes)
            desfaz(*p);
    }
    for (const Leitura& l : leituras)
        if (l.nomes.isEmpty())
            Precarrega(l.sql, l.conjuntos);
        else
            Precarrega(l.sql, l.nomes, l.listas);
}

std::shared_ptr<db::DataSet> LoteConsultasXml::Le(const QString& sql, const QVariantMap& valores) {
    Respostas& r = respostas(sql);
    // The key is written into a kept buffer: an answer found costs no text of its own.
    Chave(m_chave, valores);
    const QString& k = m_chave;
    if (const auto it = r.linhas.constFind(k); it != r.linhas.constEnd()) {
        if (it->fonte < 0) {
            r.vazia->First();
            return r.vazia;
        }
        const std::shared_ptr<db::DataSet>& ds = r.fontes[size_t(it->fonte)];
        Posiciona(*ds, it->linha);
        return ds;
    }
    std::shared_ptr<db::DataSet> q = xelpa::AbreConsulta(sql, valores);
    ++m_leituras;
    r.colunasDe(*q, q->FieldCount());
    r.linhas[k] = q->Eof() ? Respostas::Onde{} : r.guarda(*q);
    return q;
}

QVariant LoteConsultasXml::Valor(const QString& sql, const QVariantMap& valores, const QString& coluna) {
    Respostas& r = respostas(sql);
    Chave(m_chave, valores);
    const auto it = r.linhas.constFind(m_chave);
    if (it == r.linhas.constEnd() || it->fonte < 0)
        return {};
    db::DataSet& ds = *r.fontes[size_t(it->fonte)];
    Posiciona(ds, it->linha);
    return ds.FieldByName(coluna).Value();
}

QVariant LoteConsultasXml::Valor(const QString& sql, const QStringList& nomes, const QVariantList& valores,
                                 int coluna) {
    Respostas& r = respostas(sql);
    Chave(m_chave, nomes, OrdemDosNomes(nomes), valores);
    const auto it = r.linhas.constFind(m_chave);
    if (it == r.linhas.constEnd() || it->fonte < 0)
        return {};
    return r.fontes[size_t(it->fonte)]->RowValue(it->linha, coluna);
}

} // namespace xml_import
