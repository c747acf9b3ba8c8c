#include "xml_import/LoteConsultasXml.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Types.h"

#include <QHash>
#include <QRegularExpression>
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

// A set of values as one text, written into `k`: the same values give the same text (a map keeps its
// names in order).
void Chave(QString& k, const QVariantMap& valores) {
    k.resize(0);
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        const QVariant& v = it.value();
        k += it.key();
        const bool nulo = db::IsNull(v);
        k += nulo ? QLatin1Char('~') : Numero(v) ? QLatin1Char('#') : QLatin1Char('=');
        if (!nulo)
            AcrescentaValor(k, v);
        k += QChar(0x1f);
    }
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
    QHash<QString, int> linhas; // by set of values: the row of `todas`, -1 for none
    std::shared_ptr<db::MemDataSet> todas, vazia;

    // The statement's columns, from the first result read.
    void colunasDe(const db::DataSet& q, int primeira) {
        if (todas)
            return;
        todas = std::make_shared<db::MemDataSet>();
        vazia = std::make_shared<db::MemDataSet>();
        for (int i = primeira; i < q.FieldCount(); ++i)
            for (db::MemDataSet* ds : {todas.get(), vazia.get()})
                ds->AddField(q.Fields(i).FieldName(), q.Fields(i).DataType(), q.Fields(i).Size());
        todas->Open();
        vazia->Open();
    }
    int guarda(const db::DataSet& q, int primeira) {
        todas->Append();
        for (int i = primeira; i < q.FieldCount(); ++i)
            todas->Fields(i - primeira).SetValue(q.Fields(i).Value());
        todas->Post();
        return todas->RecordCount() - 1;
    }
};

LoteConsultasXml::LoteConsultasXml() = default;
LoteConsultasXml::~LoteConsultasXml() = default;

LoteConsultasXml::Respostas& LoteConsultasXml::respostas(const QString& sql) {
    std::unique_ptr<Respostas>& r = m_porSql[sql];
    if (!r)
        r = std::make_unique<Respostas>();
    return *r;
}

// A batched statement built, not run yet: the sets it answers, by key.
struct LoteConsultasXml::Pendente {
    Respostas* respostas = nullptr;
    std::vector<QString> chaves;
    std::unique_ptr<db::Query> consulta;
};

std::unique_ptr<LoteConsultasXml::Pendente>
LoteConsultasXml::monta(const QString& sql, const std::vector<QVariantMap>& conjuntos) {
    Respostas& r = respostas(sql);
    const db::ParsedSql parsed = db::ParseSql(sql);
    if (parsed.names.isEmpty())
        return nullptr;
    // Each parameter's values of the sets read now, found once per set.
    const qsizetype nomes = parsed.names.size();
    std::vector<QVariantList> listas(static_cast<size_t>(nomes));
    for (QVariantList& l : listas)
        l.reserve(qsizetype(conjuntos.size()));
    std::vector<QString> chaves;
    chaves.reserve(conjuntos.size());
    std::vector<QVariant> daqui(static_cast<size_t>(nomes));
    QString k;
    for (const QVariantMap& c : conjuntos) {
        bool algum = false;
        for (qsizetype i = 0; i < nomes; ++i) {
            daqui[size_t(i)] = ValorDoNome(c, parsed.names[i]);
            algum = algum || !db::IsNull(daqui[size_t(i)]);
        }
        if (!algum)
            continue;
        k.reserve(64);
        Chave(k, c);
        // A set not yet answered; the same set twice is read once (its first answer taken).
        if (r.linhas.contains(k))
            continue;
        r.linhas.insert(k, -1);
        for (qsizetype i = 0; i < nomes; ++i)
            listas[size_t(i)].append(std::move(daqui[size_t(i)]));
        chaves.push_back(std::move(k));
        k = QString();
    }
    if (chaves.empty())
        return nullptr;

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
        QStringLiteral("SELECT lote_k.lote_n, lote_x.* FROM unnest(%1) WITH ORDINALITY AS "
                       "lote_k(%2, lote_n) CROSS JOIN LATERAL (%3) lote_x")
            .arg(arrays.join(QStringLiteral(", ")), colunas.join(QStringLiteral(", ")), corpo);
    auto p = std::make_unique<Pendente>();
    p->respostas = &r;
    p->chaves = std::move(chaves);
    p->consulta = xelpa::NovaConsulta(lote);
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
    r.colunasDe(q, 1);
    std::vector<int> primeira(p.chaves.size(), -1);
    for (; !q.Eof(); q.Next()) {
        const qsizetype n = q.Fields(0).AsLargeInt() - 1;
        if (n >= 0 && n < qsizetype(p.chaves.size()) && primeira[size_t(n)] < 0)
            primeira[size_t(n)] = r.guarda(q, 1);
    }
    // A set without a row is answered too: by the empty dataset, as it already is.
    for (size_t i = 0; i < p.chaves.size(); ++i)
        if (primeira[i] >= 0)
            r.linhas[p.chaves[i]] = primeira[i];
}

void LoteConsultasXml::Precarrega(const QString& sql, const std::vector<QVariantMap>& conjuntos) {
    const std::unique_ptr<Pendente> p = monta(sql, conjuntos);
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

void LoteConsultasXml::PrecarregaJuntas(const std::vector<Leitura>& leituras) {
    std::vector<std::unique_ptr<Pendente>> pendentes;
    std::vector<db::Query*> consultas;
    for (const Leitura& l : leituras)
        if (auto p = monta(l.sql, l.conjuntos)) {
            consultas.push_back(p->consulta.get());
            pendentes.push_back(std::move(p));
        }
    // Each statement's answers are kept as they arrive, while the server reads the next ones.
    try {
        db::Query::OpenTogether(consultas, [&](size_t i) { guarda(*pendentes[i]); });
        return;
    } catch (const core::Exception&) {
        // What was kept from the failed round trip is dropped (a row kept stays unused).
        for (const auto& p : pendentes)
            desfaz(*p);
    }
    for (const Leitura& l : leituras)
        Precarrega(l.sql, l.conjuntos);
}

std::shared_ptr<db::DataSet> LoteConsultasXml::Le(const QString& sql, const QVariantMap& valores) {
    Respostas& r = respostas(sql);
    // The key is written into a kept buffer: an answer found costs no text of its own.
    Chave(m_chave, valores);
    const QString& k = m_chave;
    if (const auto it = r.linhas.constFind(k); it != r.linhas.constEnd()) {
        if (it.value() < 0) {
            r.vazia->First();
            return r.vazia;
        }
        Posiciona(*r.todas, it.value());
        return r.todas;
    }
    std::shared_ptr<db::DataSet> q = xelpa::AbreConsulta(sql, valores);
    ++m_leituras;
    r.colunasDe(*q, 0);
    r.linhas[k] = q->Eof() ? -1 : r.guarda(*q, 0);
    return q;
}

QVariant LoteConsultasXml::Valor(const QString& sql, const QVariantMap& valores, const QString& coluna) {
    Respostas& r = respostas(sql);
    Chave(m_chave, valores);
    const auto it = r.linhas.constFind(m_chave);
    if (it == r.linhas.constEnd() || it.value() < 0)
        return {};
    Posiciona(*r.todas, it.value());
    return r.todas->FieldByName(coluna).Value();
}

} // namespace xml_import
