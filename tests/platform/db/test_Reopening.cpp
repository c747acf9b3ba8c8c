// A query opened again: the fields of its last opening are taken again by name, with their settings,
// wherever its new columns are theirs; it has the fields of its new columns whatever they are, and its
// persistent fields follow them.
#include "platform/db/Query.h"
#include "support/DbFixture.h"

#include <map>
#include <tuple>

using namespace db;

namespace {

class ReopeningTest : public testsupport::DbTest {};

// A field as a reopening must leave it.
struct Campo {
    QString name;
    FieldType type;
    int size;
    QString value;
    bool operator==(const Campo& o) const {
        return name.compare(o.name, Qt::CaseInsensitive) == 0 && type == o.type && size == o.size &&
               value == o.value;
    }
};

std::vector<Campo> camposDe(const DataSet& d) {
    std::vector<Campo> out;
    for (int i = 0; i < d.FieldCount(); ++i) {
        const Field& f = d.Fields(i);
        out.push_back({f.FieldName(), f.DataType(), f.Size(), f.Calculated() ? QString() : f.AsString()});
    }
    return out;
}

TEST_F(ReopeningTest, AReopenedQueryHasTheFieldsOfItsColumnsAndKeepsThoseItHad) {
    Query q;
    // A persistent data field keeps its own type and size among the columns; both follow them when
    // they are not among them.
    q.AddField(QStringLiteral("NOME"), FieldType::String, 12);
    q.AddField(QStringLiteral("DOBRO"), FieldType::Integer, 0, FieldKind::Calculated);
    const char* const passos[] = {
        "select 1::int a, 'x'::varchar(5) b, 2.5::numeric(10,2) c",
        "select 2::int a, 'y'::varchar(5) b, 3.5::numeric(10,2) c", // the same columns
        "select 'z'::varchar(5) b, 1::int a, 2.5::numeric(10,2) c", // in another order
        "select 1::int a, 'x'::varchar(5) b",                       // one fewer
        "select 1::int a, 'x'::varchar(5) b, 'n'::varchar(30) nome",
        "select 7::int a, 'w'::varchar(5) b, 'm'::varchar(30) nome",
        "select 'um'::text a, 'x'::varchar(8) b, 'n'::varchar(30) nome",      // other types and sizes
        "select 'um'::text a, 'x'::varchar(8) b, 'n'::varchar(30) nome, 4 d", // one more
        "select 'um'::text a, 'x'::varchar(8) b",                             // the first ones only
        "select 1 a, 2 a, 'x'::varchar(5) b",                                 // a name twice
        "select 1 a, 2 a, 'x'::varchar(5) b",
        "select 1 \"Ab\", 2 \"situação\"",
        "select 3 ab, 4 \"SITUAÇÃO\"", // the same names in other cases
        "select 5 ab, 6 situação",
        "select 1 \"a-b\", 2 \"a_b\"",
        "select 3 \"a_b\", 4 \"a-b\"",
    };
    std::map<QString, const Field*> antes; // by upper-case name, of the last opening
    std::vector<std::tuple<QString, FieldType, int>> anterior;
    quint64 carimbo = 0;
    for (const char* passo : passos) {
        const QString sql = QString::fromUtf8(passo);
        SCOPED_TRACE(sql.toStdString());
        // The columns as a query that never had a field declares them.
        Query nova;
        nova.SQL().SetText(sql);
        nova.Open();
        std::vector<Campo> esperados;
        bool temNome = false;
        for (const Campo& c : camposDe(nova)) {
            const bool nome = c.name == QLatin1String("NOME");
            temNome = temNome || nome;
            esperados.push_back(nome ? Campo{c.name, FieldType::String, 12, c.value.left(12)} : c);
        }
        if (!temNome)
            esperados.push_back({QStringLiteral("NOME"), FieldType::String, 12, QString()});
        esperados.push_back({QStringLiteral("DOBRO"), FieldType::Integer, 0, QString()});

        q.Close();
        q.SQL().SetText(sql);
        q.Open();
        const std::vector<Campo> campos = camposDe(q);
        ASSERT_EQ(campos.size(), esperados.size());
        for (size_t i = 0; i < campos.size(); ++i) {
            SCOPED_TRACE(esperados[i].name.toStdString());
            EXPECT_EQ(campos[i], esperados[i]) << campos[i].name.toStdString();
            const Field& f = q.Fields(int(i));
            EXPECT_EQ(f.Index(), int(i));
            // The second column of a repeated name (A_1) is named after no column: it is declared anew.
            const auto it = antes.find(f.FieldName().toUpper());
            if (it != antes.end() && f.FieldName() != QLatin1String("A_1")) {
                EXPECT_EQ(it->second, &f) << "a field of the last opening is taken again, with its settings";
            }
        }
        // Each field is found by its name (the first of a name), and no name of the last opening
        // that is not one now.
        std::map<QString, const Field*> agora;
        for (int i = q.FieldCount() - 1; i >= 0; --i)
            agora[q.Fields(i).FieldName().toUpper()] = &q.Fields(i);
        for (const auto& [nome, campo] : agora)
            EXPECT_EQ(q.FindField(nome), campo) << nome.toStdString();
        for (const auto& [nome, campo] : antes) {
            if (!agora.count(nome)) {
                EXPECT_EQ(q.FindField(nome), nullptr) << nome.toStdString();
            }
        }
        // Names as they are, types and sizes.
        std::vector<std::tuple<QString, FieldType, int>> forma;
        for (const Campo& c : campos)
            forma.emplace_back(c.name, c.type, c.size);
        if (forma != anterior) {
            EXPECT_NE(q.FieldsStamp(), carimbo) << "the list of fields changed";
        }
        antes = std::move(agora);
        anterior = std::move(forma);
        carimbo = q.FieldsStamp();
    }
}

} // namespace
