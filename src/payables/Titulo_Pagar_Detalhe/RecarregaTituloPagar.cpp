#include "payables/Titulo_Pagar_Detalhe/RecarregaTituloPagar.h"

#include "framework/C_DetailGrid2.h"
#include "payables/Titulo_Pagar_Detalhe/AbaCustoTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/DistribuicaoTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QStringList>
#include <QWidget>

namespace payables {

namespace {

// The stored rows of the list (in its order), with the columns of Q_TituloPagar an occurrence can change:
// read in the same types, so that the values go into the row read (Query::RefreshValues).
const char* const kSqlTituloGuardado = R"SQL(SELECT /*PRG #4043*/ T.*, E.CODIGO_ESPECIE,
       XELPA_FIN_PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, CURRENT_DATE) AS VALOR_LIQUIDO,
       XELPA_FIN_PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, CURRENT_DATE) AS VALOR_ATUALIZADO
  FROM XELPA_FIN.TITULO_PAGAR T
  JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE T.SEQUENCIAL_TITULO_PAGAR = ANY (CAST(:CHAVES AS numeric[]))
 ORDER BY ARRAY_POSITION(CAST(:CHAVES AS numeric[]), T.SEQUENCIAL_TITULO_PAGAR))SQL";

// The editor's cost lines are read again when the reload ends, whatever its outcome.
class ReabreCusto {
public:
    explicit ReabreCusto(const ContextoEditorTitulo& contexto)
        : m_contexto(contexto) {}
    ~ReabreCusto() noexcept(false) {
        if (!m_contexto.editor)
            return;
        if (auto* custo = m_contexto.editor->findChild<AbaCustoTituloPagar*>()) {
            if (std::uncaught_exceptions() == 0)
                custo->Distribuicao().Abre();
            else
                try {
                    custo->Distribuicao().Abre();
                } catch (...) {
                    // The reload's own error is the one shown.
                }
        }
    }
    ReabreCusto(const ReabreCusto&) = delete;
    ReabreCusto& operator=(const ReabreCusto&) = delete;

private:
    const ContextoEditorTitulo& m_contexto;
};

} // namespace

void RecarregaTituloPagar(ContextoEditorTitulo& contexto) {
    db::Query& titulo = *contexto.lista->Q_TituloPagar;
    // A payable not yet stored has nothing to bring back (and its pending cost lines stay).
    if (!titulo.Active() || titulo.IsEmpty() || titulo.State() == db::DataSetState::Insert)
        return;
    ReabreCusto custo(contexto);
    const QString campoChave = QStringLiteral("SEQUENCIAL_TITULO_PAGAR");
    const QVariant chave = titulo.FieldByName(campoChave).Value();
    if (titulo.State() == db::DataSetState::Edit)
        titulo.Cancel();
    if (titulo.UpdatesPending())
        titulo.CancelUpdates();
    // Every row of the list is read again, in its order, so that the rows match one to one.
    titulo.FetchAll();
    QStringList chaves;
    const int indice = titulo.FieldByName(campoChave).Index();
    for (int linha = 0; linha < titulo.LoadedRowCount(); ++linha)
        chaves << titulo.RowValue(linha, indice).toString();
    db::Query guardado;
    guardado.SetDatabase(titulo.Database());
    guardado.SQL().SetText(QLatin1String(kSqlTituloGuardado));
    guardado.ParamByName(QStringLiteral("CHAVES"))
        .SetAsString(QLatin1Char('{') + chaves.join(QLatin1Char(',')) + QLatin1Char('}'));
    // The values go into the rows as read (no pending change, no event). A list that no longer
    // matches is read again whole by its own parameters, and the payable found again in it.
    if (!titulo.RefreshValues(guardado, campoChave))
        titulo.Locate(campoChave, chave);
}

void GravaTituloDoEditor(ContextoEditorTitulo& contexto) {
    if (auto* editor = qobject_cast<xelpa::TF_DetailGrid2*>(contexto.editor)) {
        editor->Grava();
        return;
    }
    db::DataSet& titulo = contexto.Titulo();
    db::UnitOfWork unit(titulo);
    unit.Apply(titulo);
    unit.Commit();
}

} // namespace payables
