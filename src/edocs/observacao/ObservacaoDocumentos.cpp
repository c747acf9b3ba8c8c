/*
 * Reads and writes the free text of four kinds of document through one pair of statements.
 * colunaDe turns the kind into a table, a text column and a key column, and both LeObservacao and
 * GravaObservacao build their SQL from that. TipoObservacaoNFe finds the kind first when only the
 * id of an NF-e is known.
 */
#include "edocs/observacao/ObservacaoDocumentos.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace edocs {

namespace {

struct Coluna {
    const char* tabela;
    const char* texto;
    const char* chave;
};

// These names are pasted into the SQL text, since identifiers cannot be bound as parameters. They
// must stay constants of this function; ids and texts are bound.
Coluna colunaDe(TipoObservacao tipo) {
    switch (tipo) {
    case TipoObservacao::Entrada:
        return {"XELPA_MAT.NOTA_ENTRADA", "OBSERVACOES_ADICIONAIS", "ID_NOTA_FISCAL"};
    case TipoObservacao::Saida:
        return {"XELPA_MAT.NOTA_SAIDA", "OBSERVACOES_CORPO", "ID_NOTA_FISCAL"};
    case TipoObservacao::CTe:
        return {"XELPA_FIS.CTE", "OBSERVACOES_GERAIS", "ID_CTE"};
    case TipoObservacao::MDFe:
        break;
    }
    // MDFe leaves the switch and takes this last entry.
    return {"XELPA_FIS.MDFE", "INFORMACAO_COMPLEMENTAR", "ID_MDFE"};
}

} // namespace

QString SiglaObservacao(TipoObservacao tipo) {
    switch (tipo) {
    case TipoObservacao::Entrada:
        return QStringLiteral("ne");
    case TipoObservacao::Saida:
        return QStringLiteral("ns");
    case TipoObservacao::CTe:
        return QStringLiteral("ct");
    case TipoObservacao::MDFe:
        break;
    }
    return QStringLiteral("mdf");
}

QString LeObservacao(db::Connection& conexao, TipoObservacao tipo, core::Chave id) {
    const Coluna c = colunaDe(tipo);
    db::Query q;
    q.SetDatabase(&conexao);
    q.SQL().SetText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID")
                        .arg(QLatin1String(c.texto), QLatin1String(c.tabela), QLatin1String(c.chave)));
    q.ParamByName(QStringLiteral("ID")).SetAsChave(id);
    q.Open();
    // A missing row gives an empty text rather than an error.
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

TipoObservacao TipoObservacaoNFe(db::Connection& conexao, core::Chave id_nota_fiscal) {
    db::Query q;
    q.SetDatabase(&conexao);
    q.SQL().SetText(QStringLiteral(
        "SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL LIMIT 1"));
    q.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(id_nota_fiscal);
    q.Open();
    // Without an inbound note the answer is Saida, whether or not an outbound note exists.
    return q.IsEmpty() ? TipoObservacao::Saida : TipoObservacao::Entrada;
}

void GravaObservacao(db::Connection& conexao, TipoObservacao tipo, const QList<core::Chave>& ids,
                     const QString& texto) {
    const Coluna c = colunaDe(tipo);
    try {
        // Covers the whole loop: if an update throws, Commit is not reached and no document keeps
        // the new text.
        db::UnitOfWork unit(conexao);
        db::Query q;
        q.SetDatabase(&conexao);
        q.SQL().SetText(
            QStringLiteral("UPDATE %1 SET %2 = COALESCE(CAST(:TEXTO AS VARCHAR), '') WHERE %3 = :ID")
                .arg(QLatin1String(c.tabela), QLatin1String(c.texto), QLatin1String(c.chave)));
        // One statement serves all ids, with both parameters bound again each time. An empty list
        // updates nothing and still commits.
        for (core::Chave id : ids) {
            // An empty text binds as Null; the statement stores it as an empty text.
            q.ParamByName(QStringLiteral("TEXTO")).SetAsString(texto);
            q.ParamByName(QStringLiteral("ID")).SetAsChave(id);
            q.ExecSQL();
        }
        unit.Commit();
    } catch (const core::EAbort&) {
        // Caught ahead of the general handler so that an abort passes on unchanged, without the
        // error text added below.
        throw;
    } catch (const core::Exception& erro) {
        throw core::Exception(QStringLiteral("Problemas ao gravar Observações!\r") + erro.Message());
    }
}

} // namespace edocs
