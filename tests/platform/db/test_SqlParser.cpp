/*
 * Feeds literal SQL texts to ParseSql and compares the rewritten text and the collected parameter
 * names, then checks two predicates that sort statements by kind. The parser cases sit in one
 * table walked by one loop, and the statement checks stand alone. Only strings go in and out, so
 * no database is opened.
 */
#include "platform/db/SqlParser.h"

#include <gtest/gtest.h>

using db::ParseSql;

TEST(SqlParser, FindsParametersOnlyInCode) {
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    };
    // Colons inside string literals, quoted identifiers, comments, dollar quotes, casts and array
    // slices stay as written; :P::text loses only its first part and becomes $1::text.
    const Case cases[] = {
        {"select * from t where a = :A and b = :b", "select * from t where a = $1 and b = $2", {"A", "b"}},
        {"where x = :K or y = :k", "where x = $1 or y = $1", {"K"}}, // repeated name, any case
        {"select ':NAO' from t where a=:SIM", "select ':NAO' from t where a=$1", {"SIM"}},
        {"select 'it''s :X' , :Y", "select 'it''s :X' , $1", {"Y"}},
        {"select a::numeric, :P::text", "select a::numeric, $1::text", {"P"}},
        {"select 1 -- :COMENTARIO\n, :DEPOIS", "select 1 -- :COMENTARIO\n, $1", {"DEPOIS"}},
        {"/*CHAVE(R) and x = ::CHAVE CHAVE(R)*/ and y = :Y",
         "/*CHAVE(R) and x = ::CHAVE CHAVE(R)*/ and y = $1",
         {"Y"}},
        {"select \"Col:X\" from t where k = :1", "select \"Col:X\" from t where k = $1", {"1"}},
        {"select $$ :DENTRO $$, :FORA", "select $$ :DENTRO $$, $1", {"FORA"}},
        {"select arr[1:2] from t", "select arr[1:2] from t", {}},
        {"select E'a\\' :X' , :Z", "select E'a\\' :X' , $1", {"Z"}},
        {"decode(:CHAVE,0,n.seq,:CHAVE)", "decode($1,0,n.seq,$1)", {"CHAVE"}},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.text, QString::fromUtf8(c.text)) << c.sql;
        // Entry 0 belongs to $1, entry 1 to $2; a repeated name keeps its first spelling, so :K
        // then :k gives only K.
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}

TEST(SqlParser, ClassifiesStatements) {
    // Comments, spaces or an opening parenthesis before the first keyword must not hide it.
    EXPECT_TRUE(db::IsCursorStatement("/*PRG #4044*/ select 1"));
    EXPECT_TRUE(db::IsCursorStatement("  (select 1) union (select 2)"));
    EXPECT_TRUE(db::IsCursorStatement("with x as (select 1) select * from x"));
    EXPECT_FALSE(db::IsCursorStatement("update t set a = 1"));
    EXPECT_FALSE(db::IsCursorStatement("insert into t select 1"));
    EXPECT_TRUE(db::IsTransactionStatement("commit"));
    EXPECT_TRUE(db::IsTransactionStatement("  ROLLBACK"));
    EXPECT_FALSE(db::IsTransactionStatement("select 'commit'"));
}
