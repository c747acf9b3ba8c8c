#include "xml_import/LoteConsultasXml.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Types.h"

#include <QRegularExpression>
#include <set>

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

QString TextoDoValor(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<core::Decimal>())
        return v.value<core::Decimal>().ToString();
    if (v.typeId() == QMetaType::Double)
        return core::Decimal::FromDouble(v.toDouble()).ToString();
    return v.toString();
}

QVariant Valor(const QVariantMap& valores, const QString& nome) {
    for (auto it = valores.begin(); it != valores.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// A set of values as one text: the same values give the same text, whatever their map's order.
QString Chave(const QVariantMap& valores) {
    QStringList partes;
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        const QVariant& v = it.value();
        const QString tipo = db::IsNull(v) ? QStringLiteral("null")
                             : Numero(v)   ? QStringLiteral("n")
                                           : QStringLiteral("t");
        partes << it.key().toLower() + QLatin1Char('=') + tipo + QLatin1Char(':') +
                      (db::IsNull(v) ? QString() : TextoDoValor(v));
    }
    partes.sort();
    return partes.join(QChar(0x1f));
}

} // namespace

QString ListaPostgres(const QVariantList& valores) {
    QStringList t;
    t.reserve(valores.size());
    for (const QVariant& v : valores) {
        if (db::IsNull(v)) {
            t << QStringLiteral("NULL");
            continue;
        }
        QString e = TextoDoValor(v);
        e.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        t << QLatin1Char('"') + e + QLatin1Char('"');
    }
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

struct LoteConsultasXml::Colunas {
    QString nome;
    db::FieldType tipo;
    int tamanho;
};

struct LoteConsultasXml::Respostas {
    std::vector<Colunas> colunas;
    std::map<QString, std::optional<QVariantList>> linhas;
    std::map<QString, std::shared_ptr<db::MemDataSet>> conjuntos; // made when first asked for

    void colunasDe(const db::DataSet& q, int primeira) {
        if (!colunas.empty())
            return;
        for (int i = primeira; i < q.FieldCount(); ++i)
            colunas.push_back({q.Fields(i).FieldName(), q.Fields(i).DataType(), q.Fields(i).Size()});
    }
    static QVariantList linhaDe(const db::DataSet& q, int primeira) {
        QVariantList l;
        for (int i = primeira; i < q.FieldCount(); ++i)
            l << q.Fields(i).Value();
        return l;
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

void LoteConsultasXml::Precarrega(const QString& sql, const std::vector<QVariantMap>& conjuntos) {
    Respostas& r = respostas(sql);
    const db::ParsedSql parsed = db::ParseSql(sql);
    std::vector<QVariantMap> novos;
    std::set<QString> vistos;
    for (const QVariantMap& c : conjuntos) {
        const QString k = Chave(c);
        bool algum = false;
        for (const QString& nome : parsed.names)
            algum = algum || !db::IsNull(Valor(c, nome));
        if (algum && !r.linhas.count(k) && vistos.insert(k).second)
            novos.push_back(c);
    }
    if (novos.empty() || parsed.names.isEmpty())
        return;

    // Each parameter becomes a column of the rows' values, typed by the values it holds.
    QStringList colunas, arrays;
    QVariantMap valores;
    for (qsizetype i = 0; i < parsed.names.size(); ++i) {
        QVariantList lista;
        bool numero = false, texto = false;
        for (const QVariantMap& c : novos) {
            const QVariant v = Valor(c, parsed.names[i]);
            lista << v;
            if (!db::IsNull(v))
                (Numero(v) ? numero : texto) = true;
        }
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
    auto q = xelpa::AbreConsulta(lote, valores);
    ++m_leituras;
    r.colunasDe(*q, 1);
    std::vector<std::optional<QVariantList>> primeira(novos.size());
    for (; !q->Eof(); q->Next()) {
        const qsizetype n = q->Fields(0).AsLargeInt() - 1;
        if (n >= 0 && n < qsizetype(novos.size()) && !primeira[size_t(n)])
            primeira[size_t(n)] = Respostas::linhaDe(*q, 1);
    }
    // A set without a row is answered too: its dataset is empty.
    for (size_t i = 0; i < novos.size(); ++i)
        r.linhas[Chave(novos[i])] = primeira[i];
}

std::shared_ptr<db::DataSet> LoteConsultasXml::conjunto(const Respostas& r, const QString& chave) {
    std::shared_ptr<db::MemDataSet>& ds = const_cast<Respostas&>(r).conjuntos[chave];
    if (!ds) {
        ds = std::make_shared<db::MemDataSet>();
        for (const Colunas& c : r.colunas)
            ds->AddField(c.nome, c.tipo, c.tamanho);
        ds->Open();
        if (const std::optional<QVariantList>& linha = r.linhas.at(chave)) {
            ds->Append();
            for (qsizetype i = 0; i < linha->size() && i < ds->FieldCount(); ++i)
                ds->Fields(int(i)).SetValue(linha->at(i));
            ds->Post();
        }
    }
    ds->First();
    return ds;
}

std::shared_ptr<db::DataSet> LoteConsultasXml::Le(const QString& sql, const QVariantMap& valores) {
    Respostas& r = respostas(sql);
    const QString k = Chave(valores);
    if (r.linhas.count(k) && !r.colunas.empty())
        return conjunto(r, k);
    auto q = xelpa::AbreConsulta(sql, valores);
    ++m_leituras;
    r.colunasDe(*q, 0);
    r.linhas[k] = q->Eof() ? std::nullopt : std::optional<QVariantList>(Respostas::linhaDe(*q, 0));
    return q;
}

} // namespace xml_import
