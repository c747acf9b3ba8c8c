#pragma once
// What the CT-e row writers share: one statement bound to the CT-e, and a write in a unit of work
// of its own whose failure raises the writer's message followed by the error's text.

#include "platform/core/Chave.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QString>

#include <exception>
#include <functional>

namespace edocs::cte::escrita {

// Runs `escreve` in a unit of work of its own; a failure raises `mensagem` + the error's text.
template <typename F> void emUnidade(db::Connection& conexao, const QString& mensagem, F&& escreve) {
    try {
        db::UnitOfWork unidade(conexao);
        escreve();
        unidade.Commit();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw core::Exception(mensagem + QString::fromUtf8(e.what()));
    }
}

// One statement with :ID_CTE bound, and whatever else `parametros` binds.
inline void executa(db::Connection& conexao, const QString& sql, core::Chave id_cte,
                    const std::function<void(db::Query&)>& parametros = {}) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
    if (parametros)
        parametros(q);
    q.ExecSQL();
}

} // namespace edocs::cte::escrita
