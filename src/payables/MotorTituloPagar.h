#pragma once
// The payable's data engine: the one dataset every payable passes through (Q_TituloPagar over
// XELPA_FIN.TITULO_PAGAR, with cached updates) and its rules, as dataset events: the defaults of a
// new payable, the checks before a post, the refresh on edit, the follow-up of a post and the
// delete rules; the editing lock (Q_BloqueiaAlteracaoTitulo) and the emission-date window.
//
// It needs no screen. TF_Titulo_Pagar (U_Titulo_Pagar) is the list form built on it; the payable
// editor binds to its Q_TituloPagar and lends it what the rules ask of a screen (EditorDoTitulo).
// With a screen a refusal is shown (after the unit of work ends, db::Tell) and the action ends with
// the silent abort; without one it raises RecusaTitulo with the refusal's own text. Either way the
// post or delete stops and the row keeps what was typed.

#include "platform/core/Chave.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {
class DataSet;
class Query;
class UpdateSql;
} // namespace db

namespace payables {

// A refusal of a payable's rule, raised when there is no screen.
class RecusaTitulo : public core::Exception {
public:
    RecusaTitulo(const QString& texto, ui::MsgDlgType tipo, QString foco)
        : core::Exception(texto)
        , tipo(tipo)
        , foco(std::move(foco)) {}
    ui::MsgDlgType tipo;
    QString foco; // objectName of the payable editor's control to focus; empty for none
};

// What the rules ask of the payable editor; each entry may stay empty (no editor).
struct EditorDoTitulo {
    // The editor's cost lines are not empty (the due-date window applies only then).
    std::function<bool()> temDistribuicao;
    // Generates the payable's cost lines after a post.
    std::function<void()> geraCustoTituloPagar;
    // The origin choice's items: "Conversão" disabled unless the origin is 'O', the whole choice
    // disabled for 'O', "Folha Pagamento" disabled.
    std::function<void(const QString& origem)> aplicaOrigens;
    // The company of a stored payable is locked (replication of data).
    std::function<void()> bloqueiaEmpresa;
    // The emission date passed its window: its field is disabled.
    std::function<void()> desabilitaDataEmissao;
    // Focus on a control after a refusal (objectName), when it can take it.
    std::function<void(const QString& controle)> foca;
};

// The open parameters of Q_TituloPagar the callers set (the list's search values are its own).
struct FiltroTitulos {
    core::Chave chave;  // a key: that payable only, whatever the status filters
    core::Chave empresa; // 0: every company the user may use
    bool aberto = true;
    bool liquidado = true;
    bool vencido = true;
    bool retornoPagFor = false;
};

// How an edit of the current payable starts.
enum class Alteracao {
    Editavel,      // the editor opens the row for change
    SomenteLeitura // the editor only shows it
};

class MotorTituloPagar {
public:
    explicit MotorTituloPagar(bool comTela);
    virtual ~MotorTituloPagar();
    MotorTituloPagar(const MotorTituloPagar&) = delete;
    MotorTituloPagar& operator=(const MotorTituloPagar&) = delete;

    db::Query* Q_TituloPagar = nullptr;
    db::UpdateSql* Upd_TituloPagar = nullptr;
    // XELPA_FIN.PARAMETROS.ALTERA_TITULO_PAGAR of a company (:CODIGO_EMPRESA).
    db::Query* Q_BloqueiaAlteracaoTitulo = nullptr;

    // 'O' from creation; 'T' while the list is shown (decides the origin rule of a delete).
    QString v_origem = QStringLiteral("O");
    // Raised by the invoice editor before it inserts a payable.
    bool titulo = false;
    // The dataset's query text as designed.
    QString sql_titulo_pagar;
    // The payable editor's part in the rules.
    EditorDoTitulo editor;
    // The company of the list's company box (0 for none): the company of a new payable.
    std::function<core::Chave()> empresaDaLista;
    // The list's search, the last step of the opening: its block, operator and value (after the
    // status blocks, so that a search keeps the status filters).
    std::function<void(db::Query&)> passoDaPesquisa;

    // Closes Q_TituloPagar, sets its parameters and opens it.
    void AbreTitulos(const FiltroTitulos& filtro);
    // The payable of that key alone (CHAVE), every status. A key given as a whole number (1 opens the
    // list empty) is the same key.
    void AbreTitulo(core::Chave chave);
    void AbreTitulo(qint64 chave) { AbreTitulo(core::Chave(chave)); }

    // Starting an edit of the current payable: a visa or an approval locks it unless the company's
    // ALTERA_TITULO_PAGAR allows the change; a settled payable is always locked.
    Alteracao IniciaAlteracao();

    // The emission-date window of a loose payable (origin 'D', being inserted).
    int DiasEmissaoTituloAvulso();
    bool habilitarDataEmissao(db::DataSet& dataSet);
    bool ValidaDataEmissao(db::DataSet& dataSet);
    // The user sees only the payables he created (VISUALIZAR_TITULO_PAGAR reads 0 or is missing).
    bool SomenteTitulosDoUsuario();
    void AtualizaTipoDesconto();

    // A post of the current row and the write of its cached changes, one unit of work.
    void GravaTitulo();
    // The delete of the current row, its rules first, one unit of work.
    void ExcluiTitulo();

protected:
    // The dataset's events, in the order a caller meets them.
    void Q_TituloPagarBeforeOpen();
    void Q_TituloPagarAfterOpen();
    void Q_TituloPagarAfterInsert();
    void Q_TituloPagarAfterEdit();
    void Q_TituloPagarBeforePost();
    void Q_TituloPagarAfterPost();
    void Q_TituloPagarBeforeDelete();

    // Shows (screen) or raises (none) a refusal; never returns.
    [[noreturn]] void recusa(const QString& texto, ui::MsgDlgType tipo, const QString& foco = {});

private:
    void defaultsDaNota(db::DataSet& nota);
    void verificaFornecedor();
    void verificaContrato();
    void atualizaAbatimento();
    void verificaFavorecido();
    void aplicaOrigens();

    std::unique_ptr<QObject> m_dono;
    bool m_comTela;
};

// The query of Q_TituloPagar, every block switched on, and its update statements.
QString SqlTituloPagar();
QString SqlInsereTituloPagar();
QString SqlAlteraTituloPagar();
QString SqlExcluiTituloPagar();

// The status blocks of a filter (none when a key is given).
QStringList BlocosDeSituacao(const FiltroTitulos& filtro);

} // namespace payables
